// The general pane's controls of what Recently Added holds and of running
// from the tray, and the album browser's cover-size slider: each changes
// its setting through the widget, the list follows at once, a bad number
// is refused with a word and the old one kept, and every choice is there
// again after a restart.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/contracts/settings_keys.h"
#include "core/linux/linux_app.h"
#include "core/linux/settings_file_preferences.h"
#include "core/model/predicate_playlist.h"
#include "core/model/song_predicate.h"
#include "core/model/sorted_song_array.h"
#include "gui/albums/album_browser_pane.h"
#include "gui/albums/album_grid_view.h"
#include "gui/common/gui_connection.h"
#include "gui/common/settings_observer.h"
#include "gui/prefs/preferences_window.h"
#include "gui/prefs/recently_added_choice.h"
#include "gui/prefs/recently_added_follower.h"
#include "tests/gui/shell/gui_test_util.h"
#include "tests/support/fake_song.h"

namespace Tulk {
namespace {

// Both ends of the range belong to it, and spaces around the number are accepted. A fraction,
// trailing words or a number too large for a long refuses the whole text instead of using its
// leading digits.
TEST(WholeNumberInRangeTest, OnlyWholeNumbersWithinTheRangeAreTaken) {
  struct Case {
    char const* text;
    // An empty optional means refused, which keeps a refusal apart from any number.
    std::optional<long> taken;
  };
  Case const cases[] = {
      {"14", 14},         {" 30 ", 30},   {"1", 1},           {"3650", 3650},
      {"0", std::nullopt}, {"3651", std::nullopt}, {"-3", std::nullopt},
      {"", std::nullopt},  {"abc", std::nullopt},  {"1.5", std::nullopt},
      {"12 days", std::nullopt}, {"99999999999999999999999", std::nullopt},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(wholeNumberInRange(QString::fromLatin1(c.text), 1, 3650), c.taken);
  }
}

// Types into a field as the user does and presses Return.
void enter(QLineEdit* field, QString const& text) {
  // Selecting everything first makes Backspace empty the field, so the new text replaces the old.
  // With an empty text no keys are typed and Return commits the empty field.
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

// Holds one set of settings objects and widgets over a settings file in a scratch folder. Calling
// close and then open acts as a restart: the objects are new, the file path is the same, and
// whatever the tests find afterwards has come through the file or the defaults.
class GeneralSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { open(); }

  // The program's settings as at a start: the file, its defaults, the
  // interface's settings object, the preferences window and the album
  // browser with its slider.
  void open() {
    settingsFile = boost::make_shared<SettingsFilePreferences>(folder.path("settings.json"));
    // Registered before the widgets are built, since they show these values when nothing is
    // stored: 14 days, 500 songs and a cell size of 100.
    settingsFile->registerDefaults(LinuxApp::registeredDefaults());
    settings.reset(new SettingsObserver(settingsFile));
    // The window and the pane take a bare pointer to the settings object, so it has to exist
    // before them and outlive them.
    window.reset(new PreferencesWindow(settings.get()));
    albums.reset(new AlbumBrowserPane(new AlbumGridView(), settings.get()));
  }

  // Quits: everything goes, the file last.
  void close() {
    // The reverse of open: the widgets go while the settings object they point to is still there.
    albums.reset();
    window.reset();
    settings.reset();
    settingsFile.reset();
  }

  // Looks the control up in the current window on each call, so it stays usable after a restart. A
  // reference or pointer kept from before close would dangle.
  RecentlyAddedChoice& choice() { return *window->recentlyAddedChoice(); }

  // Declared first and so destroyed last, after the objects that work with the file inside it.
  ScratchFolder folder;
  boost::shared_ptr<SettingsFilePreferences> settingsFile;
  std::unique_ptr<SettingsObserver> settings;
  std::unique_ptr<PreferencesWindow> window;
  std::unique_ptr<AlbumBrowserPane> albums;
};

TEST_F(GeneralSettingsTest, TheRecentlyAddedListFollowsTheChoiceAtOnce) {
  // Ten songs, the i-th added i days and an hour ago.
  std::int64_t const now = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  boost::shared_ptr<SortedSongArray> const library = boost::make_shared<SortedSongArray>();
  std::vector<SongEntry> entries;
  for (int i = 0; i < 10; ++i) {
    // The date is in microseconds since the epoch. The extra hour keeps songs off the day limits:
    // with 3 days, songs 0 to 2 are 1, 25 and 49 hours old and count, while song 3 is 73 hours old
    // and does not.
    std::uint64_t const added = static_cast<std::uint64_t>(now - i * 86400 - 3600) * 1000000;
    entries.push_back(
        SongEntry(FakeSong::create("s" + std::to_string(i), {}, {{"creationDate", added}}),
                  "e" + std::to_string(i)));
  }
  library->addEntries(entries);
  boost::shared_ptr<IPlaylist> const recentlyAdded = boost::make_shared<PredicatePlaylist>(
      library, "Recently Added", SongPredicate::recentlyAdded(*settings));
  // The follower gets a function that returns the playlists, here a single one. The capture is by
  // value, so the function shares ownership of the playlist.
  RecentlyAddedFollower follower(*settings, [recentlyAdded] {
    return std::vector<boost::shared_ptr<IPlaylist>>{recentlyAdded};
  });
  // Asks the playlist for its array on every call, so the count is right even if the array is
  // replaced by another.
  auto const length = [&] { return recentlyAdded->songArray()->count(); };
  // The oldest song was added 9 days and an hour ago, well inside the default of 14 days.
  ASSERT_EQ(length(), 10u) << "the last 14 days";
  EXPECT_TRUE(choice().byDays()->isChecked());
  EXPECT_EQ(choice().daysField()->text(), "14");
  EXPECT_EQ(choice().songsField()->text(), "500");

  struct Case {
    char const* name;
    std::function<void()> act;
    std::uint64_t length;
  };
  // The steps build on each other and their order matters. Switching to songs shows all 10, as the
  // limit of 500 exceeds the library; switching back to days gives 3 again, because the number
  // typed in the first step was kept.
  Case const cases[] = {
      {"the last 3 days", [&] { enter(choice().daysField(), "3"); }, 3},
      {"by songs: the last 500", [&] { choice().bySongs()->click(); }, 10},
      {"the last 4 songs", [&] { enter(choice().songsField(), "4"); }, 4},
      {"by days again", [&] { choice().byDays()->click(); }, 3},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    // Runs the event loop until the list has the expected length, for at most 20 seconds, so an
    // update may arrive through queued events.
    EXPECT_TRUE(QTest::qWaitFor([&] { return length() == c.length; }, 20000)) << length();
  }
  // Days are in use again, yet both numbers remain stored; changing the mode does not discard the
  // other one's count.
  EXPECT_FALSE(settingsFile->boolForKey(kShowLastItemsKey));
  EXPECT_EQ(settingsFile->integerForKey(kShowLastDaysCountKey), 3);
  EXPECT_EQ(settingsFile->integerForKey(kShowLastItemsCountKey), 4);
}

TEST_F(GeneralSettingsTest, ABadNumberIsRefusedWithAWordAndTheOldOneKept) {
  // Neither number is a default (14 and 500), so a field that fell back to its default after a bad
  // entry would not pass for one that kept its number.
  enter(choice().daysField(), "30");
  enter(choice().songsField(), "250");
  ASSERT_EQ(settingsFile->integerForKey(kShowLastDaysCountKey), 30);
  ASSERT_TRUE(choice().message()->text().isEmpty());
  struct Case {
    QLineEdit* field;
    char const* typed;
    char const* key;
    char const* kept;
    char const* word;
  };
  // The entries 0 and 3651 lie just outside the 1 to 3650 days allowed. A refused entry changes no
  // stored number, so every case starts from the same 30 and 250.
  Case const cases[] = {
      {choice().daysField(), "0", kShowLastDaysCountKey, "30", "days"},
      {choice().daysField(), "3651", kShowLastDaysCountKey, "30", "days"},
      {choice().daysField(), "two", kShowLastDaysCountKey, "30", "days"},
      {choice().songsField(), "", kShowLastItemsCountKey, "250", "songs"},
      {choice().songsField(), "50001", kShowLastItemsCountKey, "250", "songs"},
      {choice().songsField(), "-5", kShowLastItemsCountKey, "250", "songs"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.typed);
    enter(c.field, QString::fromLatin1(c.typed));
    EXPECT_EQ(c.field->text(), c.kept) << "the field shows the number kept";
    // The field and the file are checked separately: a refusal has to restore the text and also
    // leave the stored number alone.
    EXPECT_EQ(settingsFile->integerForKey(c.key), QString::fromLatin1(c.kept).toLong());
    // Only the unit has to appear in the message, so its wording can change as long as it tells
    // days from songs.
    EXPECT_NE(choice().message()->text().indexOf(QString::fromLatin1(c.word)), -1)
        << choice().message()->text().toStdString();
  }
  // A good number takes the word away.
  enter(choice().songsField(), "1000");
  EXPECT_EQ(settingsFile->integerForKey(kShowLastItemsCountKey), 1000);
  EXPECT_TRUE(choice().message()->text().isEmpty());
}

TEST_F(GeneralSettingsTest, ShowingAnotherWritersValueWritesNothing) {
  // Another writer (the file edited, another part of the program): the
  // controls show the new values, and none of them counts as the user's.
  int writes = 0;
  // Counts change notices whoever caused them, so a control that stored a value in response to
  // being updated would add to the count.
  auto const counting =
      connectOnGuiThread(settings->changedConnector(), nullptr, [&writes] { ++writes; });
  // These three writes go straight to the file object, past the settings object and the widgets,
  // as another writer's would.
  settingsFile->setValueForKey(kShowLastItemsKey, Json::Value(true));
  settingsFile->setValueForKey(kShowLastItemsCountKey, Json::Value(70));
  settingsFile->setValueForKey(kAlbumCellSizeKey, Json::Value(1000));
  // Exactly three notices are expected, one for each write above. The wait also gives the controls
  // time to take over the values.
  ASSERT_TRUE(QTest::qWaitFor([&] { return writes == 3; }, 20000));
  EXPECT_TRUE(choice().bySongs()->isChecked());
  EXPECT_EQ(choice().songsField()->text(), "70");
  // The stored 1000 is beyond the slider's range, so the knob rests at its maximum. Storing that
  // position would replace the other writer's number, which the next check rules out.
  EXPECT_EQ(albums->sizeSlider()->value(), AlbumBrowserPane::kMaximumCellSize);
  EXPECT_EQ(settingsFile->integerForKey(kAlbumCellSizeKey), 1000) << "shown at the end, kept";
  EXPECT_TRUE(settingsFile->boolForKey(kShowLastItemsKey));
  EXPECT_EQ(settingsFile->integerForKey(kShowLastItemsCountKey), 70);
}

TEST_F(GeneralSettingsTest, EveryChoiceLastsARestart) {
  // Belongs to the current window and dies with it in close, which is why it is looked up again
  // after open.
  QCheckBox* trayOnly = window->checkBoxForKey(QString::fromLatin1(kStatusBarModeKey));
  ASSERT_NE(trayOnly, nullptr);
  EXPECT_FALSE(trayOnly->isChecked());
  EXPECT_EQ(albums->sizeSlider()->value(), 100) << "the registered default";
  trayOnly->click();
  choice().bySongs()->click();
  enter(choice().songsField(), "250");
  // The days number is typed while the list goes by songs. It must be stored all the same, without
  // switching the mode back.
  enter(choice().daysField(), "30");
  // Page Up: a step of four.
  QTest::keyClick(albums->sizeSlider(), Qt::Key_PageUp);
  // From the default of 100 the slider goes to 140, four steps of 10.
  ASSERT_EQ(settings->integerForKey(kAlbumCellSizeKey), 140);

  // Every value chosen above differs from its default, so a choice that failed to reach the file
  // would show up as the default after this restart.
  close();
  open();
  trayOnly = window->checkBoxForKey(QString::fromLatin1(kStatusBarModeKey));
  EXPECT_TRUE(trayOnly->isChecked());
  EXPECT_TRUE(choice().bySongs()->isChecked());
  EXPECT_FALSE(choice().byDays()->isChecked());
  EXPECT_EQ(choice().songsField()->text(), "250");
  EXPECT_EQ(choice().daysField()->text(), "30");
  EXPECT_EQ(albums->sizeSlider()->value(), 140);
  // Reads the reopened file as well as the widgets, so that a control showing the right value over
  // a wrong stored one is noticed.
  EXPECT_TRUE(settingsFile->boolForKey(kStatusBarModeKey));
  EXPECT_TRUE(settingsFile->boolForKey(kShowLastItemsKey));
  EXPECT_EQ(settingsFile->integerForKey(kShowLastItemsCountKey), 250);
  EXPECT_EQ(settingsFile->integerForKey(kShowLastDaysCountKey), 30);
  EXPECT_EQ(settingsFile->integerForKey(kAlbumCellSizeKey), 140);
}

}  // namespace
}  // namespace Tulk
