// The main window as a user sees it, on the demo account, in each visual
// theme, compared with the pictures in docs/ that the README shows. A change
// of look therefore shows up as a changed picture in review.
//
// The run is made repeatable: a fixed window size, the fonts Debian 12's
// fontconfig gives, the first song started and paused at its beginning (the
// times read 00:00), no activity spinner, everything delivered. A picture that differs beyond a small
// tolerance fails the test and leaves the picture taken and a difference
// picture (differing pixels in red) in screenshots/ of the working folder.
//
// New reference pictures: scripts/update-screenshots.sh (runs these tests
// with TULK_UPDATE_SCREENSHOTS=1, which writes docs/ instead of comparing).
#include <algorithm>
#include <cstdlib>

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTest>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "core/model/i_player.h"
#include "gui/look/theme_change.h"
#include "gui/look/theme_manager.h"
#include "gui/prefs/preferences_window.h"
#include "gui/shell/main_window.h"
#include "gui/table/song_table_view.h"
#include "tests/gui/shell/demo_program_fixture.h"

namespace Tulk {
namespace {

// A pixel differs when one of its channels is off by more than this; the
// picture matches while at most this share of its pixels differ
// (anti-aliasing may move by a shade between runs, a changed look moves far
// more).
constexpr int kChannelTolerance = 24;
constexpr double kDifferingShare = 0.002;

QString referencePath(QString const& theme) {
  return QStringLiteral(TULK_SOURCE_DIR "/docs/main-window-%1.png").arg(theme);
}

// How many pixels differ beyond the tolerance; diff shows them in red over
// a faded copy of the expected picture.
long differingPixels(QImage const& expected, QImage const& actual, QImage* diff) {
  *diff = expected.convertToFormat(QImage::Format_ARGB32);
  {
    QPainter fade(diff);
    fade.fillRect(diff->rect(), QColor(255, 255, 255, 200));
  }
  long count = 0;
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      QRgb const a = expected.pixel(x, y);
      QRgb const b = actual.pixel(x, y);
      int const delta = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
      if (delta > kChannelTolerance) {
        ++count;
        diff->setPixel(x, y, qRgb(255, 0, 0));
      }
    }
  }
  return count;
}

class MainWindowScreenshotTest : public DemoProgramTest {
 protected:
  // One clip, made as the demo makes its songs, stands for every song of
  // the demo account in full.
  MainWindowScreenshotTest() : DemoProgramTest({"sine 220", 20, 60, 4, 10}) {}

  void TearDown() override {
    DemoProgramTest::TearDown();
    // The next test starts from the light theme's palette.
    applyVisualThemeChange();
    ThemeManager::refreshTheme();
  }

  void launch(std::string const& theme) {
    boost::shared_ptr<SettingsFilePreferences> const settings = returningUserSettings();
    settings->setValueForKey("VisualTheme", Json::Value(theme));
    // The program itself starts in the stored theme, whatever ran before in
    // this process.
    DemoProgramTest::launch(settings, SilentApp::kCountsOnly, 2400);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window()->progressIndicator()->isVisible(); }, 30000));
  }

  // The user double-clicks the first song and pauses it once it sounds; it is
  // taken back to its beginning, and its album art arrives.
  void playFirstSongPaused() {
    SongTableView* const table = window()->findChild<SongTableView*>();
    ASSERT_NE(table, nullptr);
    QModelIndex const first = table->model()->index(0, 1);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(first).center());
    table->doubleClick(first);
    boost::shared_ptr<IPlayer> const player = program.app()->player();
    // Paused once the sound runs (the position has moved).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return player->playing().lastValue() && player->ratio().lastValue() > 0.0f; }, 20000));
    player->playPause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player->playing().lastValue(); }, 20000));
    player->seek(0.0f);
    QLabel* const elapsed = window()->findChild<QLabel*>("songElapsed");
    ASSERT_NE(elapsed, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return player->ratio().lastValue() == 0.0f && elapsed->text() == "00:00"; }, 20000))
        << "shown: " << elapsed->text().toStdString();
    QLabel* const art = window()->findChild<QLabel*>("albumArtImageWell");
    ASSERT_NE(art, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !art->pixmap().isNull(); }, 20000));
  }

  // The user picks the theme in the preferences window.
  void chooseTheme(QString const& name) {
    QComboBox* const chooser = program.delegate()->preferencesWindow()->themeChooser();
    int const index = chooser->findData(name);
    ASSERT_GE(index, 0);
    chooser->setCurrentIndex(index);
    emit chooser->activated(index);
  }

  // Lets pending layouts, deliveries and animations finish, then takes the
  // window as it would be drawn on screen.
  QImage shot() {
    QTest::qWait(1500);
    return window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  void expectLooksLike(QImage const& actual, QString const& theme) {
    ASSERT_EQ(actual.size(), QSize(kWindowWidth, kWindowHeight));
    QString const reference = referencePath(theme);
    if (qEnvironmentVariableIsSet("TULK_UPDATE_SCREENSHOTS")) {
      ASSERT_TRUE(actual.save(reference));
      return;
    }
    QImage const expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << "no reference picture " << reference.toStdString();
    ASSERT_EQ(expected.size(), actual.size());
    QImage diff;
    long const differing = differingPixels(expected, actual, &diff);
    long const allowed = static_cast<long>(kDifferingShare * actual.width() * actual.height());
    if (differing > allowed) {
      QDir().mkpath("screenshots");
      QString const stem = QDir("screenshots").absoluteFilePath("main-window-" + theme);
      actual.save(stem + "-actual.png");
      diff.save(stem + "-diff.png");
      ADD_FAILURE() << differing << " pixels differ from " << reference.toStdString()
                    << " (at most " << allowed << " may); see " << stem.toStdString()
                    << "-actual.png and -diff.png";
    }
  }
};

TEST_F(MainWindowScreenshotTest, ModernDarkAtStart) {
  ASSERT_NO_FATAL_FAILURE(launch("ThemeModernDark"));
  ASSERT_NO_FATAL_FAILURE(playFirstSongPaused());
  expectLooksLike(shot(), "modern-dark");
}

// The user switches themes while the program runs: every view redraws in
// the new theme, exactly as after a start in it, and back again.
TEST_F(MainWindowScreenshotTest, CocoaAtStartAndSwitchingAtRunTime) {
  ASSERT_NO_FATAL_FAILURE(launch("ThemeCocoa"));
  ASSERT_NO_FATAL_FAILURE(playFirstSongPaused());
  expectLooksLike(shot(), "cocoa");
  if (qEnvironmentVariableIsSet("TULK_UPDATE_SCREENSHOTS")) return;
  chooseTheme("ThemeModernDark");
  expectLooksLike(shot(), "modern-dark");
  chooseTheme("ThemeCocoa");
  expectLooksLike(shot(), "cocoa");
}

}  // namespace
}  // namespace Tulk
