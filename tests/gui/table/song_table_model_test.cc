/*
 * Checks the song table model against real song lists: what its cells hold, which edits it takes,
 * and how it follows a list that changes under it. Additions to and removals from a list reach the
 * model later, through the event loop, so tests that make them wait for the row count, while
 * setContent() takes effect at once. Edits go the other way, from setData() to the song of the
 * row's entry, and an accepted one is saved. The fixture installs an app for each test, and the
 * drag test reads the dragged songs back from that app's drag manager.
 */
#include "gui/table/song_table_model.h"

#include <atomic>
#include <thread>

#include <QAbstractItemModelTester>
#include <QFont>
#include <QMimeData>
#include <QTableView>
#include <QThread>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "gui/common/song_mime.h"
#include "gui/table/song_columns.h"
#include "core/model/drag_manager.h"
#include "core/model/modifiable_song.h"
#include "core/model/playable_song.h"
#include "tests/gui/table/table_fixture.h"

namespace Tulk {
namespace {

// Columns are named by identifier so that the tests hold when the columns are reordered.
int column(char const* identifier) { return songColumnIndex(identifier); }

class SongTableModelTest : public ::testing::Test {
 protected:
  void SetUp() override { app = TableApp::install(); }

  boost::shared_ptr<TableApp> app;
};

TEST_F(SongTableModelTest, PassesTheModelTesterThroughEditsAndListChanges) {
  SongTableModel model(&app->dragManager());
  // Attached before the first setContent() so that it follows each change from the empty model on.
  // In Fatal mode the first inconsistent signal or index ends the process.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  auto list = listOf({tableSong("a", "One", "Ann"), tableSong("b", "Two", "Bob")});
  model.setContent(list);
  EXPECT_EQ(model.rowCount(), 2);

  list->addEntries({SongEntry(tableSong("c", "Three", "Cid"), "c")});
  ASSERT_TRUE(waitFor([&] { return model.rowCount() == 3; }));
  // Both entries are read before the call, so the second index is not shifted by the first
  // removal.
  list->removeEntries({list->entryAt(0), list->entryAt(1)});
  ASSERT_TRUE(waitFor([&] { return model.rowCount() == 1; }));

  model.setContent(listOf({tableSong("d", "Four", "Dee")}));
  EXPECT_EQ(model.rowCount(), 1);
  // A null list is allowed and leaves no rows, but the columns stay, as they come from
  // songColumns() and not from the list.
  model.setContent(nullptr);
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), static_cast<int>(songColumns().size()));
}

TEST_F(SongTableModelTest, CellValues) {
  // Zeros stand beside real numbers here because a zero year or disc is shown as nothing. The
  // duration is in milliseconds: 61000 is 61 seconds, shown as "01:01".
  auto song = tableSong("s", "Song", "Artist", "Album",
                        {{"year", 0},
                         {"track", 3},
                         {"disc", 0},
                         {"playCount", 12},
                         {"durationMillis", 61000},
                         {"rating", 5}});
  auto silent = tableSong("z", "Silent", "", "", {{"durationMillis", 0}, {"year", 1999}});
  // Numbers stored before edits were checked show as they are stored.
  auto odd = tableSong("o", "Odd", "", "",
                       {{"year", static_cast<std::uint64_t>(-5)}, {"track", 123456789}});
  SongEntry const entry(song, "s");
  // "Nothing" takes two forms: a zero number or a row without a song gives an invalid QVariant,
  // while a zero duration or a missing date gives an empty string. The year of -5 is stored as a
  // huge unsigned value and must be read back as signed.
  struct Case {
    SongEntry entry;
    char const* key;
    QVariant value;
  } const cases[] = {
      {entry, "title", QStringLiteral("Song")},
      {entry, "year", QVariant()},  // 0 shows nothing
      {entry, "disc", QVariant()},
      {entry, "track", QStringLiteral("3")},
      {entry, "playCount", QStringLiteral("12")},
      {entry, "durationMillis", QStringLiteral("01:01")},
      {entry, "rating", QStringLiteral("5")},
      {entry, "currentInstant", false},
      {entry, "creationDate", QString()},
      {entry, "position", QVariant()},
      {SongEntry(silent, "z"), "durationMillis", QString()},
      {SongEntry(silent, "z"), "year", QStringLiteral("1999")},
      {SongEntry(odd, "o"), "year", QStringLiteral("-5")},
      {SongEntry(odd, "o"), "track", QStringLiteral("123456789")},
      {SongEntry(), "title", QVariant()},  // a row without a song
  };
  for (Case const& c : cases)
    EXPECT_EQ(SongTableModel::cellValue(c.entry, c.key, false), c.value) << c.key;
  // The last argument says whether the entry is the one being played. It turns the position cell
  // from no value, as in the cases above, into "volume".
  EXPECT_EQ(SongTableModel::cellValue(entry, "position", true), QStringLiteral("volume"));
}

