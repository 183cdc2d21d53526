// A large account library for end-to-end tests and benchmarks of the merged
// library: n songs of a session, spread over albums (10 songs each, one
// artist per album), artists (3 albums each), album artists (2 artists
// each) and 20 genres; ids "song-<i>".
//
// Needs Base::initGlobalLocale.
#ifndef TULK_TESTS_SUPPORT_LARGE_LIBRARY_H_
#define TULK_TESTS_SUPPORT_LARGE_LIBRARY_H_

#include <cstddef>

#include <boost/shared_ptr.hpp>

#include "tests/support/fake_library_session.h"

namespace Tulk {

struct LargeLibrary {
  boost::shared_ptr<FakeLibrarySession> session;
  boost::shared_ptr<SortedSongArray> songs;
  // How many groupings each grouped playlist publishes for this library.
  std::size_t albums = 0;
  std::size_t artists = 0;
  std::size_t genres = 0;
  std::size_t albumArtists = 0;
};

// A session in the account layout whose library holds n songs.
LargeLibrary makeLargeLibrary(boost::shared_ptr<IApp> const& app, std::size_t n);

}  // namespace Tulk

#endif  // TULK_TESTS_SUPPORT_LARGE_LIBRARY_H_
