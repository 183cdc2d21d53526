// The account session of one signed-in Google Play Music account, as the
// song lists, playlists and intents use it: its catalogue flag, its request
// executor and the radio stations it can create. The service client
// completes it: GooglePlaySessionImpl (sign-in, store, refresh).
//
// Always held by boost::shared_ptr.
//
// Thread safety: isAllAccess is a plain read; requestExecutor runs the
// session's service requests one at a time in the order queued; createRadio
// blocks until the service has answered, so it runs on that executor.
#ifndef TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_SESSION_H_
#define TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_SESSION_H_

#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "core/base/executor.h"
#include "core/model/song_manipulation_session.h"

namespace Tulk {

class GooglePlayRadio;

class GooglePlaySession : public SongManipulationSession,
                          public boost::enable_shared_from_this<GooglePlaySession> {
 public:
  explicit GooglePlaySession(boost::shared_ptr<IApp> const& app)
      : SongManipulationSession(app), _isAllAccess(false) {}

  // Whether the account may search and play the service catalogue.
  bool isAllAccess() const { return _isAllAccess; }
  // Set by the sign-in from the service's explore answer.
  void setAllAccess(bool allAccess) { _isAllAccess = allAccess; }
  virtual Base::IExecutor& requestExecutor() = 0;
  // Takes the library entries out of the library, on the service too.
  // Here: sent at once on the request executor ("deletesong" with the list
  // id "all"); their records leave the store once the service took it.
  virtual void removeFromLibrary(std::vector<SongEntry> const& entries);
  // A new station seeded by the song's artist ("artist"), its album
  // ("album") or the song itself (any other kind), already added to the
  // radio category; empty when the service call failed.
  virtual boost::shared_ptr<IPlaylist> createRadio(
      boost::shared_ptr<ISong> const& song, std::string const& kind) = 0;
  // The songs of a followed shared playlist and of the service's thumbs-up
  // list; block until the service has answered (empty on failure).
  virtual std::vector<SongEntry> sharedPlaylistSongs(std::string const&) { return {}; }
  virtual std::vector<SongEntry> thumbsUpSongs() { return {}; }
  // One batch of the station's feed ("" asks for "I'm Feeling Lucky");
  // blocks until the service has answered (empty on failure).
  virtual std::vector<SongEntry> radioSongs(std::string const&) { return {}; }
  // Takes the station out of the radio category at once; the service
  // deletion follows on the request executor.
  virtual void removeRadio(GooglePlayRadio const&) {}
  // "Start Radio" / "Create Instant Mix" for this session.
  boost::shared_ptr<ISongIntent> radioIntent(boost::shared_ptr<IApp> const& app,
                                             std::string const& column) override;

  // The songs' ids, in order.
  static std::vector<std::string> songIds(std::vector<boost::shared_ptr<ISong>> const& songs);
  // The songs paired by position with the entry ids of the answer's
  // entries; empty when the two differ in length.
  static std::vector<SongEntry> entriesForSongs(
      std::vector<boost::shared_ptr<ISong>> const& songs,
      std::vector<SongEntry> const& answerEntries);

 protected:
  bool _isAllAccess;
};

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_SESSION_H_
