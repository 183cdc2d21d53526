#include "gui/desktop/shortcuts_controller.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QProcess>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <json/value.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

#include "gui/desktop/shortcut_recorders.h"
#include "gui/desktop/xcb_hot_key_service.h"
#include "core/linux/settings_file_preferences.h"
#include "tests/gui/controls/controls_doubles.h"

namespace Tulk {
namespace {

// Registers what it is given unless the same combination is held already,
// as the X server does.
class RecordingHotKeys : public IHotKeyService {
 public:
  bool isAvailable() const override { return true; }
  bool registerHotKey(int id, QKeyCombination combination) override {
    for (auto const& entry : held) {
      if (entry.second == combination) return false;
    }
    held[id] = combination;
    return true;
  }
  void unregisterAll() override { held.clear(); }
  void setHandler(Handler const& h) override { handler = h; }

  std::map<int, QKeyCombination> held;
  Handler handler;
};

QKeyCombination superShift(Qt::Key key) {
  return QKeyCombination(Qt::MetaModifier | Qt::ShiftModifier, key);
}

// The settings file with the shortcuts' defaults registered, as at start.
std::unique_ptr<SettingsFilePreferences> openSettings(QTemporaryDir const& folder) {
  std::unique_ptr<SettingsFilePreferences> settings(
      new SettingsFilePreferences(folder.filePath(QStringLiteral("settings.json")).toStdString()));
  Json::Value table(Json::objectValue);
  for (auto const& entry : ShortcutsController::defaults()) {
    table[entry.first] = static_cast<Json::Int64>(ShortcutsController::storedForm(entry.second));
  }
  settings->registerDefaults(table);
  return settings;
}

// The recorders in a window of their own beside a field that can take the
// focus from them.
struct RecordersWindow {
  explicit RecordersWindow(ShortcutsController* controller)
      : recorders(new ShortcutRecorders(controller)), elsewhere(new QLineEdit()) {
    QVBoxLayout* const layout = new QVBoxLayout(&window);
    layout->addWidget(recorders);
    layout->addWidget(elsewhere);
  }
  // Shows the window and waits until it has the focus.
  bool showActive() {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
  }

  QWidget window;
  ShortcutRecorders* const recorders;
  QLineEdit* const elsewhere;
};

class ShortcutsTest : public ::testing::Test {
 protected:
  void SetUp() override { settings = openSettings(folder); }
  std::unique_ptr<ShortcutsController> makeController(IHotKeyService& service) {
    std::unique_ptr<ShortcutsController> controller(new ShortcutsController(
        service, *settings, actions, [this](int rating) { ratings.push_back(rating); }));
    controller->start();
    return controller;
  }

