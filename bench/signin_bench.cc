// The account's library from the stand-in service, 50,000 songs:
//   first_signin_s: a first sign-in through the login form until the whole
//                   library is shown (50 pages, the playlists loaded);
//   restart_shown_s: a restart with the stored sign-in until the stored
//                   library is shown (the service holds back its first page);
//   raw_scan_s:     opening the same LevelDB folder and parsing every record
//                   with jsoncpp, the floor for showing the stored library.
// Ratios: each time against raw_scan_s, measured in the same run.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <json/reader.h>
#include <json/value.h>
#include <leveldb/db.h>
#include <leveldb/options.h>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include "core/base/global_locale.h"
#include "core/base/main_queue.h"
#include "core/googleplay/google_music_settings.h"
#include "core/googleplay/google_play_service.h"
#include "core/googleplay/google_play_session_impl.h"
#include "core/model/i_playlist.h"
#include "core/model/library_schema.h"
#include "core/model/session_manager.h"
#include "core/model/song_array.h"
#include "core/store/document.h"
#include "standin/standin_music_service.h"
#include "standin/standin_server.h"
#include "tests/support/fake_app.h"
#include "tests/support/scripted_web_window.h"

namespace {

using Clock = std::chrono::steady_clock;
std::size_t const kSongs = 50000;

double seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One running application on the account. Each iteration makes two of them in turn over the same
// data folder, the first to sign in and fill the store, the second to start from what it left.
struct Account {
  boost::shared_ptr<Tulk::FakeApp> app;
  boost::shared_ptr<Tulk::SessionManager> manager;
  boost::shared_ptr<Tulk::GooglePlayService> service;

