// Keeps the interface in step with the visual theme at run time.
//
// The program's palette follows the theme (see themed_palettes.h): it is
// installed when the first view registers and again at every change.
//
// Most themed widgets ask the theme each time they paint, so a repaint is
// enough. Some looks are set once instead (a view's palette, a label's text
// colour); their owners register an apply function, which runs at once and
// again after every theme change while its context object lives.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_LOOK_THEME_CHANGE_H_
#define TULK_GUI_LOOK_THEME_CHANGE_H_

#include <functional>

class QObject;

namespace Tulk {

// Runs apply now and after every applyVisualThemeChange() until context is
// destroyed.
void applyThemeNowAndOnChange(QObject* context, std::function<void()> const& apply);

// Re-reads "VisualTheme", runs every registered apply function and repaints
// every widget of the program.
void applyVisualThemeChange();

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_THEME_CHANGE_H_
