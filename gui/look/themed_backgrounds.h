// The main window's themed backgrounds:
// - WindowGradientBackground: the theme's top and bottom gradient images
//   behind the window's content (nothing without a theme prefix); a partial
//   repaint draws only the bands that meet it;
// - NowPlayingCaption: the "NOW PLAYING" strip over the album art, on the
//   theme's category gradient (none in the light theme);
// - AlbumViewBackground: the album browser's background gradient;
// - ThemedSearchField: the search field, rounded and gradient-filled where
//   the theme has a search background, the standard field otherwise.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_LOOK_THEMED_BACKGROUNDS_H_
#define TULK_GUI_LOOK_THEMED_BACKGROUNDS_H_

#include <functional>

#include <QLineEdit>
#include <QWidget>

class QPainter;

namespace Tulk {

class WindowGradientBackground : public QWidget {
  Q_OBJECT

 public:
  // topContainerHeight: the height of the window's top bar, asked at paint.
  // With a parent, the background lies behind the parent's other children
  // and keeps filling it.
  explicit WindowGradientBackground(std::function<int()> topContainerHeight, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<int()> _topContainerHeight;
};

class NowPlayingCaption : public QWidget {
  Q_OBJECT

 public:
  explicit NowPlayingCaption(QWidget* parent = nullptr);
  QSize sizeHint() const override { return QSize(150, 17); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class AlbumViewBackground : public QWidget {
  Q_OBJECT

 public:
  explicit AlbumViewBackground(QWidget* parent = nullptr) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The album browser's background over bounds, drawn where dirty meets it.
void paintAlbumViewBackground(QPainter& painter, QRectF const& dirty, QRectF const& bounds);

class ThemedSearchField : public QLineEdit {
  Q_OBJECT

 public:
  explicit ThemedSearchField(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_THEMED_BACKGROUNDS_H_
