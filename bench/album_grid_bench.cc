// The album grid for "Albums": from computing the groupings of a library
// until the first screen of the grid is painted with its covers, against
// the core's part alone in the same run: computing the groupings and
// publishing them, which the grouped playlist does on its own executor
// (goal: the grid adds at most 50 ms). Also the longest time the GUI
// thread's event loop stood still meanwhile (goal: under 50 ms).
// Libraries of 3,000 songs (a demo library) and 50,000 songs (about 4,000
// albums); every cover (a 300-pixel JPEG) is there at once, so the first
// screen decodes and composes real pictures.
//
// Reported per case: ms (all of it), groupings_ms (the baseline; of it,
// publish_ms the publishing), grid_added_ms (the difference),
// longest_stall_ms, art_requests (one per album of a drawn cell), items_ms
// (making the cells' items and handing them to the grid), first_paint_ms
// (from then until the grid first painted its cells, covers not yet
// there) and covers_ms (from then until every cell in view was painted
// with its picture).
//
// The covers after a scroll over many screens: the program's album-art
// stash over an empty cache folder, every cover downloaded from a local
// server that takes 20 ms to answer each (a slow source). The grid is
// opened on 4,000 albums and, at once, the wheel turned down 30 notches,
// each step painted before the next (a quick hand); then the time until
// every cell in view shows its cover, against the same for a grid opened
// without a scroll in the same run (goal: ratio at most 1.2).
//
// Reported: baseline_ms (opened, no scroll: from the first paint),
// after_scroll_ms (from the paint of the last notch), ratio,
// screens_scrolled, and fetches of each (the covers downloaded until then).
//
//   build/release/bench/album_grid_bench
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <stdlib.h>

#include <filesystem>
#include <thread>

#include <QScrollBar>
#include <QWheelEvent>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>
#include <httplib.h>

#include "gui/albums/album_browser_model.h"
#include "gui/albums/album_grid_view.h"
#include "gui/albums/album_item.h"
#include "gui/albums/album_view_controller.h"
#include "gui/common/qt_main_queue.h"
#include "core/contracts/album_art_stash.h"
#include "core/app/bitmap_image.h"
#include "core/app/cached_album_art_stash.h"
#include "core/app/last_fm_settings.h"
#include "core/linux/posix_file_manager.h"
#include "standin/standin_server.h"
#include "core/contracts/image_to_deliver.h"
#include "core/base/global_locale.h"
#include "core/model/grouped_playlist.h"
#include "tests/support/fake_app.h"
#include "tests/support/fake_song.h"

#include <QBuffer>
#include <QImage>

