// A plain session double for tests of the merged library: settable
// categories, a busy value the test sets, connected and categories-changed
// events fired by hand, a count of refreshes, and icons named after the
// session ("icon-<name>").
//
// songsFor makes FakeSongs that belong to this session (their session()
// answers it), for tests of icons and of groupings across sessions.
//
// Thread safety: every operation may be called from any thread.
#ifndef TULK_TESTS_SUPPORT_FAKE_LIBRARY_SESSION_H_
#define TULK_TESTS_SUPPORT_FAKE_LIBRARY_SESSION_H_

#include <atomic>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include "core/model/i_session.h"
#include "core/model/sorted_song_array.h"
#include "tests/support/fake_song.h"

namespace Tulk {

class FakeLibrarySession : public ISession,
                           public boost::enable_shared_from_this<FakeLibrarySession> {
 public:
  static boost::shared_ptr<FakeLibrarySession> create(
      boost::shared_ptr<IApp> const& app, std::string const& name);

  boost::shared_ptr<IPlaylist> libraryPlaylist() override;
  void refresh() override { ++_refreshes; }
  void addAllAccessToLibrary(std::vector<boost::shared_ptr<ISong>> const&) override {}
  boost::shared_ptr<IPlaybackData> playbackData(ISong const&) override {
    return boost::shared_ptr<IPlaybackData>();
  }
  std::vector<PlaylistCategory> categories() override;
  boost::shared_ptr<Gui::IPaintable> songIcon(boost::shared_ptr<ISong> const&) override;
  boost::shared_ptr<Gui::IPaintable> playlistIcon(
      boost::shared_ptr<IPlaylist> const&) override;

  void setCategories(std::vector<PlaylistCategory> const& categories);
  // The account layout: "Radio" (1, empty), "All" (2) holding the "free"
  // search and "all" library playlists, "Playlists" (5) holding one user
  // playlist "<name>-mix", "Auto Playlists" (6) holding thumbs up and down
  // over the library. Returns the library's list for the test to fill.
  boost::shared_ptr<SortedSongArray> useAccountLayout();
  void setBusy(bool busy) { _busy.signal(busy); }
  void fireConnected() { _connected.signal(); }
  void fireCategoriesChanged() { _categoriesChanged.signal(); }
  int refreshes() const { return _refreshes.load(); }
  std::string const& name() const { return _name; }

  // A song of this session with the given texts.
  boost::shared_ptr<FakeSong> song(std::string const& id,
                                   std::map<std::string, std::string> const& texts = {});

 private:
  FakeLibrarySession(boost::shared_ptr<IApp> const& app, std::string const& name);

  std::string const _name;
  mutable boost::mutex _mutex;
  std::vector<PlaylistCategory> _categories;
  boost::shared_ptr<IPlaylist> _library;
  std::atomic<int> _refreshes{0};
};

}  // namespace Tulk

#endif  // TULK_TESTS_SUPPORT_FAKE_LIBRARY_SESSION_H_
