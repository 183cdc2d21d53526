/*
 * Exercises the services, the manager that lists them and the preferences panel that shows them,
 * all against a fake application object. A service turns a stored flag into its state and adds its
 * session to, or takes it from, a session manager. The panel wraps a service in an entry whose
 * getter reads its state and whose setter connects or disconnects it. The application object and
 * the service factory are installed globally, so each SetUp needs a TearDown to take them out
 * again. Doubles share one call log, which makes the order across services visible.
 */
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>
#include <gtest/gtest.h>

#include "core/app/i_local_library.h"
#include "core/app/local_service.h"
#include "core/app/preferences_panel.h"
#include "core/app/service_manager.h"
#include "core/app/trivial_service.h"
#include "core/base/default_executor.h"
#include "core/base/main_queue.h"
#include "core/model/session_manager.h"
#include "tests/support/fake_app.h"
#include "tests/support/fake_session.h"

namespace Tulk {
namespace {

// Calls of the services, in order, across all of a test's services.
class CallLog {
 public:
  void add(std::string const& line) {
    boost::lock_guard<boost::mutex> lock(_mutex);
    _lines.push_back(line);
  }
  // Returns a copy made under the lock; a reference would be read after the lock is gone.
  std::vector<std::string> lines() const {
    boost::lock_guard<boost::mutex> lock(_mutex);
    return _lines;
  }

 private:
  mutable boost::mutex _mutex;
  std::vector<std::string> _lines;
};

// Stands for the Google Play Music service: records calls, state set by hand.
class RecordingService : public IService {
 public:
  explicit RecordingService(boost::shared_ptr<CallLog> const& log) : _log(log) {}
  std::string name() const override { return "Google Music"; }
  void restore() override { _log->add("google restore"); }
  void connect() override { _log->add("google connect"); }
  void disconnect() override { _log->add("google disconnect"); }
  // Lets a test set and announce a state directly. connect() and disconnect() above only write to
  // the log, so the state never follows from them.
  void force(State state) { setState(state); }

 private:
  boost::shared_ptr<CallLog> _log;
};

class TestService : public TrivialService {
 public:
  TestService(boost::shared_ptr<SessionManager> const& sessions,
              boost::shared_ptr<IApp> const& app, bool makesSessions = true)
      : TrivialService(sessions), _app(app), _makesSessions(makesSessions) {}
  std::string name() const override { return "Test"; }
  std::string identifier() const override { return "Test"; }
  // Either hands out a new session and remembers it in last, or, with makesSessions false, returns
  // an empty pointer as a service without a session would. A failed call leaves last as it was.
  boost::shared_ptr<ISession> createSession() override {
    if (!_makesSessions) return boost::shared_ptr<ISession>();
    last = FakeSession::create(_app);
    return last;
  }
  boost::shared_ptr<FakeSession> last;

 private:
  boost::shared_ptr<IApp> _app;
  bool _makesSessions;
};

class LocalLibrary : public ILocalLibrary {
 public:
  LocalLibrary(boost::shared_ptr<IApp> const& app, boost::shared_ptr<CallLog> const& log)
      : _app(app), _log(log) {}
  boost::shared_ptr<ISession> createSession() override {
    _log->add("local session");
    return FakeSession::create(_app.lock());
  }

 private:
  // Weak because the app itself owns the library through ServiceApp::library; a strong pointer
  // back would keep both alive for good.
  boost::weak_ptr<IApp> _app;
  boost::shared_ptr<CallLog> _log;
};

// The fake application object with a service manager and, when asked, a
// local library.
class ServiceApp : public FakeApp {
 public:
  boost::shared_ptr<ServiceManager> serviceManager() override { return manager; }
  boost::shared_ptr<ILocalLibrary> localLibrary() override { return library; }

  // Both stay empty until a test fills them, so the app can also stand for one without a manager
  // or a library.
  boost::shared_ptr<ServiceManager> manager;
  boost::shared_ptr<ILocalLibrary> library;
};

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _app = boost::make_shared<ServiceApp>();
    IApp::setInstance(_app);
    _sessions = SessionManager::create(_app);
    _log = boost::make_shared<CallLog>();
    // The factory is kept outside the fixture, so the lambda shares the log through its own
    // pointer. Capturing this would tie it to the fixture's lifetime.
    boost::shared_ptr<CallLog> const log = _log;
    ServiceManager::setGooglePlayServiceFactory(
        [log](boost::shared_ptr<SessionManager> const&) -> boost::shared_ptr<IService> {
          return boost::make_shared<RecordingService>(log);
        });
  }
  void TearDown() override {
    // The manager's sessions hold the app: break the cycle.
    _app->manager.reset();
    _app->library.reset();
    ServiceManager::setGooglePlayServiceFactory(ServiceManager::ServiceFactory());
    // The grouped playlists recalculate on the app's queue: let them finish
    // before the process may end.
    boost::shared_ptr<std::atomic<bool>> const drained =
        boost::make_shared<std::atomic<bool>>(false);
    // The flag is shared by pointer, so the task can still write to it if the wait below gives up
    // after 30 seconds and this function returns.
    _app->perform([drained] { *drained = true; });
    Base::MainQueue::runUntil([drained] { return drained->load(); },
                              std::chrono::milliseconds(30000));
    // Runs what the finished work may have left for the main thread while the app is still
    // installed; the instance is cleared last for that reason.
    Base::MainQueue::runPending();
    IApp::setInstance(boost::shared_ptr<IApp>());
  }

