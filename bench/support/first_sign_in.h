// The first sign-in of a benchmark's account: the stand-in's hosts as the
// program's settings, the scripted sign-in page, and a store filled with the
// whole library, as a new user's first run leaves it.
//
// Thread safety: main thread only (runs the main queue while it waits).

#ifndef TULK_BENCH_SUPPORT_FIRST_SIGN_IN_H_
#define TULK_BENCH_SUPPORT_FIRST_SIGN_IN_H_

#include <cstddef>
#include <string>

#include "core/googleplay/google_music_settings.h"

namespace Standin {
class MusicService;
class Server;
}  // namespace Standin

namespace Tulk {

// The keychain item the service keeps its account and cookies under.
extern char const kBenchCookieService[];

// The settings that point the program at the stand-in, installed as the
// settings source.
GoogleMusicSettings useStandinSettings(Standin::Server& server,
                                       Standin::MusicService const& music);

struct StoredAccount {
  std::string account;  // empty when the sign-in did not finish
  std::string cookies;
};

// Signs in once and waits until the account's store in dataDirectory holds
// `songs` songs and has closed again.
StoredAccount signInAndStoreLibrary(Standin::MusicService const& music,
                                    std::string const& dataDirectory, std::size_t songs);

}  // namespace Tulk

#endif  // TULK_BENCH_SUPPORT_FIRST_SIGN_IN_H_
