// The visual theme as Qt palettes, for the views that take their colours
// from a palette rather than asking the theme as they paint:
// - the whole program's palette: the style's standard one in the light
//   theme, a dark one built from the dark theme's colours (windows, buttons,
//   menus, scroll bars and editors then match the themed views);
// - the song table: the theme's alternating row colours, text colour and
//   selection colour;
// - the playlists sidebar: the theme's sidebar background;
// - check boxes: in the dark theme a box face lighter than the window, so
//   that an unticked box stands out from the window behind it (the
//   program's dark editor colour is nearly the window's).
//
// Thread safety: GUI thread only (QPalette of widgets).
#ifndef TULK_GUI_LOOK_THEMED_PALETTES_H_
#define TULK_GUI_LOOK_THEMED_PALETTES_H_

#include <QColor>
#include <QPalette>

namespace Tulk {

class ThemeManager;

// standard: the style's own palette, returned as it is for a theme without
// a prefix.
QPalette themedApplicationPalette(ThemeManager const& theme, QPalette const& standard);
// Installs themedApplicationPalette of the shared theme for the program.
void installThemedApplicationPalette();

// The program's palette for check boxes: themedApplicationPalette with, in
// the dark theme, a light box face.
QPalette checkBoxPalette(ThemeManager const& theme, QPalette const& program);
QPalette songTablePalette(ThemeManager const& theme, QPalette palette);
QPalette sidebarPalette(ThemeManager const& theme, QPalette palette);
// How a rating picture shows on a selected row of the song table. The dark
// theme's thumbs are in its highlight blue, which the blue selection would
// swallow: there the thumbs turn white, an unrated one half transparent so
// that it still differs from a rated one. The light theme's pictures keep
// their look (no tint, full opacity).
struct RatingOnSelection {
  QColor tint;  // invalid: the picture's own colours
  double opacity = 1.0;
};
RatingOnSelection ratingOnSelection(ThemeManager const& theme, bool rated);
// The album-art pane under the sidebar: the sidebar colour a tenth of the
// way to black.
QColor albumArtPaneColor(ThemeManager const& theme);

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_THEMED_PALETTES_H_
