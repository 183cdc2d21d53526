// The sign-in window against the stand-in's sign-in pages, through the
// real browser process (tulk-web-login and its Qt WebEngine); the
// browser's own window, in process; and what happens when the browser's
// process fails.
#include "gui/weblogin/web_login_window.h"

#include <errno.h>
#include <signal.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QNetworkCookie>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <QUrl>
#include <QWidget>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "gui/weblogin/web_helper_process.h"
#include "gui/weblogin/web_message.h"
#include "gui/weblogin/browser/web_login_view.h"
#include "gui/weblogin/browser/web_navigation_policy.h"
#include "tests/gui/shell/gui_test_util.h"
#include "core/contracts/url_opener.h"
#include "core/base/log_stream.h"
#include "standin/standin_music_service.h"
#include "standin/standin_server.h"

namespace Tulk {
namespace {

// Records what the window reports, in order; reads the e-mail field at
// every navigation as the service's sign-in does.
class RecordingDelegate : public IWebWindowDelegate {
 public:
  // The two flags are the fixed answers to wantsPrivateCookies() and wantsExternalBrowser().
  // (true, false) asks for a window with a browser process of its own, (true, true) for the
  // external browser.
  RecordingDelegate(bool privateCookies, bool externalBrowser)
      : _private(privateCookies), _external(externalBrowser) {}

  // failures() finds these entries by the "failed: " prefix, so the two must change together.
  void loadFailed(std::string const& message) override { events.push_back("failed: " + message); }
  void pageLoaded() override {
    events.push_back("loaded");
    // Without a window an empty address is recorded, so urlsAtLoad keeps one entry for each
    // "loaded" event.
    urlsAtLoad.push_back(window ? window->currentUrl() : std::string());
  }
  void willNavigate() override {
    events.push_back("navigate");
    // Read inside the callback, while the window still holds the field of the page being left.
    // Without a window nothing is added, so this list can be shorter than the number of "navigate"
    // events.
    if (window) emailsAtNavigation.push_back(window->elementValue("Email"));
  }
  bool wantsPrivateCookies() override { return _private; }
  bool wantsExternalBrowser() override { return _external; }

  // Compares whole entries: count("loaded") works, but a failure carries its message and has to be
  // looked for with failures().
  int count(std::string const& event) const {
    return int(std::count(events.begin(), events.end(), event));
  }
  std::vector<std::string> failures() const {
    std::vector<std::string> out;
    // rfind with position 0 can match at the very start and nowhere else, which makes it a prefix
    // test.
    for (std::string const& event : events)
      if (event.rfind("failed: ", 0) == 0) out.push_back(event);
    return out;
  }

  // Not owned. It can be set only after create() has returned, so callbacks must cope with null,
  // and it is cleared before the window is released.
  IWebWindow* window = nullptr;
  std::vector<std::string> events;
  std::vector<std::string> urlsAtLoad;
  std::vector<std::string> emailsAtNavigation;

 private:
  bool _private;
  bool _external;
};

Standin::MusicServiceConfig loopbackConfig() {
  Standin::MusicServiceConfig config;
  // The engine keeps only cookies for the host that set them.
  config.cookieDomain = "127.0.0.1";
  return config;
}

class WebLoginWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service.reset(new Standin::MusicService(server, loopbackConfig()));
    delegate = boost::make_shared<RecordingDelegate>(true, false);
    window = WebLoginWindow::create(delegate);
    delegate->window = window.get();
  }
  void TearDown() override {
    // Cleared first, so that a callback made while the window is being destroyed finds null and
    // not a window half gone.
    delegate->window = nullptr;
    window.reset();
  }

  // Counts loads since the window was made, not since the last call: after a first page, waiting
  // for the next one takes waitForLoads(2).
  bool waitForLoads(int n) {
    return QTest::qWaitFor([&] { return delegate->count("loaded") >= n; }, 20000);
  }
  // Types into the fields (with the events typing makes) and submits, as
  // the user would.
  void fillAndSubmit(QString const& email, QString const& password) {
    // Setting a field's value from a script fires no input event, so one is dispatched by hand.
    // requestSubmit() checks the form and fires its submit event as a click would, which submit()
    // does not. Both texts land inside single-quoted script strings, so they must hold no quote or
    // backslash.
    runScript(QString("function type(id, text) { var e = document.getElementById(id);"
                      "  e.value = text; e.dispatchEvent(new Event('input', {bubbles: true})); }"
                      "type('Email', '%1'); type('Passwd', '%2');"
                      "document.getElementById('signin').requestSubmit();")
                  .arg(email, password));
  }
  void runScript(QString const& script) {
    // runScript() is called on the concrete class; the cast relies on create() having made a
    // WebLoginWindow.
    static_cast<WebLoginWindow*>(window.get())->runScript(script.toStdString());
  }

