// The sign-in window's page is drawn at every scale a desktop may use
// (whole and fractional; set by the X resources, by QT_SCALE_FACTOR, by
// QT_SCREEN_SCALE_FACTORS), on an X server with OpenGL and on one without.
// Each case starts the sign-in process (tulk-web-login) on an X server of
// its own, shows a sign-in form, and looks at the screen's pixels for the
// form's two fields and its button, each at its size times the scale: a
// window that stays white, or draws at the wrong scale, fails. The window
// also asks the window manager to keep it above the others: the
// preferences window it is opened from stays above the others, and on a
// high-scale screen (840x525 at 2x) both sit at the screen's top left,
// where the sign-in window's form would be hidden under the preferences.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "gui/weblogin/web_helper_process.h"
#include "gui/weblogin/web_message.h"
#include "gui/weblogin/browser/web_login_view.h"
#include "standin/standin_server.h"
#include "tests/gui/support/private_display.h"

namespace Tulk {
namespace {

// Sizes in CSS pixels: two fields with thick blue borders, 20 px apart,
// and a red button below them.
constexpr int kFieldWidth = 200;
constexpr int kFieldHeight = 30;
constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 40;

std::string const kPage =
    "<html><head><title>Sign in</title><style>"
    "body { margin: 0; padding-top: 20px; background: #ffffff; }"
    "input { display: block; box-sizing: border-box; width: 200px; height: 30px;"
    "  margin: 0 0 20px 20px; border: 4px solid #0000ff; background: #ffffff; outline: none; }"
    "button { display: block; box-sizing: border-box; width: 120px; height: 40px;"
    "  margin-left: 20px; border: 0; background: #ff0000; color: #ff0000; }"
    "</style></head><body>"
    "<form id=\"signin\"><input id=\"Email\" type=\"email\">"
    "<input id=\"Passwd\" type=\"password\">"
    "<button id=\"signIn\" type=\"submit\">Sign in</button></form></body></html>";

bool isBlue(QRgb p) { return qBlue(p) > 180 && qRed(p) < 90 && qGreen(p) < 90; }
bool isRed(QRgb p) { return qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90; }

// Device pixels of a length at the scale, give or take the rounding and
// the edges' blending.
bool near(int measured, int css, double scale) {
  return std::abs(measured - css * scale) <= 3;
}

// The form as the screen shows it: the blue rows (the fields) and the red
// box (the button). Empty when it is as it should be, else what is wrong.
std::string formProblem(QImage const& screen, double scale) {
  if (screen.isNull()) return "no picture of the screen";
  QRect red;
  QRect blue;
  std::vector<bool> blueRow(size_t(screen.height()), false);
  for (int y = 0; y < screen.height(); ++y) {
    QRgb const* line = reinterpret_cast<QRgb const*>(screen.constScanLine(y));
    for (int x = 0; x < screen.width(); ++x) {
      if (isRed(line[x])) red |= QRect(x, y, 1, 1);
      if (isBlue(line[x])) {
        blue |= QRect(x, y, 1, 1);
        blueRow[size_t(y)] = true;
      }
    }
  }
  if (blue.isEmpty() && red.isEmpty()) return "neither fields nor button drawn";
  if (blue.isEmpty()) return "no fields drawn";
  if (red.isEmpty()) return "no button drawn";
  // The fields: runs of rows with blue in them.
  std::vector<std::pair<int, int>> fields;
  for (int y = blue.top(); y <= blue.bottom(); ++y) {
    if (!blueRow[size_t(y)]) continue;
    if (fields.empty() || fields.back().second != y - 1)
      fields.emplace_back(y, y);
    else
      fields.back().second = y;
  }
  std::string const sizes = "fields " + std::to_string(fields.size()) + " over " +
                            std::to_string(blue.width()) + "x" + std::to_string(blue.height()) +
                            ", button " + std::to_string(red.width()) + "x" +
                            std::to_string(red.height());
  if (fields.size() != 2) return "not two fields: " + sizes;
  for (auto const& field : fields)
    if (!near(field.second - field.first + 1, kFieldHeight, scale))
      return "a field of the wrong height: " + sizes;
  if (!near(blue.width(), kFieldWidth, scale)) return "fields of the wrong width: " + sizes;
  if (!near(red.width(), kButtonWidth, scale) || !near(red.height(), kButtonHeight, scale))
    return "a button of the wrong size: " + sizes;
  if (red.top() <= blue.bottom()) return "the button is not below the fields: " + sizes;
  return std::string();
}

// The sign-in process on a display, spoken to as the program speaks to it.
class SignInProcess {
 public:
  SignInProcess(QString const& display, QProcessEnvironment const& changes) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only the case's own way of scaling.
    for (char const* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_QPA_PLATFORM",
                             "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI", "QT_USE_PHYSICAL_DPI"})
      environment.remove(name);
    environment.insert("DISPLAY", display);
    for (QString const& name : changes.keys()) environment.insert(name, changes.value(name));
    _process.setProcessEnvironment(environment);
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _process.start(WebHelperProcess::defaultProgram(), {});
  }
  ~SignInProcess() {
    if (_process.state() == QProcess::NotRunning) return;
    send("quit");
    _process.closeWriteChannel();
    if (!_process.waitForFinished(5000)) {
      _process.kill();
      _process.waitForFinished(5000);
    }
  }

