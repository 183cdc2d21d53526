// Fades a top-level window in and out instead of showing and closing it at
// once: showing fades from transparent to opaque over 0.25 s (a window that
// is already fully shown is only brought to the front); hiding fades it out
// and takes it off the screen 250 ms later, unless it was shown again
// meanwhile. `visible` is whether the window is meant to be visible.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_PREFS_WINDOW_FADER_H_
#define TULK_GUI_PREFS_WINDOW_FADER_H_

#include <QObject>
#include <QPointer>

class QPropertyAnimation;
class QWidget;

namespace Tulk {

class WindowFader : public QObject {
  Q_OBJECT

 public:
  static int const kFadeMilliseconds = 250;

  explicit WindowFader(QWidget* window);

  bool visible() const { return _visible; }
  void fadeIn();
  void fadeOut();
  // The window was closed at once, without a fade: it is no longer meant
  // to be visible.
  void closedAtOnce();

 signals:
  void visibleChanged(bool visible);

 private:
  void setVisibleFlag(bool visible);

  QPointer<QWidget> _window;
  QPropertyAnimation* _animation;
  bool _visible;
};

}  // namespace Tulk

#endif  // TULK_GUI_PREFS_WINDOW_FADER_H_
