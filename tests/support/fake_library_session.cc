/*
 * Serves a library playlist and categories that a test sets, and makes songs and icons that can be
 * traced back to their session. useAccountLayout builds a full set of playlists around one shared
 * song list and hands that list to the test to fill. A mutex guards the library and the
 * categories, which are handed out as copies. Songs refer to the session weakly, so holding a song
 * does not keep the session alive.
 */
#include "tests/support/fake_library_session.h"

#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/weak_ptr.hpp>

#include "core/app/named_image.h"
#include "core/model/basic_playlist.h"
#include "core/model/predicate_playlist.h"

namespace Tulk {

namespace {

// A FakeSong that answers the session it belongs to.
class SessionSong : public FakeSong {
 public:
  SessionSong(std::string const& id, boost::weak_ptr<ISession> const& session)
      : FakeSong(id), _session(session) {}

  // Empty once the session has been destroyed, so callers must check the result.
  boost::shared_ptr<ISession> session() const override { return _session.lock(); }

 private:
  boost::weak_ptr<ISession> _session;
};

}  // namespace

// The constructor is private, which rules out make_shared. The session must be owned by a
// shared_ptr before useAccountLayout or song is called, since both use shared_from_this.
boost::shared_ptr<FakeLibrarySession> FakeLibrarySession::create(
    boost::shared_ptr<IApp> const& app, std::string const& name) {
  return boost::shared_ptr<FakeLibrarySession>(new FakeLibrarySession(app, name));
}

FakeLibrarySession::FakeLibrarySession(boost::shared_ptr<IApp> const& app,
                                       std::string const& name)
    : ISession(app), _name(name) {}

boost::shared_ptr<IPlaylist> FakeLibrarySession::libraryPlaylist() {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _library;
}

std::vector<PlaylistCategory> FakeLibrarySession::categories() {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _categories;
}

boost::shared_ptr<Gui::IPaintable> FakeLibrarySession::songIcon(
    boost::shared_ptr<ISong> const&) {
  // Songs and playlists get the same name, so a session called "A" gives "icon-A" for both. Each
  // call makes a new image: compare names, not pointers.
  return boost::make_shared<Gui::NamedImage>("icon-" + _name);
}

boost::shared_ptr<Gui::IPaintable> FakeLibrarySession::playlistIcon(
    boost::shared_ptr<IPlaylist> const&) {
  return boost::make_shared<Gui::NamedImage>("icon-" + _name);
}

// Leaves the library playlist as it is and fires no event; a test that wants listeners told calls
// fireCategoriesChanged afterwards.
void FakeLibrarySession::setCategories(std::vector<PlaylistCategory> const& categories) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  _categories = categories;
}

boost::shared_ptr<SortedSongArray> FakeLibrarySession::useAccountLayout() {
  boost::weak_ptr<ISession> const self = shared_from_this();
  // This one list backs the library and both thumbs playlists, so songs the test adds to it later
  // reach all three. The search and mix playlists get separate empty lists.
  boost::shared_ptr<SortedSongArray> const songs = boost::make_shared<SortedSongArray>();
  boost::shared_ptr<IPlaylist> const library =
      boost::make_shared<BasicPlaylist>(self, _name + " Library", "all", songs);
  boost::shared_ptr<IPlaylist> const search = boost::make_shared<BasicPlaylist>(
      self, _name + " Search", "free", boost::make_shared<SortedSongArray>());
  boost::shared_ptr<IPlaylist> const mix = boost::make_shared<BasicPlaylist>(
      self, _name + "-mix", _name + "-mix", boost::make_shared<SortedSongArray>());

  PlaylistCategory radio("Radio", PlaylistCategory::Radio, false);
  PlaylistCategory all("All", PlaylistCategory::Library, true);
  all.playlists() = {search, library};
  PlaylistCategory playlists("Playlists", PlaylistCategory::UserPlaylists, false);
  playlists.playlists() = {mix};
  PlaylistCategory automatic("Auto Playlists", PlaylistCategory::AutoPlaylists, false);
  automatic.playlists() = {PredicatePlaylist::thumbsUp(songs),
                           PredicatePlaylist::thumbsDown(songs)};
  // The playlists are built before the lock is taken, and library and categories are then replaced
  // together, so another thread cannot see one without the other between the two assignments.
  boost::lock_guard<boost::mutex> lock(_mutex);
  _library = library;
  _categories = {radio, all, playlists, automatic};
  return songs;
}

// The song is not added to any playlist; the test puts it into a list itself. Two calls with the
// same id give two separate objects.
boost::shared_ptr<FakeSong> FakeLibrarySession::song(
    std::string const& id, std::map<std::string, std::string> const& texts) {
  boost::shared_ptr<FakeSong> const song =
      boost::make_shared<SessionSong>(id, boost::weak_ptr<ISession>(shared_from_this()));
  for (auto const& text : texts) song->setString(text.first, text.second);
  return song;
}

}  // namespace Tulk
