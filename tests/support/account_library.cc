/*
 * Fills a FakeSession with playlists and songs for tests. useAccountLayout hangs the categories on
 * the session and returns the song list behind the library playlist, which makeLargeLibrary then
 * fills with songs from sessionSong. Playlists and songs are handed the session only as a weak
 * pointer, so the caller has to keep the session alive while using them.
 */
#include "tests/support/account_library.h"

#include <vector>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "core/model/basic_playlist.h"
#include "core/model/predicate_playlist.h"

namespace Tulk {

namespace {

class SessionSong : public FakeSong {
 public:
  SessionSong(std::string const& id, boost::weak_ptr<ISession> const& session)
      : FakeSong(id), _session(session) {}

  boost::shared_ptr<ISession> session() const override { return _session.lock(); }

 private:
  // Weak because the session reaches its songs through the library playlist; a strong pointer
  // would close a cycle and nothing would be freed. Once the session has gone, session() answers
  // null.
  boost::weak_ptr<ISession> _session;
};

}  // namespace

boost::shared_ptr<SortedSongArray> useAccountLayout(
    boost::shared_ptr<FakeSession> const& session, std::string const& name) {
  boost::weak_ptr<ISession> const weak = boost::shared_ptr<ISession>(session);
  // This one list backs the library and both thumbs playlists and is also what the caller gets.
  // Search and mix have lists of their own, so filling this one leaves them empty.
  boost::shared_ptr<SortedSongArray> const songs = boost::make_shared<SortedSongArray>();
  boost::shared_ptr<IPlaylist> const library =
      boost::make_shared<BasicPlaylist>(weak, name + " Library", "all", songs);
  boost::shared_ptr<IPlaylist> const search = boost::make_shared<BasicPlaylist>(
      weak, name + " Search", "free", boost::make_shared<SortedSongArray>());
  boost::shared_ptr<IPlaylist> const mix = boost::make_shared<BasicPlaylist>(
      weak, name + "-mix", name + "-mix", boost::make_shared<SortedSongArray>());

  PlaylistCategory radio("Radio", PlaylistCategory::Radio, false);
  PlaylistCategory all("All", PlaylistCategory::Library, true);
  all.playlists() = {search, library};
  PlaylistCategory playlists("Playlists", PlaylistCategory::UserPlaylists, false);
  playlists.playlists() = {mix};
  PlaylistCategory automatic("Auto Playlists", PlaylistCategory::AutoPlaylists, false);
  automatic.playlists() = {PredicatePlaylist::thumbsUp(songs),
                           PredicatePlaylist::thumbsDown(songs)};
  session->setLibraryPlaylist(library);
  session->setCategories({radio, all, playlists, automatic});
  return songs;
}

boost::shared_ptr<FakeSong> sessionSong(boost::shared_ptr<ISession> const& session,
                                        std::string const& id,
                                        std::map<std::string, std::string> const& texts) {
  boost::shared_ptr<FakeSong> const song = boost::make_shared<SessionSong>(id, session);
  for (auto const& text : texts) song->setString(text.first, text.second);
  return song;
}

LargeLibrary makeLargeLibrary(boost::shared_ptr<IApp> const& app, std::size_t n) {
  LargeLibrary library;
  library.session = FakeSession::create(app);
  library.songs = useAccountLayout(library.session, "large");
  // Gathered first so the sorted list takes one addEntries call instead of n.
  std::vector<SongEntry> entries;
  entries.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::string const id = "song-" + std::to_string(i);
    // Integer division groups neighbours: song 65 is on album 6, by artist 2, under album artist
    // 1, in genre 5.
    std::size_t const album = i / 10;
    std::size_t const artist = album / 3;
    entries.push_back(SongEntry(
        sessionSong(library.session, id,
                    {{"title", "Title " + std::to_string(i)},
                     {"album", "Album " + std::to_string(album)},
                     {"artist", "Artist " + std::to_string(artist)},
                     {"albumArtist", "Album Artist " + std::to_string(artist / 2)},
                     {"genre", "Genre " + std::to_string(i % 20)}}),
        id));
  }
  library.songs->addEntries(entries);
  // Each division rounds up to count a last, partly filled group: 65 songs make 7 albums, 3
  // artists and 2 album artists. With n of 0 all the counts are 0.
  library.albums = (n + 9) / 10;
  library.artists = (library.albums + 2) / 3;
  library.albumArtists = (library.artists + 1) / 2;
  // Below 20 songs each song has a genre of its own.
  library.genres = n < 20 ? n : 20;
  return library;
}

}  // namespace Tulk
