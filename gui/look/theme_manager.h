// The desktop interface's visual theme: the colours, gradients, text
// attributes, image names and scroller style that views and cells ask for
// each time they draw. Two themes exist, ThemeModernDark and ThemeCocoa; the
// settings key "VisualTheme" names the one in use.
//
// Gradients are stop lists (empty: the theme has none and the caller draws
// its standard look); colours that the theme lacks are invalid QColors.
//
// sharedManager() keeps one theme object until refreshTheme() drops it, so a
// change of "VisualTheme" shows once refreshTheme() has run and the windows
// repaint.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_LOOK_THEME_MANAGER_H_
#define TULK_GUI_LOOK_THEME_MANAGER_H_

#include <functional>
#include <memory>
#include <vector>

#include <QColor>
#include <QFont>
#include <QGradientStops>
#include <QString>

namespace Tulk {

// The two entries of a text attribute set: foreground colour and font.
struct TextAttributes {
  QColor foreground;
  QFont font;
};

class ThemeManager {
 public:
  virtual ~ThemeManager() {}

  // The theme object in use, made on first use from "VisualTheme".
  static ThemeManager& sharedManager();
  // Drops the shared object; the next sharedManager() reads the key again.
  static void refreshTheme();
  // Where sharedManager() reads the "VisualTheme" setting (the program
  // installs the settings file's before the first window; tests their own).
  // Without one, or with nullptr: the light theme.
  static void setThemeNameSource(std::function<QString()> const& source);

  // The class name stored under "VisualTheme".
  virtual QString className() const = 0;

  virtual QColor textColor() const = 0;
  virtual QGradientStops playbackIconGradient() const = 0;
  // Prefix of themed image names; empty for none.
  virtual QString themePrefix() const = 0;
  // The dark look: a theme with its own image prefix. Views that place or
  // draw things differently in it ask this and nothing else.
  bool isDark() const { return !themePrefix().isEmpty(); }
  virtual QGradientStops ovalButtonGradient(bool selected) const = 0;
  virtual QGradientStops rectButtonGradient(bool selected) const = 0;
  virtual QColor playlistsRowColor() const = 0;
  virtual QColor playlistsRowColorTop() const = 0;
  virtual QColor playlistsRowColorBottom() const = 0;
  virtual QColor playlistsBackgroundColor() const = 0;
  virtual QColor playlistsRowSelectionBorder() const = 0;
  virtual QGradientStops playlistsRowSelectedGradient() const = 0;
  virtual QGradientStops playlistCategoryGradient() const = 0;
  virtual QColor playlistsTextColor() const = 0;
  virtual QColor playlistsCategoryColor() const = 0;
  virtual std::vector<QColor> songsAlternatingColors() const = 0;
  virtual QColor songsTextColor() const = 0;
  virtual QColor songsSelectedColor() const = 0;
  virtual QColor songsPlayIconColor() const = 0;
  virtual QGradientStops songsHeaderGradient() const = 0;
  virtual QColor songsHeaderTextColor() const = 0;
  virtual QColor songsHeaderSeparatorColor() const = 0;
  virtual QColor buttonContentColor() const = 0;
  // 0 standard scroller knobs, 2 light ones.
  virtual int knobStyle() const = 0;
  virtual QColor frameColor() const = 0;
  virtual QGradientStops albumViewBackground() const = 0;
  virtual TextAttributes albumViewTitleAttributes() const = 0;
  virtual TextAttributes albumViewSubtitleAttributes() const = 0;
  virtual QGradientStops searchBackground() const = 0;
  virtual QColor sliderTop() const = 0;
  virtual QColor sliderBottom() const = 0;
  virtual QColor sliderLeft() const = 0;
  virtual QColor sliderRight() const = 0;
  virtual QGradientStops albumArtBorderGradient() const = 0;
  virtual QColor fullScreenButtonColor() const = 0;
  virtual QColor selectedTextBackgroundColor() const = 0;
  virtual QColor bigTextColor() const { return buttonContentColorLight(); }
  // buttonContentColor at alpha 0.8.
  QColor buttonContentColorLight() const;

  // Image names: the prefix and the suffix ("-topgradient", "-roundbutton",
  // ...); empty when the theme has no prefix.
  QString themedImageName(QString const& suffix) const;
  // "knob" or "knob-big", with "-cocoa" when the theme has no oval button
  // gradient.
  QString knobImageName(bool big) const;

  // Colour helpers of the theme tables: white n of 255, and RGB of 255.
  static QColor white(double n);
  static QColor rgb(double r, double g, double b);
  // Stops spread evenly over the colours.
  static QGradientStops evenGradient(std::vector<QColor> const& colors);
};

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_THEME_MANAGER_H_