  QTemporaryDir folder;
  std::unique_ptr<SettingsFilePreferences> settings;
  RecordingActions actions;
  std::vector<int> ratings;
};

TEST_F(ShortcutsTest, AFreshInstallationRegistersTheSixDefaults) {
  RecordingHotKeys keys;
  std::unique_ptr<ShortcutsController> controller = makeController(keys);
  // Ids count from 1000 in the keys' order.
  std::map<int, std::string> const expected = {
      {1000, "ShortcutJumpToCurrent"}, {1001, "ShortcutNext"},      {1002, "ShortcutPlayPause"},
      {1003, "ShortcutPrevious"},      {1004, "ShortcutThumbsDown"}, {1005, "ShortcutThumbsUp"}};
  EXPECT_EQ(expected, controller->registered());
  EXPECT_EQ(superShift(Qt::Key_C), keys.held[1000]);
  EXPECT_EQ(superShift(Qt::Key_P), keys.held[1002]);
  EXPECT_EQ(superShift(Qt::Key_T), keys.held[1005]);

  for (int id = 1000; id <= 1005; ++id) keys.handler(id);
  keys.handler(999);
  EXPECT_EQ((std::vector<std::string>{"jumpToSong", "next", "togglePlay", "prev"}), actions.presses);
  EXPECT_EQ((std::vector<int>{1, 5}), ratings);
}

TEST_F(ShortcutsTest, ClearingStoresZeroDropsTheKeyAndSurvivesARestart) {
  RecordingHotKeys keys;
  {
    std::unique_ptr<ShortcutsController> controller = makeController(keys);
    controller->setShortcut("ShortcutPlayPause", std::nullopt);
    EXPECT_EQ(0, settings->integerForKey("ShortcutPlayPause"));
    EXPECT_TRUE(settings->valueForKey("ShortcutPlayPause").isIntegral());
    EXPECT_EQ(5u, controller->registered().size());
    EXPECT_EQ(0u, keys.held.count(1002));
  }
  settings.reset();  // the end of a run: what it changed is on disk
  settings = openSettings(folder);
  std::unique_ptr<ShortcutsController> restarted = makeController(keys);
  EXPECT_FALSE(restarted->shortcut("ShortcutPlayPause"));
  EXPECT_EQ(5u, restarted->registered().size());
}

TEST_F(ShortcutsTest, ANewCombinationReRegistersAllAndACombinationHeldTwiceRegistersOnce) {
  RecordingHotKeys keys;
  std::unique_ptr<ShortcutsController> controller = makeController(keys);
  controller->setShortcut("ShortcutNext", QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Right));
  EXPECT_EQ(6u, controller->registered().size());
  EXPECT_EQ(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Right), keys.held[1001]);
  EXPECT_EQ(static_cast<long>(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Right).toCombined()),
            settings->integerForKey("ShortcutNext"));

  // A settings file where Next holds Play/Pause's combination: the first in
  // order wins, the other's id is used up.
  controller.reset();
  settings->setIntegerForKey("ShortcutNext", ShortcutsController::storedForm(superShift(Qt::Key_P)));
  controller = makeController(keys);
  EXPECT_EQ(5u, controller->registered().size());
  EXPECT_EQ("ShortcutNext", controller->registered().at(1001));
  EXPECT_EQ(0u, controller->registered().count(1002));
  EXPECT_EQ("ShortcutPrevious", controller->registered().at(1003));
}

// A global shortcut needs Ctrl, Alt or Super, and one action's combination
// cannot be another's: a refused change says why, keeps the shortcut and
// stores and registers nothing.
TEST_F(ShortcutsTest, ABareKeyOrAnotherActionsCombinationIsRefused) {
  struct Case {
    char const* key;
    QKeyCombination combination;
    char const* refusal;  // empty: taken
  } const cases[] = {
      {"ShortcutNext", QKeyCombination(Qt::Key_X), "Needs Ctrl, Alt or Super"},
      {"ShortcutNext", QKeyCombination(Qt::ShiftModifier, Qt::Key_X), "Needs Ctrl, Alt or Super"},
      {"ShortcutNext", QKeyCombination(Qt::KeypadModifier, Qt::Key_5), "Needs Ctrl, Alt or Super"},
      {"ShortcutNext", superShift(Qt::Key_P), "Already used by Play/Pause"},
      {"ShortcutThumbsUp", superShift(Qt::Key_C), "Already used by Show current song"},
      {"ShortcutNext", superShift(Qt::Key_N), ""},  // its own
      {"ShortcutNext", QKeyCombination(Qt::AltModifier, Qt::Key_F9), ""},
      {"ShortcutNext", QKeyCombination(Qt::MetaModifier, Qt::Key_X), ""},
      {"ShortcutNext", QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Right), ""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + QKeySequence(c.combination).toString().toStdString());
    QTemporaryDir fresh;
    settings = openSettings(fresh);
    RecordingHotKeys keys;
    std::unique_ptr<ShortcutsController> controller = makeController(keys);
    long const before = settings->integerForKey(c.key);
    std::map<int, QKeyCombination> const held = keys.held;
    QString const refused = controller->setShortcut(c.key, c.combination);
    EXPECT_EQ(refused.toStdString(), c.refusal);
    if (*c.refusal) {
      EXPECT_EQ(before, settings->integerForKey(c.key));
      EXPECT_EQ(held, keys.held);
      EXPECT_NE(c.combination, controller->shortcut(c.key));
    } else {
      EXPECT_EQ(ShortcutsController::storedForm(c.combination), settings->integerForKey(c.key));
      EXPECT_EQ(c.combination, controller->shortcut(c.key));
      EXPECT_EQ(6u, controller->registered().size());
    }
    EXPECT_TRUE(controller->setShortcut(c.key, std::nullopt).isEmpty()) << "clearing is always taken";
  }
}

