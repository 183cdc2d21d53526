// Launching the desktop program with a stored 50,000-song library: from the
// moment the process starts until its main window is on screen with the
// song table holding every stored song and drawn with them (the service
// holds back its first page, so the songs shown are the stored ones), and
// the resident memory of that process.
//
// The launched process is this program again with --window-child: the
// program's own start-up (runTulk, as `tulk` runs it), signing in with the
// cookies in the desktop keyring, its settings, data and caches in a folder
// of this run. Baseline, in the same run: the core's own restart, the
// restart benchmark's child (restart_bench --restart-child, next to this
// program) on the same stored library: the window's cost is the difference.
//
// Run it inside scripts/with-test-services.sh (an X server, the keyring).
// Counters: window_s, core_s and added_s (their difference, goal 0.3;
// core_ok 0 when the core's restart did not show the library in 20 s),
// added_ratio (added_s over core_s, goal 0.5, met_added_ratio);
// goal_window_s 1; rss_mb (resident after 3 s of settling) with its
// anonymous part (rss_anon_mb: heaps, the program's own data) and its part
// mapped from files (rss_file_mb: libraries' code and read-only data, shared
// with other processes that map them), peak_rss_mb, goal_rss_mb 150;
// the sign-in browser (tulk-web-login, which quits once the sign-in is
// over): helper_alive (processes still running at the settled measure),
// helper_settled_mb (their resident memory then, with the web engine's
// own processes), helper_peak_mb (the largest peak of one that had ended),
// helper_at_window_mb (their memory when the window showed); met_added,
// met_window, met_rss (rss_mb plus helper_settled_mb; 1 met, 0 not).
//
//   scripts/with-test-services.sh build/release/bench/launch_bench
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <json/value.h>
#include <json/writer.h>

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>

#include "gui/shell/app_delegate.h"
#include "gui/shell/main_window.h"
#include "gui/shell/tulk_main.h"
#include "gui/weblogin/web_helper_process.h"
#include "gui/table/song_table_view.h"
#include "bench/support/child_report.h"
#include "bench/support/first_sign_in.h"
#include "core/base/global_locale.h"
#include "core/base/main_queue.h"
#include "core/googleplay/google_music_settings.h"
#include "core/googleplay/google_play_service.h"
#include "core/googleplay/google_play_session_impl.h"
#include "core/linux/secret_service_keychain.h"
#include "core/linux/xdg_folders.h"
#include "core/model/library_schema.h"
#include "core/model/session_manager.h"
#include "core/store/document.h"
#include "standin/standin_music_service.h"
#include "standin/standin_server.h"
#include "tests/support/fake_app.h"
#include "tests/support/scripted_web_window.h"

namespace {

std::size_t const kSongs = 50000;
double const kGoalAddedSeconds = 0.3;
double const kGoalAddedRatio = 0.5;
double const kGoalWindowSeconds = 1.0;
double const kGoalMegabytes = 150.0;

// A "VmHWM:" (peak), "VmRSS:" (now), "RssAnon:" or "RssFile:" figure of
// this process, in megabytes.
double residentMegabytes(char const* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  std::size_t const length = std::strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, length, field) == 0) return std::atof(line.c_str() + length) / 1024.0;
  }
  return 0;
}

// The resident megabytes of every process this one started, and theirs in
// turn (the sign-in browser and the web engine's own processes).
double descendantsMegabytes() {
  std::map<int, std::vector<int>> children;
  boost::system::error_code error;
  for (boost::filesystem::directory_iterator it("/proc", error), end; !error && it != end;
       it.increment(error)) {
    std::string const name = it->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(it->path().string() + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (name) state ppid ...": the name may hold spaces.
    std::string::size_type const close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2)
      children[parent].push_back(std::atoi(name.c_str()));
  }
  double total = 0;
  std::vector<int> open = children[getpid()];
  while (!open.empty()) {
    int const pid = open.back();
    open.pop_back();
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.compare(0, 6, "VmRSS:") == 0) total += std::atof(line.c_str() + 6) / 1024.0;
    for (int child : children[pid]) open.push_back(child);
  }
  return total;
}