  // Declared before the service, which is built on it: members go in reverse order, so the service
  // is destroyed while its server still exists.
  Standin::Server server;
  std::unique_ptr<Standin::MusicService> service;
  boost::shared_ptr<RecordingDelegate> delegate;
  boost::shared_ptr<IWebWindow> window;
};

TEST_F(WebLoginWindowTest, SigningInThroughTheFormLeavesTheCookiesInThePrivateStore) {
  std::vector<std::string> log;
  Base::LogStream::Sink const previous =
      Base::LogStream::setSink([&log](std::string const& line) { log.push_back(line); });
  // The query is a marker: the window must report it in currentUrl(), while the log lines checked
  // at the end must not contain it.
  window->loadUrl(server.url("/") + "?continue=secret-code");
  ASSERT_TRUE(waitForLoads(1));
  EXPECT_EQ(window->title(), "Sign in");
  EXPECT_EQ(delegate->events.front(), "navigate");
  EXPECT_EQ(window->currentUrl(), server.url("/") + "?continue=secret-code");
  window->show("Authentication");
  EXPECT_TRUE(window->isVisible());

  fillAndSubmit("someone@example.com", "standin-password");
  ASSERT_TRUE(waitForLoads(2));
  EXPECT_EQ(window->title(), "Music");
  EXPECT_EQ(window->currentUrl(), server.url("/signin"));
  // Loading the page and submitting the form each bring a navigation. The last reading is
  // compared, because at the first one nobody had typed yet.
  ASSERT_GE(delegate->emailsAtNavigation.size(), 2u);
  EXPECT_EQ(delegate->emailsAtNavigation.back(), "someone@example.com")
      << "the form's field is read before the page goes";

  // The cookies come from another process and may be listed later than the load is reported, so
  // the list is polled until the service's token shows up.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (WebCookie const& cookie : window->cookies())
          if (cookie.name() == "xt" && cookie.value() == service->config().token) return true;
        return false;
      },
      10000));
  // The flag proves that the checks inside the loop ran; without it a missing SID cookie would
  // pass unnoticed.
  bool sid = false;
  for (WebCookie const& cookie : window->cookies()) {
    if (cookie.name() == "SID") {
      sid = true;
      EXPECT_EQ(cookie.property("Domain"), "127.0.0.1");
      EXPECT_EQ(cookie.property("Path"), "/");
    }
  }
  EXPECT_TRUE(sid);
  EXPECT_EQ(service->formSignIns(), 1);

  Base::LogStream::setSink(previous);
  // An empty log would satisfy the search for the marker too, so the address without its query
  // must also have been logged, as a line of its own.
  bool sawAddress = false;
  for (std::string const& line : log) {
    EXPECT_EQ(line.find("secret-code"), std::string::npos) << line;
    if (line == "url: " + server.url("/")) sawAddress = true;
  }
  EXPECT_TRUE(sawAddress);
}

TEST_F(WebLoginWindowTest, PlainHttpToTheLoopbackNameIsNotFollowed) {
  window->loadUrl(server.url("/"));
  ASSERT_TRUE(waitForLoads(1));
  // Taken after the first load, so the comparison below concerns the script's navigation alone.
  int const navigations = delegate->count("navigate");
  // The refused address still ends as a load: the delegate gets "loaded" without a "navigate"
  // before it, and currentUrl() gives the whole address, so the code in its query can be read
  // although the page shown is still the sign-in form.
  runScript("window.location.href='http://localhost:9/done?code=abc';");
  ASSERT_TRUE(waitForLoads(2));
  EXPECT_EQ(delegate->count("navigate"), navigations) << "no willNavigate for it";
  EXPECT_EQ(delegate->urlsAtLoad.back(), "http://localhost:9/done?code=abc");
  EXPECT_EQ(window->currentUrl(), "http://localhost:9/done?code=abc");
  EXPECT_EQ(window->title(), "Sign in") << "the page stayed";
}

