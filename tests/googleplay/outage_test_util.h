// A signed-in account whose music service can go away (nothing listens),
// hang (it takes requests and answers none until it wakes, when it applies
// them after all) or come back, and what window and service hold, for the
// tests of edits made meanwhile.
#ifndef TULK_TESTS_GOOGLEPLAY_OUTAGE_TEST_UTIL_H_
#define TULK_TESTS_GOOGLEPLAY_OUTAGE_TEST_UTIL_H_

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>

#include "core/contracts/message_codes.h"
#include "core/googleplay/service_retry.h"
#include "core/model/modifiable_playlist.h"
#include "core/store/document.h"
#include "tests/googleplay/account_test_util.h"

namespace Tulk {

enum class Outage { Gone, Hung };

inline std::ostream& operator<<(std::ostream& out, Outage outage) {
  return out << (outage == Outage::Gone ? "gone" : "hung");
}

// An address where nothing listens: a port taken and given back.
inline std::string deadServiceHost() {
  int const fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

struct ListView {
  std::string name;
  std::vector<std::string> songIds;
  bool operator==(ListView const& other) const {
    return name == other.name && songIds == other.songIds;
  }
};

// The lists' names, in their order.
inline std::vector<std::string> namesOf(std::vector<ListView> const& views) {
  std::vector<std::string> names;
  for (ListView const& view : views) names.push_back(view.name);
  return names;
}

inline std::ostream& operator<<(std::ostream& out, ListView const& view) {
  out << view.name << ":";
  for (auto const& id : view.songIds) out << " " << id;
  return out;
}

// A hung service is given up on after a second, and the service is asked
// again soon after; a start from the stored sign-in while the service is
// away asks whether it is back as often. Process-wide settings.
inline void useShortOutageWaits() {
  DownloadSettings downloads;
  downloads.lowSpeedSeconds = 1;
  setDownloadSettingsSource([downloads] { return downloads; });
  ServiceRetryWaits waits;
  waits.first = std::chrono::milliseconds(20);
  waits.longest = std::chrono::milliseconds(200);
  ServiceRetry::setWaits(waits);
}

class EditsWithoutServiceTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    useShortOutageWaits();
    patience.retryAfter = std::chrono::milliseconds(50);
    fillService();
    start();
    googlePlay->connect();
    ASSERT_TRUE(runUntil([&] {
      return googlePlay->state() == GooglePlayService::Connected && idle() &&
             librarySize() == service.library().size() &&
             sessionLists().size() == service.playlists().size();
    }));
  }

  virtual void fillService() {
    service.setLibrary(Standin::MusicService::makeLibrary(6), 100);
    service.addPlaylist("pl-mix", "Mix", {"song-0", "song-1", "song-2"});
    service.addPlaylist("pl-short", "Short", {"song-4"});
  }

  void TearDown() override {
    server.releaseStalls();
    ServiceRetry::setWaits(ServiceRetryWaits());
    AccountTest::TearDown();
  }

  void pointAt(std::string const& host) {
    GoogleMusicSettings settings = currentGoogleMusicSettings();
    settings.serviceHost = host;
    setGoogleMusicSettingsSource([settings] { return settings; });
  }

  void begin(Outage outage) {
    if (outage == Outage::Gone) {
      pointAt(deadServiceHost());
      return;
    }
    Standin::Fault stall;
    stall.stallBeforeHeaders = true;
    stall.inOrder = true;
    for (std::string const& method : Standin::MusicService::methodNames())
      server.setFault("/music/services/" + method, stall);
    // Its start page too: a start from the stored sign-in finds it hung.
    server.setFault("/", stall);
  }

  void end(Outage outage) {
    if (outage == Outage::Gone) {
      pointAt(server.baseUrl());
      return;
    }
    for (std::string const& method : Standin::MusicService::methodNames())
      server.clearFault("/music/services/" + method);
    server.clearFault("/");
    // The requests it held are applied now, late.
    server.releaseStalls();
  }

  std::vector<ListView> sessionLists() {
    std::vector<ListView> views;
    for (auto const& playlist : session()->userPlaylists()) {
      ListView view{playlist->name(), {}};
      for (SongEntry const& entry : playlist->songArray()->allEntries())
        view.songIds.push_back(entry.song()->id());
      views.push_back(view);
    }
    std::sort(views.begin(), views.end(),
              [](ListView const& a, ListView const& b) { return a.name < b.name; });
    return views;
  }

  std::vector<ListView> serviceLists() {
    std::vector<ListView> views;
    for (auto const& playlist : service.playlists())
      views.push_back(ListView{playlist.name, playlist.songIds});
    std::sort(views.begin(), views.end(),
              [](ListView const& a, ListView const& b) { return a.name < b.name; });
    return views;
  }

  std::vector<std::string> sessionLibrary() {
    std::vector<std::string> ids;
    for (SongEntry const& entry : session()->libraryPlaylist()->songArray()->allEntries())
      ids.push_back(entry.song()->id());
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  std::vector<std::string> serviceLibrary() {
    std::vector<std::string> ids;
    for (auto const& song : service.library()) ids.push_back(song.id);
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  boost::shared_ptr<IPlaylist> playlistNamed(std::string const& name) {
    for (auto const& playlist : session()->userPlaylists())
      if (playlist->name() == name) return playlist;
    return boost::shared_ptr<IPlaylist>();
  }

  boost::shared_ptr<ISong> librarySong(std::string const& id) {
    for (SongEntry const& entry : session()->libraryPlaylist()->songArray()->allEntries())
      if (entry.song()->id() == id) return entry.song();
    return boost::shared_ptr<ISong>();
  }

  // The name the service holds for the playlist; "" when it has none.
  std::string serviceName(std::string const& playlistId) {
    for (auto const& playlist : service.playlists())
      if (playlist.id == playlistId) return playlist.name;
    return std::string();
  }

  Standin::ServiceSong serviceSong(std::string const& id) {
    for (auto const& song : service.library())
      if (song.id == id) return song;
    return Standin::ServiceSong();
  }

  bool called(std::string const& line) {
    std::vector<std::string> const calls = app->calls();
    return std::find(calls.begin(), calls.end(), line) != calls.end();
  }

  // The latest text of the edits not taken, or "".
  std::string lastText() { return app->lastSessionNote(kEditsNotTakenNote); }

  // The notes of the session shown now.
  std::map<int, std::string> notes() { return app->sessionNotes(session()->notes().id()); }

  boost::shared_ptr<IPlaylist> playlistWithId(std::string const& id) {
    for (auto const& playlist : session()->userPlaylists())
      if (playlist->id() == id) return playlist;
    return boost::shared_ptr<IPlaylist>();
  }

  // The service has taken the rating and the title.
  bool serviceHoldsSongEdits() {
    return serviceSong("song-4").rating == 5 && serviceSong("song-1").title == "Retitled";
  }

  void editSongs() {
    boost::shared_ptr<ISong> const rated = librarySong("song-4");
    rated->setUint("rating", 5);
    rated->save();
    boost::shared_ptr<ISong> const retitled = librarySong("song-1");
    retitled->setString("title", "Retitled");
    retitled->save();
  }
};

}  // namespace Tulk

#endif  // TULK_TESTS_GOOGLEPLAY_OUTAGE_TEST_UTIL_H_
