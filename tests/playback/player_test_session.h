// A session for player tests: it makes modifiable songs, hands out their
// stream data from a source the test chooses (none: "no data"), can keep
// each stream request waiting for a while (cut short by the play request's
// interruption, as the service request is), and records the stream
// requests and the song edits that saving a rating sends.
#ifndef TULK_TESTS_PLAYBACK_PLAYER_TEST_SESSION_H_
#define TULK_TESTS_PLAYBACK_PLAYER_TEST_SESSION_H_

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "core/model/modifiable_song.h"
#include "core/model/song_manipulation_session.h"

namespace Tulk {

class PlayerTestSession : public SongManipulationSession {
 public:
  typedef boost::function<boost::shared_ptr<IPlaybackData>(std::string const& songId)> DataSource;

  struct Request {
    std::string songId;
    bool interrupted;
  };
  struct Edit {
    std::vector<std::string> songIds;
    std::map<std::string, unsigned long long> numbers;
  };

  explicit PlayerTestSession(boost::shared_ptr<IApp> const& app) : SongManipulationSession(app) {}

  static boost::shared_ptr<PlayerTestSession> create(boost::shared_ptr<IApp> const& app) {
    boost::shared_ptr<PlayerTestSession> session(new PlayerTestSession(app));
    session->_self = session;
    return session;
  }

  // A song of this session.
  boost::shared_ptr<ModifiableSong> makeSong(std::string const& id, unsigned durationMillis,
                                             unsigned rating = 0);

  void setDataSource(DataSource const& source);
  // Each stream request waits this long before it answers.
  void setAnswerDelay(std::chrono::milliseconds delay);
  std::vector<Request> requests();
  int requestsFor(std::string const& songId);
  std::vector<Edit> edits();
  // The most stream requests that were waiting at one time.
  int mostAtOnce() const { return _mostAtOnce.load(); }

  boost::shared_ptr<IPlaybackData> playbackData(ISong const& song) override;
  void modifySongs(std::vector<std::string> const& songIds,
                   std::map<std::string, std::string> const& stringValues,
                   std::map<std::string, unsigned long long> const& numberValues) override;

  boost::shared_ptr<IPlaylist> libraryPlaylist() override { return boost::shared_ptr<IPlaylist>(); }
  void refresh() override {}
  void addAllAccessToLibrary(std::vector<boost::shared_ptr<ISong>> const&) override {}
  std::vector<PlaylistCategory> categories() override { return std::vector<PlaylistCategory>(); }
  boost::shared_ptr<Gui::IPaintable> songIcon(boost::shared_ptr<ISong> const&) override {
    return boost::shared_ptr<Gui::IPaintable>();
  }
  boost::shared_ptr<Gui::IPaintable> playlistIcon(boost::shared_ptr<IPlaylist> const&) override {
    return boost::shared_ptr<Gui::IPaintable>();
  }
  std::vector<boost::shared_ptr<IPlaylist>> userPlaylists() override {
    return std::vector<boost::shared_ptr<IPlaylist>>();
  }
  void createUserPlaylist(std::vector<boost::shared_ptr<ISong>> const&, std::string const&) override {}
  std::vector<SongEntry> addSongsToPlaylist(std::string const&,
                                            std::vector<boost::shared_ptr<ISong>> const&) override {
    return std::vector<SongEntry>();
  }
  void removePlaylist(boost::shared_ptr<IPlaylist> const&) override {}
  bool deleteSongs(std::vector<std::string> const&, std::vector<std::string> const&,
                   std::string const&) override {
    return true;
  }
  bool moveEntries(std::string const&, std::vector<SongEntry> const&, SongEntry const&,
                   SongEntry const&) override {
    return true;
  }
  void renamePlaylist(std::string const&, std::string const&, std::string const&) override {}

 private:
  boost::weak_ptr<PlayerTestSession> _self;
  std::mutex _mutex;
  DataSource _source;
  std::chrono::milliseconds _delay{0};
  std::vector<Request> _requests;
  std::vector<Edit> _edits;
  std::atomic<int> _waiting{0};
  std::atomic<int> _mostAtOnce{0};
};

}  // namespace Tulk

#endif  // TULK_TESTS_PLAYBACK_PLAYER_TEST_SESSION_H_
