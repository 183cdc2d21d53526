// Switching the tray-only mode off gives the main window its taskbar entry
// back in place: under a window manager the window stays where it was, and
// so does the frame saved for the next start. The window runs in a second
// run of this test program, on an X server of its own with a window
// manager.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <array>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "core/contracts/settings_keys.h"
#include "core/linux/settings_file_preferences.h"
#include "gui/shell/window_state_keeper.h"
#include "tests/gui/shell/gui_test_util.h"
#include "tests/gui/shell/window_start.h"
#include "tests/gui/support/private_display.h"

namespace Tulk {
namespace {

char const kOnWindowManager[] = "TULK_TEST_TRAY_ONLY_ON_WINDOW_MANAGER";

TEST(TrayOnlyWindowPlaceTest, SwitchingTheModeOffLeavesTheWindowWhereItWas) {
  if (qEnvironmentVariableIsSet(kOnWindowManager)) GTEST_SKIP() << "the run on the display";
  PrivateDisplay::Options options;
  options.windowManager = true;
  PrivateDisplay display(options);
  if (!display.running()) GTEST_SKIP() << "no X server: " << display.failure().toStdString();
  PrivateDisplay::TestRun const run = display.runTests(
      "TrayOnlyOnWindowManager.*", "TrayOnlyOnWindowManager", "1", kOnWindowManager);
  EXPECT_TRUE(run.passed) << run.output.toStdString();
}

xcb_atom_t atom(xcb_connection_t* x, char const* name) {
  xcb_intern_atom_reply_t* const reply = xcb_intern_atom_reply(
      x, xcb_intern_atom(x, 0, uint16_t(std::strlen(name)), name), nullptr);
  xcb_atom_t const value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return value;
}

// Whether the window asks to be a normal window (with a taskbar entry), as
// the X server has its type now.
bool typedNormal(xcb_connection_t* x, xcb_window_t window) {
  xcb_get_property_reply_t* const reply = xcb_get_property_reply(
      x,
      xcb_get_property(x, 0, window, atom(x, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 0, 16),
      nullptr);
  bool normal = false;
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
    normal = static_cast<xcb_atom_t const*>(xcb_get_property_value(reply))[0] ==
             atom(x, "_NET_WM_WINDOW_TYPE_NORMAL");
  }
  std::free(reply);
  return normal;
}

// Where the X server has the window's own area, in the screen's pixels;
// empty until the window manager has put it in its frame and shown it as
// the type asked (normal, or any).
QRect placeOnScreen(QWidget const& window, bool normal = false) {
  QRect place;
  xcb_connection_t* const x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) {
    xcb_disconnect(x);
    return place;
  }
  xcb_window_t const root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  xcb_window_t const own = xcb_window_t(window.winId());
  xcb_query_tree_reply_t* const tree = xcb_query_tree_reply(x, xcb_query_tree(x, own), nullptr);
  bool framed = tree && tree->parent != root && tree->parent != XCB_WINDOW_NONE;
  std::free(tree);
  xcb_get_window_attributes_reply_t* const attributes =
      xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, own), nullptr);
  framed = framed && attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(attributes);
  if (framed && (!normal || typedNormal(x, own))) {
    xcb_get_geometry_reply_t* const size =
        xcb_get_geometry_reply(x, xcb_get_geometry(x, own), nullptr);
    xcb_translate_coordinates_reply_t* const corner = xcb_translate_coordinates_reply(
        x, xcb_translate_coordinates(x, own, root, 0, 0), nullptr);
    if (size && corner) place = QRect(corner->dst_x, corner->dst_y, size->width, size->height);
    std::free(size);
    std::free(corner);
  }
  xcb_disconnect(x);
  return place;
}

// Where the window settles once framed; none if it never is.
QRect settledPlace(QWidget const& window) {
  QRect place;
  bool const framed =
      QTest::qWaitFor([&] { return !(place = placeOnScreen(window)).isEmpty(); }, 20000);
  return framed ? place : QRect();
}

