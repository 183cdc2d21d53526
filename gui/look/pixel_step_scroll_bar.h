// A scroll bar that, when only its value changes, paints again only if its
// picture changes: the knob moves by at least a pixel or reaches an end.
//
// Why: over a long list a page of rows moves the knob by a fraction of a
// pixel, yet a plain bar repaints at every step, and that paint lands in the
// same frame as the rows (a scrolled page paid for a bar that looked the
// same). When the knob does move, only the track it moved along paints
// again: the rest of the bar is as it was. Reaching or leaving an end and
// every other change (range, style, hover, press) repaint the whole bar, as
// usual.
//
// A view that takes this bar in place of its own must connect it again as
// its base class connected the old one: Qt does not carry those over.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_LOOK_PIXEL_STEP_SCROLL_BAR_H_
#define TULK_GUI_LOOK_PIXEL_STEP_SCROLL_BAR_H_

#include <optional>

#include <QRect>
#include <QScrollBar>

namespace Tulk {

class PixelStepScrollBar : public QScrollBar {
  Q_OBJECT

 public:
  explicit PixelStepScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

  // The part of a bar whose rectangle is bar that shows its knob moving
  // from painted to now.
  static QRect movedKnobArea(QRect const& painted, QRect const& now, QRect const& bar);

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

  // What the last paint showed; none before the first.
  std::optional<Picture> _painted;
};

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_PIXEL_STEP_SCROLL_BAR_H_
