// The standard light visual theme ("ThemeCocoa", shown as "Cocoa").
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_LOOK_THEME_COCOA_H_
#define TULK_GUI_LOOK_THEME_COCOA_H_

#include "gui/look/theme_manager.h"

namespace Tulk {

// Answers for the light look and serves as the fallback: sharedManager() makes this class for an
// empty, unknown or misspelled theme name. It keeps no members, so replacing the object loses
// nothing. bigTextColor() is not overridden here, which leaves big text at buttonContentColor()
// with alpha 0.8.
class ThemeCocoa : public ThemeManager {
 public:
  // Must stay equal to the class name in ThemeHelper's table. sharedManager() does not compare it,
  // so a mismatch would still load this theme but leave themeName() without a display name for it.
  QString className() const override { return QStringLiteral("ThemeCocoa"); }
  QColor textColor() const override;
  QGradientStops playbackIconGradient() const override;
  // A non-empty prefix would turn isDark() true and send the buttons and the window background
  // looking for prefixed images.
  QString themePrefix() const override;
  QGradientStops ovalButtonGradient(bool selected) const override;
  QGradientStops rectButtonGradient(bool selected) const override;
  QColor playlistsRowColor() const override;
  QColor playlistsRowColorTop() const override;
  QColor playlistsRowColorBottom() const override;
  QColor playlistsBackgroundColor() const override;
  QColor playlistsRowSelectionBorder() const override;
  QGradientStops playlistsRowSelectedGradient() const override;
  QGradientStops playlistCategoryGradient() const override;
  QColor playlistsTextColor() const override;
  QColor playlistsCategoryColor() const override;
  std::vector<QColor> songsAlternatingColors() const override;
  QColor songsTextColor() const override;
  QColor songsSelectedColor() const override;
  QColor songsPlayIconColor() const override;
  QGradientStops songsHeaderGradient() const override;
  QColor songsHeaderTextColor() const override;
  QColor songsHeaderSeparatorColor() const override;
  QColor buttonContentColor() const override;
  int knobStyle() const override;
  QColor frameColor() const override;
  QGradientStops albumViewBackground() const override;
  TextAttributes albumViewTitleAttributes() const override;
  TextAttributes albumViewSubtitleAttributes() const override;
  QGradientStops searchBackground() const override;
  QColor sliderTop() const override;
  QColor sliderBottom() const override;
  QColor sliderLeft() const override;
  QColor sliderRight() const override;
  QGradientStops albumArtBorderGradient() const override;
  QColor fullScreenButtonColor() const override;
  QColor selectedTextBackgroundColor() const override;
};

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_THEME_COCOA_H_