TEST_F(SongTableModelTest, ThePlayedRowIsBoldWithTheSpeaker) {
  SongTableModel model;
  auto list = listOf({tableSong("a", "One", "Ann"), tableSong("b", "Two", "Bob")});
  model.setContent(list);
  // The entry searched for has no song, so it can be found only by its id. The row is looked up,
  // not assumed, and 1 - played is then the other of the two rows.
  int const played = static_cast<int>(list->indexOf(SongEntry(nullptr, "b")));
  model.setPlayedEntry(list->entryAt(played));
  int const other = 1 - played;
  EXPECT_TRUE(model.data(model.index(played, column("title")), Qt::FontRole).value<QFont>().bold());
  EXPECT_FALSE(model.data(model.index(other, column("title")), Qt::FontRole).isValid());
  EXPECT_FALSE(model.data(model.index(played, column("position")), Qt::DecorationRole).isNull());
  EXPECT_TRUE(model.data(model.index(other, column("position")), Qt::DecorationRole).isNull());
  // The speaker is drawn as an icon only. Without this the word "volume" from cellValue() could
  // appear as text beside it.
  EXPECT_FALSE(model.data(model.index(played, column("position")), Qt::DisplayRole).isValid());
}

// The kind of cell that draws each column, also for a row whose song has
// left the list before the view was told.
TEST_F(SongTableModelTest, EveryCellAnswersItsColumnsKindWithOrWithoutASong) {
  SongTableModel model;
  auto list = listOf({tableSong("a", "One", "Ann"), tableSong("b", "Two", "Bob")});
  model.setContent(list);
  // No events are processed after this, so the model still counts the removed row although the
  // list no longer has an entry for it. A view can paint in just that state.
  list->removeEntries({list->entryAt(1)});
  ASSERT_EQ(model.rowCount(), 2);  // not delivered yet: row 1 has no song
  ASSERT_FALSE(model.entryAt(1).song());
  struct Case {
    char const* key;
    SongColumn::Kind kind;
  } const cases[] = {
      {"position", SongColumn::kPlaying}, {"title", SongColumn::kText},
      {"artist", SongColumn::kLink},      {"albumArtist", SongColumn::kLink},
      {"year", SongColumn::kText},        {"rating", SongColumn::kRating},
      {"currentInstant", SongColumn::kInstant},
  };
  // Row 0 has its song and row 1 has lost it; both must give the same kind, which depends on the
  // column alone.
  for (int row : {0, 1}) {
    for (Case const& c : cases) {
      SCOPED_TRACE(std::string(c.key) + " row " + std::to_string(row));
      EXPECT_EQ(model.index(row, column(c.key)).data(SongTableModel::CellKindRole),
                QVariant(static_cast<int>(c.kind)));
    }
  }
}