// While a recorder records the grabs are let go, so that its keys reach it;
// a change made meanwhile is registered when they come back.
TEST_F(ShortcutsTest, SuspendedHotKeysAreLetGoUntilResumed) {
  RecordingHotKeys keys;
  std::unique_ptr<ShortcutsController> controller = makeController(keys);
  controller->suspendHotKeys();
  controller->suspendHotKeys();
  EXPECT_TRUE(keys.held.empty());
  EXPECT_TRUE(controller->registered().empty());
  controller->setShortcut("ShortcutNext", QKeyCombination(Qt::AltModifier, Qt::Key_F9));
  EXPECT_TRUE(keys.held.empty());
  controller->resumeHotKeys();
  EXPECT_TRUE(keys.held.empty()) << "one suspension is still held";
  controller->resumeHotKeys();
  controller->resumeHotKeys();  // one too many changes nothing
  EXPECT_EQ(6u, controller->registered().size());
  EXPECT_EQ(QKeyCombination(Qt::AltModifier, Qt::Key_F9), keys.held[1001]);
}

// "Show current song" while the window is hidden: the window comes forward
// before the table scrolls to the song.
TEST_F(ShortcutsTest, ShowTheCurrentSongBringsTheWindowForwardFirst) {
  RecordingHotKeys keys;
  ShortcutsController controller(keys, *settings, actions, [](int) {},
                                 [this] { actions.presses.push_back("showWindow"); });
  controller.start();
  keys.handler(1000);  // ShortcutJumpToCurrent
  EXPECT_EQ((std::vector<std::string>{"showWindow", "jumpToSong"}), actions.presses);
  keys.handler(1001);  // Next: the window stays as it is
  EXPECT_EQ((std::vector<std::string>{"showWindow", "jumpToSong", "next"}), actions.presses);
}

TEST_F(ShortcutsTest, StoredFormsThatAreNotShortcutsReadAsNone) {
  EXPECT_FALSE(ShortcutsController::fromStoredForm(0));
  EXPECT_FALSE(ShortcutsController::fromStoredForm(-5));
  EXPECT_FALSE(ShortcutsController::fromStoredForm(static_cast<long>(Qt::ShiftModifier)));
  // Bare keys, stored before they were refused, would take the key from
  // every program.
  EXPECT_FALSE(ShortcutsController::fromStoredForm(ShortcutsController::storedForm(QKeyCombination(Qt::Key_X))));
  EXPECT_FALSE(ShortcutsController::fromStoredForm(
      ShortcutsController::storedForm(QKeyCombination(Qt::ShiftModifier, Qt::Key_X))));
  // Beyond Qt's int: not B with its upper bits cut off (a bare B, grabbed
  // from every program).
  EXPECT_FALSE(ShortcutsController::fromStoredForm((long(1) << 32) | Qt::Key_B));
  EXPECT_EQ(superShift(Qt::Key_B),
            ShortcutsController::fromStoredForm(ShortcutsController::storedForm(superShift(Qt::Key_B))));
}

