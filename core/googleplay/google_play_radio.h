// A radio station in the sidebar: its songs come from the station's feed
// (GooglePlayRadioArray), held weakly so that a list nobody uses any more
// is made anew, with a new first request, next time. "I'm Feeling Lucky"
// has an empty station id and cannot be deleted. A new name stays local.
//
// Made only through create; owned by boost::shared_ptr. Thread safety:
// songArray from any thread (callers get one list); the rest on the main
// thread.
#ifndef TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_RADIO_H_
#define TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_RADIO_H_

#include <string>

#include <boost/enable_shared_from_this.hpp>
#include <boost/thread/mutex.hpp>

#include "core/base/shared_from_this.h"
#include "core/model/i_playlist.h"

namespace Tulk {

class GooglePlaySession;
class GooglePlayRadioArray;

class GooglePlayRadio : public IPlaylist, public boost::enable_shared_from_this<GooglePlayRadio> {
 public:
  static boost::shared_ptr<GooglePlayRadio> create(
      std::string const& name, std::string const& stationId,
      boost::weak_ptr<GooglePlaySession> const& session);

  std::string id() override { return _stationId; }
  std::string name() override;
  void setName(std::string const& name) override;
  boost::shared_ptr<ISongArray> songArray() override;
  boost::shared_ptr<ISongIntent> intentForSongs(std::vector<SongEntry> const&) override {
    return boost::shared_ptr<ISongIntent>();
  }
  bool isRemovable() override { return !_stationId.empty(); }
  void remove() override;
  std::vector<boost::shared_ptr<IPlaylistIntent>> intents() override;
  boost::shared_ptr<PromisedImage> artwork() override { return defaultArtwork(); }

  std::string const& stationId() const { return _stationId; }

 private:
  friend class Base::SharedFromThis<GooglePlayRadio>;
  GooglePlayRadio(std::string const& name, std::string const& stationId,
                  boost::weak_ptr<GooglePlaySession> const& session);

  boost::mutex _mutex;
  std::string _name;
  std::string const _stationId;
  boost::weak_ptr<GooglePlayRadioArray> _songArray;
  boost::weak_ptr<GooglePlaySession> _googleSession;
};

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_RADIO_H_