namespace {

using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point begin) {
  return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

// Every cover arrives at once: one 300-pixel JPEG shared by all albums.
// A 300-pixel JPEG, not of one flat colour, which would decode unusually
// fast.
QByteArray const& coverJpeg() {
  static QByteArray const bytes = [] {
    QImage image(300, 300, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, y, qRgb((x * 7 + y) % 256, (x * y) % 256, (y * 5) % 256));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return jpeg;
  }();
  return bytes;
}

class InstantStash : public Tulk::AlbumArtStash {
 public:
  InstantStash() {
    QByteArray const& bytes = coverJpeg();
    _cover = boost::make_shared<Gui::BitmapImage>(bytes.begin(), bytes.end());
  }
  boost::shared_ptr<Tulk::PromisedImage> art(std::string const&, std::string const&,
                                             std::string const&, std::string const&,
                                             long size) override {
    ++requests;
    auto promise = boost::make_shared<Tulk::ImageToDeliver>(size);
    promise->deliver(_cover);
    return promise;
  }
  boost::shared_ptr<Tulk::PromisedImage> artForSong(boost::shared_ptr<Tulk::ISong> const&,
                                                    long) override {
    return {};
  }
  int requests = 0;

 private:
  boost::shared_ptr<Gui::IPaintable> _cover;
};

class AlbumsPlaylist : public Tulk::IPlaylist {
 public:
  AlbumsPlaylist() : IPlaylist(boost::weak_ptr<Tulk::ISession>()) {}
  std::string id() override { return "albums"; }
  std::string name() override { return "Albums"; }
  void setName(std::string const&) override {}
  boost::shared_ptr<Tulk::ISongArray> songArray() override { return {}; }
  boost::shared_ptr<Tulk::ISongIntent> intentForSongs(
      std::vector<Tulk::SongEntry> const&) override {
    return {};
  }
  bool hasGroupings() override { return true; }
};

// songs / 12.5 albums by songs / 50 artists; the covers at artBase/art/N.
std::vector<Tulk::SongEntry> const& library(int songs,
                                            std::string const& artBase = "http://127.0.0.1") {
  static std::map<std::pair<int, std::string>, std::vector<Tulk::SongEntry>> libraries;
  std::vector<Tulk::SongEntry>& entries = libraries[{songs, artBase}];
  if (!entries.empty()) return entries;
  int const albums = std::max(1, songs * 2 / 25);
  int const artists = std::max(1, songs / 50);
  for (int i = 0; i < songs; ++i) {
    int const album = i % albums;
    auto song = Tulk::FakeSong::create(
        "song-" + std::to_string(i),
        {{"title", "Song " + std::to_string(i)},
         {"album", "Album " + std::to_string(album)},
         {"artist", "Artist " + std::to_string(album % artists)},
         {"albumArtUrl", artBase + "/art/" + std::to_string(album)}});
    entries.push_back(Tulk::SongEntry(song));
  }
  return entries;
}

struct Run {
  double total = 0;
  double groupings = 0;
  double publish = 0;
  double stall = 0;
  double items = 0;
  double firstPaint = 0;
  double covers = 0;
  int requests = 0;
};

// Whether every cell in view shows the picture made from its delivered art.
bool coversShown(Tulk::AlbumGridView const& view, Tulk::AlbumBrowserModel const& model) {
  std::vector<int> const rows = view.visibleRows();
  if (rows.empty()) return false;
  for (int row : rows) {
    Tulk::AlbumItem const* item = model.item(row);
    if (!item || !item->pictureIsCurrent()) return false;
  }
  return true;
}

Run openAlbums(int songs) {
  std::vector<Tulk::SongEntry> const& entries = library(songs);
  auto app = Tulk::FakeApp::install();
  auto stash = boost::make_shared<InstantStash>();
  app->setAlbumArtStash(stash);
  auto playlist = boost::make_shared<AlbumsPlaylist>();
  Tulk::AlbumViewController controller(app, nullptr);
  Tulk::AlbumGridView view;
  view.resize(1000, 700);
  controller.setView(&view);
  view.show();
  // The window is on screen and painted before "Albums" is opened, as in
  // the program.
  struct Shown : QObject {
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) painted = true;
      return false;
    }
  } shown;
  view.viewport()->installEventFilter(&shown);
  QElapsedTimer waiting;
  waiting.start();
  while (!shown.painted && waiting.elapsed() < 2000) QApplication::processEvents();
  QApplication::processEvents();
  view.viewport()->removeEventFilter(&shown);

  // The event loop's heartbeat: the longest gap between two turns.
  QElapsedTimer beat;
  double longest = 0;
  QTimer heartbeat;
  heartbeat.setInterval(0);
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    longest = std::max(longest, beat.nsecsElapsed() / 1e6);
    beat.restart();
  });

  Run run;
  QEventLoop loop;
  Clock::time_point applied;
  // After each paint of the grid: done once every cell in view was painted
  // with its picture.
  struct Painted : QObject {
    std::function<void()> afterPaint;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) QTimer::singleShot(0, this, afterPaint);
      return false;
    }
  } painted;
  painted.afterPaint = [&] {
    if (run.firstPaint == 0) run.firstPaint = millisSince(applied);
    if (!coversShown(view, *controller.model())) return;
    run.covers = millisSince(applied);
    loop.quit();
  };

  Clock::time_point const begin = Clock::now();
  // The core's part, on its own executor in the program: the groupings are
  // computed and published; they reach the browser through the main queue.
  std::vector<Tulk::SongGrouping> groupings =
      Tulk::GroupedPlaylist::computeGroupings(entries, {"album", "artist"}, Tulk::SongPredicate());
  Clock::time_point const computed = Clock::now();
  playlist->groupings() = std::move(groupings);
  run.publish = millisSince(computed);
  run.groupings = millisSince(begin);
  beat.start();
  heartbeat.start();
  QTimer::singleShot(0, &controller, [&] {
    view.viewport()->installEventFilter(&painted);
    Clock::time_point const applying = Clock::now();
    controller.setBrowserPlaylist(playlist);
    run.items = millisSince(applying);
    applied = Clock::now();
  });
  loop.exec();
  run.total = millisSince(begin);
  heartbeat.stop();
  run.stall = longest;
  run.requests = stash->requests;
  view.viewport()->removeEventFilter(&painted);
  return run;
}

