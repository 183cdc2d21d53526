// Quitting through every path of the running program (menu item, its key,
// the tray's "Quit Tulk" items, the media player's Quit, the session's
// logout, SIGTERM) ends the event loop once, with a store change made just
// before it already in the database, and the answer of a request under way
// too when it comes within a short while; closing the window only hides it.
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <QAction>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <leveldb/db.h>

#include "gui/controls/playback_controls_controller.h"
#include "gui/desktop/desktop_services.h"
#include "gui/desktop/mpris_service.h"
#include "gui/desktop/qt_tray_icon.h"
#include "gui/desktop/termination_signals.h"
#include "gui/shell/app_delegate.h"
#include "gui/shell/main_window.h"
#include "gui/shell/main_menu.h"
#include "gui/shell/quit_sequence.h"
#include "core/linux/settings_file_preferences.h"
#include "core/model/library_schema.h"
#include "core/store/document.h"
#include "tests/gui/shell/gui_test_util.h"
#include "tests/gui/shell/program_run.h"
#include "tests/support/fake_keychain.h"
#include "tests/gui/event_loop_wait.h"

namespace Tulk {
namespace {

namespace fs = std::filesystem;

// Every value stored in the database at path, read from a copy taken now
// (the store itself stays open, as in a process that is about to end).
std::string storedValues(std::string const& path, std::string const& copy) {
  fs::remove_all(copy);
  fs::copy(path, copy, fs::copy_options::recursive);
  fs::remove(fs::path(copy) / "LOCK");
  leveldb::DB* db = nullptr;
  leveldb::Options options;
  if (!leveldb::DB::Open(options, copy, &db).ok()) return std::string();
  std::string values;
  std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
  for (it->SeekToFirst(); it->Valid(); it->Next()) values += it->value().ToString() + "\n";
  it.reset();
  delete db;
  return values;
}

class QuitPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", folder.path("data").c_str(), 1);
    setenv("XDG_CACHE_HOME", folder.path("cache").c_str(), 1);
    boost::shared_ptr<SettingsFilePreferences> const settings(
        new SettingsFilePreferences(folder.path("settings.json")));
    settings->setValueForKey("NotFirstRun", Json::Value(true));
    settings->setValueForKey("AppleRemoteVersionRan", Json::Value(true));
    settings->setValueForKey("RunCount", Json::Value(1));
    settingsFile = settings;
    program.startLaunching(boost::make_shared<SilentApp>(
        settings, boost::make_shared<FakeKeychain>(), CaptureWorker::kRealTime));
    delegate = program.delegate();
    QuitSequence::Hooks hooks;
    hooks.endEventLoop = [this] {
      ++loopsEnded;
      // What a reader finds in the database at the moment the loop ends.
      valuesAtEnd = storedValues(folder.path("store.db"), folder.path("copy.db"));
    };
    quit.reset(new QuitSequence(hooks));
    QObject::connect(quit.get(), &QuitSequence::savingRequested, delegate->playbackControls(),
                     &PlaybackControlsController::savePendingVolume);
    program.finishLaunching();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(delegate->mainWindow()));

    Base::ManagedObjectModel::Entities entities;
    entities.insert(songEntityDescription());
    entities.insert(playlistEntityDescription());
    document = Base::Document::create(Base::ManagedObjectModel(entities));
    document->open(folder.path("store.db"));
    ASSERT_TRUE(document->isOpen());
  }

  void TearDown() override {
    quit.reset();
    program.quit();
    record.reset();
    if (document) document->close();
  }

  // A change the sweep would write only within the next second.
  void changeJustBefore(std::string const& marker) {
    Base::AttributeValues values;
    values.insert(std::make_pair("id", Base::AttributeValue("song-1")));
    if (!record) record = document->insert(songEntityDescription(), values, owner);
    record->setValueForKey("title", Base::AttributeValue(marker));
  }

  ScratchFolder folder;
  boost::shared_ptr<SettingsFilePreferences> settingsFile;
  ProgramRun program;
  AppDelegate* delegate = nullptr;
  std::unique_ptr<QuitSequence> quit;
  boost::shared_ptr<Base::Document> document;
  boost::shared_ptr<int> const owner = boost::make_shared<int>(0);
  boost::shared_ptr<Base::ManagedObject> record;
  int loopsEnded = 0;
  std::string valuesAtEnd;
};