// Sends the window manager a request about the window, as a user's drag
// or a click on its title bar does (the program asks nothing).
void askTheWindowManager(QWidget const& window, char const* type,
                         std::array<uint32_t, 5> const& data) {
  xcb_connection_t* const x = xcb_connect(nullptr, nullptr);
  if (!xcb_connection_has_error(x)) {
    xcb_window_t const root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window.winId());
    event.type = atom(x, type);
    for (size_t i = 0; i < data.size(); ++i) event.data.data32[i] = data[i];
    xcb_send_event(x, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<char const*>(&event));
    // Sent once the server has answered a later request: a connection
    // closed right away may lose what the server had not read yet.
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
  }
  xcb_disconnect(x);
}

// Moves the window's own area to place, as the user's drag does.
void moveAsTheUser(QWidget const& window, QPoint const& place) {
  // Static gravity (the own area's place), x and y given, from the user.
  askTheWindowManager(window, "_NET_MOVERESIZE_WINDOW",
                      {XCB_GRAVITY_STATIC | (1u << 8) | (1u << 9) | (2u << 12),
                       uint32_t(place.x()), uint32_t(place.y()), 0, 0});
}

// Maximises the window, as the user's click on its title bar does.
void maximiseAsTheUser(QWidget const& window) {
  xcb_connection_t* const x = xcb_connect(nullptr, nullptr);
  xcb_atom_t const horizontal = atom(x, "_NET_WM_STATE_MAXIMIZED_HORZ");
  xcb_atom_t const vertical = atom(x, "_NET_WM_STATE_MAXIMIZED_VERT");
  xcb_disconnect(x);
  // Added, from the user.
  askTheWindowManager(window, "_NET_WM_STATE", {1, horizontal, vertical, 2, 0});
}

// Whether the window stands at place on the screen, as the program has it,
// framed by the window manager (as a normal window when asked).
bool settledAt(QWidget const& window, QRect const& place, bool normal) {
  return window.geometry() == place && window.frameGeometry() != window.geometry() &&
         placeOnScreen(window, normal) == place;
}

// Whether the window manager has handled all the program asked so far:
// a name set on the window after those requests comes back as the name
// the window manager shows.
bool windowManagerCaughtUp(QWidget const& window) {
  auto* const program = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!program) return false;
  // Once the server has answered the program, its requests are ahead of
  // the name.
  xcb_connection_t* const own = program->connection();
  std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
  static int round = 0;
  QByteArray const marker = "caught up " + QByteArray::number(++round);
  xcb_connection_t* const x = xcb_connect(nullptr, nullptr);
  bool caughtUp = false;
  if (!xcb_connection_has_error(x)) {
    xcb_window_t const id = xcb_window_t(window.winId());
    xcb_atom_t const utf8 = atom(x, "UTF8_STRING");
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, id, atom(x, "_NET_WM_ICON_NAME"), utf8, 8,
                        uint32_t(marker.size()), marker.constData());
    xcb_atom_t const shown = atom(x, "_NET_WM_VISIBLE_ICON_NAME");
    caughtUp = QTest::qWaitFor(
        [&] {
          xcb_get_property_reply_t* const reply = xcb_get_property_reply(
              x, xcb_get_property(x, 0, id, shown, utf8, 0, 64), nullptr);
          bool const same =
              reply && QByteArray(static_cast<char const*>(xcb_get_property_value(reply)),
                                  xcb_get_property_value_length(reply)) == marker;
          std::free(reply);
          return same;
        },
        5000);
  }
  xcb_disconnect(x);
  return caughtUp;
}

std::string text(QRect const& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
         "x" + std::to_string(r.height());
}

