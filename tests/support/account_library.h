// Account libraries on the recording FakeSession for tests and benchmarks of
// the merged library: the account's category layout, songs that belong to
// the session, and a large library in fixed proportions.
//
// Needs Base::initGlobalLocale.
#ifndef TULK_TESTS_SUPPORT_ACCOUNT_LIBRARY_H_
#define TULK_TESTS_SUPPORT_ACCOUNT_LIBRARY_H_

#include <cstddef>
#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "core/model/sorted_song_array.h"
#include "tests/support/fake_session.h"
#include "tests/support/fake_song.h"

namespace Tulk {

// Gives the session the account layout: "Radio" (1, empty), "All" (2)
// holding "<name> Search" (id "free") and "<name> Library" (id "all"),
// "Playlists" (5) holding "<name>-mix", "Auto Playlists" (6) holding thumbs
// up and down over the library. Returns the library's list for the test to
// fill.
boost::shared_ptr<SortedSongArray> useAccountLayout(
    boost::shared_ptr<FakeSession> const& session, std::string const& name);

// A FakeSong whose session() answers session (while it lives).
boost::shared_ptr<FakeSong> sessionSong(boost::shared_ptr<ISession> const& session,
                                        std::string const& id,
                                        std::map<std::string, std::string> const& texts = {});

struct LargeLibrary {
  boost::shared_ptr<FakeSession> session;
  boost::shared_ptr<SortedSongArray> songs;
  // How many groupings each grouped playlist publishes for this library.
  std::size_t albums = 0;
  std::size_t artists = 0;
  std::size_t genres = 0;
  std::size_t albumArtists = 0;
};

// A session "large" in the account layout whose library holds n songs
// "song-<i>": albums of 10 songs with one artist each, artists of 3 albums,
// album artists of 2 artists, 20 genres.
LargeLibrary makeLargeLibrary(boost::shared_ptr<IApp> const& app, std::size_t n);

}  // namespace Tulk

#endif  // TULK_TESTS_SUPPORT_ACCOUNT_LIBRARY_H_