TEST_F(WebLoginWindowTest, AFailedLoadReachesTheDelegate) {
  // Counts on nothing listening on port 1 of the loopback address, so that the connection is
  // refused. The window keeps the failed address as its current one.
  window->loadUrl("http://127.0.0.1:1/");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate->failures().empty(); }, 20000));
  EXPECT_EQ(window->currentUrl(), "http://127.0.0.1:1/");
}

TEST_F(WebLoginWindowTest, AnInjectedCookieIsListedAndSent) {
  std::map<std::string, std::string> properties = {
      {"Name", "SID"}, {"Value", "kept-sign-in"}, {"Domain", "127.0.0.1"}, {"Path", "/"}};
  window->setCookie(WebCookie(properties));
  // Read straight after setCookie(), with no event loop run between: the window has to answer at
  // once, without waiting for the browser process.
  std::vector<WebCookie> const cookies = window->cookies();
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_EQ(cookies[0].value(), "kept-sign-in");
  window->loadUrl(server.url("/"));
  ASSERT_TRUE(waitForLoads(1));
  std::vector<Standin::RecordedRequest> const loads = server.requestsTo("/");
  ASSERT_FALSE(loads.empty());
  // Looks at the request the server recorded, which shows that the cookie reached the browser's
  // own store and not just the window's list. A substring is enough, since the header may carry
  // other cookies.
  EXPECT_NE(loads.back().header("Cookie").find("SID=kept-sign-in"), std::string::npos);
}

// The browser's side, in process: what it tells the program of its window.
class RecordingListener : public WebLoginView::Listener {
 public:
  void navigation(QUrl const&, NavigationDecision) override {}
  void loadStarted() override {}
  void pageLoaded() override {}
  void loadFailed(QString const&) override {}
  void cookieAdded(QNetworkCookie const&) override {}
  void cookieRemoved(QNetworkCookie const&) override {}
  void titleChanged(QString const&) override {}
  void fieldChanged(QString const&, QString const&) override {}
  // The one callback this test needs: it loads no page, so the others do nothing.
  void visibilityChanged(bool visible) override { visibility.push_back(visible); }

  std::vector<bool> visibility;
};

TEST(WebLoginViewTest, ShowingTwiceKeepsOneWindowWhereTheUserPutIt) {
  // Declared before the view, which gets its address, so that it outlives the view.
  RecordingListener listener;
  WebLoginView view(true, &listener);
  EXPECT_EQ(view.window(), nullptr) << "no window before the first show";
  view.show("First");
  QWidget* shown = view.window();
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
  // The size of a first show. It needs a screen with at least this much room, since
  // signInWindowPlace() shrinks the window into a smaller area.
  EXPECT_EQ(shown->size(), QSize(320, 500));
  // Differs from 320x500 in both directions, so a second show that applied the first size again
  // would be noticed.
  shown->resize(400, 420);
  // Closing must hide the widget and not delete it: the same pointer is used below, and the second
  // show is expected to return to it.
  shown->close();
  EXPECT_FALSE(shown->isVisible()) << "closed by the user";
  view.show("Second");
  EXPECT_EQ(view.window(), shown);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(shown->windowTitle(), "Second");
  EXPECT_EQ(shown->size(), QSize(400, 420));
  EXPECT_EQ(listener.visibility, (std::vector<bool>{true, false, true}))
      << "the program hears the window shown, closed, shown again";
}

