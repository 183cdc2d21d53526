#include "gui/look/pixel_step_scroll_bar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace Tulk {

PixelStepScrollBar::PixelStepScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

PixelStepScrollBar::Picture PixelStepScrollBar::currentPicture() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  Picture picture;
  picture.knob =
      style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
  picture.atMinimum = option.sliderPosition <= option.minimum;
  picture.atMaximum = option.sliderPosition >= option.maximum;
  return picture;
}

void PixelStepScrollBar::sliderChange(SliderChange change) {
  // A bar that fades in while it moves (a transient style) must hear of
  // every step.
  if (change == SliderValueChange && _painted &&
      !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this)) {
    Picture const now = currentPicture();
    if (now == *_painted) return;
    if (now.atMinimum == _painted->atMinimum && now.atMaximum == _painted->atMaximum) {
      update(movedKnobArea(_painted->knob, now.knob, rect()));
      return;
    }
  }
  QScrollBar::sliderChange(change);
}

QRect PixelStepScrollBar::movedKnobArea(QRect const& painted, QRect const& now,
                                        QRect const& bar) {
  // The track between the two places too, for a style that draws it
  // differently on either side of the knob; and a margin for edges that
  // spill over the knob's rectangle.
  int const kMargin = 2;
  return painted.united(now).adjusted(-kMargin, -kMargin, kMargin, kMargin) & bar;
}

void PixelStepScrollBar::paintEvent(QPaintEvent* event) {
  _painted = currentPicture();
  QScrollBar::paintEvent(event);
}

}  // namespace Tulk
