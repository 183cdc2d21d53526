#include "bench/support/first_sign_in.h"

#include <atomic>
#include <chrono>

#include <boost/make_shared.hpp>

#include "core/base/background_executor.h"
#include "core/base/main_queue.h"
#include "core/googleplay/google_play_service.h"
#include "core/googleplay/google_play_session_impl.h"
#include "core/model/library_schema.h"
#include "core/model/session_manager.h"
#include "core/store/document.h"
#include "standin/standin_music_service.h"
#include "standin/standin_server.h"
#include "tests/support/fake_app.h"
#include "tests/support/scripted_web_window.h"

namespace Tulk {

char const kBenchCookieService[] = "com.corvel.tulk.account.googlemusic-cookies";

GoogleMusicSettings useStandinSettings(Standin::Server& server,
                                       Standin::MusicService const& music) {
  GoogleMusicSettings settings;
  settings.serviceHost = server.baseUrl();
  settings.musicHost = music.config().musicHost;
  settings.cookieDomain = music.config().cookieDomain;
  settings.clientKey = music.config().clientKey;
  settings.signInPage = server.url("/");
  // The lambda holds its own copy, so the source stays valid after this function returns.
  setGoogleMusicSettingsSource([settings] { return settings; });
  return settings;
}

StoredAccount signInAndStoreLibrary(Standin::MusicService const& music,
                                    std::string const& dataDirectory, std::size_t songs) {
  ScriptedBrowser::Script script;
  script.email = "bench@example.com";
  script.password = music.config().password;
  auto browser = boost::make_shared<ScriptedBrowser>(script);

  boost::shared_ptr<FakeApp> app = FakeApp::install();
  app->setDataDirectory(dataDirectory);
  app->setWebWindowFactory(browser->factory());
  boost::shared_ptr<SessionManager> manager = SessionManager::create(app);
  boost::shared_ptr<GooglePlayService> service = GooglePlayService::create(manager);
  service->connect();
  // Checked in order: a session exists, it is idle, and its store has exactly the expected number
  // of songs. The earlier tests guard the later ones, as there is no session at first.
  auto stored = [&] {
    boost::shared_ptr<GooglePlaySessionImpl> session = service->session();
    return session && !session->busy().value() &&
           session->document()
                   ->fetch(songEntityDescription(), Base::DbPredicate("playlist", "all", 0),
                           boost::weak_ptr<void const>())
                   .size() == songs;
  };
  Base::MainQueue::runUntil(stored, std::chrono::minutes(20));
  StoredAccount result;
  result.account = app->fakeKeychain()->userName(kBenchCookieService);
  result.cookies = app->fakeKeychain()->password(kBenchCookieService);
  // The store is closed before anyone reopens it: closed here, since a
  // document's last holder may close it only some time after it has gone.
  if (boost::shared_ptr<GooglePlaySessionImpl> const session = service->session()) {
    // Shared rather than a local variable, because the task may still set it after the 60-second
    // wait has given up and this function has returned.
    auto const closed = boost::make_shared<std::atomic<bool>>(false);
    Base::BackgroundExecutor::instance().addTask([session, closed] {
      session->closeStore();
      *closed = true;
    });
    Base::MainQueue::runUntil([closed] { return closed->load(); }, std::chrono::seconds(60));
  }
  service.reset();
  manager.reset();
  IApp::setInstance(boost::shared_ptr<IApp>());
  return result;
}

}  // namespace Tulk