TEST(WebLoginWindowExternalTest, TheExternalBrowserGetsTheAddressAndNothingElseHappens) {
  std::vector<std::string> opened;
  // The opener is shared by the whole process and this one refers to a local vector, so it is
  // replaced again before the test ends.
  setUrlOpener([&opened](std::string const& url) { opened.push_back(url); });
  // Asks for private cookies as well as the external browser; the external browser wins, and no
  // process is started for the cookies.
  boost::shared_ptr<RecordingDelegate> delegate =
      boost::make_shared<RecordingDelegate>(true, true);
  boost::shared_ptr<IWebWindow> window = WebLoginWindow::create(delegate);
  window->loadUrl("https://www.last.fm/api/auth?token=t");
  window->show("Last.fm");
  // Runs the event loop for a moment, so that a callback that should not come has the chance to
  // arrive before its absence is checked.
  QTest::qWait(50);
  setUrlOpener(UrlOpener());
  EXPECT_EQ(opened, std::vector<std::string>{"https://www.last.fm/api/auth?token=t"});
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(window->cookies().empty());
  EXPECT_EQ(window->title(), "");
  EXPECT_EQ(window->elementValue("Email"), "");
  EXPECT_TRUE(delegate->events.empty());
  EXPECT_EQ(static_cast<WebLoginWindow*>(window.get())->processId(), 0) << "no browser process";
}

TEST(WebCookieConversionTest, OnlyTextPropertiesCrossAndTheyComeBack) {
  QNetworkCookie cookie("SID", "abc");
  cookie.setDomain(".standin.test");
  cookie.setPath("/music");
  cookie.setSecure(true);
  // Set so that there is something to leave out: the map compared below has five entries and none
  // for the expiry.
  cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
  WebCookie const out(WebLoginView::cookieProperties(cookie));
  EXPECT_EQ(out.properties(), (std::map<std::string, std::string>{{"Name", "SID"},
                                                                  {"Value", "abc"},
                                                                  {"Domain", ".standin.test"},
                                                                  {"Path", "/music"},
                                                                  {"Secure", "TRUE"}}))
      << "the expiry is a date and stays out";
  // The way back sees text alone: "TRUE" has to become the secure flag again. With no expiry in
  // the map, none is checked here.
  QNetworkCookie const back = WebLoginView::networkCookie(out.properties());
  EXPECT_EQ(back.name(), "SID");
  EXPECT_EQ(back.value(), "abc");
  EXPECT_EQ(back.domain(), ".standin.test");
  EXPECT_EQ(back.path(), "/music");
  EXPECT_TRUE(back.isSecure());
}

TEST(WebNavigationPolicyTest, LoopbackHttpIsIgnoredAndTheLogKeepsNoQuery) {
  struct Case {
    char const* url;
    NavigationDecision decision;
    char const* logged;
  };
  Case const cases[] = {
      {"http://localhost/done?code=1", NavigationDecision::Ignore, "http://localhost/done"},
      {"http://localhost:8080/x#t=2", NavigationDecision::Ignore, "http://localhost:8080/x"},
      {"https://localhost/x", NavigationDecision::Use, "https://localhost/x"},
      {"http://127.0.0.1:5000/signin?Email=a", NavigationDecision::Use,
       "http://127.0.0.1:5000/signin"},
      {"https://user:pw@accounts.example.com/o/auth?token=z", NavigationDecision::Use,
       "https://accounts.example.com/o/auth"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.url);
    QUrl const url(c.url);
    EXPECT_EQ(decideNavigation(url), c.decision);
    EXPECT_EQ(loggableAddress(url), c.logged);
  }
}

TEST(WebMessageTest, FramesComeApartWhicheverWayTheBytesArrive) {
  QByteArray const first = encodeWebMessage("navigate", {"http://127.0.0.1/?a=1", "use"});
  QByteArray const second = encodeWebMessage("loaded");
  QByteArray const third =
      encodeWebMessage("cookie+", webMessageFields({{"Name", "SID"}, {"Value", "x\ny"}}));
  QByteArray const stream = first + second + third;
  // One byte at a time cuts every length and text apart, 3 and 7 do not line up with the four-byte
  // lengths, and the full size delivers three messages in one append.
  for (int piece : {1, 3, 7, int(stream.size())}) {
    SCOPED_TRACE(piece);
    WebMessageReader reader;
    std::vector<WebMessage> read;
    // mid() stops at the end of the stream, so the last piece may be shorter. One append can
    // complete several messages or none, hence the inner loop that takes until nothing is left.
    for (int at = 0; at < stream.size(); at += piece) {
      reader.append(stream.mid(at, piece));
      WebMessage message;
      while (reader.take(&message)) read.push_back(message);
    }
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].kind, "navigate");
    EXPECT_EQ(read[0].fields, (QList<QByteArray>{"http://127.0.0.1/?a=1", "use"}));
    EXPECT_EQ(read[1].kind, "loaded");
    EXPECT_TRUE(read[1].fields.isEmpty());
    // The line break inside the value comes through because messages are divided by their lengths,
    // not by lines.
    EXPECT_EQ(webMessageMap(read[2].fields),
              (std::map<std::string, std::string>{{"Name", "SID"}, {"Value", "x\ny"}}));
    EXPECT_FALSE(reader.broken());
  }
}

