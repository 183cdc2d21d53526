/*
 * Derives two text styles and the rating picture by recolouring what the theme's other operations
 * return.
 */
#include "core/app/i_theme.h"

#include <boost/make_shared.hpp>

#include "core/contracts/named_image.h"
#include "core/app/tinter.h"

namespace Gui {

TextStyle ITheme::smallAccentTextStyle() {
  // The style is a copy, so the new colour does not reach later smallTextStyle calls.
  TextStyle style = smallTextStyle();
  style.setColor(accentColor());
  return style;
}

TextStyle ITheme::secondaryTextStyle() {
  TextStyle style = titleTextStyle();
  style.setColor(mediumTextStyle(false).color());
  return style;
}

boost::shared_ptr<IPaintable> ITheme::ratingImage(int rating) {
  if (rating == 5) {
    return Tinter::tint(boost::make_shared<NamedImage>("thumbsup"),
                        highlightColor());
  }
  if (rating == 1) {
    return Tinter::tint(boost::make_shared<NamedImage>("thumbsdown"),
                        highlightColor());
  }
  // Ratings such as 0, 2, 3 and 4 end here.
  return Tinter::tint(boost::make_shared<NamedImage>("thumbsup"),
                      inactiveColor());
}

}  // namespace Gui