TEST_F(SongTableModelTest, DragsCarryEntryIdsInRowOrderThroughTheDragManager) {
  // Given the drag manager because mimeData() also hands it the dragged entries; most of the
  // models here do without one.
  SongTableModel model(&app->dragManager());
  auto list = listOf({tableSong("a", "A", "1"), tableSong("b", "B", "2"), tableSong("c", "C", "3")});
  model.setContent(list);
  std::string const first = list->entryAt(0).entryId(), third = list->entryAt(2).entryId();
  // Out of order on purpose, with row 0 present twice through two of its columns. The rows 2, 0, 0
  // must come out as 0, 2, each once.
  QModelIndexList indexes{model.index(2, 1), model.index(0, 1), model.index(0, 3)};
  // As usual in Qt, the caller owns the object that mimeData() returns.
  std::unique_ptr<QMimeData> data(model.mimeData(indexes));
  // One id to a line, and the last line ends with a newline too.
  EXPECT_EQ(data->data(QString::fromLatin1(kSongMimeType)).toStdString(),
            first + "\n" + third + "\n");
  std::vector<SongEntry> const& dragged = app->dragManager().draggedSongs();
  ASSERT_EQ(dragged.size(), 2u);
  EXPECT_EQ(dragged[0].entryId(), first);
  EXPECT_EQ(dragged[1].entryId(), third);
  EXPECT_TRUE(model.mimeTypes().contains(QString::fromLatin1(kSongMimeType)));
}

TEST_F(SongTableModelTest, EditsGoToTheSongAndAreSaved) {
  SongTableModel model;
  auto song = tableSong("a", "Old", "Ann");
  auto fixed = tableSong("b", "Fixed", "Bob");
  // Makes the song editable; the second song, fixed, is left without this and must refuse edits.
  song->setModifiable(true);
  model.setContent(listOf({song}));
  QModelIndex const title = model.index(0, column("title"));
  EXPECT_TRUE(model.flags(title) & Qt::ItemIsEditable);
  // A modifiable song is not enough: the column must be an editable one as well.
  EXPECT_FALSE(model.flags(model.index(0, column("durationMillis"))) & Qt::ItemIsEditable);
  EXPECT_TRUE(model.setData(title, QStringLiteral("New")));
  EXPECT_EQ(song->title(), "New");
  EXPECT_TRUE(model.setData(model.index(0, column("year")), 2001));
  EXPECT_EQ(song->uintForKey("year"), 2001u);
  // One save for each accepted edit, the title and the year.
  EXPECT_EQ(song->saves(), 2);

  model.setContent(listOf({fixed}));
  EXPECT_FALSE(model.flags(model.index(0, column("title"))) & Qt::ItemIsEditable);
  // setData() refuses by itself and does not count on the caller having looked at flags() first.
  EXPECT_FALSE(model.setData(model.index(0, column("title")), QStringLiteral("X")));
  EXPECT_EQ(fixed->saves(), 0);
}

// Every song keeps a title: an edit that would leave it empty or blank is
// refused and nothing goes to the service; the other text fields may be
// emptied.
TEST_F(SongTableModelTest, ATitleIsNeverEditedAway) {
  struct Case {
    char const* key;
    QString typed;
    bool accepted;
    std::string stored;  // the field afterwards
  } const cases[] = {
      {"title", QStringLiteral(""), false, "Old"},
      {"title", QStringLiteral("   "), false, "Old"},
      {"title", QStringLiteral("\t \n"), false, "Old"},
      {"title", QString(), false, "Old"},
      {"title", QStringLiteral(" New "), true, "New"},  // songs keep their text trimmed
      {"title", QStringLiteral("0"), true, "0"},
      {"artist", QStringLiteral(""), true, ""},
      {"album", QStringLiteral("  "), true, ""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " '" + c.typed.toStdString() + "'");
    // A new song and model for each case, so the count of saves starts at zero and no case sees
    // the text left by another.
    auto song = tableSong("a", "Old", "Ann", "Blue");
    song->setModifiable(true);
    SongTableModel model;
    model.setContent(listOf({song}));
    EXPECT_EQ(model.setData(model.index(0, column(c.key)), c.typed), c.accepted);
    EXPECT_EQ(song->stringForKey(c.key), c.stored);
    EXPECT_EQ(song->saves(), c.accepted ? 1 : 0);
  }
}