TEST(WebMessageTest, BytesThatAreNoFrameBreakTheStream) {
  // Builds the bytes one by one because a QByteArray made from a plain string literal would stop
  // at the first zero.
  auto bytes = [](std::initializer_list<int> values) {
    QByteArray out;
    for (int value : values) out.append(char(value));
    return out;
  };
  struct Case {
    char const* what;
    QByteArray stream;
  };
  // A frame starts with its body's length in four bytes, highest first, then a count, then parts
  // that each have a length in front. In the third case the body is 8 bytes, the count is 1 and
  // the part claims 9 bytes that the body cannot hold. In the last, "Hell" reads as a length of
  // 1,214,606,444, so plain text is refused by its size.
  Case const cases[] = {
      {"a frame larger than any message", bytes({0x7f, 0, 0, 0, 0, 0, 0, 1})},
      {"a body too short for its count", bytes({0, 0, 0, 4, 0, 0, 0, 2})},
      {"a part longer than its body", bytes({0, 0, 0, 8, 0, 0, 0, 1, 0, 0, 0, 9})},
      {"no kind", bytes({0, 0, 0, 4, 0, 0, 0, 0})},
      {"text from another program", QByteArray("Hello from the engine\n")},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    WebMessageReader reader;
    // A good message follows the bad bytes: the reader must not skip ahead to it, since after a
    // wrong length it cannot know where the next frame starts.
    reader.append(c.stream + encodeWebMessage("loaded"));
    WebMessage message;
    EXPECT_FALSE(reader.take(&message));
    // take() also returns false when it merely needs more bytes; broken() is what tells the two
    // apart.
    EXPECT_TRUE(reader.broken());
  }
}

// Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone counts as gone,
// as a refusal for lack of rights would mean it is there. A process that has ended but was not yet
// collected by its parent still exists.
bool processGone(qint64 pid) { return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

// A browser process that never answers and ignores being asked to quit.
std::string writeDeafHelper(ScratchFolder const& folder) {
  std::string const path = folder.path("deaf-web-login");
  // Ignored signals stay ignored across exec, so sleep does not react to TERM either, and it keeps
  // the shell's process id, the one the window knows. It would end by itself after 60 seconds,
  // well past the 20 the test allows, so an end within that time is the window's doing.
  std::ofstream(path) << "#!/bin/sh\ntrap '' TERM INT HUP\nexec sleep 60\n";
  ::chmod(path.c_str(), 0755);
  return path;
}

// Whatever happens to the browser's process, a load ends (a sign-in
// waiting for it never hangs) and nothing is left running once the window
// goes.
TEST(WebLoginWindowFailureTest, TheBrowserProcessFailingEndsTheLoadAndLeavesNothingRunning) {
  ScratchFolder folder;
  Standin::Server server;
  Standin::MusicService service(server, loopbackConfig());
  enum Fault { Missing, KilledMidLoad, DeafAtQuit };
  struct Case {
    char const* what;
    Fault fault;
    char const* failure;  // the start of the message; none when no load ends
  };
  // The expected texts carry the "failed: " that the delegate puts in front. A null text selects
  // the other branch below, where no load is expected to end.
  Case const cases[] = {
      {"the program is missing", Missing, "failed: The sign-in window could not be started"},
      {"the process is killed while loading", KilledMidLoad,
       "failed: The sign-in window stopped unexpectedly."},
      {"the process does not answer and ignores quit", DeafAtQuit, nullptr},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    QString const program =
        c.fault == Missing ? QString::fromStdString(folder.path("no-such-web-login"))
        : c.fault == DeafAtQuit ? QString::fromStdString(writeDeafHelper(folder))
                                : WebHelperProcess::defaultProgram();
    auto delegate = boost::make_shared<RecordingDelegate>(true, false);
    boost::shared_ptr<IWebWindow> window = WebLoginWindow::create(delegate, program);
    // Kept now, because once the window is gone there is nothing left to ask for the id.
    qint64 const pid = static_cast<WebLoginWindow*>(window.get())->processId();
    // Set before the fault, so that the window has a cookie to list after its process has failed.
    window->setCookie(WebCookie({{"Name", "SID"}, {"Value", "v"}, {"Domain", "127.0.0.1"}}));
    window->loadUrl(server.url("/"));
    // The kill follows loadUrl() with no event loop run between, so the program has not yet
    // handled any answer from the process when it dies.
    if (c.fault == KilledMidLoad) {
      ASSERT_GT(pid, 0);
      ::kill(pid_t(pid), SIGKILL);
    }
    if (c.failure) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate->failures().empty(); }, 20000));
      EXPECT_EQ(delegate->failures().front().rfind(c.failure, 0), 0u)
          << delegate->failures().front();
      EXPECT_EQ(delegate->count("loaded"), 0);
      EXPECT_FALSE(window->isVisible());
      EXPECT_EQ(window->cookies().size(), 1u) << "the mirror still answers";
      // A later attempt in the same window ends too.
      window->loadUrl(server.url("/"));
      // Exactly two: the second attempt adds one failure of its own, and the first is not reported
      // again.
      ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->failures().size() == 2; }, 20000));
    } else {
      QTest::qWait(300);
      EXPECT_TRUE(delegate->events.empty());
      ASSERT_GT(pid, 0);
      // Shows that the deaf process was alive until now; otherwise its being gone after the reset
      // would prove nothing.
      EXPECT_FALSE(processGone(pid)) << "running until the window goes";
    }
    // Two failures are recorded by now in the cases that fail and no event in the deaf one, so the
    // count is compared with itself and not with a fixed number.
    std::size_t const eventsBefore = delegate->events.size();
    window.reset();
    if (pid > 0) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(pid); }, 20000));
    }
    // Gives late callbacks time to arrive. The delegate is still held here, so anything sent after
    // the window went would be recorded.
    QTest::qWait(50);
    EXPECT_EQ(delegate->events.size(), eventsBefore) << "nothing after the window went";
  }
}

// A browser process that sends the given bytes, then waits until the
// program closes its input.
std::string writeScriptedHelper(ScratchFolder const& folder, std::string const& name,
                                QByteArray const& stream) {
  // The frames contain zero bytes, which a shell script cannot carry reliably in its text, so they
  // go into a file beside it that the script copies out.
  std::string const frames = folder.path(name + ".frames");
  std::ofstream(frames, std::ios::binary).write(stream.constData(), stream.size());
  std::string const path = folder.path(name);
  // The second cat stays until its input closes, so the process does not end early and turn the
  // case into a failure. Its output is thrown away, or the program's own messages would come back
  // to it as answers.
  std::ofstream(path) << "#!/bin/sh\ncat '" << frames << "'\nexec cat >/dev/null\n";
  ::chmod(path.c_str(), 0755);
  return path;
}