  // The states a service announces from now on, in order.
  boost::shared_ptr<std::vector<int>> recordStates(IService& service) {
    boost::shared_ptr<std::vector<int>> states = boost::make_shared<std::vector<int>>();
    // The token goes into the fixture because the connection ends with it. The list is shared with
    // the handler and so lives as long as either side needs it.
    _tokens.push_back(service.stateSignal().connect(
        [states](IService::State state) { states->push_back(state); },
        Base::defaultExecutor()));
    states->clear();  // drop the delivery of the current state
    return states;
  }

  boost::shared_ptr<ServiceApp> _app;
  boost::shared_ptr<SessionManager> _sessions;
  boost::shared_ptr<CallLog> _log;
  std::vector<boost::shared_ptr<Base::SignalConnectionTokenBase>> _tokens;
};

TEST_F(ServiceTest, TrivialServiceRestoresTheStoredChoice) {
  struct Case {
    char const* name;
    int stored;  // -1: unset
    IService::State state;
    size_t sessions;
  };
  Case const cases[] = {
      {"unset means on", -1, IService::Connected, 1},
      {"0 means on", 0, IService::Connected, 1},
      {"1 means off", 1, IService::Disconnected, 0},
      {"any other number means off", 7, IService::Disconnected, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh app, session manager and log, so a flag stored by one case cannot
    // reach the next. Both SetUp and TearDown therefore have to bear being called more than once
    // on the same fixture.
    SetUp();
    // The stored flag says "disabled", so an unset key, which reads as 0, means the service is on.
    // The case with -1 stores nothing to show this.
    if (c.stored >= 0) _app->fakePreferences().setIntegerForKey("TestDisabled", c.stored);
    TestService service(_sessions, _app);
    // Guards the cases themselves: if the service read another key, the stored numbers would go
    // unnoticed.
    EXPECT_EQ(service.disabledKey(), "TestDisabled");
    service.restore();
    EXPECT_EQ(service.state(), c.state);
    EXPECT_EQ(_sessions->sessions().size(), c.sessions);
    // Without a session, last is empty and must not be followed.
    if (c.sessions) {
      EXPECT_EQ(service.last->log(), (std::vector<std::string>{"refresh"}));
    }
    TearDown();
  }
}

TEST_F(ServiceTest, SwitchedOffStaysOffAcrossARestart) {
  {
    // The scope ends the service as leaving the program would. The preferences belong to the app
    // and carry over to the second service.
    TestService service(_sessions, _app);
    service.restore();
    ASSERT_EQ(_sessions->sessions().size(), 1u);
    service.disconnect();
    EXPECT_EQ(service.state(), IService::Disconnected);
    EXPECT_TRUE(_sessions->sessions().empty());
    EXPECT_EQ(_app->preferences().integerForKey("TestDisabled"), 1);
  }
  // The next run: same preferences, a new session manager and service.
  boost::shared_ptr<SessionManager> const sessions = SessionManager::create(_app);
  TestService again(sessions, _app);
  again.restore();
  EXPECT_EQ(again.state(), IService::Disconnected);
  EXPECT_TRUE(sessions->sessions().empty());

  // Connecting by hand also clears the stored flag, so the choice would hold for the next restart
  // too.
  again.connect();
  EXPECT_EQ(_app->preferences().integerForKey("TestDisabled"), 0);
  EXPECT_EQ(again.state(), IService::Connected);
  EXPECT_EQ(sessions->sessions().size(), 1u);
}

TEST_F(ServiceTest, ConnectingAgainReplacesTheSessionAndAnnouncesAgain) {
  TestService service(_sessions, _app);
  boost::shared_ptr<std::vector<int>> const states = recordStates(service);
  service.connect();
  // Holding the first session keeps its address from being reused, which the comparison of
  // pointers below relies on.
  boost::shared_ptr<ISession> const first = service.last;
  service.connect();
  std::vector<boost::shared_ptr<ISession>> const now = _sessions->sessions();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_NE(now[0], first);
  EXPECT_EQ(now[0], service.last);
  service.disconnect();
  service.disconnect();
  Base::MainQueue::runPending();
  // Connected is 2 and Disconnected is 0. Two connects and two disconnects give four entries: a
  // repeated request is announced even though the state stays the same, and no Connecting comes in
  // between.
  EXPECT_EQ(*states, (std::vector<int>{2, 2, 0, 0}));
  EXPECT_TRUE(_sessions->sessions().empty());
}

TEST_F(ServiceTest, NoSessionIsAddedWhenTheServiceCannotMakeOne) {
  TestService service(_sessions, _app, false);
  service.connect();
  // The state follows the request, not the session: the service counts as connected although there
  // is nothing to add to the session manager.
  EXPECT_EQ(service.state(), IService::Connected);
  EXPECT_TRUE(_sessions->sessions().empty());
  service.disconnect();
  EXPECT_EQ(service.state(), IService::Disconnected);
}

TEST_F(ServiceTest, ManagerListsTheLocalServiceOnlyWithALocalLibrary) {
  ServiceManager plain(_sessions);
  ASSERT_EQ(plain.services().size(), 1u);
  EXPECT_EQ(plain.services()[0]->name(), "Google Music");
  EXPECT_EQ(plain.googlePlayService(), plain.services()[0]);

  _app->library = boost::make_shared<LocalLibrary>(_app, _log);
  ServiceManager withLocal(_sessions);
  std::vector<boost::shared_ptr<IService>> const services = withLocal.services();
  ASSERT_EQ(services.size(), 2u);
  EXPECT_EQ(services[0]->name(), "Local Music");
  // The key is not built from the displayed name as it stands: "Local Music" has a space,
  // "LocalMusicDisabled" has none.
  EXPECT_EQ(boost::dynamic_pointer_cast<LocalService>(services[0])->disabledKey(),
            "LocalMusicDisabled");
  EXPECT_EQ(withLocal.googlePlayService(), services[1]);
  withLocal.restore();
  // Services are restored in list order, the local one first. With no flag stored it counts as on,
  // so it makes its session at once, while the other service merely logs the call.
  EXPECT_EQ(_log->lines(), (std::vector<std::string>{"local session", "google restore"}));
}

TEST_F(ServiceTest, ManagerWithoutAGooglePlayFactoryHasNoSuchService) {
  ServiceManager::setGooglePlayServiceFactory(ServiceManager::ServiceFactory());
  ServiceManager manager(_sessions);
  EXPECT_TRUE(manager.services().empty());
  EXPECT_FALSE(manager.googlePlayService());
}

TEST_F(ServiceTest, PanelHasOneServiceGroup) {
  // The panel takes no arguments and gets the manager from the installed app, so the manager has
  // to be placed there first.
  _app->manager.reset(new ServiceManager(_sessions));
  std::vector<PreferenceGroup> const groups = PreferencesPanel().preferenceGroups();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].title, "Service");
  EXPECT_TRUE(groups[0].groups.empty());
  ASSERT_EQ(groups[0].preferences.size(), 1u);
  Preference const& entry = groups[0].preferences[0];
  EXPECT_EQ(entry.kind, 1);
  EXPECT_EQ(entry.title, "Google Music");
  EXPECT_EQ(entry.text, "");
}