// A number cell takes a whole number from 0 to its field's limit; anything
// else leaves the stored value as it was.
TEST_F(SongTableModelTest, NumberEditsOutsideTheFieldsRangeAreRefused) {
  // The limits are tried from both sides: year 9999 is taken and 10000 refused, track 999 is taken
  // and 1000 refused. Refused cases expect the value the song starts with, which is 1985 for the
  // year, 7 for the track and 1 for the disc. Values come as typed text and as plain integers,
  // since setData() must check both.
  struct Case {
    char const* key;
    QVariant value;
    std::uint64_t stored;  // what the song holds afterwards
    bool accepted;
  } const cases[] = {
      {"year", QStringLiteral("1999"), 1999, true},
      {"year", QStringLiteral("9999"), 9999, true},
      {"year", QStringLiteral(" 2001 "), 2001, true},
      {"year", QStringLiteral(""), 0, true},  // clears the field, shown empty
      {"year", QStringLiteral("-5"), 1985, false},
      {"year", QStringLiteral("10000"), 1985, false},
      {"year", QStringLiteral("123456789"), 1985, false},
      {"year", QStringLiteral("19x9"), 1985, false},
      {"year", QStringLiteral("1e3"), 1985, false},
      {"year", -5, 1985, false},
      {"year", 2001, 2001, true},
      {"track", QStringLiteral("999"), 999, true},
      {"track", QStringLiteral("1000"), 7, false},
      {"disc", QStringLiteral("2"), 2, true},
      {"disc", QStringLiteral("-1"), 1, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value.toString().toStdString());
    auto song = tableSong("a", "Song", "Ann", "", {{"year", 1985}, {"track", 7}, {"disc", 1}});
    song->setModifiable(true);
    SongTableModel model;
    model.setContent(listOf({song}));
    QModelIndex const cell = model.index(0, column(c.key));
    EXPECT_EQ(model.setData(cell, c.value), c.accepted);
    EXPECT_EQ(song->uintForKey(c.key), c.stored);
    // A refused number must not cause a save, even one that would write the old value again.
    EXPECT_EQ(song->saves(), c.accepted ? 1 : 0);
  }
}