TEST(TrayOnlyOnWindowManager, TheWindowAndItsSavedFrameStayInPlace) {
  if (!qEnvironmentVariableIsSet(kOnWindowManager))
    GTEST_SKIP() << "runs inside TrayOnlyWindowPlaceTest";
  ScratchFolder folder;
  std::string const path = folder.path("settings.json");
  {
    SettingsFilePreferences file(path);
    file.setValueForKey(kMainWindowFrameKey, WindowStateKeeper::valueFromFrame(
                                                 WindowStateKeeper::Frame{QRect(40, 60, 720, 400)}));
  }
  QRect before;
  {
    WindowStart start(path, true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(start.window.get()));
    before = settledPlace(*start.window);
    ASSERT_FALSE(before.isEmpty()) << "the window manager never framed the window";
    // As a user switches: once the program knows where its window and frame are.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return start.window->geometry() == before &&
                 start.window->frameGeometry() != start.window->geometry();
        },
        20000))
        << "the program has its window at " << text(start.window->geometry());
    // The start may still have a request of its own on the way.
    ASSERT_TRUE(windowManagerCaughtUp(*start.window));
    before = placeOnScreen(*start.window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settledAt(*start.window, before, false); }, 20000))
        << "the program has its window at " << text(start.window->geometry());

    start.window->showInTaskbar();
    EXPECT_EQ(start.window->windowType(), Qt::Window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(start.window.get()));
    // Wait for the window manager to show it again as a normal window, and
    // for the program to know its place and frame, as when the user quits.
    QRect after;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (after = placeOnScreen(*start.window, true)) == before; }, 5000))
        << "the window went from " << text(before) << " to " << text(after);
    ASSERT_TRUE(windowManagerCaughtUp(*start.window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return settledAt(*start.window, before, true); }, 5000))
        << "the window is at " << text(placeOnScreen(*start.window, true))
        << " and the program has it at " << text(start.window->geometry());
    start.keeper->saveNow();
  }
  // The next start, without the mode, comes back at the same place.
  WindowStart next(path, false);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(next.window.get()));
  QRect again;
  EXPECT_TRUE(QTest::qWaitFor([&] { return (again = placeOnScreen(*next.window)) == before; },
                              5000))
      << "the next start put it at " << text(again) << ", not " << text(before);
}

// A move the user makes right after the taskbar entry came back is the
// user's: the window stays where it was moved to, in the program's view as
// on the screen, be it a drag or maximising.
TEST(TrayOnlyOnWindowManager, AMoveOfTheUserRightAfterIsKept) {
  if (!qEnvironmentVariableIsSet(kOnWindowManager))
    GTEST_SKIP() << "runs inside TrayOnlyWindowPlaceTest";
  struct Case {
    char const* name;
    bool maximise;
  };
  for (Case const& c : {Case{"a drag", false}, Case{"maximising", true}}) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    std::string const path = folder.path("settings.json");
    {
      SettingsFilePreferences file(path);
      file.setValueForKey(kMainWindowFrameKey,
                          WindowStateKeeper::valueFromFrame(
                              WindowStateKeeper::Frame{QRect(40, 60, 720, 400)}));
    }
    WindowStart start(path, true);
    MainWindow& window = *start.window;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_FALSE(settledPlace(window).isEmpty()) << "the window manager never framed the window";
    // Where the start left it, once the window manager has done what the
    // start asked.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return settledAt(window, placeOnScreen(window), false); }, 20000))
        << "the program has its window at " << text(window.geometry());
    ASSERT_TRUE(windowManagerCaughtUp(window));
    QRect const before = placeOnScreen(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return settledAt(window, before, false); }, 20000))
        << "the program has its window at " << text(window.geometry());
    window.showInTaskbar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The user sees the window back in place before moving it, once the
    // window manager has done what the switch asked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settledAt(window, before, true); }, 5000))
        << "the window is at " << text(placeOnScreen(window, true))
        << " and the program has it at " << text(window.geometry());
    ASSERT_TRUE(windowManagerCaughtUp(window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return settledAt(window, before, true); }, 5000))
        << "the window is at " << text(placeOnScreen(window, true))
        << " and the program has it at " << text(window.geometry());

    QRect const moved(before.topLeft() + QPoint(120, 80), before.size());
    if (c.maximise)
      maximiseAsTheUser(window);
    else
      moveAsTheUser(window, moved.topLeft());
    // Maximised, the window spans the screen's width from its left edge
    // (the window manager draws no borders then).
    auto const kept = [&](QRect const& place) {
      return c.maximise ? window.isMaximized() && place.left() == 0 &&
                              place.width() == window.screen()->size().width()
                        : place == moved;
    };
    QRect now;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return kept(now = placeOnScreen(window, true)) && window.geometry() == now; },
        5000))
        << "the window is at " << text(now) << " and the program has it at "
        << text(window.geometry()) << ", before at " << text(before);
  }
}

}  // namespace
}  // namespace Tulk
