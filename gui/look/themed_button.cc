/*
 * Draws both button shapes from the theme current at paint time, using state that the setters
 * store before calling update(). paintEvent() splits by shape: the round path draws a bezel and an
 * image, the rectangular one a bezel, tinted image, title and mark, in that order so later parts
 * lie on top. The stored image supplies sizes for layout, while the image drawn is fetched again
 * by name for the screen's pixel ratio.
 */
#include "gui/look/themed_button.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QSvgRenderer>

#include "gui/look/device_pixel_image.h"
#include "gui/look/theme_manager.h"
#include "gui/look/image_tinting.h"
#include "gui/look/themed_geometry.h"

namespace Tulk {

QColor ThemedButton::pressedColor() { return QColor::fromRgbF(0, 103 / 255.f, 210 / 255.f, 1); }

ThemedButton::ThemedButton(Shape shape, QWidget* parent) : QAbstractButton(parent), _shape(shape) {
  // Clicking leaves keyboard focus where it was, for instance in a search field.
  setFocusPolicy(Qt::NoFocus);
}

void ThemedButton::setImageName(QString const& name) {
  _imageName = name;
  _image = imageNamed(name);
  update();
}

QRectF ThemedButton::interiorFrame() const {
  QRectF const frame = rect();
  return _corrected ? ThemedGeometry::correctedInterior(frame) : frame;
}

// A checkable button does not show the press itself, only its checked state.
bool ThemedButton::isShownDown() const { return isCheckable() ? isChecked() : isDown(); }

QSize ThemedButton::sizeHint() const {
  if (_shape == Rect) return QSize(40, 19);
  QSize const image = _image.isNull() ? QSize(24, 24) : _image.size();
  // A round button asks for at least 24 by 24: an image of 30 by 18 gives 30 by 24.
  return image.expandedTo(QSize(24, 24));
}

void ThemedButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (_shape == Round) {
    paintRound(painter);
  } else {
    paintRect(painter);
  }
}

void ThemedButton::paintRound(QPainter& painter) {
  ThemeManager const& theme = ThemeManager::sharedManager();
  QRectF const frame = rect();
  QString const bezel = theme.themedImageName(isShownDown() ? "-roundbutton-selected" : "-roundbutton");
  if (!bezel.isEmpty()) {
    painter.drawImage(frame, imageNamedForRatio(bezel, devicePixelRatioF(), frame.size()));
  }
  if (_image.isNull()) return;
  bool const hiRes = devicePixelRatioF() > 1.0;
  // The image's own frame, centred on the button, is what the rule scales.
  QRectF imageFrame(QPointF(0, 0), QSizeF(_image.size()));
  imageFrame.moveCenter(frame.center());
  // The unselected gradient is asked for even when the button is down: what counts is whether the
  // theme has one, not its colours.
  QRectF const target = ThemedGeometry::roundButtonImage(
      imageFrame, _image.width(), !theme.ovalButtonGradient(false).isEmpty(), _xOffset, hiRes);
  painter.drawImage(target, imageNamedForRatio(_imageName, devicePixelRatioF(), target.size()));
}

void ThemedButton::paintRect(QPainter& painter) {
  ThemeManager const& theme = ThemeManager::sharedManager();
  QRectF const frame = rect();
  bool const down = isShownDown();
  bool const withPrefix = theme.isDark();
  if (withPrefix) {
    QString const name = theme.themedImageName(down ? "-rectbutton-selected" : "-rectbutton");
    QImage const bezel = imageNamed(name);
    // Without a bezel image, the button's own image and title still appear.
    if (!bezel.isNull()) {
      for (ThemedGeometry::Slice const& slice :
           ThemedGeometry::rectButtonBezel(frame, bezel.size(), _systemSupplied)) {
        if (slice.destination.width() > 0) painter.drawImage(slice.destination, bezel, slice.source);
      }
    }
    if (_systemSupplied) {
      QColor const corner = ThemeManager::white(56);
      painter.fillRect(QRectF(0, 0, 1, 1), corner);
      // The last column: x is 39 for a button 40 wide.
      painter.fillRect(QRectF(frame.width() - 1, 0, 1, 1), corner);
    }
  }
  QRectF const interior = interiorFrame();
  if (!_image.isNull()) {
    QRectF const target = ThemedGeometry::rectButtonImage(interior, _image.size(), _systemSupplied, withPrefix);
    // A pressed image turns blue only without a theme prefix; with one, the choice of bezel shows
    // the state and the tint stays white.
    QColor const tint = withPrefix ? QColor(Qt::white) : down ? pressedColor() : QColor(Qt::black);
    painter.drawImage(target, imageTintedWithColor(imageNamedForRatio(_imageName, devicePixelRatioF(), target.size()), tint));
  }
  if (!text().isEmpty()) {
    QColor const color = !withPrefix && down ? pressedColor() : theme.buttonContentColor();
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSizeF(10);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(color);
    // Moves the title up, by 2 points in the dark look and by 1 otherwise.
    QRectF const titleRect = interior.translated(0, withPrefix ? -2 : -1);
    painter.drawText(titleRect, Qt::AlignCenter, text());
  }
  if (_mixed) {
    QFont font;
    font.setPointSizeF(8);
    painter.setFont(font);
    painter.setPen(theme.buttonContentColor());
    // The mark's point is the figure's top left corner; drawText takes the
    // baseline.
    QPointF const corner = ThemedGeometry::mixedStateMark(frame);
    // With an ascent of 7, the baseline goes 7 below the corner.
    painter.drawText(corner + QPointF(0, QFontMetricsF(font).ascent()), QStringLiteral("1"));
  }
}

}  // namespace Tulk
