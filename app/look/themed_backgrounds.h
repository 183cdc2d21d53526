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
#ifndef TULK_APP_LOOK_THEMED_BACKGROUNDS_H_
#define TULK_APP_LOOK_THEMED_BACKGROUNDS_H_

#include <functional>

#include <QLineEdit>
#include <QWidget>

namespace Tulk {

class WindowGradientBackground : public QWidget {
  Q_OBJECT

 public:
  // topContainerHeight: the height of the window's top bar, asked at paint.
  explicit WindowGradientBackground(std::function<int()> topContainerHeight, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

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

class ThemedSearchField : public QLineEdit {
  Q_OBJECT

 public:
  explicit ThemedSearchField(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Re-reads "VisualTheme" and repaints every widget of the program.
void applyVisualThemeChange();

}  // namespace Tulk

#endif  // TULK_APP_LOOK_THEMED_BACKGROUNDS_H_
