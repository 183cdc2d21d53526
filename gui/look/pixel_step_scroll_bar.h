// A scroll bar that, when only its value changes, paints again only if its
// picture changes: the knob moves by at least a pixel or reaches an end.
//
// Why: over a long list a page of rows moves the knob by a fraction of a
// pixel, yet a plain bar repaints at every step, and that paint lands in the
// same frame as the rows (a scrolled page paid for a bar that looked the
// same). Every other change (range, style, hover, press) repaints as usual.
//
// A view that takes this bar in place of its own must connect it again as
// its base class connected the old one: Qt does not carry those over.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_LOOK_PIXEL_STEP_SCROLL_BAR_H_
#define TULK_GUI_LOOK_PIXEL_STEP_SCROLL_BAR_H_

#include <QRect>
#include <QScrollBar>

namespace Tulk {

class PixelStepScrollBar : public QScrollBar {
  Q_OBJECT

 public:
  explicit PixelStepScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

 protected:
  void sliderChange(SliderChange change) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // What a paint shows that depends on the value.
  struct Picture {
    QRect knob;
    bool atMinimum = false;
    bool atMaximum = false;
    bool operator==(Picture const& other) const {
      return knob == other.knob && atMinimum == other.atMinimum && atMaximum == other.atMaximum;
    }
  };
  Picture currentPicture() const;

  Picture _painted;
  bool _hasPainted = false;
};

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_PIXEL_STEP_SCROLL_BAR_H_
