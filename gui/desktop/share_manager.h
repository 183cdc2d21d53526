// Sharing the playing song: the sentence "I am listening to <artist> -
// <title> via Tulk" followed by the program's web-site domain, and the
// song's album art when it has arrived already, go to the clipboard in one
// put. Art that has not arrived is not waited for.
//
// Thread safety: main thread only.
#ifndef TULK_GUI_DESKTOP_SHARE_MANAGER_H_
#define TULK_GUI_DESKTOP_SHARE_MANAGER_H_

#include <functional>
#include <string>

#include <boost/shared_ptr.hpp>

namespace Tulk {

class AlbumArtStash;
class IClipboard;
class ISong;

class ShareManager {
 public:
  static char const* const kDomain;

  ShareManager(IClipboard& clipboard,
               std::function<boost::shared_ptr<AlbumArtStash>()> const& albumArtStash);

  void setSong(boost::shared_ptr<ISong> const& song) { _song = song; }
  boost::shared_ptr<ISong> const& song() const { return _song; }

  static std::string shareText(std::string const& artist, std::string const& title);

  // Does nothing without a song; answers whether something was shared.
  bool share();

 private:
  IClipboard& _clipboard;
  std::function<boost::shared_ptr<AlbumArtStash>()> const _albumArtStash;
  boost::shared_ptr<ISong> _song;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_SHARE_MANAGER_H_
