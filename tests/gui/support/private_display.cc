/*
 * Finds a free display number, runs Xvfb on it and lets a test look at the screen over xcb. The
 * constructor does the whole setup in order: server, resources, window manager. _name is the state
 * the methods share: it is set once the server is known to be this object's own and cleared when a
 * later step fails, so an empty _name means there is no display to use. The window queries and
 * grab() open a connection for one call and return an empty result on failure. runTests() instead
 * runs the test program again as a child process with DISPLAY pointing here.
 */
#include "tests/gui/support/private_display.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Tulk {

namespace {

// Display numbers apart from the test display's (90-140) and the ones
// people pick by hand for a demo (20-60).
constexpr int kFirstNumber = 160;
// Both ends count, so there are 101 numbers to try.
constexpr int kLastNumber = 260;

// Owns one xcb connection for a scope. xcb_connect reports failure through the connection's error
// state, so ok() has to be asked before screen(), which reads the setup of a working connection. A
// failed connection still has to be disconnected.
struct Connection {
  explicit Connection(QString const& name)
      : connection(xcb_connect(name.toLocal8Bit().constData(), nullptr)) {}
  ~Connection() { xcb_disconnect(connection); }
  bool ok() const { return connection && !xcb_connection_has_error(connection); }
  xcb_screen_t* screen() const { return xcb_setup_roots_iterator(xcb_get_setup(connection)).data; }
  xcb_connection_t* const connection;
};

// The 0 lets the server create the atom when no client has used the name yet, so the value is good
// for a property that is set later. XCB_ATOM_NONE means the request failed.
xcb_atom_t atom(xcb_connection_t* connection, char const* name) {
  xcb_intern_atom_reply_t* const reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
  xcb_atom_t const value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return value;
}

// Compares the bytes exactly. The 256 counts 4-byte units, so up to 1024 bytes of the name are
// read; a window without the property compares as an empty name.
bool hasName(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t nameAtom,
             QByteArray const& title) {
  xcb_get_property_reply_t* const name = xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, window, nameAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
      nullptr);
  bool const match = name && QByteArray(static_cast<char const*>(xcb_get_property_value(name)),
                                        xcb_get_property_value_length(name)) == title;
  std::free(name);
  return match;
}

// The window of that name at or below window (a window manager puts the
// program's window inside a frame of its own); none when there is none.
xcb_window_t findNamed(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t nameAtom,
                       QByteArray const& title, int depth) {
  // The window itself is tested before its children, so the outermost match on a branch wins.
  if (hasName(connection, window, nameAtom, title)) return window;
  if (depth == 0) return XCB_WINDOW_NONE;
  xcb_query_tree_reply_t* const tree =
      xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
  if (!tree) return XCB_WINDOW_NONE;
  xcb_window_t found = XCB_WINDOW_NONE;
  xcb_window_t const* const children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_WINDOW_NONE; ++i)
    found = findNamed(connection, children[i], nameAtom, title, depth - 1);
  // children points into the reply, so it is freed only after the recursion is done with it.
  std::free(tree);
  return found;
}

}  // namespace

PrivateDisplay::PrivateDisplay(Options const& options) {
  // Spread the tests that run at once over the numbers, then take the
  // first free one from there.
  int const span = kLastNumber - kFirstNumber + 1;
  // Process 12345 gives 12345 % 101 = 23 and starts at display 183; after 260 the search wraps to
  // 160.
  int const offset = int(QCoreApplication::applicationPid() % span);
  for (int i = 0; i < span && _name.isEmpty(); ++i) {
    int const number = kFirstNumber + (offset + i) % span;
    // Either file marks the number as taken, even if its server is gone.
    if (QFile::exists(QString("/tmp/.X%1-lock").arg(number)) ||
        QFile::exists(QString("/tmp/.X11-unix/X%1").arg(number)))
      continue;
    if (start(number, options)) break;
  }
  // A reason already set by start() is more exact and is kept.
  if (_name.isEmpty() && _failure.isEmpty()) _failure = "no free display number";
  // Clearing _name turns running() false, though the Xvfb process stays up until the destructor
  // ends it.
  if (!_name.isEmpty() && !options.resources.isEmpty() && !setResources(options.resources)) {
    _failure = "the resources could not be set";
    _name.clear();
  }
  if (!_name.isEmpty() && options.windowManager && !startWindowManager()) _name.clear();
}

