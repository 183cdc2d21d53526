// The sidebar playlist "Thumbs Up" (id "thumbsup") over the service's
// thumbs-up list. It holds the list weakly: while something holds the
// list, asking again gives the same one; afterwards a new list fetches
// anew. Not renamable, not removable, accepts no dropped songs.
//
// Thread safety: songArray may be called from any thread; concurrent
// callers get one list.
#ifndef TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_THUMBS_PLAYLIST_H_
#define TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_THUMBS_PLAYLIST_H_

#include <boost/thread/mutex.hpp>
#include <boost/weak_ptr.hpp>

#include "core/model/i_playlist.h"

namespace Tulk {

class GooglePlaySession;
class GooglePlayThumbsArray;

class GooglePlayThumbsPlaylist : public IPlaylist {
 public:
  explicit GooglePlayThumbsPlaylist(boost::weak_ptr<GooglePlaySession> const& session);

  std::string id() override { return "thumbsup"; }
  std::string name() override { return "Thumbs Up"; }
  void setName(std::string const&) override {}
  // Empty once the session is gone.
  boost::shared_ptr<ISongArray> songArray() override;
  boost::shared_ptr<ISongIntent> intentForSongs(std::vector<SongEntry> const&) override {
    return boost::shared_ptr<ISongIntent>();
  }

 private:
  boost::mutex _mutex;
  boost::weak_ptr<GooglePlayThumbsArray> _songArray;
  boost::weak_ptr<GooglePlaySession> _googleSession;
};

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_THUMBS_PLAYLIST_H_
