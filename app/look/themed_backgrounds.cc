/*
 * Paints the themed parts of the main window from the shared theme manager. Each paintEvent asks
 * the manager for its images, colours or gradients afresh, so a theme change needs only
 * applyVisualThemeChange: it refreshes the manager and schedules repaints. Widgets hold no theme
 * data of their own.
 */
#include "app/look/themed_backgrounds.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/look/cocoa_theme_manager.h"
#include "app/look/image_tinting.h"
#include "app/look/painters.h"
#include "app/look/themed_geometry.h"

namespace Tulk {

WindowGradientBackground::WindowGradientBackground(std::function<int()> topContainerHeight, QWidget* parent)
    : QWidget(parent), _topContainerHeight(std::move(topContainerHeight)) {
  // Clicks pass through to what lies beneath, since this widget only decorates.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WindowGradientBackground::paintEvent(QPaintEvent* event) {
  CocoaThemeManager const& theme = CocoaThemeManager::sharedManager();
  if (theme.themePrefix().isEmpty()) return;
  QPainter painter(this);
  QRectF const dirty(event->rect());
  // The bar's height is asked at each paint, so the band follows its resizing; with no function
  // set it counts as 0.
  QRectF const top = ThemedGeometry::topGradientBand(dirty, height(), _topContainerHeight ? _topContainerHeight() : 0);
  if (!top.isNull()) {
    QImage const image = imageNamed(theme.themedImageName("-topgradient"));
    painter.drawImage(top, image);
  }
  // Loaded before the check because the image's own height decides the band's.
  QImage const bottomImage = imageNamed(theme.themedImageName("-bottomgradient"));
  QRectF const bottom = ThemedGeometry::bottomGradientBand(dirty, height(), bottomImage.height());
  if (!bottom.isNull()) painter.drawImage(bottom, bottomImage);
}

NowPlayingCaption::NowPlayingCaption(QWidget* parent) : QWidget(parent) {}

void NowPlayingCaption::paintEvent(QPaintEvent* event) {
  CocoaThemeManager const& theme = CocoaThemeManager::sharedManager();
  QPainter painter(this);
  QRectF const dirty(event->rect());
  // The width comes from the dirty area but the height is the widget's whole, so that a partial
  // repaint gives each line the same colour as a full one.
  Gui::fillVerticalGradient(painter, QRectF(dirty.x(), 0, dirty.width(), height()), theme.playlistCategoryGradient());
  QFont font(QStringLiteral("Helvetica"));
  font.setBold(true);
  font.setPointSizeF(10.46);
  painter.setFont(font);
  painter.setPen(theme.textColor());
  painter.drawText(QRectF(4, 0, width() - 4, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("NOW PLAYING"));
}

void AlbumViewBackground::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  QRectF const dirty(event->rect());
  Gui::fillVerticalGradient(painter, QRectF(dirty.x(), 0, dirty.width(), height()),
                            CocoaThemeManager::sharedManager().albumViewBackground());
}

ThemedSearchField::ThemedSearchField(QWidget* parent) : QLineEdit(parent) {}

void ThemedSearchField::paintEvent(QPaintEvent* event) {
  QGradientStops const background = CocoaThemeManager::sharedManager().searchBackground();
  if (background.isEmpty()) {
    // The frame is set at each paint because the theme may have changed since the last.
    setFrame(true);
    QLineEdit::paintEvent(event);
    return;
  }
  setFrame(false);
  {
    // This painter must end with the block: QLineEdit::paintEvent opens its own on the same
    // widget.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF const outline = ThemedGeometry::searchFieldOutline(QRectF(rect()));
    QPainterPath path;
    // A radius of half the height makes the ends half circles: 10 for a height of 20.
    path.addRoundedRect(outline, outline.height() / 2, outline.height() / 2);
    painter.save();
    painter.setClipPath(path);
    Gui::fillVerticalGradient(painter, outline, background);
    // Lifts the clip before the outline is drawn; it would cut off the outer half of the stroke.
    painter.restore();
    painter.setPen(QPen(CocoaThemeManager::white(24), 1.5));
    painter.drawPath(path);
  }
  QLineEdit::paintEvent(event);
}

void applyVisualThemeChange() {
  // Comes first, so that the repaints scheduled below find the new theme.
  CocoaThemeManager::refreshTheme();
  for (QWidget* widget : QApplication::allWidgets()) widget->update();
}

}  // namespace Tulk
