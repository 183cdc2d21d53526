/*
 * Paints the main window's backgrounds from the shared theme. Painting asks for the theme each
 * time, so a repaint shows a new one, while the search field also keeps palette and frame settings
 * that must be set again through applyThemeNowAndOnChange(). The caption and album gradients span
 * the full height even when a small area is repainted; otherwise each partial repaint would start
 * the ramp afresh and leave seams.
 */
#include "gui/look/themed_backgrounds.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include "gui/look/theme_manager.h"
#include "gui/look/image_tinting.h"
#include "gui/look/painters.h"
#include "gui/look/theme_change.h"
#include "gui/look/themed_geometry.h"

namespace Tulk {

WindowGradientBackground::WindowGradientBackground(std::function<int()> topContainerHeight, QWidget* parent)
    : QWidget(parent), _topContainerHeight(std::move(topContainerHeight)) {
  // This widget covers its whole parent, so clicks on bare background have to pass through to what
  // lies beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  if (parent) {
    setGeometry(parent->rect());
    lower();
    // Watching the parent's resize events is what keeps this widget at the parent's size.
    parent->installEventFilter(this);
  }
}

bool WindowGradientBackground::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    lower();
  }
  // The base returns false, so the parent still handles its own resize.
  return QWidget::eventFilter(watched, event);
}

void WindowGradientBackground::paintEvent(QPaintEvent* event) {
  ThemeManager const& theme = ThemeManager::sharedManager();
  if (!theme.isDark()) return;
  QPainter painter(this);
  QRectF const dirty(event->rect());
  // An empty function counts as a top bar of height 0.
  QRectF const top = ThemedGeometry::topGradientBand(dirty, height(), _topContainerHeight ? _topContainerHeight() : 0);
  if (!top.isNull()) {
    QImage const image = imageNamed(theme.themedImageName("-topgradient"));
    painter.drawImage(top, image);
  }
  QImage const bottomImage = imageNamed(theme.themedImageName("-bottomgradient"));
  // The band depends on the image's height, so the image is loaded before it is known whether the
  // band needs painting.
  QRectF const bottom = ThemedGeometry::bottomGradientBand(dirty, height(), bottomImage.height());
  if (!bottom.isNull()) painter.drawImage(bottom, bottomImage);
}

NowPlayingCaption::NowPlayingCaption(QWidget* parent) : QWidget(parent) {}

void NowPlayingCaption::paintEvent(QPaintEvent* event) {
  ThemeManager const& theme = ThemeManager::sharedManager();
  QPainter painter(this);
  QRectF const dirty(event->rect());
  // The gradient runs upwards: its first stop at the bottom.
  Gui::fillVerticalGradient(painter, QRectF(dirty.x(), 0, dirty.width(), height()),
                            Gui::reversedStops(theme.playlistCategoryGradient()));
  QFont font(QStringLiteral("Helvetica"));
  font.setBold(true);
  font.setPointSizeF(10.46);
  painter.setFont(font);
  painter.setPen(theme.textColor());
  painter.drawText(QRectF(4, 0, width() - 4, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("NOW PLAYING"));
}

void paintAlbumViewBackground(QPainter& painter, QRectF const& dirty, QRectF const& bounds) {
  // The gradient runs upwards: its first stop at the bottom.
  Gui::fillVerticalGradient(painter, QRectF(dirty.x(), bounds.y(), dirty.width(), bounds.height()),
                            Gui::reversedStops(ThemeManager::sharedManager().albumViewBackground()));
}

void AlbumViewBackground::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  paintAlbumViewBackground(painter, QRectF(event->rect()), QRectF(rect()));
}

ThemedSearchField::ThemedSearchField(QWidget* parent) : QLineEdit(parent) {
  // With this as context, the function stops running once the field is destroyed, so the captured
  // pointer is not used afterwards. Each run writes every role below, so going back to the light
  // theme restores the application's base and placeholder colours.
  applyThemeNowAndOnChange(this, [this] {
    ThemeManager const& theme = ThemeManager::sharedManager();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, theme.buttonContentColorLight());
    QPalette const standard = QApplication::palette();
    bool const themed = !theme.searchBackground().isEmpty();
    // On the theme's gradient the field draws no base of its own.
    palette.setColor(QPalette::Base, themed ? QColor(Qt::transparent) : standard.color(QPalette::Base));
    palette.setColor(QPalette::PlaceholderText,
                     themed ? ThemeManager::white(190) : standard.color(QPalette::PlaceholderText));
    // Selected text on the theme's selected-text background, in the text's
    // own colour.
    palette.setColor(QPalette::Highlight, theme.selectedTextBackgroundColor());
    // Reads the Text role set above, so the order of these calls matters.
    palette.setColor(QPalette::HighlightedText, palette.color(QPalette::Text));
    setPalette(palette);
    // Decided with the theme, never while painting: a frame set during a
    // paint asks for the next paint, and the field would repaint forever.
    setFrame(!themed);
  });
}

void ThemedSearchField::paintEvent(QPaintEvent* event) {
  QGradientStops const background = ThemeManager::sharedManager().searchBackground();
  if (background.isEmpty()) {
    QLineEdit::paintEvent(event);
    return;
  }
  {
    // The braces end this painter before QLineEdit::paintEvent() opens its own; Qt allows one
    // active painter on a widget at a time.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF const outline = ThemedGeometry::searchFieldOutline(QRectF(rect()));
    QPainterPath path;
    // Half the height as radius gives round ends: an outline 20 high gets corners of 10.
    path.addRoundedRect(outline, outline.height() / 2, outline.height() / 2);
    painter.save();
    painter.setClipPath(path);
    Gui::fillVerticalGradient(painter, outline, background);
    // Lifts the clip, which would otherwise cut off the outer half of the 1.5-wide outline.
    painter.restore();
    painter.setPen(QPen(ThemeManager::white(24), 1.5));
    painter.drawPath(path);
  }
  QLineEdit::paintEvent(event);
}

}  // namespace Tulk