TEST_F(ShortcutsTest, TheRecordersShowAndClearTheShortcuts) {
  RecordingHotKeys keys;
  std::unique_ptr<ShortcutsController> controller = makeController(keys);
  ShortcutRecorders recorders(controller.get());
  QKeySequenceEdit* const playPause = recorders.recorder("ShortcutPlayPause");
  ASSERT_NE(nullptr, playPause);
  EXPECT_EQ(QKeySequence(superShift(Qt::Key_P)), playPause->keySequence());

  playPause->clear();
  EXPECT_EQ(0, settings->integerForKey("ShortcutPlayPause"));
  EXPECT_EQ(5u, controller->registered().size());

  QKeySequenceEdit* const next = recorders.recorder("ShortcutNext");
  next->setKeySequence(QKeySequence(Qt::ControlModifier | Qt::Key_F5));
  emit next->editingFinished();
  EXPECT_EQ(QKeyCombination(Qt::ControlModifier, Qt::Key_F5), controller->shortcut("ShortcutNext"));
}

TEST_F(ShortcutsTest, RecordersOutlivingTheirControllerDoNothing) {
  RecordingHotKeys keys;
  std::unique_ptr<ShortcutsController> controller = makeController(keys);
  RecordersWindow recordersWindow(controller.get());
  ShortcutRecorders* const recorders = recordersWindow.recorders;
  long const nextBefore = settings->integerForKey("ShortcutNext");
  // As at the program's end: the desktop services (and the controller)
  // go before the preferences window.
  controller.reset();
  QKeySequenceEdit* const playPause = recorders->recorder("ShortcutPlayPause");
  QKeySequenceEdit* const next = recorders->recorder("ShortcutNext");
  ASSERT_NE(nullptr, playPause);
  ASSERT_NE(nullptr, next);
  EXPECT_FALSE(playPause->isEnabled());
  playPause->clear();
  next->setKeySequence(QKeySequence(Qt::ControlModifier | Qt::Key_F5));
  emit next->editingFinished();
  QFocusEvent focusIn(QEvent::FocusIn);
  QCoreApplication::sendEvent(playPause, &focusIn);
  EXPECT_EQ(settings->integerForKey("ShortcutNext"), nextBefore) << "nothing was stored";
}

// Keys typed into a recorder, as the user records: a refused combination
// says why under the recorders and the shortcut stays; modifiers alone
// change nothing; Backspace clears; focus on a recorder lets the grabs go.
TEST_F(ShortcutsTest, TheRecordersSayWhyACombinationIsRefusedAndKeepTheShortcut) {
  RecordingHotKeys keys;
  std::unique_ptr<ShortcutsController> controller = makeController(keys);
  controller->setShortcut("ShortcutPlayPause", QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_P));
  RecordersWindow recordersWindow(controller.get());
  ASSERT_TRUE(recordersWindow.showActive());
  ShortcutRecorders* const recorders = recordersWindow.recorders;
  QLineEdit* const elsewhere = recordersWindow.elsewhere;

  QKeySequenceEdit* const next = recorders->recorder("ShortcutNext");
  next->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller->hotKeysSuspended(); }));
  EXPECT_TRUE(keys.held.empty());

  long const stored = settings->integerForKey("ShortcutNext");
  QKeySequence const shown(superShift(Qt::Key_N));
  struct Case {
    char const* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    char const* message;
  } const cases[] = {
      {"a bare letter", Qt::Key_X, Qt::NoModifier, "Needs Ctrl, Alt or Super"},
      {"Play/Pause's combination", Qt::Key_P, Qt::ControlModifier | Qt::AltModifier,
       "Already used by Play/Pause"},
      {"a modifier alone", Qt::Key_Control, Qt::ControlModifier, ""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    recorders->message()->setText(QStringLiteral("before"));
    QSignalSpy finished(next, &QKeySequenceEdit::editingFinished);
    QTest::keyClick(next, c.key, c.modifiers);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 20000));
    if (*c.message) {
      EXPECT_EQ(recorders->message()->text().toStdString(), c.message);
    }
    EXPECT_EQ(stored, settings->integerForKey("ShortcutNext"));
    EXPECT_EQ(shown, next->keySequence());
  }

  QSignalSpy finished(next, &QKeySequenceEdit::editingFinished);
  QTest::keyClick(next, Qt::Key_F5, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 20000));
  EXPECT_EQ(QKeyCombination(Qt::ControlModifier, Qt::Key_F5), controller->shortcut("ShortcutNext"));
  EXPECT_TRUE(recorders->message()->text().isEmpty());
  QTest::keyClick(next, Qt::Key_Backspace);
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, 20000));
  EXPECT_FALSE(controller->shortcut("ShortcutNext"));
  EXPECT_EQ(0, settings->integerForKey("ShortcutNext"));
  EXPECT_TRUE(keys.held.empty()) << "still recording";

  // Leaving the recorders registers the shortcuts again.
  elsewhere->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->hotKeysSuspended(); }));
  EXPECT_EQ(5u, keys.held.size());
}