  void send(QByteArray const& kind, QList<QByteArray> const& fields = {}) {
    _process.write(encodeWebMessage(kind, fields));
  }
  // Waits until the process has said kind; false when it ended first.
  bool waitFor(QByteArray const& kind, int milliseconds) {
    return QTest::qWaitFor(
        [&] {
          _reader.append(_process.readAllStandardOutput());
          WebMessage message;
          while (_reader.take(&message)) _heard.push_back(message.kind);
          return std::find(_heard.begin(), _heard.end(), kind) != _heard.end() ||
                 _process.state() == QProcess::NotRunning;
        },
        milliseconds) &&
           std::find(_heard.begin(), _heard.end(), kind) != _heard.end();
  }

 private:
  QProcess _process;
  WebMessageReader _reader;
  std::vector<QByteArray> _heard;
};

struct ScaleCase {
  char const* name;
  double scale;
  // "Xft.dpi" in the X resources; 0: none.
  int xftDpi;
  char const* variable;
  char const* value;
  bool glx;
};

// Cases print as their names.
void PrintTo(ScaleCase const& c, std::ostream* out) { *out << c.name; }

class SignInPageScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(SignInPageScaleTest, TheFormIsDrawnAtTheDesktopsScale) {
  ScaleCase const& c = GetParam();
  if (!QFile::exists(WebHelperProcess::defaultProgram()))
    GTEST_SKIP() << "no sign-in program built";
  PrivateDisplay::Options options;
  if (c.xftDpi > 0) options.resources = "Xft.dpi:\t" + QByteArray::number(c.xftDpi) + "\n";
  options.glx = c.glx;
  PrivateDisplay display(options);
  if (!display.running()) GTEST_SKIP() << "no X server: " << display.failure().toStdString();

  Standin::Server server(2);
  server.route("GET", "/", [](httplib::Request const&, httplib::Response& response) {
    response.set_content(kPage, "text/html");
  });

  QProcessEnvironment changes;
  if (c.variable) changes.insert(c.variable, c.value);
  SignInProcess browser(display.name(), changes);
  browser.send("load", {QByteArray::fromStdString(server.url("/"))});
  browser.send("show", {"Authentication"});
  ASSERT_TRUE(browser.waitFor("loaded", 60000)) << "the page did not load";
  ASSERT_TRUE(browser.waitFor("shown", 10000)) << "the window did not show";
  std::vector<QByteArray> states;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        states = display.windowStates("Authentication");
        return std::find(states.begin(), states.end(), "_NET_WM_STATE_ABOVE") != states.end();
      },
      10000))
      << "the window does not ask to stay above the others";

  std::string problem;
  QImage screen;
  bool const drawn = QTest::qWaitFor(
      [&] {
        screen = display.grab();
        problem = formProblem(screen, c.scale);
        return problem.empty();
      },
      30000);
  if (!drawn) {
    QString const file = QDir::current().filePath(QString("sign-in-%1.png").arg(c.name));
    screen.save(file);
    FAIL() << problem << " (the screen: " << file.toStdString() << ")";
  }
}

