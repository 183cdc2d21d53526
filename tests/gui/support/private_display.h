// An X server of a test's own (Xvfb) for programs the test starts: a
// screen of a chosen size, desktop resources (the X resources a desktop
// sets, such as "Xft.dpi"), with or without GLX (a machine with or without
// OpenGL), with or without a window manager; what its windows ask of a
// window manager, where they are, and the screen's pixels as a picture.
//
// Thread safety: one thread.
#ifndef TULK_TESTS_GUI_SUPPORT_PRIVATE_DISPLAY_H_
#define TULK_TESTS_GUI_SUPPORT_PRIVATE_DISPLAY_H_

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

namespace Tulk {

class PrivateDisplay {
 public:
  struct Options {
    QSize screen{1680, 1050};
    // The resource text ("Xft.dpi:\t192\n"); none when empty.
    QByteArray resources;
    bool glx = true;
    // A window manager (openbox) on the display, drawing title bars and
    // borders around the windows.
    bool windowManager = false;
  };

  explicit PrivateDisplay(Options const& options);
  ~PrivateDisplay();
  PrivateDisplay(PrivateDisplay const&) = delete;
  PrivateDisplay& operator=(PrivateDisplay const&) = delete;

  // Whether the server runs (and its resources were set); why not, if not.
  bool running() const { return !_name.isEmpty(); }
  QString const& failure() const { return _failure; }
  // ":N", for DISPLAY.
  QString const& name() const { return _name; }

  // The states (_NET_WM_STATE, as atom names) the top-level window of that
  // title asks the window manager for; none without such a window.
  std::vector<QByteArray> windowStates(QByteArray const& title) const;

  // Where the window of that title has its own area on the screen (without
  // a window manager's title bar and borders), in the screen's pixels;
  // empty without such a window, or, with a window manager, before it has
  // put the window in its frame.
  QRect windowArea(QByteArray const& title) const;

  // The whole screen as the server has it; null on failure.
  QImage grab() const;

  // What a run of this test program on the display printed, and whether it
  // ended by itself with 0 having run (not skipped) a test of suite.
  struct TestRun {
    bool passed = false;
    QString output;
  };
  // Runs this test program again on the display for the tests filter
  // names, with QT_SCALE_FACTOR scale and the variable marker set (by
  // which the tests know the run), and waits up to 240 s for its end.
  TestRun runTests(QString const& filter, QString const& suite, QString const& scale,
                   char const* marker) const;

 private:
  bool start(int number, Options const& options);
  bool setResources(QByteArray const& resources);

  bool startWindowManager();

  QProcess _server;
  QProcess _windowManager;
  QString _name;
  QString _failure;
};

}  // namespace Tulk

#endif  // TULK_TESTS_GUI_SUPPORT_PRIVATE_DISPLAY_H_
