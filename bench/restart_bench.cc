// Restarting the program with a 50,000-song account, as a whole process:
// from the moment the process is started until its library list holds
// every stored song (the service holds back its first page, so the songs
// shown are the stored ones), and the peak resident memory of that process.
//
// The restarted process is this program itself, started again with
// --restart-child: a fresh process with the application's core (the
// session manager, the service signing in again with the stored cookies,
// the account's store). Baseline, in the same run: a process that opens the
// same LevelDB folder, scans every record and parses it with jsoncpp
// (--raw-child), the floor for showing a stored library.
//
// Counters: restart_s, raw_s and their ratio; peak_rss_mb of the restarted
// process when its library is shown and after it has settled for 3 s (its
// background work done: song keys, groupings); goal_restart_s 1 and
// goal_rss_mb 150 with met_restart and met_rss (1 met, 0 not).
//
//   build/release/bench/restart_bench
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <json/reader.h>
#include <json/value.h>
#include <leveldb/db.h>
#include <leveldb/options.h>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include "bench/support/child_report.h"
#include "bench/support/first_sign_in.h"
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

std::size_t const kSongs = 50000;
double const kGoalSeconds = 1.0;
double const kGoalMegabytes = 150.0;

// The process's peak resident memory so far, in megabytes.
double peakResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 6, "VmHWM:") == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

// What a restarted process needs to know: the stand-in's addresses and the
// keychain item of the signed-in account. One value per line; the cookie
// document, which may span lines, is the rest of the file.
struct ChildSetup {
  Tulk::GoogleMusicSettings settings;
  std::string dataDirectory;
  std::string account;
  std::string cookies;

  void write(std::string const& path) const {
    std::ofstream out(path);
    out << settings.serviceHost << '\n' << settings.musicHost << '\n' << settings.cookieDomain
        << '\n' << settings.clientKey << '\n' << settings.signInPage << '\n' << dataDirectory
        << '\n' << account << '\n' << cookies;
  }
  static ChildSetup read(std::string const& path) {
    std::ifstream in(path);
    ChildSetup setup;
    std::getline(in, setup.settings.serviceHost);
    std::getline(in, setup.settings.musicHost);
    std::getline(in, setup.settings.cookieDomain);
    std::getline(in, setup.settings.clientKey);
    std::getline(in, setup.settings.signInPage);
    std::getline(in, setup.dataDirectory);
    std::getline(in, setup.account);
    std::stringstream rest;
    rest << in.rdbuf();
    setup.cookies = rest.str();
    return setup;
  }
};

std::size_t shownSongs(Tulk::GooglePlayService& service) {
  boost::shared_ptr<Tulk::GooglePlaySessionImpl> session = service.session();
  if (!session || !session->libraryPlaylist()) return 0;
  return session->libraryPlaylist()->songArray()->count();
}

// The restarted program: reports "shown <peak MB>" once the library list
// holds every stored song, then "settled <peak MB>", and ends at once, as
// the program ends without an orderly shutdown.
int restartChild(std::string const& setupPath) {
  ChildSetup const setup = ChildSetup::read(setupPath);
  Base::initGlobalLocale();
  Tulk::setGoogleMusicSettingsSource([setup] { return setup.settings; });
  boost::shared_ptr<Tulk::FakeApp> app = Tulk::FakeApp::install();
  app->fakeKeychain()->save(Tulk::kBenchCookieService, setup.account, setup.cookies);
  app->setDataDirectory(setup.dataDirectory);
  // Signing in with stored cookies goes through the sign-in page in a web
  // window, as in the program: the window only has to show the page with
  // the cookies set into it.
  auto browser = boost::make_shared<Tulk::ScriptedBrowser>(Tulk::ScriptedBrowser::Script());
  app->setWebWindowFactory(browser->factory());
  boost::shared_ptr<Tulk::SessionManager> manager = Tulk::SessionManager::create(app);
  boost::shared_ptr<Tulk::GooglePlayService> service = Tulk::GooglePlayService::create(manager);
  service->restore();
  Base::MainQueue::runUntil([&] { return shownSongs(*service) >= kSongs; },
                            std::chrono::minutes(5));
  std::printf("shown %zu %.1f\n", shownSongs(*service), peakResidentMegabytes());
  std::fflush(stdout);
  Base::MainQueue::runUntil([] { return false; }, std::chrono::seconds(3));
  std::printf("settled %.1f\n", peakResidentMegabytes());
  std::fflush(stdout);
  _exit(0);
}

