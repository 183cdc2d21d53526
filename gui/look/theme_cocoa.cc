/*
 * Holds the light theme's values, built from constants on each call, so the object carries no
 * state and its getters may run in any order. The empty answers matter as much as the colours.
 * With no image prefix, isDark() is false and themedImageName() yields nothing; with no oval
 * gradient, knobImageName() takes the "-cocoa" images; with no search background,
 * ThemedSearchField paints as a plain QLineEdit.
 */
#include "gui/look/theme_cocoa.h"

namespace Tulk {

namespace {

QGradientStops twoColour(QColor const& from, QColor const& to) { return {{0.0, from}, {1.0, to}}; }

}  // namespace

QColor ThemeCocoa::textColor() const { return Qt::black; }
// Two equal stops give flat black, yet the list is not empty, so a caller that tests for an empty
// gradient still finds one.
QGradientStops ThemeCocoa::playbackIconGradient() const { return evenGradient({Qt::black, Qt::black}); }
QString ThemeCocoa::themePrefix() const { return QString(); }
// Empty for both states. ThemedButton::paintRound() tests this list when it scales the image, so
// adding stops here would change button layout and knob names too.
QGradientStops ThemeCocoa::ovalButtonGradient(bool) const { return QGradientStops(); }
QGradientStops ThemeCocoa::rectButtonGradient(bool selected) const {
  return selected ? twoColour(white(186), white(76)) : twoColour(white(52), white(76));
}
// An invalid QColor reads as opaque black, so test isValid() before painting with one of these.
QColor ThemeCocoa::playlistsRowColor() const { return QColor(); }
QColor ThemeCocoa::playlistsRowColorTop() const { return QColor(); }
QColor ThemeCocoa::playlistsRowColorBottom() const { return QColor(); }
QColor ThemeCocoa::playlistsBackgroundColor() const { return rgb(208, 216, 225); }
// The fraction survives: 0.5066667 * 255 is about 129.2, and rgb() divides by 255 again.
QColor ThemeCocoa::playlistsRowSelectionBorder() const { return rgb(92, 0.5066667 * 255, 196); }
QGradientStops ThemeCocoa::playlistsRowSelectedGradient() const {
  return {{0.0, rgb(71, 96, 186)}, {0.6, rgb(83, 121, 198)}, {1.0, rgb(71, 96, 185)}};
}
QGradientStops ThemeCocoa::playlistCategoryGradient() const { return QGradientStops(); }
QColor ThemeCocoa::playlistsTextColor() const { return Qt::black; }
QColor ThemeCocoa::playlistsCategoryColor() const { return rgb(112, 126, 140); }
std::vector<QColor> ThemeCocoa::songsAlternatingColors() const { return {white(255), rgb(243, 246, 250)}; }
QColor ThemeCocoa::songsTextColor() const { return playlistsTextColor(); }
QColor ThemeCocoa::songsSelectedColor() const { return rgb(217, 225, 224); }
QColor ThemeCocoa::songsPlayIconColor() const { return Qt::black; }
QGradientStops ThemeCocoa::songsHeaderGradient() const { return QGradientStops(); }
QColor ThemeCocoa::songsHeaderTextColor() const { return rgb(116, 130, 146); }
QColor ThemeCocoa::songsHeaderSeparatorColor() const { return QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.5f); }
QColor ThemeCocoa::buttonContentColor() const { return white(48); }
int ThemeCocoa::knobStyle() const { return 0; }
QColor ThemeCocoa::frameColor() const { return white(255); }
QGradientStops ThemeCocoa::albumViewBackground() const { return evenGradient({white(255), white(255)}); }
TextAttributes ThemeCocoa::albumViewTitleAttributes() const {
  QFont font(QStringLiteral("Helvetica"));
  font.setPointSizeF(11);
  font.setBold(true);
  return {QColor::fromRgbF(0, 0, 0, 1), font};
}
TextAttributes ThemeCocoa::albumViewSubtitleAttributes() const {
  QFont font(QStringLiteral("Helvetica"));
  font.setPointSizeF(10);
  font.setWeight(QFont::Medium);
  return {QColor::fromRgbF(0, 0, 0, 1), font};
}
QGradientStops ThemeCocoa::searchBackground() const { return QGradientStops(); }
QColor ThemeCocoa::sliderTop() const { return white(152); }
QColor ThemeCocoa::sliderBottom() const { return white(172); }
QColor ThemeCocoa::sliderLeft() const { return white(190); }
QColor ThemeCocoa::sliderRight() const { return white(205); }
// The middle grey, at position 0.5, is about white(110.5).
QGradientStops ThemeCocoa::albumArtBorderGradient() const {
  return evenGradient({white(63), QColor::fromRgbF(0.4333333f, 0.4333333f, 0.4333333f, 1.0f), white(59)});
}
QColor ThemeCocoa::fullScreenButtonColor() const { return QColor(); }
QColor ThemeCocoa::selectedTextBackgroundColor() const { return rgb(177, 211, 255); }

}  // namespace Tulk