// The window manager is a client of the server, so it goes first. Each process gets 5 s to end on
// its own before it is killed; an Xvfb that ends by itself removes its lock and socket files,
// which a killed one leaves behind.
PrivateDisplay::~PrivateDisplay() {
  if (_windowManager.state() != QProcess::NotRunning) {
    _windowManager.terminate();
    if (!_windowManager.waitForFinished(5000)) {
      _windowManager.kill();
      _windowManager.waitForFinished(5000);
    }
  }
  if (_server.state() == QProcess::NotRunning) return;
  _server.terminate();
  if (!_server.waitForFinished(5000)) {
    _server.kill();
    _server.waitForFinished(5000);
  }
}

bool PrivateDisplay::start(int number, Options const& options) {
  // -noreset matters: by default an X server resets when its last client disconnects, which would
  // drop the resources as soon as setResources() closes its connection. The depth of 24 is the one
  // grab() accepts.
  QStringList arguments{QString(":%1").arg(number),
                        "-screen",
                        "0",
                        QString("%1x%2x24").arg(options.screen.width()).arg(options.screen.height()),
                        "-nolisten",
                        "tcp",
                        "-noreset"};
  if (!options.glx) arguments << "-extension" << "GLX";
  _server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  _server.setStandardOutputFile(QProcess::nullDevice());
  _server.start("Xvfb", arguments);
  if (!_server.waitForStarted(10000)) {
    _failure = "Xvfb did not start: " + _server.errorString();
    return false;
  }
  // Ours only when the lock names our server (another run may have taken
  // the number at the same moment).
  QString const socket = QString("/tmp/.X11-unix/X%1").arg(number);
  QString const lock = QString("/tmp/.X%1-lock").arg(number);
  // Whether it came up is read from the files below.
  bool const settled = QTest::qWaitFor(
      [&] { return QFile::exists(socket) || _server.state() == QProcess::NotRunning; }, 20000);
  // The wait above runs the event loop, through which _server.state() learns of an exit, so a
  // server that quits early ends the wait before the 20 s are over.
  QFile lockFile(lock);
  // The wait also succeeds when our server has exited, hence the second look at its state. The
  // lock holds the process id as padded text: "      4242\n" is trimmed and read as 4242. Text
  // that is no number reads as 0, which matches no running server.
  bool const ours = settled && _server.state() == QProcess::Running && QFile::exists(socket) &&
                    lockFile.open(QIODevice::ReadOnly) &&
                    lockFile.readAll().trimmed().toLongLong() == _server.processId();
  // The next number reuses _server, and a QProcess can't be started again while it still runs, so
  // the end is waited for here.
  if (!ours) {
    _server.kill();
    _server.waitForFinished(5000);
    return false;
  }
  _name = QString(":%1").arg(number);
  return true;
}

