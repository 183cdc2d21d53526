/*
 * Puts a sentence about the current song on the clipboard, together with its album art if the
 * stash can supply it at that moment.
 */
#include "gui/desktop/share_manager.h"

#include "gui/common/paintable_image.h"
#include "gui/desktop/clipboard.h"
#include "core/contracts/album_art_stash.h"
#include "core/contracts/promised_image.h"
#include "core/model/song.h"

namespace Tulk {

char const* const ShareManager::kDomain = "tulk.corvel.com";

ShareManager::ShareManager(IClipboard& clipboard,
                           std::function<boost::shared_ptr<AlbumArtStash>()> const& albumArtStash)
    : _clipboard(clipboard), _albumArtStash(albumArtStash) {}

std::string ShareManager::shareText(std::string const& artist, std::string const& title) {
  return "I am listening to " + artist + " - " + title + " via Tulk " + kDomain;
}

bool ShareManager::share() {
  if (!_song) return false;
  std::string const text = shareText(_song->artist(), _song->title());
  QImage image;
  // The stash is asked for at each share and not kept. An unset function, a null stash or missing
  // art leaves the image null, and the text is shared all the same.
  boost::shared_ptr<AlbumArtStash> const stash =
      _albumArtStash ? _albumArtStash() : boost::shared_ptr<AlbumArtStash>();
  if (stash) {
    boost::shared_ptr<PromisedImage> const art = stash->artForSong(_song, 0);
    if (art) image = imageFromPaintable(art->image());
  }
  _clipboard.put(text, image);
  return true;
}

}  // namespace Tulk
