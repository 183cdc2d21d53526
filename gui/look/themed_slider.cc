#include "gui/look/themed_slider.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include "gui/look/device_pixel_image.h"
#include "gui/look/theme_manager.h"
#include "gui/look/themed_geometry.h"

namespace Tulk {

namespace {

// The program's style, with the slider's handle as long as its knob. One
// per slider: the styles ask for the length without naming the widget.
class KnobLengthStyle : public QProxyStyle {
 public:
  explicit KnobLengthStyle(ThemedSlider const* slider) : _slider(slider) {}
  int pixelMetric(PixelMetric metric, QStyleOption const* option, QWidget const* widget) const override {
    if (metric == PM_SliderLength) return _slider->knobSize();
    return QProxyStyle::pixelMetric(metric, option, widget);
  }

 private:
  ThemedSlider const* _slider;
};

}  // namespace

ThemedSlider::ThemedSlider(Kind kind, Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent), _kind(kind) {
  KnobLengthStyle* const style = new KnobLengthStyle(this);
  style->setParent(this);
  setStyle(style);
  if (orientation == Qt::Horizontal) {
    setMinimumHeight(kind == Volume ? kVolumeHeight : 20);
  } else {
    setMinimumHeight(60);
  }
}

void ThemedSlider::setValueFromProgram(int value) {
  if (isSliderDown()) return;
  setValue(value);
}

QString ThemedSlider::knobImage() const {
  return ThemeManager::sharedManager().knobImageName(_kind == Volume);
}

int ThemedSlider::knobSize() const {
  bool const oval = !ThemeManager::sharedManager().ovalButtonGradient(false).isEmpty();
  if (_kind == Volume) return oval ? 22 : 29;
  return oval ? 12 : 15;
}

int ThemedSlider::barWidth() const {
  switch (_kind) {
    case Position:
      return 3;
    case Volume:
      return 10;
    default:
      return 0;
  }
}

QRect ThemedSlider::knobRect() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

QRectF ThemedSlider::knobImageRect() const {
  if (_kind == Volume) {
    bool const oval = !ThemeManager::sharedManager().ovalButtonGradient(false).isEmpty();
    return ThemedGeometry::volumeKnob(knobRect(), oval);
  }
  return ThemedGeometry::sliderKnob(knobRect(), knobSize());
}

void ThemedSlider::paintEvent(QPaintEvent* event) {
  if (orientation() != Qt::Horizontal || barWidth() == 0) {
    // The band sliders keep the standard bar and take the themed knob.
    QSlider::paintEvent(event);
    QPainter painter(this);
    QRectF const knob = knobImageRect();
    painter.drawImage(knob, imageNamedForRatio(knobImage(), devicePixelRatioF(), knob.size()));
    return;
  }
  ThemeManager const& theme = ThemeManager::sharedManager();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QRect const knobArea = knobRect();
  ThemedGeometry::SliderBar const bar = ThemedGeometry::sliderBar(QRectF(rect()), barWidth(), knobArea);
  QPainterPath whole;
  whole.addRoundedRect(bar.whole, bar.radius, bar.radius);
  painter.setPen(theme.sliderBottom());
  painter.drawPath(whole);
  painter.setPen(Qt::NoPen);
  QPainterPath before;
  before.addRoundedRect(bar.before, bar.radius, bar.radius);
  painter.fillPath(before, theme.sliderLeft());
  QPainterPath after;
  after.addRoundedRect(bar.after, bar.radius, bar.radius);
  painter.fillPath(after, theme.sliderRight());
  painter.setPen(theme.sliderTop());
  painter.drawLine(QPointF(bar.whole.left() + bar.radius, bar.barY - 1),
                   QPointF(bar.whole.right() - bar.radius, bar.barY - 1));
  QRectF const knob = knobImageRect();
  painter.drawImage(knob, imageNamedForRatio(knobImage(), devicePixelRatioF(), knob.size()));
}

void ThemedSlider::wheelEvent(QWheelEvent* event) {
  // Qt's y grows away from the user: a turn away raises the value.
  double const notches = event->angleDelta().y() / 120.0;
  if (notches == 0) {
    event->ignore();
    return;
  }
  double const value = ThemedGeometry::scrollWheelValue(this->value(), minimum(), maximum(), notches, false);
  setValue(static_cast<int>(std::lround(value)));
  triggerAction(QAbstractSlider::SliderMove);
  event->accept();
}

void ThemedSlider::mousePressEvent(QMouseEvent* event) {
  // The style's own rule pages towards a click on the bar; a player's bar
  // is a place to go to, as the desktop's sliders treat a primary click.
  // On the position bar that holds on the knob too: the knob moves on as
  // the song plays, and a click at a place just played (or a second click
  // beside the first) lands there, not where the knob happens to be.
  if (event->button() == Qt::LeftButton && maximum() > minimum()) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    QRect const groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    QRect const knob = knobRect();
    QPoint const at = event->position().toPoint();
    if (_kind == Position || !knob.contains(at)) {
      bool const horizontal = orientation() == Qt::Horizontal;
      int const knobLength = horizontal ? knob.width() : knob.height();
      int const span = (horizontal ? groove.width() : groove.height()) - knobLength;
      int const offset = (horizontal ? at.x() - groove.x() : at.y() - groove.y()) - knobLength / 2;
      setSliderPosition(QStyle::sliderValueFromPosition(minimum(), maximum(), offset, span, option.upsideDown));
    }
  }
  // The knob is under the pointer now: the press starts dragging it.
  QSlider::mousePressEvent(event);
}

}  // namespace Tulk