void BM_OpenAlbumsUntilFirstScreenPainted(benchmark::State& state) {
  int const songs = static_cast<int>(state.range(0));
  library(songs);
  Run sum;
  for (auto _ : state) {
    Run const run = openAlbums(songs);
    sum.total += run.total;
    sum.groupings += run.groupings;
    sum.publish += run.publish;
    sum.stall = std::max(sum.stall, run.stall);
    sum.items += run.items;
    sum.firstPaint += run.firstPaint;
    sum.covers += run.covers;
    sum.requests = run.requests;
    state.SetIterationTime(run.total / 1000.0);
  }
  double const n = static_cast<double>(state.iterations());
  state.counters["ms"] = sum.total / n;
  state.counters["groupings_ms"] = sum.groupings / n;
  state.counters["publish_ms"] = sum.publish / n;
  state.counters["grid_added_ms"] = (sum.total - sum.groupings) / n;
  state.counters["ratio"] = sum.total / sum.groupings;
  state.counters["longest_stall_ms"] = sum.stall;
  state.counters["art_requests"] = sum.requests;
  state.counters["items_ms"] = sum.items / n;
  state.counters["first_paint_ms"] = sum.firstPaint / n;
  state.counters["covers_ms"] = sum.covers / n;
}


// The slow source: a local server answering each cover after kFetchMs.
int const kFetchMs = 20;
int const kScrollSongs = 50000;
int const kNotches = 30;

class SlowCoverServer {
 public:
  explicit SlowCoverServer(int albums) {
    std::string const bytes(coverJpeg().constData(), static_cast<std::size_t>(coverJpeg().size()));
    for (int i = 0; i < albums; ++i) {
      server.route("GET", "/art/" + std::to_string(i),
                   [bytes](httplib::Request const&, httplib::Response& response) {
                     std::this_thread::sleep_for(std::chrono::milliseconds(kFetchMs));
                     response.set_content(bytes, "image/jpeg");
                   });
    }
  }
  std::size_t fetches() const { return server.requests().size(); }

  Standin::Server server;
};

// An empty cover cache folder for one run.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "album-grid-bench-XXXXXX").string();
    _path = ::mkdtemp(&pattern[0]);
  }
  ~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(_path, error);
  }
  std::string const& path() const { return _path; }

 private:
  std::string _path;
};