  // Gives 0 until the session and its library list exist, so a wait can poll it from the moment
  // the sign-in begins.
  std::size_t shown() {
    boost::shared_ptr<Tulk::GooglePlaySessionImpl> session = service->session();
    if (!session || !session->libraryPlaylist()) return 0;
    return session->libraryPlaylist()->songArray()->count();
  }
  // No session counts as not idle; otherwise a wait would end before the sign-in has produced one.
  bool idle() {
    boost::shared_ptr<Tulk::GooglePlaySessionImpl> session = service->session();
    return session && !session->busy().value();
  }
  // Counts by fetching the songs from the document rather than asking the list, which shows songs
  // whether or not they are stored. Each poll runs the whole fetch, so it belongs outside the
  // timed spans.
  std::size_t stored() {
    boost::shared_ptr<Tulk::GooglePlaySessionImpl> session = service->session();
    if (!session) return 0;
    return session->document()
        ->fetch(Tulk::songEntityDescription(), Base::DbPredicate("playlist", "all", 0),
                boost::weak_ptr<void const>())
        .size();
  }
  // The document is reachable only through the service, so a weak pointer to it is taken before
  // the owners are released. The queue then runs until its last owner is gone, for at most 60
  // seconds. LevelDB lets one opener at a time into a folder, and the next step opens the same
  // one. Without a session the pointer is empty and the wait ends at once.
  void stop() {
    boost::weak_ptr<Base::Document> document;
    if (service && service->session()) document = service->session()->document();
    service.reset();
    manager.reset();
    Base::MainQueue::runUntil([&] { return document.expired(); }, std::chrono::seconds(60));
  }
};

// A null keychain keeps the one the new FakeApp comes with. Nothing is signed in here: the caller
// starts the clock first and then calls connect or restore.
Account startAccount(boost::shared_ptr<Tulk::FakeKeychain> const& keychain,
                     boost::filesystem::path const& folder,
                     boost::shared_ptr<Tulk::ScriptedBrowser> const& browser) {
  Account account;
  account.app = Tulk::FakeApp::install();
  if (keychain) account.app->setKeychain(keychain);
  account.app->setDataDirectory(folder.string());
  account.app->setWebWindowFactory(browser->factory());
  account.manager = Tulk::SessionManager::create(account.app);
  account.service = Tulk::GooglePlayService::create(account.manager);
  return account;
}

double rawScanAndParse(std::string const& path) {
  leveldb::DB* db = nullptr;
  leveldb::Options options;
  // The closed store's last writer may still be letting go of its lock.
  leveldb::Status status;
  // Up to 500 tries, 10 ms apart: about five seconds of pauses before giving up.
  for (int tries = 0; tries < 500; ++tries) {
    status = leveldb::DB::Open(options, path, &db);
    if (status.ok()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!status.ok()) {
    std::fprintf(stderr, "raw open failed: %s\n", status.ToString().c_str());
    return 0;
  }
  // This open only proved that the lock is free. It must be closed again, since the timed open
  // below would otherwise fail on the lock.
  delete db;
  db = nullptr;
  Clock::time_point const start = Clock::now();
  if (!leveldb::DB::Open(options, path, &db).ok()) return 0;
  std::size_t parsed = 0;
  {
    // The inner block destroys the iterator before the database is deleted, as LevelDB requires.
    std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
    Json::Reader reader;
    for (it->SeekToFirst(); it->Valid(); it->Next()) {
      Json::Value record;
      std::string const value = it->value().ToString();
      if (reader.parse(value, record)) ++parsed;
    }
  }
  // Closing falls within the measured time, because the clock is read in the return statement.
  delete db;
  benchmark::DoNotOptimize(parsed);
  return seconds(start);
}

void BM_SignInAndRestart(benchmark::State& state) {
  Base::initGlobalLocale();
  Standin::Server server;
  Standin::MusicService music(server, Standin::MusicServiceConfig());
  // Pages of 1000 songs: 50,000 / 1000 = 50 pages for a first sign-in.
  music.setLibrary(Standin::MusicService::makeLibrary(kSongs), 1000);
  music.addPlaylist("pl-1", "Road", {"song-1", "song-2", "song-3"});
  Tulk::GoogleMusicSettings settings;
  settings.serviceHost = server.baseUrl();
  settings.musicHost = music.config().musicHost;
  settings.cookieDomain = music.config().cookieDomain;
  settings.clientKey = music.config().clientKey;
  settings.signInPage = server.url("/");
  Tulk::setGoogleMusicSettingsSource([settings] { return settings; });
  Tulk::ScriptedBrowser::Script script;
  script.email = "bench@example.com";
  script.password = music.config().password;
  auto browser = boost::make_shared<Tulk::ScriptedBrowser>(script);

  double firstTotal = 0, restartTotal = 0, rawTotal = 0;
  for (auto _ : state) {
    // A new folder for each iteration, so that the first sign-in finds no store.
    boost::filesystem::path const folder =
        boost::filesystem::temp_directory_path() /
        boost::filesystem::unique_path("tulk-signin-bench-%%%%-%%%%");
    boost::filesystem::create_directories(folder);

    Account first = startAccount(nullptr, folder, browser);
    Clock::time_point start = Clock::now();
    first.service->connect();
    Base::MainQueue::runUntil(
        [&] { return first.shown() == kSongs && first.idle(); }, std::chrono::minutes(10));
    firstTotal += seconds(start);
    // Untimed. The restart below sees stored songs only, so a store still short of kSongs would
    // keep its wait from being met.
    Base::MainQueue::runUntil([&] { return first.stored() == kSongs; },
                              std::chrono::minutes(5));
    // startAccount installs a new FakeApp, so the keychain with the stored sign-in has to be
    // carried over by hand.
    boost::shared_ptr<Tulk::FakeKeychain> keychain = first.app->fakeKeychain();
    first.stop();

    music.holdBackPage(1);
    Account restarted = startAccount(keychain, folder, browser);
    start = Clock::now();
    restarted.service->restore();
    Base::MainQueue::runUntil([&] { return restarted.shown() == kSongs; },
                              std::chrono::minutes(10));
    restartTotal += seconds(start);
    // Released only after the time is taken, and before waiting for idle, as the session may still
    // be waiting for the held page.
    music.releasePages();
    Base::MainQueue::runUntil([&] { return restarted.idle(); }, std::chrono::minutes(10));
    restarted.stop();

    // Runs after stop, with the store closed. The name must equal the script's email, from which
    // the store's file name follows.
    rawTotal += rawScanAndParse(
        (folder / Tulk::GooglePlaySessionImpl::storeFileName("bench@example.com")).string());
    boost::filesystem::remove_all(folder);
  }
  double const n = static_cast<double>(state.iterations());
  state.counters["first_signin_s"] = firstTotal / n;
  state.counters["restart_shown_s"] = restartTotal / n;
  state.counters["raw_scan_s"] = rawTotal / n;
  // The iteration count cancels out, so totals serve as well as means: 40 s against 2 s gives 20.
  // A total of 0, when no scan succeeded, gives 0 instead of a division by zero.
  state.counters["signin_ratio"] = rawTotal > 0 ? firstTotal / rawTotal : 0;
  state.counters["restart_ratio"] = rawTotal > 0 ? restartTotal / rawTotal : 0;
  Tulk::setGoogleMusicSettingsSource(Tulk::GoogleMusicSettingsSource());
  Tulk::IApp::setInstance(boost::shared_ptr<Tulk::IApp>());
}

}  // namespace

// Real time, because much of the work happens off the benchmark's thread. It covers the whole
// iteration, scan and clean-up included; the separate phases are in the counters.
BENCHMARK(BM_SignInAndRestart)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
