/*
 * Holds the dark theme's values, built on each call apart from one shared border colour. The
 * prefix "darkmodern" does the switching: it makes isDark() true, so rectangular buttons draw
 * stretched bezels and the window background draws its gradient images. Unlike the light theme, it
 * returns no empty gradient and no invalid colour, so callers do not fall back to their standard
 * look.
 */
#include "gui/look/theme_modern_dark.h"

namespace Tulk {

namespace {

QGradientStops twoColour(QColor const& from, QColor const& to) { return {{0.0, from}, {1.0, to}}; }

// Runs during static initialisation; rgb() reads nothing but its arguments, so it does not depend
// on other statics being ready.
QColor const kSelectionBorder = ThemeManager::rgb(92, 0.5066667 * 255, 196);

QGradientStops selectedRowGradient() {
  using M = ThemeManager;
  return {{0.0, M::rgb(71, 96, 186)}, {0.6, M::rgb(83, 121, 198)}, {1.0, M::rgb(71, 96, 185)}};
}

}  // namespace

QColor ThemeModernDark::textColor() const { return Qt::white; }
QGradientStops ThemeModernDark::playbackIconGradient() const { return twoColour(white(67), white(27)); }
// Image names are this text joined to a suffix, as in "darkmodern-topgradient", so a change here
// needs images with matching names.
QString ThemeModernDark::themePrefix() const { return QStringLiteral("darkmodern"); }
// The unselected gradient gets lighter, 94 to 170, and the selected one darker, 186 to 76. Being
// non-empty, it also keeps "-cocoa" off the knob names and affects how round buttons scale their
// image.
QGradientStops ThemeModernDark::ovalButtonGradient(bool selected) const {
  return selected ? twoColour(white(186), white(76)) : twoColour(white(94), white(170));
}
QGradientStops ThemeModernDark::rectButtonGradient(bool selected) const {
  return selected ? twoColour(white(186), white(76)) : twoColour(white(52), white(76));
}
QColor ThemeModernDark::playlistsRowColor() const { return white(29); }
QColor ThemeModernDark::playlistsRowColorTop() const { return white(37); }
QColor ThemeModernDark::playlistsRowColorBottom() const { return white(7); }
QColor ThemeModernDark::playlistsBackgroundColor() const { return white(19); }
QColor ThemeModernDark::playlistsRowSelectionBorder() const { return kSelectionBorder; }
QGradientStops ThemeModernDark::playlistsRowSelectedGradient() const { return selectedRowGradient(); }
// NowPlayingCaption reverses the stops, so 45 ends up at the bottom and 59 at the top.
QGradientStops ThemeModernDark::playlistCategoryGradient() const { return evenGradient({white(45), white(59)}); }
QColor ThemeModernDark::playlistsTextColor() const { return white(207); }
QColor ThemeModernDark::playlistsCategoryColor() const { return Qt::white; }
std::vector<QColor> ThemeModernDark::songsAlternatingColors() const { return {white(46), white(40)}; }
// Tied to the playlist text: this and buttonContentColor() both follow when that colour changes.
QColor ThemeModernDark::songsTextColor() const { return playlistsTextColor(); }
QColor ThemeModernDark::songsSelectedColor() const { return rgb(83, 121, 198); }
QColor ThemeModernDark::songsPlayIconColor() const { return rgb(63, 101, 178); }
QGradientStops ThemeModernDark::songsHeaderGradient() const {
  // Stops at one position keep their order in QGradientStops, which makes
  // the hard edges at 0.1 and 0.5.
  return {{0.0, white(8)}, {0.1, white(8)}, {0.1, white(131)}, {0.5, white(125)},
          {0.5, white(120)}, {1.0, white(120)}};
}
QColor ThemeModernDark::songsHeaderTextColor() const { return Qt::white; }
QColor ThemeModernDark::songsHeaderSeparatorColor() const { return QColor::fromRgbF(0, 0, 0, 0.9f); }
QColor ThemeModernDark::buttonContentColor() const { return playlistsTextColor(); }
int ThemeModernDark::knobStyle() const { return 2; }
QColor ThemeModernDark::frameColor() const { return white(8); }
// Drawn upwards by paintAlbumViewBackground(): 39 at the bottom, 70 at the top.
QGradientStops ThemeModernDark::albumViewBackground() const { return evenGradient({white(39), white(70)}); }
TextAttributes ThemeModernDark::albumViewTitleAttributes() const {
  QFont font(QStringLiteral("Helvetica"));
  font.setPointSizeF(11);
  font.setBold(true);
  return {white(235), font};
}
TextAttributes ThemeModernDark::albumViewSubtitleAttributes() const {
  QFont font(QStringLiteral("Helvetica"));
  font.setPointSizeF(10);
  font.setWeight(QFont::Medium);
  return {white(225), font};
}
QGradientStops ThemeModernDark::searchBackground() const { return evenGradient({white(116), white(78)}); }
QColor ThemeModernDark::sliderTop() const { return white(39); }
QColor ThemeModernDark::sliderBottom() const { return white(36); }
QColor ThemeModernDark::sliderLeft() const { return white(70); }
QColor ThemeModernDark::sliderRight() const { return white(105); }
QGradientStops ThemeModernDark::albumArtBorderGradient() const {
  return evenGradient({white(63), QColor::fromRgbF(0.4333333f, 0.4333333f, 0.4333333f, 1.0f), white(59)});
}
QColor ThemeModernDark::fullScreenButtonColor() const { return white(170); }
QColor ThemeModernDark::selectedTextBackgroundColor() const { return rgb(80, 102, 195); }
// Opaque, in place of the inherited buttonContentColor() at alpha 0.8.
QColor ThemeModernDark::bigTextColor() const { return white(163); }

}  // namespace Tulk
