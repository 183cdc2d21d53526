// The album browser and the song list side by side, at a divider position
// the main window chooses: 0 shows only the songs, the full width only the
// browser, and a narrow position one column of albums beside the songs. The
// user cannot drag the divider; the 2-point gap between the sides shows the
// first colour of the theme's album view background, asked at every paint
// (so a theme switch shows at once).
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_ALBUMS_ALBUM_SPLIT_VIEW_H_
#define TULK_GUI_ALBUMS_ALBUM_SPLIT_VIEW_H_

#include <QColor>
#include <QWidget>

#include "gui/albums/album_split_geometry.h"

namespace Tulk {

class AlbumSplitView : public QWidget {
  Q_OBJECT

 public:
  explicit AlbumSplitView(QWidget* parent = nullptr);

  // The left (album browser) and right (song list) containers; each holds
  // one widget filling it.
  QWidget* leftPane() const { return _left; }
  QWidget* rightPane() const { return _right; }
  void setLeftWidget(QWidget* widget);
  void setRightWidget(QWidget* widget);

  // Moves the divider at once (animated is accepted for callers that ask
  // for it); the same position again does nothing.
  void setPositionOfDivider(double position, bool animated);
  // The position last set; -1 before the first.
  double positionOfDivider() const { return _targetPosition; }

  // The colour the gap shows in the theme in use.
  static QColor gapColor();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void apply();

  QWidget* _left;
  QWidget* _right;
  double _targetPosition = -1;
  AlbumSplitLayout _layout;
  QSizeF _layoutSize;
};

}  // namespace Tulk

#endif  // TULK_GUI_ALBUMS_ALBUM_SPLIT_VIEW_H_