// The browser's process is a peer: a message that lacks the fields of its
// kind is ignored, and what the window reported before it stands.
TEST(WebLoginWindowPeerTest, MessagesWithoutTheirFieldsLeaveTheWindowAsItWas) {
  ScratchFolder folder;
  std::map<std::string, std::string> const sid = {
      {"Name", "SID"}, {"Value", "v"}, {"Domain", "127.0.0.1"}, {"Path", "/"}};
  // Gives the window one of each: address, title, field, cookie and visibility. Every incomplete
  // message then has an earlier value it could damage.
  QByteArray const before = encodeWebMessage("navigate", {"http://127.0.0.1:9/in", "use"}) +
                            encodeWebMessage("title", {"Sign in"}) +
                            encodeWebMessage("field", {"Email", "ann@example.com"}) +
                            encodeWebMessage("cookie+", webMessageFields(sid)) +
                            encodeWebMessage("shown");
  struct Case {
    char const* what;
    QByteArray message;
  };
  // Some cases lack all their fields, others stop halfway. "Name", "SID", "Domain" is one complete
  // pair and a name with no value: the whole message has to be dropped, not just the odd end, for
  // the earlier cookie to keep its four properties.
  Case const cases[] = {
      {"a navigation without an address", encodeWebMessage("navigate")},
      {"a navigation without its decision", encodeWebMessage("navigate", {"http://other/"})},
      {"a failure without its message", encodeWebMessage("failed")},
      {"a title without text", encodeWebMessage("title")},
      {"a field without its value", encodeWebMessage("field", {"Email"})},
      {"a cookie without properties", encodeWebMessage("cookie+")},
      {"a cookie property without its value",
       encodeWebMessage("cookie+", {"Name", "SID", "Domain"})},
      {"a removal without properties", encodeWebMessage("cookie-")},
      {"a removal with a name alone", encodeWebMessage("cookie-", {"Name"})},
      {"a kind nobody sends", encodeWebMessage("teleport", {"\xff\x00"})},
  };
  int index = 0;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // Messages are handled in order, so once "loaded" is reported the incomplete one before it has
    // been dealt with. Each case gets a file name of its own, helper0 to helper9, so no script is
    // rewritten while an earlier process may still use it.
    std::string const program = writeScriptedHelper(
        folder, "helper" + std::to_string(index++),
        before + c.message + encodeWebMessage("loaded"));
    auto delegate = boost::make_shared<RecordingDelegate>(true, false);
    boost::shared_ptr<IWebWindow> window =
        WebLoginWindow::create(delegate, QString::fromStdString(program));
    delegate->window = window.get();
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->count("loaded") == 1; }, 20000));
    // The exact list shows that neither the incomplete navigation nor the failure without a
    // message reached the delegate, and that the stream went on to be read after them.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"navigate", "loaded"}));
    EXPECT_EQ(window->currentUrl(), "http://127.0.0.1:9/in");
    EXPECT_EQ(window->title(), "Sign in");
    EXPECT_EQ(window->elementValue("Email"), "ann@example.com");
    EXPECT_TRUE(window->isVisible());
    std::vector<WebCookie> const cookies = window->cookies();
    ASSERT_EQ(cookies.size(), 1u);
    EXPECT_EQ(cookies[0].properties(), sid);
    delegate->window = nullptr;
  }
}

// The browser started with the program goes to the first sign-in window
// that wants private cookies; any later window starts its own.
TEST(WebLoginWindowWarmTest, TheFirstSignInTakesTheProcessStartedEarly) {
  // Windows of earlier tests may still be closing.
  ASSERT_TRUE(QTest::qWaitFor([] { return WebHelperProcess::running() == 0; }, 20000));
  WebHelperProcess::prestart();
  // A repeated call must not start a second process while the first one is still waiting to be
  // taken.
  WebHelperProcess::prestart();
  EXPECT_EQ(WebHelperProcess::running(), 1) << "one process waits";
  auto lastFm = boost::make_shared<RecordingDelegate>(false, true);
  boost::shared_ptr<IWebWindow> external = WebLoginWindow::create(lastFm);
  EXPECT_EQ(WebHelperProcess::running(), 1) << "the external browser needs none";
  auto first = boost::make_shared<RecordingDelegate>(true, false);
  boost::shared_ptr<IWebWindow> taking = WebLoginWindow::create(first);
  // Still one: the window took over the waiting process. Had it started its own, the count would
  // be two.
  EXPECT_EQ(WebHelperProcess::running(), 1) << "the waiting process was taken";
  auto second = boost::make_shared<RecordingDelegate>(true, false);
  boost::shared_ptr<IWebWindow> renewal = WebLoginWindow::create(second);
  // The waiting process is used up, so this window had to start another, and the ids below confirm
  // that the two windows do not share one.
  EXPECT_EQ(WebHelperProcess::running(), 2);
  EXPECT_NE(static_cast<WebLoginWindow*>(taking.get())->processId(),
            static_cast<WebLoginWindow*>(renewal.get())->processId());
  // The external window may stay until the end of the test: it has no process, so the count can
  // reach zero without it.
  taking.reset();
  renewal.reset();
  EXPECT_TRUE(QTest::qWaitFor([] { return WebHelperProcess::running() == 0; }, 20000))
      << "both quit when their windows go";
}

}  // namespace
}  // namespace Tulk
