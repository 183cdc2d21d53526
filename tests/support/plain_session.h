// A session of a kind other than Google Play Music, for tests of what only
// those sessions get (the radio action) and of the defaults every session
// shares. It records the names of the playlists it is asked to create and
// answers the user playlists it is given.
#ifndef TULK_TESTS_SUPPORT_PLAIN_SESSION_H_
#define TULK_TESTS_SUPPORT_PLAIN_SESSION_H_

#include <string>
#include <vector>

#include "core/model/playlist_session.h"

namespace Tulk {

class PlainSession : public PlaylistSession {
 public:
  explicit PlainSession(boost::shared_ptr<IApp> const& app = boost::shared_ptr<IApp>())
      : PlaylistSession(app) {}
  boost::shared_ptr<IPlaylist> libraryPlaylist() override { return {}; }
  void refresh() override {}
  void addAllAccessToLibrary(std::vector<boost::shared_ptr<ISong>> const&) override {}
  boost::shared_ptr<IPlaybackData> playbackData(ISong const&) override { return {}; }
  std::vector<PlaylistCategory> categories() override { return {}; }
  boost::shared_ptr<Gui::IPaintable> songIcon(boost::shared_ptr<ISong> const&) override {
    return {};
  }
  boost::shared_ptr<Gui::IPaintable> playlistIcon(boost::shared_ptr<IPlaylist> const&) override {
    return {};
  }
  std::vector<boost::shared_ptr<IPlaylist>> userPlaylists() override { return playlists; }
  void createUserPlaylist(std::vector<boost::shared_ptr<ISong>> const&,
                          std::string const& name) override {
    names.push_back(name);
  }

  std::vector<boost::shared_ptr<IPlaylist>> playlists;
  std::vector<std::string> names;
};

}  // namespace Tulk

#endif  // TULK_TESTS_SUPPORT_PLAIN_SESSION_H_
