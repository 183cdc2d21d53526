// The Last.fm API key and shared secret this program was built with: the
// CMake cache variables TULK_LASTFM_API_KEY and TULK_LASTFM_SHARED_SECRET,
// which whoever builds the program fills with the key Last.fm issued to
// them (empty by default: Last.fm is then not set up). The secret is kept
// in the program file masked, not as text.
//
// Thread safety: any thread.
#ifndef TULK_CORE_APP_LAST_FM_BUILD_KEYS_H_
#define TULK_CORE_APP_LAST_FM_BUILD_KEYS_H_

#include <string>

namespace Tulk {

std::string lastFmApiKey();
std::string lastFmSharedSecret();

}  // namespace Tulk

#endif  // TULK_CORE_APP_LAST_FM_BUILD_KEYS_H_
