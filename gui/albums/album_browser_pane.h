// The album browser as the main window shows it: the album grid over a
// slider that sets the cover size ("AlbumCellSize", in points). The slider
// writes the size when it is let go (or at once, by keys or a click beside
// its handle), and the grid's controller follows the setting. Sizes from
// kMinimumCellSize to kMaximumCellSize keep the grid usable from a strip
// beside the songs to a whole window; a stored size outside them is shown
// at the nearest end and kept until the slider is moved.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_ALBUMS_ALBUM_BROWSER_PANE_H_
#define TULK_GUI_ALBUMS_ALBUM_BROWSER_PANE_H_

#include <QWidget>

class QSlider;

namespace Tulk {

class AlbumGridView;
class SettingsObserver;

class AlbumBrowserPane : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMinimumCellSize = 60;
  static constexpr int kMaximumCellSize = 300;
  static constexpr int kCellSizeStep = 10;

  // Takes the grid as its child. settings may be null (no slider then);
  // it outlives the pane.
  AlbumBrowserPane(AlbumGridView* grid, SettingsObserver* settings, QWidget* parent = nullptr);

  AlbumGridView* grid() const { return _grid; }
  // Null without settings.
  QSlider* sizeSlider() const { return _slider; }

 private:
  AlbumGridView* const _grid;
  SettingsObserver* const _settings;
  QSlider* _slider = nullptr;
};

}  // namespace Tulk

#endif  // TULK_GUI_ALBUMS_ALBUM_BROWSER_PANE_H_