// The window's first place: its bottom left corner 100 px right of and
// 300 px above the available area's, 320x500, inside the area.
TEST(SignInWindowPlaceTest, TheWindowGoesInsideTheAvailableArea) {
  struct Case {
    char const* name;
    QRect area;
    QRect place;
  };
  Case const cases[] = {
      {"1680x1050 with a panel on top", QRect(0, 28, 1680, 1022), QRect(100, 250, 320, 500)},
      {"1680x1050 at 2x: at the top", QRect(0, 0, 840, 525), QRect(100, 0, 320, 500)},
      {"1680x1050 at 1.5x: at the top", QRect(0, 0, 1120, 700), QRect(100, 0, 320, 500)},
      {"smaller than the window: shrunk into it", QRect(0, 0, 300, 400), QRect(0, 0, 300, 400)},
      {"a second screen's area", QRect(1680, 0, 1280, 1024), QRect(1780, 224, 320, 500)},
  };
  for (Case const& c : cases)
    EXPECT_EQ(WebLoginView::signInWindowPlace(c.area), c.place) << c.name;
}

// On a high-scale screen with a window manager, the window's title bar
// and borders come on top of the place it was given: the window is placed
// again once they are known, so that its page's foot stays on the screen.
TEST(SignInWindowDecorationsTest, TheWholePageStaysOnAHighScaleScreen) {
  if (!QFile::exists(WebHelperProcess::defaultProgram()))
    GTEST_SKIP() << "no sign-in program built";
  PrivateDisplay::Options options;
  // 800x450 at 2x: the page is as high as the screen, less the title bar.
  options.screen = QSize(1600, 900);
  options.windowManager = true;
  options.resources = "Xft.dpi:\t192\n";
  PrivateDisplay display(options);
  if (!display.running()) GTEST_SKIP() << "no X server: " << display.failure().toStdString();

  Standin::Server server(2);
  server.route("GET", "/", [](httplib::Request const&, httplib::Response& response) {
    response.set_content(kPage, "text/html");
  });
  SignInProcess browser(display.name(), QProcessEnvironment());
  browser.send("load", {QByteArray::fromStdString(server.url("/"))});
  browser.send("show", {"Authentication"});
  ASSERT_TRUE(browser.waitFor("shown", 60000)) << "the window did not show";

  QRect const screen(QPoint(0, 0), options.screen);
  QRect area;
  bool const inside = QTest::qWaitFor(
      [&] {
        area = display.windowArea("Authentication");
        return !area.isEmpty() && screen.contains(area);
      },
      20000);
  EXPECT_TRUE(inside) << "the page at " << area.x() << "," << area.y() << " " << area.width()
                      << "x" << area.height() << " reaches past the 1600x900 screen";
}

INSTANTIATE_TEST_SUITE_P(
    Scales, SignInPageScaleTest,
    ::testing::Values(
        ScaleCase{"Resources96", 1, 96, nullptr, nullptr, true},
        ScaleCase{"Resources120", 1.25, 120, nullptr, nullptr, true},
        ScaleCase{"Resources144", 1.5, 144, nullptr, nullptr, true},
        ScaleCase{"Resources192", 2, 192, nullptr, nullptr, true},
        ScaleCase{"ScaleFactor125", 1.25, 0, "QT_SCALE_FACTOR", "1.25", true},
        ScaleCase{"ScaleFactor15", 1.5, 0, "QT_SCALE_FACTOR", "1.5", true},
        ScaleCase{"ScaleFactor2", 2, 0, "QT_SCALE_FACTOR", "2", true},
        ScaleCase{"ScreenScaleFactors125", 1.25, 0, "QT_SCREEN_SCALE_FACTORS", "1.25", true},
        ScaleCase{"ScreenScaleFactors15", 1.5, 0, "QT_SCREEN_SCALE_FACTORS", "1.5", true},
        ScaleCase{"ScreenScaleFactors2", 2, 0, "QT_SCREEN_SCALE_FACTORS", "2", true},
        ScaleCase{"NoOpenGLResources96", 1, 96, nullptr, nullptr, false},
        ScaleCase{"NoOpenGLResources144", 1.5, 144, nullptr, nullptr, false},
        ScaleCase{"NoOpenGLScaleFactor2", 2, 0, "QT_SCALE_FACTOR", "2", false},
        ScaleCase{"NoOpenGLScreenScaleFactors125", 1.25, 0, "QT_SCREEN_SCALE_FACTORS", "1.25",
                  false}),
    [](::testing::TestParamInfo<ScaleCase> const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Tulk
