// A one-point frame line around a scroll view, in the theme's playlists
// background colour, drawn over the view's own drawing (its viewport and
// scroll bars included) and following its size.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_LOOK_LIGHT_SCROLL_FRAME_H_
#define TULK_GUI_LOOK_LIGHT_SCROLL_FRAME_H_

#include <QWidget>

namespace Tulk {

class LightScrollFrame : public QWidget {
  Q_OBJECT

 public:
  // Puts a frame line around view (owned by it).
  static LightScrollFrame* install(QWidget* view);

 protected:
  explicit LightScrollFrame(QWidget* view);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_LIGHT_SCROLL_FRAME_H_