// The largest peak of the processes this one started that have ended
// (the sign-in browser, once it has quit), in megabytes.
double endedChildrenPeakMegabytes() {
  struct rusage usage;
  if (getrusage(RUSAGE_CHILDREN, &usage) != 0) return 0;
  return double(usage.ru_maxrss) / 1024.0;
}

// Notes when the table's rows area has been painted while its model held
// at least `rows` rows. The GUI thread runs one event at a time, so a poll
// that finds the mark runs after that paint has ended.
class RowsPaintWatcher : public QObject {
 public:
  RowsPaintWatcher(int rows, QObject* parent) : QObject(parent), _rows(rows) {}

  void watch(QAbstractItemView* table) {
    if (_viewport == table->viewport()) return;
    _table = table;
    _viewport = table->viewport();
    _viewport->installEventFilter(this);
  }
  bool painted() const { return _painted; }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched == _viewport && _table->model() &&
        _table->model()->rowCount() >= _rows)
      _painted = true;
    return false;
  }

 private:
  int const _rows;
  QAbstractItemView* _table = nullptr;
  QObject* _viewport = nullptr;
  bool _painted = false;
};

// The launched program: reports "shown <songs> <peak MB> <helpers MB>" once
// the main window is exposed with every stored song in its table and the
// table has been drawn with them (helpers: the resident memory of its
// child processes then), then "settled
// <resident MB> <peak MB> <anonymous MB> <file-backed MB> <sign-in
// browsers still running> <their peak MB> <helpers MB>" 3 s later, and
// ends.
void windowChild(int& argc, char** argv) {
  // The sign-in browser as built beside the program.
  Tulk::WebHelperProcess::setDefaultProgram(TULK_WEB_LOGIN_PROGRAM);
  Tulk::runTulk(argc, argv, [](Tulk::AppDelegate& delegate) {
    Tulk::MainWindow* const window = delegate.mainWindow();
    QTimer* const poll = new QTimer(window);
    poll->setInterval(2);
    RowsPaintWatcher* const watcher = new RowsPaintWatcher(int(kSongs), window);
    QObject::connect(poll, &QTimer::timeout, window, [window, poll, watcher] {
      Tulk::SongTableView* const table = window->findChild<Tulk::SongTableView*>();
      QWindow* const handle = window->windowHandle();
      if (!table || !table->model() || !handle || !handle->isExposed() || !table->isVisible())
        return;
      watcher->watch(table);
      int const rows = table->model()->rowCount();
      // On screen means drawn: the table's first paint with every song
      // (which also sorts the rows it shows) has to be over.
      if (rows < int(kSongs) || !watcher->painted()) return;
      poll->stop();
      std::printf("shown %d %.1f %.1f\n", rows, residentMegabytes("VmHWM:"),
                  descendantsMegabytes());
      std::fflush(stdout);
      QTimer::singleShot(3000, [] {
        std::printf("settled %.1f %.1f %.1f %.1f %d %.1f %.1f\n", residentMegabytes("VmRSS:"),
                    residentMegabytes("VmHWM:"), residentMegabytes("RssAnon:"),
                    residentMegabytes("RssFile:") + residentMegabytes("RssShmem:"),
                    Tulk::WebHelperProcess::running(), endedChildrenPeakMegabytes(),
                    descendantsMegabytes());
        std::fflush(stdout);
        std::_Exit(0);
      });
    });
    poll->start();
  });
}

struct ChildRun {
  double seconds = 0;  // from the start until its "shown" line
  std::size_t count = 0;
  double shownPeak = 0;
  double settledResident = 0;
  double settledPeak = 0;
  double settledAnonymous = 0;
  double settledFileBacked = 0;
  // The launched program's sign-in browser: its processes' resident
  // memory when the window showed and when settled, how many were still
  // running then, and the peak of those that had ended.
  double shownHelpers = 0;
  double settledHelpers = 0;
  int helpersRunning = 0;
  double helperPeak = 0;
};

