// The process-wide text locale with which the core lower-cases text for
// comparison and for normalised keys.
//
// initGlobalLocale is called once at start-up, on the main thread, before
// other threads touch text; afterwards globalLocale is only read.

#ifndef TULK_CORE_BASE_GLOBAL_LOCALE_H_
#define TULK_CORE_BASE_GLOBAL_LOCALE_H_

#include <locale>
#include <string>

namespace Base {

extern std::locale globalLocale;

// Sets globalLocale to boost.locale's generated "en_US.UTF-8" locale. Needs
// no system locale to be installed.
void initGlobalLocale();

// boost.locale's lower-case conversion with globalLocale (letters outside
// ASCII too). Requires initGlobalLocale to have run.
std::string lowercase(std::string const& text);

}  // namespace Base

#endif  // TULK_CORE_BASE_GLOBAL_LOCALE_H_