TEST_F(ServiceTest, PanelMapsStatesAndValues) {
  _app->manager.reset(new ServiceManager(_sessions));
  // This strong pointer also keeps the service alive after the manager is dropped further down.
  boost::shared_ptr<RecordingService> const service =
      boost::dynamic_pointer_cast<RecordingService>(_app->manager->googlePlayService());
  Preference entry = PreferencesPanel().preferenceGroups()[0].preferences[0];

  // The entry has its own numbering: Connected reads as 1 and Connecting as 2, whereas the state
  // itself has the value 2 for Connected. The two must not be mixed up.
  struct StateCase {
    IService::State state;
    long long value;
  };
  // Read at call time, on an entry made while disconnected.
  for (StateCase const& c : {StateCase{IService::Connecting, 2},
                             StateCase{IService::Connected, 1},
                             StateCase{IService::Disconnected, 0}}) {
    service->force(c.state);
    EXPECT_EQ(entry.getter(), c.value) << "state " << c.state;
  }

  // Any non-zero value connects, 0 disconnects, also when already shown; the
  // entries outlive the panel and the manager's owner.
  _app->manager.reset();
  // The state remains Disconnected throughout, since the recording service only logs. Both zeros
  // thus ask for what already holds and are still passed on, giving five calls for five values.
  for (long long value : {5LL, 1LL, 0LL, 0LL, -3LL}) entry.setter(value);
  EXPECT_EQ(_log->lines(),
            (std::vector<std::string>{"google connect", "google connect", "google disconnect",
                                      "google disconnect", "google connect"}));
}

TEST_F(ServiceTest, PanelWithoutServiceManagerStillAnswersItsGroup) {
  // No manager was set, so the app answers with an empty pointer. The panel must cope with that
  // and keep the group, only without entries.
  std::vector<PreferenceGroup> const groups = PreferencesPanel().preferenceGroups();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_TRUE(groups[0].preferences.empty());
}

}  // namespace
}  // namespace Tulk
