/*
 * Turns the theme's colours into Qt palettes, each made by changing a copy of the palette passed
 * in, so roles not set here keep their earlier colours. installThemedApplicationPalette starts
 * from the style's standard palette, applies the program's palette and derives the check box one
 * from it. The table and sidebar functions work on whatever palette the caller hands them. The
 * last two functions give single looks rather than palettes.
 */
#include "gui/look/themed_palettes.h"

#include <QApplication>
#include <QStyle>

#include "gui/look/theme_manager.h"

namespace Tulk {

namespace {

// Leaves the Disabled group alone, so callers can keep or set a separate colour for disabled
// widgets.
void setBoth(QPalette& palette, QPalette::ColorRole role, QColor const& color) {
  palette.setColor(QPalette::Active, role, color);
  palette.setColor(QPalette::Inactive, role, color);
}

void setAll(QPalette& palette, QPalette::ColorRole role, QColor const& color) {
  setBoth(palette, role, color);
  palette.setColor(QPalette::Disabled, role, color);
}

}  // namespace

QPalette themedApplicationPalette(ThemeManager const& theme, QPalette const& standard) {
  if (!theme.isDark()) return standard;
  using M = ThemeManager;
  QPalette palette = standard;
  // The list may hold fewer than two colours, so each row role below checks the size first and
  // falls back to a fixed grey.
  std::vector<QColor> const rows = theme.songsAlternatingColors();
  QColor const text = theme.playlistsTextColor();
  QColor const dimmed = M::white(120);
  setAll(palette, QPalette::Window, M::white(52));
  setAll(palette, QPalette::Base, rows.empty() ? M::white(46) : rows.front());
  setAll(palette, QPalette::AlternateBase, rows.size() > 1 ? rows[1] : M::white(40));
  setAll(palette, QPalette::Button, M::white(64));
  setAll(palette, QPalette::Light, M::white(96));
  setAll(palette, QPalette::Midlight, M::white(80));
  setAll(palette, QPalette::Mid, M::white(44));
  setAll(palette, QPalette::Dark, M::white(30));
  setAll(palette, QPalette::Shadow, M::white(8));
  setAll(palette, QPalette::ToolTipBase, M::white(64));
  setAll(palette, QPalette::Highlight, theme.songsSelectedColor());
  setAll(palette, QPalette::Link, M::rgb(140, 170, 230));
  setAll(palette, QPalette::PlaceholderText, M::white(140));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                   QPalette::ToolTipText}) {
    // Text roles are split by group: disabled text gets the dimmed grey, while setAll would make
    // it look the same as enabled text.
    setBoth(palette, role, text);
    palette.setColor(QPalette::Disabled, role, dimmed);
  }
  setAll(palette, QPalette::BrightText, Qt::white);
  setAll(palette, QPalette::HighlightedText, Qt::white);
  return palette;
}

// Expects the finished program palette, since only Base is changed and the rest has to match the
// other widgets.
QPalette checkBoxPalette(ThemeManager const& theme, QPalette const& program) {
  if (!theme.isDark()) return program;
  QPalette palette = program;
  // The box is filled with the base colour; the tick keeps the text colour
  // and shows on this grey too.
  setAll(palette, QPalette::Base, ThemeManager::white(100));
  return palette;
}

void installThemedApplicationPalette() {
  ThemeManager const& theme = ThemeManager::sharedManager();
  // Starting from the style's palette rather than the application's current one means a repeated
  // call does not build on colours installed earlier.
  QPalette const palette = themedApplicationPalette(theme, QApplication::style()->standardPalette());
  QApplication::setPalette(palette);
  // Must follow the general call: setting a palette without a class name overrides those set for
  // single classes, so the reverse order would lose the check box face.
  QApplication::setPalette(checkBoxPalette(theme, palette), "QCheckBox");
}

// With no row colours, both bases stay as passed in; with one, only Base changes. Text and
// selection are set for the active and inactive groups, so a disabled table keeps the incoming
// colours there.
QPalette songTablePalette(ThemeManager const& theme, QPalette palette) {
  std::vector<QColor> const rows = theme.songsAlternatingColors();
  if (!rows.empty()) setAll(palette, QPalette::Base, rows.front());
  if (rows.size() > 1) setAll(palette, QPalette::AlternateBase, rows[1]);
  setBoth(palette, QPalette::Text, theme.songsTextColor());
  setBoth(palette, QPalette::Highlight, theme.songsSelectedColor());
  // The cells keep the theme's text colour on the selection.
  setBoth(palette, QPalette::HighlightedText, theme.songsTextColor());
  return palette;
}

QPalette sidebarPalette(ThemeManager const& theme, QPalette palette) {
  setAll(palette, QPalette::Base, theme.playlistsBackgroundColor());
  // Window gets the same colour as Base, so areas painted with either role show no seam.
  setAll(palette, QPalette::Window, theme.playlistsBackgroundColor());
  setBoth(palette, QPalette::Text, theme.playlistsTextColor());
  return palette;
}

RatingOnSelection ratingOnSelection(ThemeManager const& theme, bool rated) {
  RatingOnSelection look;
  // A default look has an invalid tint and opacity 1, which means the picture is left unchanged.
  if (!theme.isDark()) return look;
  look.tint = Qt::white;
  if (!rated) look.opacity = 0.5;
  return look;
}

QColor albumArtPaneColor(ThemeManager const& theme) {
  QColor const color = theme.playlistsBackgroundColor();
  // Scales the three colour channels and keeps alpha, so the pane is as opaque as the sidebar: a
  // channel of 200 becomes 180.
  return QColor::fromRgbF(color.redF() * 0.9f, color.greenF() * 0.9f, color.blueF() * 0.9f, color.alphaF());
}

}  // namespace Tulk