// Starts a program with one argument and reads its report; a child that
// has not reported "shown" within limitSeconds is ended (count 0).
ChildRun runChild(std::string const& program, std::string const& argument,
                  double limitSeconds = 120) {
  ChildRun run;
  Bench::readChildReport(
      program, program, argument, limitSeconds, [&] { return run.count == 0; },
      [&](char const* line, double seconds) {
        if (std::strncmp(line, "shown ", 6) == 0) {
          run.seconds = seconds;
          std::sscanf(line + 6, "%zu %lf %lf", &run.count, &run.shownPeak, &run.shownHelpers);
          run.settledPeak = run.shownPeak;
        } else if (std::strncmp(line, "settled ", 8) == 0) {
          // The core's child reports its peak only; the window's all four.
          double first = 0, second = 0;
          int const read = std::sscanf(line + 8, "%lf %lf %lf %lf %d %lf %lf", &first, &second,
                                       &run.settledAnonymous, &run.settledFileBacked,
                                       &run.helpersRunning, &run.helperPeak,
                                       &run.settledHelpers);
          run.settledResident = first;
          run.settledPeak = read >= 2 ? second : first;
        } else if (std::strstr(line, "loginstate") || std::strstr(line, "error")) {
          // The child's own log lines about signing in, for a failed run.
          std::fputs(line, stderr);
        }
      });
  return run;
}

// The restart benchmark's setup file: one value per line, the cookie
// document (which may span lines) the rest of the file.
void writeCoreSetup(std::string const& path, Tulk::GoogleMusicSettings const& settings,
                    std::string const& dataDirectory, std::string const& account,
                    std::string const& cookies) {
  std::ofstream out(path);
  out << settings.serviceHost << '\n' << settings.musicHost << '\n' << settings.cookieDomain
      << '\n' << settings.clientKey << '\n' << settings.signInPage << '\n' << dataDirectory
      << '\n' << account << '\n' << cookies;
}

// The program's settings file pointing at the stand-in, as after a first
// run (no first-run preferences, no launch announcement).
void writeProgramSettings(Tulk::GoogleMusicSettings const& settings) {
  Json::Value file(Json::objectValue);
  file["GoogleMusicServiceHost"] = settings.serviceHost;
  file["GoogleMusicHost"] = settings.musicHost;
  file["GoogleMusicCookieDomain"] = settings.cookieDomain;
  file["GoogleMusicClientKey"] = settings.clientKey;
  file["ReachabilityHost"] = "127.0.0.1";
  file["NotFirstRun"] = true;
  file["AppleRemoteVersionRan"] = true;
  file["RunCount"] = 1;
  boost::filesystem::create_directories(Tulk::XdgFolders::configDirectory());
  std::ofstream out(Tulk::XdgFolders::configDirectory() + "/settings.json");
  out << Json::writeString(Json::StreamWriterBuilder(), file);
}