TEST_F(QuitPathsTest, EveryPathWritesTheStoreAndEndsTheLoopOnce) {
  TerminationSignals terminationSignals([this] { quit->quit(); });
  MainWindow* const window = delegate->mainWindow();
  QtTrayIcon* const tray = delegate->desktopServices()->playPauseTrayIcon();
  QtTrayIcon* const appIcon = delegate->desktopServices()->appTrayIcon();
  ASSERT_NE(tray, nullptr);
  ASSERT_NE(appIcon, nullptr);
  auto const trayMenuQuit = [tray]() {
    QList<QAction*> const items = tray->menu()->actions();
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(QStringLiteral("Quit Tulk"), items.back()->text());
    items.back()->trigger();
  };
  struct Path {
    char const* name;
    std::function<void()> go;
  };
  std::vector<Path> const paths = {
      {"menu item", [this]() { delegate->menu().quit->trigger(); }},
      {"Ctrl+Q", [window]() { QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier); }},
      {"tray menu", trayMenuQuit},
      {"tray quit menu", [appIcon]() { appIcon->quitMenu()->actions().front()->trigger(); }},
      {"media player Quit",
       []() {
         QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
             QLatin1String(MprisService::kServiceName), QLatin1String(MprisService::kObjectPath),
             QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit")));
       }},
      {"session logout (the session's Quit event)",
       []() {
         QEvent event(QEvent::Quit);
         QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
       }},
      {"SIGTERM", []() { ::raise(SIGTERM); }},
  };
  int marker = 0;
  for (Path const& path : paths) {
    SCOPED_TRACE(path.name);
    // A new sequence per path, as each program quits once; the paths act
    // from within the application's own event loop, as in the program.
    QuitSequence::Hooks hooks;
    loopsEnded = 0;
    valuesAtEnd.clear();
    hooks.endEventLoop = [this] {
      ++loopsEnded;
      valuesAtEnd = storedValues(folder.path("store.db"), folder.path("copy.db"));
      QCoreApplication::exit(0);
    };
    quit.reset(new QuitSequence(hooks));
    std::string const text = "title before quitting " + std::to_string(++marker);
    changeJustBefore(text);
    // Each quit takes the windows off the screen.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(2000);
    std::function<void()> const go = path.go;
    QTimer::singleShot(0, go);
    int const status = QCoreApplication::exec();
    watchdog.stop();
    EXPECT_EQ(0, status) << "ended within 2 s";
    EXPECT_EQ(1, loopsEnded);
    EXPECT_NE(std::string::npos, valuesAtEnd.find(text)) << "the change is in the database";
    // Asked again while quitting: nothing more happens.
    quit->quit();
    EXPECT_EQ(1, loopsEnded);
  }
}

// A request to the music service under way when the program quits: its
// windows leave the screen first; the quit waits, the event loop running,
// for the request's answer to reach the store, then writes the stores and
// ends the loop. An answer later than the limit is not waited for.
TEST_F(QuitPathsTest, AQuitWaitsOffTheScreenForTheAnswerUnderWayWithinItsLimit) {
  struct Case {
    char const* what;
    std::chrono::milliseconds limit;
    // How long the answer takes; longer than the limit, it comes only
    // once the quit is over.
    std::chrono::milliseconds answerAfter;
  } const cases[] = {
      {"answered 0.5 s after the quit", std::chrono::seconds(5), std::chrono::milliseconds(500)},
      {"answered after the limit", std::chrono::milliseconds(300), std::chrono::seconds(2)},
  };
  MainWindow* const window = delegate->mainWindow();
  int marker = 0;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    std::string const answer = "the answer " + std::to_string(++marker);
    struct Shared {
      std::mutex mutex;
      std::condition_variable changed;
      bool answered = false;
      bool done = false;
    };
    auto const shared = std::make_shared<Shared>();
    // Whether the window showed while the quit waited (looked at on the
    // interface's thread, which runs meanwhile).
    auto const shownMeanwhile = std::make_shared<std::optional<bool>>();
    QuitSequence::Hooks hooks;
    loopsEnded = 0;
    valuesAtEnd.clear();
    hooks.endEventLoop = [this] {
      ++loopsEnded;
      valuesAtEnd = storedValues(folder.path("store.db"), folder.path("copy.db"));
    };
    hooks.settleLimit = c.limit;
    Base::AttributeValues values;
    values.insert(std::make_pair("id", Base::AttributeValue("song-" + std::to_string(marker + 1))));
    boost::shared_ptr<Base::ManagedObject> const stored =
        document->insert(songEntityDescription(), values, owner);
    std::chrono::milliseconds const answerAfter = c.answerAfter;
    hooks.settleRequests = [shared, shownMeanwhile, window, stored, answer,
                            answerAfter](std::chrono::milliseconds) {
      QMetaObject::invokeMethod(
          window, [window, shownMeanwhile] { *shownMeanwhile = window->isVisible(); },
          Qt::QueuedConnection);
      std::unique_lock<std::mutex> lock(shared->mutex);
      shared->changed.wait_for(lock, answerAfter, [&] { return shared->answered; });
      // The answer as the session stores it: written at once.
      stored->setValueForKey("title", Base::AttributeValue(answer));
      shared->done = true;
      shared->changed.notify_all();
    };
    quit.reset(new QuitSequence(hooks));
    quit->quit();
    EXPECT_EQ(1, loopsEnded);
    ASSERT_TRUE(shownMeanwhile->has_value()) << "the event loop ran while the quit waited";
    EXPECT_FALSE(**shownMeanwhile);
    bool const withinLimit = c.answerAfter < c.limit;
    EXPECT_EQ(withinLimit, valuesAtEnd.find(answer) != std::string::npos);
    std::unique_lock<std::mutex> lock(shared->mutex);
    EXPECT_EQ(withinLimit, shared->done);
    shared->answered = true;
    shared->changed.notify_all();
    shared->changed.wait(lock, [&] { return shared->done; });
  }
}

TEST_F(QuitPathsTest, TheSessionsSaveWritesWithoutQuittingAndClosingOnlyHides) {
  changeJustBefore("title at logout");
  quit->commitData();
  EXPECT_EQ(0, loopsEnded);
  EXPECT_NE(std::string::npos,
            storedValues(folder.path("store.db"), folder.path("copy.db")).find("title at logout"));
  // A volume still waiting for its second is stored by the quit.
  delegate->playbackControls()->volumeChange(37);
  delegate->mainWindow()->close();
  EXPECT_FALSE(delegate->mainWindow()->isVisible());
  ASSERT_TRUE(deliverQueued());
  EXPECT_EQ(0, loopsEnded) << "closing is no quit";
  quit->quit();
  EXPECT_EQ(1, loopsEnded);
  EXPECT_EQ(37, settingsFile->integerForKey("volume"));
}

}  // namespace
}  // namespace Tulk