// The preferences window sizes itself from its pane's widgets as they are
// laid out in the pane it has: a short pane must not squash the recorders.
TEST_F(ShortcutsTest, AShortPaneCannotSquashTheRecorders) {
  RecordingHotKeys keys;
  std::unique_ptr<ShortcutsController> controller = makeController(keys);
  QWidget window;
  QWidget* const pane = new QWidget(&window);
  QVBoxLayout* const layout = new QVBoxLayout(pane);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* const recorders = new ShortcutRecorders(controller.get());
  layout->addWidget(recorders);
  pane->setGeometry(0, 0, 440, 60);
  window.resize(440, 60);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  layout->activate();
  for (auto const& entry : ShortcutsController::defaults()) {
    SCOPED_TRACE(entry.first);
    QKeySequenceEdit* const edit = recorders->recorder(entry.first);
    EXPECT_GE(edit->height(), edit->sizeHint().height());
  }
  EXPECT_GE(recorders->height(), recorders->sizeHint().height())
      << "the window grows to the recorders' frame";
}

// The real grabs on the test display: the combination works while another
// program's window has the focus, and the server refuses a second holder.
TEST_F(ShortcutsTest, SuperShiftPTogglesPlaybackWhileAnotherWindowHasTheFocus) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display";
  // Another program holds Super+Shift+N.
  xcb_connection_t* const rival = xcb_connect(nullptr, nullptr);
  ASSERT_FALSE(xcb_connection_has_error(rival));
  xcb_key_symbols_t* const symbols = xcb_key_symbols_alloc(rival);
  xcb_keycode_t* const codes =
      xcb_key_symbols_get_keycode(symbols, XcbHotKeyService::keysymForKey(Qt::Key_N));
  ASSERT_NE(nullptr, codes);
  xcb_window_t const root = xcb_setup_roots_iterator(xcb_get_setup(rival)).data->root;
  ASSERT_EQ(nullptr, xcb_request_check(rival, xcb_grab_key_checked(
                                                  rival, 1, root,
                                                  XcbHotKeyService::modifierMask(Qt::MetaModifier | Qt::ShiftModifier),
                                                  codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
  free(codes);

  XcbHotKeyService keys;
  ASSERT_TRUE(keys.isAvailable());
  std::unique_ptr<ShortcutsController> controller = makeController(keys);
  EXPECT_EQ(5u, controller->registered().size());
  EXPECT_EQ(0u, controller->registered().count(1001));
  xcb_key_symbols_free(symbols);
  xcb_disconnect(rival);

  QProcess other;
  other.start(QStringLiteral("timeout"), QStringList{"60", "xmessage", "-name", "otherwindow", "another program"});
  ASSERT_TRUE(other.waitForStarted(5000));
  QString window;
  ASSERT_TRUE(QTest::qWaitFor(
      [&]() {
        QProcess search;
        search.start(QStringLiteral("xdotool"), QStringList{"search", "--name", "otherwindow"});
        search.waitForFinished(5000);
        window = QString::fromLatin1(search.readAllStandardOutput()).split('\n').first().trimmed();
        return !window.isEmpty();
      },
      10000));
  QProcess::execute(QStringLiteral("xdotool"), QStringList{"windowfocus", "--sync", window});

  // With Num Lock on too.
  for (QString const& keys : {QStringLiteral("super+shift+p"), QStringLiteral("super+shift+mod2+p")}) {
    SCOPED_TRACE(keys.toStdString());
    std::size_t const before = actions.presses.size();
    QProcess::execute(QStringLiteral("xdotool"), QStringList{"key", keys});
    ASSERT_TRUE(QTest::qWaitFor([&]() { return actions.presses.size() == before + 1; }, 20000));
    EXPECT_EQ("togglePlay", actions.presses.back());
  }

  // Another action cannot take Play/Pause's combination; registering again
  // brings Next back now that the rival is gone.
  EXPECT_FALSE(controller->setShortcut("ShortcutJumpToCurrent", superShift(Qt::Key_P)).isEmpty());
  controller->setShortcut("ShortcutThumbsUp", QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_T));
  EXPECT_EQ(6u, controller->registered().size());
  std::size_t const before = actions.presses.size();
  QProcess::execute(QStringLiteral("xdotool"), QStringList{"key", "super+shift+p"});
  ASSERT_TRUE(QTest::qWaitFor([&]() { return actions.presses.size() == before + 1; }, 20000));
  EXPECT_EQ("togglePlay", actions.presses.back());

  // Cleared: the key is free again. Next's key pressed after it marks the
  // end: the server delivers the two in order, so a press of the cleared
  // key would have come first.
  controller->setShortcut("ShortcutPlayPause", std::nullopt);
  QProcess::execute(QStringLiteral("xdotool"), QStringList{"key", "super+shift+p"});
  QProcess::execute(QStringLiteral("xdotool"), QStringList{"key", "super+shift+n"});
  ASSERT_TRUE(QTest::qWaitFor([&]() { return actions.presses.size() >= before + 2; }, 20000));
  EXPECT_EQ((std::vector<std::string>{"togglePlay", "next"}),
            std::vector<std::string>(actions.presses.begin() + static_cast<std::ptrdiff_t>(before),
                                     actions.presses.end()));

  other.kill();
  other.waitForFinished(5000);
}

// With the real grabs: while the Next recorder has the focus, Play/Pause's
// combination pressed on the keyboard reaches the recorder instead of
// playing, is refused with Play/Pause's name, and Next keeps its shortcut.
// Once the focus leaves the recorders the combination plays again.
TEST_F(ShortcutsTest, WhileRecordingTheKeysGoToTheRecorderNotToTheGrabs) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X display";
  XcbHotKeyService keys;
  ASSERT_TRUE(keys.isAvailable());
  std::unique_ptr<ShortcutsController> controller = makeController(keys);
  ASSERT_EQ(6u, controller->registered().size());
  RecordersWindow recordersWindow(controller.get());
  ASSERT_TRUE(recordersWindow.showActive());
  ShortcutRecorders* const recorders = recordersWindow.recorders;
  QLineEdit* const elsewhere = recordersWindow.elsewhere;
  QKeySequenceEdit* const next = recorders->recorder("ShortcutNext");
  next->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return next->hasFocus(); }));
  long const stored = settings->integerForKey("ShortcutNext");

  QSignalSpy finished(next, &QKeySequenceEdit::editingFinished);
  QProcess::execute(QStringLiteral("xdotool"), QStringList{"key", "super+shift+p"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() >= 1; }, 20000));
  EXPECT_TRUE(actions.presses.empty());
  EXPECT_EQ("Already used by Play/Pause", recorders->message()->text().toStdString());
  EXPECT_EQ(stored, settings->integerForKey("ShortcutNext"));
  EXPECT_EQ(QKeySequence(superShift(Qt::Key_N)), next->keySequence());

  elsewhere->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller->registered().size() == 6u; }));
  QProcess::execute(QStringLiteral("xdotool"), QStringList{"key", "super+shift+p"});
  ASSERT_TRUE(QTest::qWaitFor([&]() { return actions.presses.size() == 1; }, 20000));
  EXPECT_EQ("togglePlay", actions.presses.back());
}

}  // namespace
}  // namespace Tulk