// The list is edited on another thread while a view shows and paints it:
// nothing crashes, every row signal arrives on the GUI thread, and once the
// edits are delivered each row shows what the list holds.
TEST_F(SongTableModelTest, EditsOnAnotherThreadReachTheViewOnTheGuiThread) {
  std::vector<boost::shared_ptr<FakeSong>> songs;
  for (int i = 0; i < 300; ++i)
    songs.push_back(tableSong("s" + std::to_string(i), "Title " + std::to_string(i),
                              "Artist " + std::to_string(i % 17)));
  // Only the first 100 of the 300 songs are in the list at first, so the edits below can bring in
  // new songs as well as repeat ones already there.
  auto list = listOf(std::vector<boost::shared_ptr<FakeSong>>(songs.begin(), songs.begin() + 100));
  list->setSortDescriptors(SortedSongArray::sortDescriptorsForKey("title", true));
  SongTableModel model;
  model.setContent(list);
  QTableView view;
  view.setModel(&model);
  view.resize(600, 400);
  view.show();

  QThread* gui = QThread::currentThread();
  // Atomic because the handler would run on the editor thread in the very case it is meant to
  // detect.
  std::atomic<int> offThread{0};
  int signals_ = 0;
  auto onGui = [&] {
    ++signals_;
    if (QThread::currentThread() != gui) ++offThread;
  };
  // Connected without a context object, so the handler runs directly on whichever thread emits the
  // signal. With a context object living on the GUI thread, Qt would queue the call over to it and
  // a signal from the wrong thread would go unnoticed.
  QObject::connect(&model, &QAbstractItemModel::rowsInserted, onGui);
  QObject::connect(&model, &QAbstractItemModel::rowsRemoved, onGui);
  QObject::connect(&model, &QAbstractItemModel::dataChanged, onGui);

  std::atomic<bool> done{false};
  std::thread editor([&] {
    for (int round = 0; round < 60; ++round) {
      std::vector<SongEntry> batch;
      for (int i = 0; i < 20; ++i) {
        // Picks 20 different songs, spread over the whole range and shifted by 7 each round: round
        // 0 takes 0, 13, 26 up to 247, round 1 takes 7, 20 and so on. The modulo wraps the later
        // rounds back to the start.
        auto const& song = songs[(round * 7 + i * 13) % songs.size()];
        batch.emplace_back(song, song->id());
      }
      // Two rounds add, the third removes. The batches do not follow what the list holds: round 0
      // adds song 0, which is already there, and round 2 removes song 105, which was never added.
      if (round % 3 == 2) {
        list->removeEntries(batch);
      } else {
        list->addEntries(batch);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    done = true;
  });
  // The GUI thread must keep processing events while the editor runs, because the list's changes
  // reach the model only that way.
  while (!done) {
    view.viewport()->grab();  // paints, reading rows while the list changes
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  // After this nothing edits the list any more, so its count and entries can be compared with the
  // model.
  editor.join();
  ASSERT_TRUE(waitFor([&] { return model.rowCount() == static_cast<int>(list->count()); }));
  // Equal counts do not prove that everything has arrived, since an addition and a removal may
  // cancel out. This delivers what is still queued before the rows are compared.
  QCoreApplication::processEvents();
  // Without any signal the thread check that follows would pass without having tested anything.
  EXPECT_GT(signals_, 0);
  EXPECT_EQ(offThread, 0);
  int const title = column("title");
  for (int row = 0; row < model.rowCount(); ++row) {
    SongEntry const entry = list->entryAt(row);
    ASSERT_TRUE(entry.song());
    EXPECT_EQ(model.data(model.index(row, title)).toString().toStdString(), entry.song()->title())
        << row;
  }
}

// A table sorted by title: an edited title takes its row in that order at
// once, so a second edit at the same row edits the song shown there now.
TEST_F(SongTableModelTest, AnEditedRowTakesItsPlaceInTheSortedOrderAtTheEdit) {
  // Builds on ModifiableSong in place of the fixture's fake song, with an empty session pointer.
  // The id is also the entry's id, so that the edits below can say which song they expect to
  // change.
  auto librarySong = [](std::string const& id, std::string const& title) {
    auto song = boost::make_shared<ModifiableSong>(PlayableSong::makeSongObject(id),
                                                   boost::weak_ptr<SongManipulationSession>());
    song->loadString("title", title);
    return SongEntry(song, id);
  };
  auto list = boost::make_shared<SortedSongArray>();
  list->setSortDescriptors(SortedSongArray::sortDescriptorsForKey("title", true));
  list->addEntries({librarySong("a", "Alpha"), librarySong("b", "Bravo"),
                    librarySong("c", "Charlie")});
  SongTableModel model;
  // Also checks that the signals for a row that changes place agree with the rows the model then
  // shows.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.setContent(list);
  int changes = 0;
  QObject::connect(&model, &SongTableModel::contentChanged, [&changes] { ++changes; });
  int const title = column("title");
  // Reads the titles through the model in row order, each followed by a space, so that one string
  // comparison checks both the texts and their order.
  auto titles = [&] {
    std::string shown;
    for (int row = 0; row < model.rowCount(); ++row)
      shown += model.data(model.index(row, title)).toString().toStdString() + " ";
    return shown;
  };
  ASSERT_EQ("Alpha Bravo Charlie ", titles());

  // Both edits are typed at row 0. "Zulu" sends Alpha's song to the end and leaves Bravo in row 0,
  // so "Yankee" must change entry b, which then settles between Charlie and Zulu.
  struct Edit {
    char const* typed;
    char const* edited;  // the entry whose song took the edit
    char const* shown;
  } const edits[] = {
      {"Zulu", "a", "Bravo Charlie Zulu "},
      {"Yankee", "b", "Charlie Yankee Zulu "},
  };
  for (Edit const& edit : edits) {
    SCOPED_TRACE(edit.typed);
    // Taken before the edit, because afterwards row 0 shows another song.
    SongEntry const first = model.entryAt(0);
    int const changesBefore = changes;
    ASSERT_TRUE(model.setData(model.index(0, title), QString::fromLatin1(edit.typed)));
    EXPECT_EQ(edit.edited, first.entryId());
    // Compared before any events are processed: the new order must be there when setData()
    // returns, or a second edit could hit the wrong song.
    EXPECT_EQ(edit.shown, titles());
    // The table is told, so that the selection follows the song.
    EXPECT_TRUE(waitFor([&] { return changes > changesBefore; }));
    // Checked again because the change delivered in the meantime must not disturb the order
    // already shown.
    EXPECT_EQ(edit.shown, titles());
  }
}

}  // namespace
}  // namespace Tulk
