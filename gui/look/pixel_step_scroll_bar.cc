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
  bool const unchangedPicture =
      change == SliderValueChange && _hasPainted &&
      !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this) &&
      currentPicture() == _painted;
  if (unchangedPicture) return;
  QScrollBar::sliderChange(change);
}

void PixelStepScrollBar::paintEvent(QPaintEvent* event) {
  _painted = currentPicture();
  _hasPainted = true;
  QScrollBar::paintEvent(event);
}

}  // namespace Tulk
