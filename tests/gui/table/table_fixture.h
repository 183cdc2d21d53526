// Shared doubles of the song-table tests: an application object whose
// player records what it is asked (and cycles ratings 5, 1, 0 as the real
// one does with the default allowed ratings), a playlist over a real core
// song list that can be made renamable, songs, and the settings over a
// settings file in a fresh folder (TempSettings), and a shield that keeps
// the display's real pointer and keyboard off a table.
#ifndef TULK_TESTS_GUI_TABLE_TABLE_FIXTURE_H_
#define TULK_TESTS_GUI_TABLE_TABLE_FIXTURE_H_

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <QObject>

#include "core/model/basic_playlist.h"
#include "core/model/sorted_song_array.h"
#include "tests/support/fake_app.h"
#include "tests/support/fake_song.h"
#include "tests/gui/event_loop_wait.h"
#include "tests/gui/temp_settings.h"

namespace Tulk {

// Keeps the display's real pointer and keyboard out of a test: other test
// programs on the same display move the pointer and type, and the pointer
// leaving the table, its motion or a key would move the hover cell or
// cancel a menu. Installed on the table and on its viewport (both hear the
// pointer leave). The test's own events pass while open is set.
class PointerShield : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool open = false;
};

class TableRecordingPlayer : public FakePlayer {
 public:
  void cycleRating(boost::shared_ptr<ISong> const& song) override;
  void playEntry(boost::shared_ptr<IPlaylist> const&, SongEntry const& entry) override {
    played.push_back(entry.entryId());
  }
  void setPlayed(SongEntry const& entry) { _playedSong.signal(entry); }

  std::vector<std::string> played;
  int ratingCycles = 0;
};

class TableApp : public FakeApp {
 public:
  TableApp();
  static boost::shared_ptr<TableApp> install();

  boost::shared_ptr<IPlayer> player() override { return recordingPlayer; }
  void searchByAttribute(SongEntry const& entry, std::string const& key) override {
    searches.push_back(std::make_pair(entry.entryId(), key));
  }

  boost::shared_ptr<TableRecordingPlayer> recordingPlayer;
  std::vector<std::pair<std::string, std::string>> searches;
};

class TablePlaylist : public BasicPlaylist {
 public:
  TablePlaylist(std::string const& id, boost::shared_ptr<SortedSongArray> const& songs);

  bool isRenamable() override { return renamable; }
  bool moveSongs(std::vector<SongEntry> const& moved, SongEntry const& after,
                 SongEntry const& before) override;

  boost::shared_ptr<SortedSongArray> songs;
  bool renamable = false;
  std::vector<std::string> moveCalls;  // "after|before" entry ids
};

// A song with a title, an artist, an album and a few numbers.
boost::shared_ptr<FakeSong> tableSong(std::string const& id, std::string const& title,
                                      std::string const& artist,
                                      std::string const& album = std::string(),
                                      std::map<std::string, std::uint64_t> const& numbers = {});

// count editable songs "s<i>", "Song number <i>" by "Artist <i / 7>" on
// "Album <i / 11>" of the year 1960 + i % 50: every title its own,
// artists and albums shared by a few rows each.
std::vector<boost::shared_ptr<FakeSong>> numberedSongs(int count);

// A list holding the songs in this order (each song's id as entry id).
boost::shared_ptr<SortedSongArray> listOf(
    std::vector<boost::shared_ptr<FakeSong>> const& songs);

}  // namespace Tulk

#endif  // TULK_TESTS_GUI_TABLE_TABLE_FIXTURE_H_