void BM_LaunchToWindow(benchmark::State& state) {
  boost::filesystem::path const folder =
      boost::filesystem::temp_directory_path() /
      boost::filesystem::unique_path("tulk-launch-bench-%%%%-%%%%");
  // The launched programs' folders (inherited by the children).
  setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
  std::string const dataDirectory = Tulk::XdgFolders::applicationSupportDirectory();
  boost::filesystem::create_directories(dataDirectory);

  Base::initGlobalLocale();
  // Stopped before the music service goes: requests held back until the
  // end still answer from it.
  auto server = std::make_unique<Standin::Server>();
  // The program reaches the stand-in by its address, as the demo does.
  Standin::MusicServiceConfig config;
  config.musicHost = "127.0.0.1:" + std::to_string(server->port());
  config.cookieDomain = "127.0.0.1";
  Standin::MusicService music(*server, config);
  music.setLibrary(Standin::MusicService::makeLibrary(kSongs), 1000);
  music.addPlaylist("pl-1", "Road", {"song-1", "song-2", "song-3"});
  Tulk::GoogleMusicSettings const settings = Tulk::useStandinSettings(*server, music);

  // The first sign-in fills the account's store in the program's folder.
  Tulk::StoredAccount const stored = Tulk::signInAndStoreLibrary(music, dataDirectory, kSongs);
  std::string const& account = stored.account;
  std::string const& cookies = stored.cookies;
  if (account.empty() || cookies.empty()) {
    state.SkipWithError("the first sign-in did not finish");
    return;
  }
  // The program signs in again from the desktop keyring.
  Tulk::SecretServiceKeychain().save(Tulk::kBenchCookieService, account, cookies);
  writeProgramSettings(settings);
  std::string const setupPath = (folder / "core-setup.txt").string();
  writeCoreSetup(setupPath, settings, dataDirectory, account, cookies);
  // Relaunches see the stored songs only: the service answers later.
  music.holdBackPage(1);

  std::string const self = boost::filesystem::read_symlink("/proc/self/exe").string();
  std::string const restartBench =
      (boost::filesystem::path(self).parent_path() / "restart_bench").string();
  double window = 0, core = 0, resident = 0, anonymous = 0, fileBacked = 0, peak = 0, corePeak = 0;
  double helpersShown = 0, helpersSettled = 0, helperPeak = 0;
  int coreShown = 0, helpersRunning = 0;
  for (auto _ : state) {
    ChildRun const ours = runChild(self, "--window-child");
    if (ours.count < kSongs) state.SkipWithError("the window did not show the library");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The baseline gets a few seconds: a core restart that does not show
    // the library is reported (core_ok 0) instead of holding the run.
    ChildRun const base = runChild(restartBench, "--restart-child=" + setupPath, 20);
    if (base.count >= kSongs) ++coreShown;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    window += ours.seconds;
    core += base.seconds;
    if (ours.settledResident > resident) {
      resident = ours.settledResident;
      anonymous = ours.settledAnonymous;
      fileBacked = ours.settledFileBacked;
    }
    peak = std::max(peak, ours.settledPeak);
    helpersShown = std::max(helpersShown, ours.shownHelpers);
    helpersSettled = std::max(helpersSettled, ours.settledHelpers);
    helperPeak = std::max(helperPeak, ours.helperPeak);
    helpersRunning = std::max(helpersRunning, ours.helpersRunning);
    corePeak = std::max(corePeak, base.settledPeak);
    state.SetIterationTime(ours.seconds);
  }
  music.releasePages();
  server.reset();
  double const n = static_cast<double>(state.iterations());
  state.counters["window_s"] = window / n;
  bool const coreOk = coreShown == state.iterations();
  state.counters["core_ok"] = coreOk ? 1 : 0;
  state.counters["core_s"] = core / n;
  state.counters["added_s"] = coreOk ? (window - core) / n : 0;
  // What the window adds as a share of the core's own restart, measured in
  // the same run: goal at most 0.5.
  state.counters["added_ratio"] = coreOk && core > 0 ? (window - core) / core : 0;
  state.counters["goal_added_ratio"] = kGoalAddedRatio;
  state.counters["met_added_ratio"] =
      coreOk && core > 0 && (window - core) / core <= kGoalAddedRatio ? 1 : 0;
  state.counters["goal_added_s"] = kGoalAddedSeconds;
  state.counters["met_added"] = coreOk && (window - core) / n <= kGoalAddedSeconds ? 1 : 0;
  state.counters["goal_window_s"] = kGoalWindowSeconds;
  state.counters["met_window"] = window / n < kGoalWindowSeconds ? 1 : 0;
  state.counters["rss_mb"] = resident;
  state.counters["rss_anon_mb"] = anonymous;
  state.counters["rss_file_mb"] = fileBacked;
  state.counters["peak_rss_mb"] = peak;
  state.counters["core_peak_rss_mb"] = corePeak;
  state.counters["goal_rss_mb"] = kGoalMegabytes;
  // The sign-in browser's processes: how many still ran when the memory
  // was measured, what they held then (counted in the goal: they are the
  // program's too), the largest peak of one that had ended, and what they
  // held when the window showed.
  state.counters["helper_alive"] = helpersRunning;
  state.counters["helper_settled_mb"] = helpersSettled;
  state.counters["helper_peak_mb"] = helperPeak;
  state.counters["helper_at_window_mb"] = helpersShown;
  state.counters["met_rss"] = resident + helpersSettled < kGoalMegabytes ? 1 : 0;
  Tulk::SecretServiceKeychain().forget(Tulk::kBenchCookieService);
  Tulk::setGoogleMusicSettingsSource(Tulk::GoogleMusicSettingsSource());
  boost::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_LaunchToWindow)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--window-child") == 0) {
    int childArgc = 1;
    windowChild(childArgc, argv);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
