// Draws scroll bars as the program's style does, with the groove (the
// track under the knob) taken from a picture kept for the bar's size,
// palette and state instead of drawn anew at every paint.
//
// Why: Qt's raster painter hands fills and lines taller than about a hundred
// pixel rows to its thread pool and waits for them. A scroll bar's groove is
// as tall as the view, and it is painted again at every scroll step; on a
// busy machine that wait was most of a scrolled page's time off the CPU.
// The groove does not depend on the knob's position, so one picture serves
// until the bar is resized, restyled or changes state, and it is copied in
// bands short enough for the painter to blend them itself.
//
// Only for the Fusion style, whose groove is drawn on its own (other styles
// draw the track in parts on either side of the knob): see
// keepsGrooveFor().
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_LOOK_KEPT_GROOVE_STYLE_H_
#define TULK_GUI_LOOK_KEPT_GROOVE_STYLE_H_

#include <QImage>
#include <QProxyStyle>

namespace Tulk {

class KeptGrooveStyle : public QProxyStyle {
  Q_OBJECT

 public:
  KeptGrooveStyle() = default;

  // Whether scroll bars in style draw their groove on its own.
  static bool keepsGrooveFor(QStyle const* style);
  // Gives bar this style (owned by the bar) when the program's style allows.
  static void install(QWidget* bar);

  void drawComplexControl(ComplexControl control, QStyleOptionComplex const* option,
                          QPainter* painter, QWidget const* widget = nullptr) const override;

 private:
  struct Key {
    QSize size;
    qreal ratio = 0;
    qint64 palette = 0;
    int state = 0;
    bool active = false;
    int direction = 0;
    bool operator==(Key const& other) const {
      return size == other.size && ratio == other.ratio && palette == other.palette &&
             state == other.state && active == other.active && direction == other.direction;
    }
  };

  mutable Key _key;
  mutable QImage _groove;
};

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_KEPT_GROOVE_STYLE_H_
