// The main window's and the equaliser's sliders in the theme's look: the
// knob from the theme's images, the bar in the theme's four slider colours.
// Values set by the program while the user drags are ignored (the player
// moves the position slider four times a second), the scroll wheel moves
// the value by a hundredth of the range per notch (a turn away from the
// user raises it), and a click on the bar puts the knob under the pointer
// and goes on as a drag of the knob (on the position bar also a click on
// the knob, off its middle).
//
// The knob travels its own length: at either end it stays whole within the
// slider (the style is told the knob's size). The volume slider is tall
// enough for the light theme's big knob.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_LOOK_THEMED_SLIDER_H_
#define TULK_GUI_LOOK_THEMED_SLIDER_H_

#include <QSlider>

namespace Tulk {

class ThemedSlider : public QSlider {
  Q_OBJECT

 public:
  enum Kind { SmallKnob, Position, Volume };
  // The volume slider's height: the 29-point knob, one point up, whole.
  static constexpr int kVolumeHeight = 32;

  explicit ThemedSlider(Kind kind, Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

  // A value from the program: ignored while the user holds the knob.
  void setValueFromProgram(int value);
  // The knob's image name and size in points for the theme in use.
  QString knobImage() const;
  int knobSize() const;
  // The bar's thickness; 0 for the standard bar.
  int barWidth() const;
  // Where the knob's image is drawn at the current value.
  QRectF knobImageRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QRect knobRect() const;

  Kind _kind;
};

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_THEMED_SLIDER_H_
