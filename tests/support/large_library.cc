/*
 * Derives each song's album, artist and genre from its index by integer division and remainder,
 * adds all songs in one call, then works out how many distinct groups that makes.
 */
#include "tests/support/large_library.h"

#include <string>
#include <vector>

namespace Tulk {

LargeLibrary makeLargeLibrary(boost::shared_ptr<IApp> const& app, std::size_t n) {
  LargeLibrary library;
  library.session = FakeLibrarySession::create(app, "large");
  library.songs = library.session->useAccountLayout();
  std::vector<SongEntry> entries;
  entries.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::string const id = "song-" + std::to_string(i);
    // Each album has one artist, so every album grouping keeps its artist.
    std::size_t const album = i / 10;
    std::size_t const artist = album / 3;
    entries.push_back(SongEntry(
        library.session->song(
            id, {{"title", "Title " + std::to_string(i)},
                 {"album", "Album " + std::to_string(album)},
                 {"artist", "Artist " + std::to_string(artist)},
                 {"albumArtist", "Album Artist " + std::to_string(artist / 2)},
                 {"genre", "Genre " + std::to_string(i % 20)}}),
        id));
  }
  library.songs->addEntries(entries);
  // Divisions round up to count a last, partly filled group, and must match the divisors in the
  // loop. For n = 65: 7 albums, 3 artists, 2 album artists, 20 genres.
  library.albums = (n + 9) / 10;
  library.artists = (library.albums + 2) / 3;
  library.albumArtists = (library.artists + 1) / 2;
  library.genres = n < 20 ? n : 20;
  return library;
}

}  // namespace Tulk