// The floor: open the database, read every record and parse it.
int rawChild(std::string const& path) {
  leveldb::DB* db = nullptr;
  if (!leveldb::DB::Open(leveldb::Options(), path, &db).ok()) return 1;
  std::size_t parsed = 0;
  {
    std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    for (it->SeekToFirst(); it->Valid(); it->Next()) {
      Json::Value record;
      leveldb::Slice const value = it->value();
      if (reader->parse(value.data(), value.data() + value.size(), &record, nullptr)) ++parsed;
    }
  }
  std::printf("shown %zu %.1f\n", parsed, peakResidentMegabytes());
  std::fflush(stdout);
  _exit(0);
}

struct ChildRun {
  double seconds = 0;       // from the start until its "shown" line
  double shownMegabytes = 0;
  double settledMegabytes = 0;
  std::size_t count = 0;
};

// Starts this program again with the argument and reads its report.
ChildRun runChild(std::string const& argument) {
  ChildRun run;
  // The child ends itself: no time limit on its report.
  Bench::readChildReport(
      "/proc/self/exe", "restart_bench", argument, 0, [] { return false; },
      [&](char const* line, double seconds) {
        if (std::strncmp(line, "shown ", 6) == 0) {
          run.seconds = seconds;
          std::sscanf(line + 6, "%zu %lf", &run.count, &run.shownMegabytes);
          run.settledMegabytes = run.shownMegabytes;
        } else if (std::strncmp(line, "settled ", 8) == 0) {
          std::sscanf(line + 8, "%lf", &run.settledMegabytes);
        }
      });
  return run;
}

void BM_WholeProcessRestart(benchmark::State& state) {
  Base::initGlobalLocale();
  // Stopped before the music service goes: requests held back until the
  // end still answer from it.
  auto server = std::make_unique<Standin::Server>();
  Standin::MusicService music(*server, Standin::MusicServiceConfig());
  music.setLibrary(Standin::MusicService::makeLibrary(kSongs), 1000);
  music.addPlaylist("pl-1", "Road", {"song-1", "song-2", "song-3"});
  Tulk::GoogleMusicSettings const settings = Tulk::useStandinSettings(*server, music);

  boost::filesystem::path const folder =
      boost::filesystem::temp_directory_path() /
      boost::filesystem::unique_path("tulk-restart-bench-%%%%-%%%%");
  boost::filesystem::create_directories(folder);

  // The first sign-in fills the account's store, as the program does.
  Tulk::StoredAccount const stored =
      Tulk::signInAndStoreLibrary(music, folder.string(), kSongs);
  ChildSetup setup;
  setup.settings = settings;
  setup.dataDirectory = folder.string();
  setup.account = stored.account;
  setup.cookies = stored.cookies;
  std::string const setupPath = (folder / "child-setup.txt").string();
  setup.write(setupPath);
  std::string const storePath =
      (folder / Tulk::GooglePlaySessionImpl::storeFileName(setup.account)).string();
  // Restarts see the stored songs only: the service answers later.
  music.holdBackPage(1);

  double restart = 0, raw = 0, shownPeak = 0, settledPeak = 0, rawPeak = 0;
  for (auto _ : state) {
    ChildRun const ours = runChild("--restart-child=" + setupPath);
    if (ours.count < kSongs) state.SkipWithError("the restarted library did not show");
    // Let the stand-in let go of the restarted session's requests.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ChildRun const floor = runChild("--raw-child=" + storePath);
    restart += ours.seconds;
    raw += floor.seconds;
    shownPeak = std::max(shownPeak, ours.shownMegabytes);
    settledPeak = std::max(settledPeak, ours.settledMegabytes);
    rawPeak = std::max(rawPeak, floor.shownMegabytes);
    state.SetIterationTime(ours.seconds);
  }
  music.releasePages();
  server.reset();
  double const n = static_cast<double>(state.iterations());
  state.counters["restart_s"] = restart / n;
  state.counters["raw_s"] = raw / n;
  state.counters["ratio"] = raw > 0 ? restart / raw : 0;
  state.counters["goal_restart_s"] = kGoalSeconds;
  state.counters["met_restart"] = restart / n < kGoalSeconds ? 1 : 0;
  state.counters["peak_rss_mb_shown"] = shownPeak;
  state.counters["peak_rss_mb_settled"] = settledPeak;
  state.counters["raw_peak_rss_mb"] = rawPeak;
  state.counters["goal_rss_mb"] = kGoalMegabytes;
  state.counters["met_rss"] = settledPeak < kGoalMegabytes ? 1 : 0;
  Tulk::setGoogleMusicSettingsSource(Tulk::GoogleMusicSettingsSource());
  boost::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_WholeProcessRestart)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  if (argc == 2 && std::strncmp(argv[1], "--restart-child=", 16) == 0)
    return restartChild(argv[1] + 16);
  if (argc == 2 && std::strncmp(argv[1], "--raw-child=", 12) == 0) return rawChild(argv[1] + 12);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
