// One picture in the desktop's system tray as the tray controller uses it:
// an image with a tooltip, a click, a menu (the desktop opens it on a
// right click), and a quit menu popped up from the picture. A session
// without a tray (a bare X server) takes every call and shows nothing.
//
// Thread safety: main thread only; the handler is called there.
#ifndef TULK_GUI_DESKTOP_TRAY_ICON_H_
#define TULK_GUI_DESKTOP_TRAY_ICON_H_

#include <functional>
#include <string>

namespace Tulk {

enum class TrayAction { Clicked, Previous, PlayPause, Next, SongInfo, Quit };

// The menu's contents, top to bottom: the song's title and artist (when
// songInfo; a row whose text is empty is left out), the three controls
// (when controls), then "Quit Tulk". Long texts are shortened with an
// ellipsis, so the menu keeps a sensible width.
struct TrayMenu {
  bool controls = false;
  bool playing = false;
  bool songInfo = false;
  std::string title;
  std::string artist;

  bool operator==(TrayMenu const& other) const {
    return controls == other.controls && playing == other.playing &&
           songInfo == other.songInfo && title == other.title && artist == other.artist;
  }
};

class ITrayIcon {
 public:
  typedef std::function<void(TrayAction)> Handler;

  virtual ~ITrayIcon() {}
  virtual bool isSystemTrayAvailable() const = 0;
  virtual void setVisible(bool visible) = 0;
  // An image of gui/resources/images, by name.
  virtual void setIconName(std::string const& name) = 0;
  virtual void setToolTip(std::string const& text) = 0;
  virtual void setMenu(TrayMenu const& menu) = 0;
  // Pops up, from the icon, a menu with the one item "Quit Tulk" (which
  // reports TrayAction::Quit).
  virtual void popUpQuitMenu() = 0;
  virtual void setHandler(Handler const& handler) = 0;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_TRAY_ICON_H_
