/*
 * Lower-cases text through one shared locale, which lacks the facets to_lower needs until
 * initGlobalLocale has replaced it.
 */
#include "core/base/global_locale.h"

#include <boost/locale/conversion.hpp>
#include <boost/locale/generator.hpp>

namespace Base {

std::locale globalLocale;

void initGlobalLocale() {
  boost::locale::generator generator;
  globalLocale = generator("en_US.UTF-8");
}

std::string lowercase(std::string const& text) {
  return boost::locale::to_lower(text, globalLocale);
}

}  // namespace Base