bool PrivateDisplay::startWindowManager() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Without this openbox would go to the display the tests themselves were started on.
  environment.insert("DISPLAY", _name);
  _windowManager.setProcessEnvironment(environment);
  _windowManager.setProcessChannelMode(QProcess::MergedChannels);
  _windowManager.setStandardOutputFile(QProcess::nullDevice());
  _windowManager.start("openbox", {"--sm-disable"});
  if (!_windowManager.waitForStarted(10000)) {
    _failure = "openbox did not start: " + _windowManager.errorString();
    return false;
  }
  // Running once it has taken the screen: it names itself on the root
  // window's supporting-check window.
  Connection x(_name);
  if (!x.ok()) {
    _failure = "no connection to the display";
    return false;
  }
  // openbox may not have used this atom yet; atom() creates it if needed, and both clients then
  // share the same value.
  xcb_atom_t const check = atom(x.connection, "_NET_SUPPORTING_WM_CHECK");
  bool const managing = QTest::qWaitFor(
      [&] {
        xcb_get_property_reply_t* const reply = xcb_get_property_reply(
            x.connection,
            xcb_get_property(x.connection, 0, x.screen()->root, check, XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        // One window id is 4 bytes; a property not set yet gives a length of 0.
        bool const set = reply && xcb_get_property_value_length(reply) == 4;
        std::free(reply);
        return set || _windowManager.state() == QProcess::NotRunning;
      },
      20000);
  // The wait ends early when openbox exits, so a true result alone doesn't prove that it manages
  // the screen.
  if (!managing || _windowManager.state() == QProcess::NotRunning) {
    _failure = "openbox did not take the screen";
    return false;
  }
  return true;
}

bool PrivateDisplay::setResources(QByteArray const& resources) {
  Connection x(_name);
  if (!x.ok()) return false;
  xcb_void_cookie_t const cookie = xcb_change_property_checked(
      x.connection, XCB_PROP_MODE_REPLACE, x.screen()->root, XCB_ATOM_RESOURCE_MANAGER,
      XCB_ATOM_STRING, 8, uint32_t(resources.size()), resources.constData());
  // Waits for the server's answer, so the property is in place before the connection closes and
  // before a program is started. No error means it was accepted.
  xcb_generic_error_t* const error = xcb_request_check(x.connection, cookie);
  std::free(error);
  return error == nullptr;
}

// Looks only at the root's direct children, unlike windowArea(), which also searches inside
// frames. An empty result can mean no such window, a window without states, or a failed request.
std::vector<QByteArray> PrivateDisplay::windowStates(QByteArray const& title) const {
  std::vector<QByteArray> states;
  if (_name.isEmpty()) return states;
  Connection x(_name);
  if (!x.ok()) return states;
  xcb_atom_t const nameAtom = atom(x.connection, "_NET_WM_NAME");
  xcb_atom_t const stateAtom = atom(x.connection, "_NET_WM_STATE");
  xcb_query_tree_reply_t* const tree =
      xcb_query_tree_reply(x.connection, xcb_query_tree(x.connection, x.screen()->root), nullptr);
  if (!tree) return states;
  xcb_window_t const* const children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
    xcb_get_property_reply_t* const name = xcb_get_property_reply(
        x.connection,
        xcb_get_property(x.connection, 0, children[i], nameAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr);
    bool const match =
        name && QByteArray(static_cast<char const*>(xcb_get_property_value(name)),
                           xcb_get_property_value_length(name)) == title;
    std::free(name);
    if (!match) continue;
    xcb_get_property_reply_t* const state = xcb_get_property_reply(
        x.connection,
        xcb_get_property(x.connection, 0, children[i], stateAtom, XCB_ATOM_ATOM, 0, 64), nullptr);
    if (state) {
      xcb_atom_t const* const atoms = static_cast<xcb_atom_t const*>(xcb_get_property_value(state));
      // Atoms are 4 bytes each, so a 12-byte value yields three names. Atom names come without a
      // terminating zero, which is why the length is passed along.
      for (int k = 0; k < xcb_get_property_value_length(state) / 4; ++k) {
        xcb_get_atom_name_reply_t* const atomName = xcb_get_atom_name_reply(
            x.connection, xcb_get_atom_name(x.connection, atoms[k]), nullptr);
        if (atomName)
          states.emplace_back(xcb_get_atom_name_name(atomName),
                              xcb_get_atom_name_name_length(atomName));
        std::free(atomName);
      }
    }
    std::free(state);
    // The first window with the title decides; later ones of the same name are not looked at.
    break;
  }
  std::free(tree);
  return states;
}

QRect PrivateDisplay::windowArea(QByteArray const& title) const {
  if (_name.isEmpty()) return QRect();
  Connection x(_name);
  if (!x.ok()) return QRect();
  xcb_window_t const root = x.screen()->root;
  // Depth 3 covers the root and three levels below it, which leaves room for nested frame windows.
  xcb_window_t const window =
      findNamed(x.connection, root, atom(x.connection, "_NET_WM_NAME"), title, 3);
  if (window == XCB_WINDOW_NONE) return QRect();
  if (_windowManager.state() == QProcess::Running) {
    // Not yet in the window manager's frame: not yet where it stays.
    xcb_query_tree_reply_t* const tree =
        xcb_query_tree_reply(x.connection, xcb_query_tree(x.connection, window), nullptr);
    bool const framed = tree && tree->parent != root;
    std::free(tree);
    if (!framed) return QRect();
  }
  // The geometry's own x and y are relative to the parent, so only its size is used. The corner is
  // translated to the root instead: a window at (1, 20) inside a borderless frame at (100, 80)
  // gives (101, 100).
  xcb_get_geometry_reply_t* const geometry =
      xcb_get_geometry_reply(x.connection, xcb_get_geometry(x.connection, window), nullptr);
  xcb_translate_coordinates_reply_t* const corner = xcb_translate_coordinates_reply(
      x.connection, xcb_translate_coordinates(x.connection, window, root, 0, 0), nullptr);
  QRect area;
  if (geometry && corner)
    area = QRect(corner->dst_x, corner->dst_y, geometry->width, geometry->height);
  std::free(geometry);
  std::free(corner);
  return area;
}

QImage PrivateDisplay::grab() const {
  if (_name.isEmpty()) return QImage();
  Connection x(_name);
  if (!x.ok()) return QImage();
  xcb_screen_t* const screen = x.screen();
  int const width = screen->width_in_pixels;
  int const height = screen->height_in_pixels;
  QImage image(width, height, QImage::Format_RGB32);
  // By bands: one request for the whole screen may pass the server's
  // request limit.
  int const band = 128;
  // A height of 1050 takes nine requests: eight of 128 rows and a last one of 26. The bands are
  // fetched one after another, so a screen that changes meanwhile may show up partly old and
  // partly new.
  for (int top = 0; top < height; top += band) {
    int const rows = std::min(band, height - top);
    xcb_get_image_cookie_t const cookie =
        xcb_get_image(x.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, int16_t(top),
                      uint16_t(width), uint16_t(rows), ~0u);
    xcb_get_image_reply_t* const reply = xcb_get_image_reply(x.connection, cookie, nullptr);
    if (!reply) return QImage();
    // Depth 24 in 32-bit units, the server's byte order (little-endian
    // here), as QImage's RGB32 has it.
    int const length = xcb_get_image_data_length(reply);
    // Checked before copying, since the loop below reads width * rows * 4 bytes from the reply.
    if (reply->depth != 24 || length < width * rows * 4) {
      std::free(reply);
      return QImage();
    }
    uint8_t const* const data = xcb_get_image_data(reply);
    for (int row = 0; row < rows; ++row)
      std::memcpy(image.scanLine(top + row), data + row * width * 4, size_t(width) * 4);
    std::free(reply);
  }
  return image;
}

PrivateDisplay::TestRun PrivateDisplay::runTests(QString const& filter, QString const& suite,
                                                 QString const& scale, char const* marker) const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // An inherited platform choice could keep the child off this display, and inherited per-screen
  // factors would add to the scale asked for.
  environment.remove("QT_QPA_PLATFORM");
  environment.remove("QT_SCREEN_SCALE_FACTORS");
  environment.insert("DISPLAY", _name);
  environment.insert("QT_SCALE_FACTOR", scale);
  environment.insert(marker, "1");
  QProcess run;
  run.setProcessEnvironment(environment);
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filter});
  TestRun result;
  // False on a timeout or a failed start. The output so far is still read for the caller, and a
  // child that is still running is killed when run is destroyed on return.
  bool const ended = run.waitForFinished(240000);
  result.output = QString::fromLocal8Bit(run.readAll());
  // The exit code isn't enough, because a filter that matches no test also ends with 0. For suite
  // "ColumnVisibilityTest" the output must hold "[       OK ] ColumnVisibilityTest."; one skipped
  // test fails the run.
  result.passed = ended && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0 &&
                  result.output.contains("[       OK ] " + suite + ".") &&
                  !result.output.contains("[  SKIPPED ]");
  return result;
}

}  // namespace Tulk
