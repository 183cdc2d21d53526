// A shared playlist the account follows on the service. Its songs are not
// stored: they are fetched by share token whenever the song list is asked
// for and no earlier list is still held by someone else (the playlist keeps
// its list only weakly). It can be deleted from the account, but not
// renamed or edited, and nothing can be dropped on it.
//
// Made only through create. Main thread only.
#ifndef TULK_CORE_GOOGLEPLAY_REMOTE_GOOGLE_PLAYLIST_H_
#define TULK_CORE_GOOGLEPLAY_REMOTE_GOOGLE_PLAYLIST_H_

#include <boost/enable_shared_from_this.hpp>

#include "core/base/shared_from_this.h"
#include "core/model/i_playlist.h"

namespace Tulk {

class GooglePlaySession;
class GooglePlaySharedPlaylistArray;

class RemoteGooglePlaylist : public IPlaylist,
                             public boost::enable_shared_from_this<RemoteGooglePlaylist> {
 public:
  static boost::shared_ptr<RemoteGooglePlaylist> create(
      std::string const& name, std::string const& id, std::string const& token,
      boost::weak_ptr<GooglePlaySession> const& session);

  std::string id() override { return _id; }
  std::string name() override { return _name; }
  // Local only; the sidebar never offers it.
  void setName(std::string const& name) override { _name = name; }
  // The list still held elsewhere, else a new one that starts fetching;
  // empty when the session is gone.
  boost::shared_ptr<ISongArray> songArray() override;
  boost::shared_ptr<ISongIntent> intentForSongs(
      std::vector<SongEntry> const&) override {
    return boost::shared_ptr<ISongIntent>();
  }
  bool isRemovable() override { return true; }
  // Asks the session, while it lives, to delete the playlist.
  void remove() override;

 private:
  friend class Base::SharedFromThis<RemoteGooglePlaylist>;
  RemoteGooglePlaylist(std::string const& name, std::string const& token,
                       std::string const& id,
                       boost::weak_ptr<GooglePlaySession> const& session);

  std::string _name;
  std::string _shareToken;
  std::string _id;
  boost::weak_ptr<GooglePlaySharedPlaylistArray> _songArray;
  boost::weak_ptr<GooglePlaySession> _googleSession;
};

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_REMOTE_GOOGLE_PLAYLIST_H_
