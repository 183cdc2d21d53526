/*
 * Implements the doubles and song builders that the table tests share. Songs come from tableSong,
 * are gathered into a sorted list by listOf and reach the table through a TablePlaylist. The
 * player and the playlist note the calls made on them and also carry them out on the songs, so a
 * test can check both the request and its effect.
 */
#include "tests/gui/table/table_fixture.h"

#include <boost/make_shared.hpp>
#include <QEvent>

#include "core/base/global_locale.h"

namespace Tulk {

// Returning true stops the event before the watched widget sees it. Other kinds, such as paint,
// resize and wheel events, pass even while the shield is closed.
bool PointerShield::eventFilter(QObject*, QEvent* event) {
  if (open) return false;
  QEvent::Type const type = event->type();
  return type == QEvent::MouseMove || type == QEvent::Enter || type == QEvent::Leave ||
         type == QEvent::KeyPress || type == QEvent::KeyRelease;
}

// An unrated song goes 0, 5, 1 and back to 0; a rating outside that cycle, such as 3, also drops
// to 0.
void TableRecordingPlayer::cycleRating(boost::shared_ptr<ISong> const& song) {
  ++ratingCycles;
  std::uint32_t const current = song->rating();
  int const next = current == 0 ? 5 : current == 5 ? 1 : 0;
  song->setRating(next);
  song->save();
}

TableApp::TableApp() : recordingPlayer(boost::make_shared<TableRecordingPlayer>()) {}

// The instance stays set globally after the test's own pointer is gone, so the caller has to clear
// it with IApp::setInstance(nullptr).
boost::shared_ptr<TableApp> TableApp::install() {
  Base::initGlobalLocale();
  boost::shared_ptr<TableApp> app = boost::make_shared<TableApp>();
  IApp::setInstance(app);
  return app;
}

TablePlaylist::TablePlaylist(std::string const& id,
                             boost::shared_ptr<SortedSongArray> const& list)
    : BasicPlaylist(boost::weak_ptr<ISession>(), id, id, list), songs(list) {}

bool TablePlaylist::moveSongs(std::vector<SongEntry> const& moved, SongEntry const& after,
                              SongEntry const& before) {
  moveCalls.push_back(after.entryId() + "|" + before.entryId());
  return songs->moveEntries(moved, after, before);
}

boost::shared_ptr<FakeSong> tableSong(std::string const& id, std::string const& title,
                                      std::string const& artist, std::string const& album,
                                      std::map<std::string, std::uint64_t> const& numbers) {
  std::map<std::string, std::string> texts{{"title", title}, {"artist", artist}};
  // Without an album the key is left out altogether, not stored as an empty text.
  if (!album.empty()) texts["album"] = album;
  return FakeSong::create(id, texts, numbers);
}

std::vector<boost::shared_ptr<FakeSong>> numberedSongs(int count) {
  std::vector<boost::shared_ptr<FakeSong>> songs;
  for (int i = 0; i < count; ++i) {
    // Integer division makes the groups: song 23 is by "Artist 3" on "Album 2", from 1960 + 23 =
    // 1983.
    songs.push_back(tableSong("s" + std::to_string(i), "Song number " + std::to_string(i),
                              "Artist " + std::to_string(i / 7),
                              "Album " + std::to_string(i / 11), {{"year", 1960 + i % 50}}));
    songs.back()->setModifiable(true);
  }
  return songs;
}

boost::shared_ptr<SortedSongArray> listOf(
    std::vector<boost::shared_ptr<FakeSong>> const& songs) {
  boost::shared_ptr<SortedSongArray> list = boost::make_shared<SortedSongArray>();
  std::vector<SongEntry> entries;
  for (auto const& song : songs) entries.emplace_back(song, song->id());
  list->addEntries(entries);
  return list;
}

}  // namespace Tulk