// Counts the paints of a widget.
struct PaintCount : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Runs the event loop until done(), waking at least every 20 ms.
template <typename Done>
void runUntil(Done done) {
  QTimer wake;
  wake.start(20);
  while (!done()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Whether every cell in view shows a picture made from its delivered art.
bool coversPictured(Tulk::AlbumGridView const& view, Tulk::AlbumBrowserModel const& model) {
  std::vector<int> const rows = view.visibleRows();
  if (rows.empty()) return false;
  for (int row : rows) {
    Tulk::AlbumItem const* item = model.item(row);
    if (!item || !item->pictureIsCurrent() || item->shownPicture().isNull()) return false;
  }
  return true;
}

struct CoversRun {
  double ms = 0;
  std::size_t fetches = 0;
  double screens = 0;
};

// Opens the grid over an empty cache and turns the wheel down by notches
// at once (none: no scroll); the time from the screen reached (the first
// paint, or the last notch's) until every cover in view shows.
CoversRun coversOnScreen(SlowCoverServer& covers,
                         std::vector<Tulk::SongGrouping> const& groupings, int notches) {
  ScratchFolder folder;
  auto app = Tulk::FakeApp::install();
  auto stash = boost::make_shared<Tulk::CachedAlbumArtStash>(
      folder.path(), boost::make_shared<Tulk::PosixFileManager>());
  app->setAlbumArtStash(stash);
  auto playlist = boost::make_shared<AlbumsPlaylist>();
  playlist->groupings() = groupings;
  CoversRun run;
  {
    Tulk::AlbumViewController controller(app, nullptr);
    Tulk::AlbumGridView view;
    view.resize(1000, 700);
    controller.setView(&view);
    PaintCount painted;
    view.viewport()->installEventFilter(&painted);
    view.show();
    runUntil([&] { return painted.paints > 0; });
    covers.server.clearLog();

    int drawn = painted.paints;
    controller.setBrowserPlaylist(playlist);
    runUntil([&] { return painted.paints > drawn && !view.visibleRows().empty(); });
    QPointF const at = view.viewport()->rect().center();
    for (int i = 0; i < notches; ++i) {
      drawn = painted.paints;
      QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(view.viewport(), &wheel);
      runUntil([&] { return painted.paints > drawn; });
    }
    Clock::time_point const reached = Clock::now();
    run.screens = static_cast<double>(view.verticalScrollBar()->value()) /
                  static_cast<double>(view.viewport()->height());
    runUntil([&] { return coversPictured(view, *controller.model()); });
    run.ms = millisSince(reached);
    run.fetches = covers.fetches();
    view.viewport()->removeEventFilter(&painted);
  }
  // What the grid asked for and let go of is skipped; a download under way
  // ends before the next run counts its own.
  stash.reset();
  app->setAlbumArtStash(boost::shared_ptr<Tulk::AlbumArtStash>());
  return run;
}

void BM_CoversInViewAfterAScrollOverManyScreens(benchmark::State& state) {
  // No Last.fm: the covers come from their addresses alone.
  Tulk::setLastFmSettingsSource([] {
    Tulk::LastFmSettings none;
    none.apiKey.clear();
    none.sharedSecret.clear();
    return none;
  });
  SlowCoverServer covers(kScrollSongs * 2 / 25);
  std::vector<Tulk::SongGrouping> const groupings = Tulk::GroupedPlaylist::computeGroupings(
      library(kScrollSongs, covers.server.baseUrl()), {"album", "artist"}, Tulk::SongPredicate());
  CoversRun baseline;
  CoversRun scrolled;
  for (auto _ : state) {
    CoversRun const opened = coversOnScreen(covers, groupings, 0);
    CoversRun const after = coversOnScreen(covers, groupings, kNotches);
    baseline.ms += opened.ms;
    baseline.fetches += opened.fetches;
    scrolled.ms += after.ms;
    scrolled.fetches += after.fetches;
    scrolled.screens = after.screens;
    state.SetIterationTime(after.ms / 1000.0);
  }
  double const n = static_cast<double>(state.iterations());
  state.counters["baseline_ms"] = baseline.ms / n;
  state.counters["after_scroll_ms"] = scrolled.ms / n;
  state.counters["ratio"] = scrolled.ms / baseline.ms;
  state.counters["screens_scrolled"] = scrolled.screens;
  state.counters["baseline_fetches"] = static_cast<double>(baseline.fetches) / n;
  state.counters["after_scroll_fetches"] = static_cast<double>(scrolled.fetches) / n;
  Tulk::setLastFmSettingsSource(Tulk::LastFmSettingsSource());
}

}  // namespace

BENCHMARK(BM_OpenAlbumsUntilFirstScreenPainted)
    ->Arg(3000)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_CoversInViewAfterAScrollOverManyScreens)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  Tulk::QtMainQueue::install();
  Base::initGlobalLocale();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Tulk::QtMainQueue::uninstall();
  return 0;
}
