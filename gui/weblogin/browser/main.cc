// The sign-in window's process, started by Tulk: the web engine lives here
// so that the program itself neither links nor loads it. Its standard
// input and output are the pipe to the program (see WebLoginServer).
//
//   tulk-web-login [--shared-cookies]
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <QApplication>

#include "gui/weblogin/browser/web_login_server.h"

// Qt WebEngine's prebuilt engine frees some of its objects with a sized
// delete of another type; a build with AddressSanitizer would stop there.
// (The process ends with _Exit, so no leak check runs at its end.)
extern "C" char const* __asan_default_options() { return "new_delete_type_mismatch=0"; }

int main(int argc, char* argv[]) {
  // The channel gets descriptors of its own that the engine's processes do
  // not inherit; whatever else writes to standard output (the engine's own
  // messages) lands on standard error instead of in the channel.
  int const input = fcntl(0, F_DUPFD_CLOEXEC, 3);
  int const output = fcntl(1, F_DUPFD_CLOEXEC, 3);
  if (input < 0 || output < 0) return 1;
  int const nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (nothing >= 0) {
    dup2(nothing, 0);
    close(nothing);
  }
  dup2(2, 1);
  // A program that stopped reading is noticed by the failed write.
  signal(SIGPIPE, SIG_IGN);

  bool privateCookies = true;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--shared-cookies") == 0) privateCookies = false;

  // A sign-in page needs no accelerated drawing: drawn in software, the
  // engine starts without an OpenGL context, which on X would load the GL
  // driver (and its compiler) and cost a good part of the start. The user's
  // own choice, when made, stands.
  if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
  if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  // The engine shares its drawing contexts with the widgets; this must be
  // said before the application exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  QApplication::setApplicationName("Tulk");
  QApplication::setOrganizationDomain("corvel.com");
  // The window is hidden, not gone, when the user closes it.
  QApplication::setQuitOnLastWindowClosed(false);
  int status = 0;
  {
    Tulk::WebLoginServer server(input, output, privateCookies);
    status = application.exec();
  }
  std::fflush(nullptr);
  std::_Exit(status);
}
