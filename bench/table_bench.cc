// The song table over a 50,000-song library, each case measured against the
// core alone and against a plain QTableView in the same run. The plain view
// is a QTableView over a plain table model holding the same texts, with the
// same columns, widths, row height, font and size.
// - HeaderClick: a click on a column header until the first screen of rows
//   is painted (goal 30 ms), against the list's own re-sort plus reading
//   the first screen's entries, and against one repaint of the plain view's
//   screen (plain_repaint_ms, plain_ratio);
// - Keystroke: one keystroke in the search field until the filtered first
//   screen is painted (goal 10 ms), against setting the same filter on the
//   playlist plus reading the first screen, and against one repaint of the
//   plain view's screen (plain_repaint_ms, plain_ratio);
// - ScrollPages: scrolling from top to bottom a page at a time, every page
//   painted, against reading each page's entries, and against the plain
//   view scrolled the same way. Goals: the mean page and the slowest page
//   at most the plain view's (mean_ratio, max_ratio at most 1). After each
//   page the unchanged screen is painted once more, timed apart, for
//   comparison (repaint_ms, plain_repaint_ms). Pages come as a held Page
//   Down key brings them, one every 40 ms at most: between two pages each
//   view's event loop runs, untimed, for the rest of those 40 ms or until
//   it has nothing left to do. A first, uncounted pass does the once-only
//   work (the list's sort as far as rows are read, the font's glyphs); its
//   figures are cold_ms and cold_max_page_ms.
// Reported: ms (the table), core_ms (the core alone), their difference
// (table_extra_ms) and, for scrolling, the slowest page (max_page_ms, and
// max_page_cpu_ms in the main thread's CPU time).
//
//   build/release/bench/table_bench
#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractEventDispatcher>
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "bench/support/stored_song_library.h"
#include "gui/common/qt_main_queue.h"
#include "gui/table/search_field.h"
#include "gui/table/song_columns.h"
#include "gui/table/song_list_controller.h"
#include "gui/table/song_table_model.h"
#include "gui/table/song_table_pane.h"
#include "gui/table/song_table_view.h"
#include "gui/table/sort_descriptors.h"
#include "core/linux/settings_file_preferences.h"
#include "gui/common/settings_observer.h"
#include "core/model/basic_playlist.h"
#include "core/model/sorted_song_array.h"
#include "tests/support/fake_app.h"

namespace {

using Clock = std::chrono::steady_clock;
using Tulk::SongEntry;

std::size_t const kSongs = 50000;

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double threadCpuMillis() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// Wall time and this thread's CPU time of one step: on a loaded machine the
// CPU time shows what the step costs when it does not wait for a core.
struct Stopwatch {
  Clock::time_point wall = Clock::now();
  double cpu = threadCpuMillis();
  void addTo(double& wallTotal, double& cpuTotal) const {
    wallTotal += millisSince(wall);
    cpuTotal += threadCpuMillis() - cpu;
  }
};

// The program's window around the table: a library playlist shown in a
// table of 1280 x 800, and, beside it, a second list over the same songs
// that the core-alone runs use.
struct Fixture {
  Fixture() {
    app = Tulk::FakeApp::install();
    settings = std::make_unique<Tulk::SettingsObserver>(boost::make_shared<Tulk::SettingsFilePreferences>(
        directory.filePath("settings.json").toStdString()));
    std::vector<SongEntry> const songs = Tulk::makeStoredSongLibrary(kSongs);
    shownList = boost::make_shared<Tulk::SortedSongArray>();
    shownList->addEntries(songs);
    coreList = boost::make_shared<Tulk::SortedSongArray>();
    coreList->addEntries(songs);
    shown = boost::make_shared<Tulk::BasicPlaylist>(boost::weak_ptr<Tulk::ISession>(), "Library",
                                                    "library", shownList);
    core = boost::make_shared<Tulk::BasicPlaylist>(boost::weak_ptr<Tulk::ISession>(), "Core",
                                                   "core", coreList);
    pane = std::make_unique<Tulk::SongTablePane>();
    field = std::make_unique<Tulk::SearchField>();
    pane->setSearchField(field.get());
    controller = std::make_unique<Tulk::SongListController>(app, *settings);
    controller->setView(pane.get());
    pane->resize(1280, 800);
    pane->show();
    controller->start();
    app->setCurrentPlaylist(shown, false);
    settle();
  }

  int visibleRows() const {
    return pane->table()->viewport()->height() / Tulk::SongTableView::kRowHeight + 1;
  }

  // What the core alone does for a screen: each row's entry and the texts
  // of the columns a row shows.
  void readRows(Tulk::ISongArray& list, int first, int count) {
    std::uint64_t const total = list.count();
    for (int row = first; row < first + count && static_cast<std::uint64_t>(row) < total; ++row) {
      SongEntry const entry = list.entryAt(row);
      if (!entry.song()) continue;
      benchmark::DoNotOptimize(entry.song()->stringForKey("title"));
      benchmark::DoNotOptimize(entry.song()->stringForKey("artist"));
      benchmark::DoNotOptimize(entry.song()->stringForKey("album"));
      benchmark::DoNotOptimize(entry.song()->uintForKey("durationMillis"));
    }
  }

  // A user clicks or types a few times a second: the background work of
  // the previous action finishes outside the timing.
  void settle() {
    Clock::time_point const start = Clock::now();
    while (millisSince(start) < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  void paint() { pane->table()->viewport()->repaint(); }

  // No search text in the table's field, no filter on the core's list.
  void clearSearch() {
    field->setText(QString());
    emit field->textEdited(QString());
    core->setFilterPredicate(Tulk::SongPredicate(std::string(), std::string()));
  }

  QTemporaryDir directory;
  boost::shared_ptr<Tulk::FakeApp> app;
  std::unique_ptr<Tulk::SettingsObserver> settings;
  boost::shared_ptr<Tulk::SortedSongArray> shownList, coreList;
  boost::shared_ptr<Tulk::BasicPlaylist> shown, core;
  std::unique_ptr<Tulk::SongTablePane> pane;
  std::unique_ptr<Tulk::SearchField> field;
  std::unique_ptr<Tulk::SongListController> controller;
};

// A table model as the Qt examples write one: every cell's text made
// beforehand and handed out as it is.
class PlainTableModel : public QAbstractTableModel {
 public:
  PlainTableModel(std::vector<std::vector<QString>> texts, std::vector<int> alignments)
      : _texts(std::move(texts)), _alignments(std::move(alignments)) {}

  int rowCount(QModelIndex const& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(_texts.size());
  }
  int columnCount(QModelIndex const& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(_alignments.size());
  }
  QVariant data(QModelIndex const& index, int role) const override {
    if (!index.isValid()) return QVariant();
    if (role == Qt::DisplayRole) return _texts[index.row()][index.column()];
    if (role == Qt::TextAlignmentRole) return _alignments[index.column()];
    return QVariant();
  }

 private:
  std::vector<std::vector<QString>> const _texts;
  std::vector<int> const _alignments;
};

// A plain QTableView beside the song table: the same rows and texts, the
// same columns at the same widths (hidden ones hidden), row height, font
// and size.
struct PlainTable {
  explicit PlainTable(Tulk::SongTableView& shown) {
    QAbstractItemModel* const songs = shown.model();
    int const rows = songs->rowCount();
    int const columns = songs->columnCount();
    std::vector<std::vector<QString>> texts(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
      texts[row].reserve(static_cast<std::size_t>(columns));
      for (int column = 0; column < columns; ++column)
        texts[row].push_back(shown.isColumnHidden(column)
                                 ? QString()
                                 : songs->index(row, column).data(Qt::DisplayRole).toString());
    }
    std::vector<int> alignments;
    for (int column = 0; column < columns; ++column)
      alignments.push_back(songs->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
    model = std::make_unique<PlainTableModel>(std::move(texts), std::move(alignments));
    view = std::make_unique<QTableView>();
    view->setModel(model.get());
    view->setFont(shown.font());
    view->verticalHeader()->setVisible(false);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setMinimumSectionSize(Tulk::SongTableView::kRowHeight);
    view->verticalHeader()->setDefaultSectionSize(Tulk::SongTableView::kRowHeight);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setAlternatingRowColors(true);
    view->setShowGrid(false);
    view->setWordWrap(false);
    for (int column = 0; column < columns; ++column) {
      view->setColumnHidden(column, shown.isColumnHidden(column));
      view->setColumnWidth(column, shown.columnWidth(column));
    }
    view->resize(shown.size());
    view->show();
  }

  void paint() { view->viewport()->repaint(); }

  std::unique_ptr<PlainTableModel> model;
  std::unique_ptr<QTableView> view;
};

// Scrolls a table from top to bottom a page at a time, painting every page.
// After each page the unchanged screen is painted once more, timed apart:
// the page and the repaint it is compared with see the same rows under the
// same load.
struct PageTimes {
  double total = 0, totalCpu = 0, slowest = 0, slowestCpu = 0, pages = 0;
  double repaint = 0, repaintCpu = 0;
  double mean() const { return total / std::max(1.0, pages); }
  double meanCpu() const { return totalCpu / std::max(1.0, pages); }
  double meanRepaint() const { return repaint / std::max(1.0, pages); }
  double meanRepaintCpu() const { return repaintCpu / std::max(1.0, pages); }
};

// How often a held key repeats (X's default: 25 times a second): no user
// brings pages faster, and the program's event loop runs between them.
std::chrono::milliseconds const kKeyRepeat(40);

// Runs the event loop until end, or until it has nothing left to do.
void idleUntil(Clock::time_point end) {
  QAbstractEventDispatcher* const dispatcher = QAbstractEventDispatcher::instance();
  while (Clock::now() < end && dispatcher->processEvents(QEventLoop::AllEvents)) {
  }
}

template <typename Paint>
void scrollThrough(QScrollBar* bar, Paint paint, PageTimes& times) {
  bar->setValue(0);
  paint();
  idleUntil(Clock::now() + kKeyRepeat);
  while (bar->value() < bar->maximum()) {
    Clock::time_point const start = Clock::now();
    double const cpuStart = threadCpuMillis();
    bar->setValue(bar->value() + bar->pageStep());
    paint();
    double const page = millisSince(start);
    double const pageCpu = threadCpuMillis() - cpuStart;
    times.total += page;
    times.totalCpu += pageCpu;
    times.slowest = std::max(times.slowest, page);
    times.slowestCpu = std::max(times.slowestCpu, pageCpu);
    times.pages += 1;
    Stopwatch again;
    paint();
    again.addTo(times.repaint, times.repaintCpu);
    idleUntil(start + kKeyRepeat);
  }
}

// Made on first use, ended before the application object.
std::unique_ptr<Fixture> sharedFixture;
std::unique_ptr<PlainTable> sharedPlain;

Fixture& fixture() {
  if (!sharedFixture) sharedFixture = std::make_unique<Fixture>();
  return *sharedFixture;
}

// The plain view beside the table as it shows the whole library now.
PlainTable& plainTable() {
  if (!sharedPlain) {
    sharedPlain = std::make_unique<PlainTable>(*fixture().pane->table());
    fixture().settle();
  }
  return *sharedPlain;
}

// One repaint of the plain view's first screen, for the cases that paint
// the table's first screen.
void repaintPlain(double& wall, double& cpu) {
  PlainTable& plain = plainTable();
  plain.view->verticalScrollBar()->setValue(0);
  QCoreApplication::processEvents();
  Stopwatch repaint;
  plain.paint();
  repaint.addTo(wall, cpu);
}

void reportAgainstPlain(benchmark::State& state, double ours, double plain, double plainCpu) {
  double const count = static_cast<double>(state.iterations());
  state.counters["plain_repaint_ms"] = plain / count;
  state.counters["plain_repaint_cpu_ms"] = plainCpu / count;
  state.counters["plain_ratio"] = ours / std::max(plain, 1e-9);
}

// The means per iteration of the table's and the core's wall and CPU times.
void report(benchmark::State& state, double ours, double core, double oursCpu, double coreCpu) {
  double const count = static_cast<double>(state.iterations());
  state.counters["ms"] = ours / count;
  state.counters["core_ms"] = core / count;
  state.counters["table_extra_ms"] = (ours - core) / count;
  state.counters["cpu_ms"] = oursCpu / count;
  state.counters["core_cpu_ms"] = coreCpu / count;
}

void HeaderClick(benchmark::State& state) {
  Fixture& f = fixture();
  char const* const keys[] = {"artist", "title", "album", "year", "genre", "creationDate"};
  f.clearSearch();
  f.settle();
  plainTable();
  double ours = 0, core = 0, oursCpu = 0, coreCpu = 0, click = 0, clickCpu = 0;
  double plain = 0, plainCpu = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    std::string const key = keys[i++ % 6];
    Stopwatch table;
    f.controller->headerClicked(Tulk::songColumnIndex(key));
    table.addTo(click, clickCpu);
    f.paint();
    table.addTo(ours, oursCpu);
    f.settle();

    Tulk::SortDescriptors const order = f.controller->storedSortOrder();
    f.coreList->setSortDescriptors(Tulk::SortedSongArray::sortDescriptorsForKey("title", true));
    f.readRows(*f.coreList, 0, 1);
    f.settle();
    Stopwatch alone;
    f.coreList->setSortDescriptors(order);
    f.readRows(*f.coreList, 0, f.visibleRows());
    alone.addTo(core, coreCpu);
    f.settle();
    repaintPlain(plain, plainCpu);
  }
  report(state, ours, core, oursCpu, coreCpu);
  reportAgainstPlain(state, ours, plain, plainCpu);
  // Of the table's time, the click's handling before the paint.
  state.counters["click_cpu_ms"] = clickCpu / static_cast<double>(state.iterations());
}

void Keystroke(benchmark::State& state) {
  Fixture& f = fixture();
  f.controller->sortByKey("artist", true);
  f.coreList->setSortDescriptors(f.controller->storedSortOrder());
  f.settle();
  // Typing a word letter by letter, then deleting it again.
  char const* const texts[] = {"s", "si", "sil", "silv", "silve", "silver",
                               "silve", "silv", "sil", "si", "s", ""};
  plainTable();
  double ours = 0, core = 0, oursCpu = 0, coreCpu = 0, plain = 0, plainCpu = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    std::string const text = texts[i++ % 12];
    QString const typed = QString::fromStdString(text);
    Stopwatch table;
    f.field->setText(typed);
    emit f.field->textEdited(typed);
    f.paint();
    table.addTo(ours, oursCpu);
    f.settle();

    Stopwatch alone;
    f.core->setFilterPredicate(Tulk::SongPredicate(std::string(), text));
    f.readRows(*f.coreList, 0, f.visibleRows());
    alone.addTo(core, coreCpu);
    f.settle();
    repaintPlain(plain, plainCpu);
  }
  report(state, ours, core, oursCpu, coreCpu);
  reportAgainstPlain(state, ours, plain, plainCpu);
}

void ScrollPages(benchmark::State& state) {
  Fixture& f = fixture();
  f.clearSearch();
  f.controller->sortByKey("album", true);
  f.coreList->setSortDescriptors(f.controller->storedSortOrder());
  f.readRows(*f.coreList, 0, 1);
  f.settle();
  // Beside the table in its new order.
  PlainTable plain(*f.pane->table());
  f.settle();
  QScrollBar* bar = f.pane->table()->verticalScrollBar();
  int const rowsPerPage = f.visibleRows() - 1;
  // A first pass through our table, not counted: it sorts the list's rows
  // as far as they are read, and draws the glyphs of the font the two views
  // share for the first time, so neither view pays for that once-only work.
  PageTimes coldOurs;
  scrollThrough(bar, [&f] { f.paint(); }, coldOurs);
  PageTimes ours, plainTimes;
  double core = 0, slowestCore = 0;
  for (auto _ : state) {
    scrollThrough(bar, [&f] { f.paint(); }, ours);
    scrollThrough(plain.view->verticalScrollBar(), [&plain] { plain.paint(); }, plainTimes);
    int const total = static_cast<int>(f.coreList->count());
    for (int first = 0; first < total; first += rowsPerPage) {
      Clock::time_point const start = Clock::now();
      f.readRows(*f.coreList, first, rowsPerPage + 1);
      double const page = millisSince(start);
      core += page;
      slowestCore = std::max(slowestCore, page);
    }
  }
  double const pages = std::max(1.0, ours.pages);
  state.counters["ms"] = ours.mean();
  state.counters["core_ms"] = core / pages;
  state.counters["table_extra_ms"] = (ours.total - core) / pages;
  state.counters["max_page_ms"] = ours.slowest;
  // This thread's CPU time: on a busy machine the wall time of a page also
  // counts the time the thread waited for a core.
  state.counters["cpu_ms"] = ours.meanCpu();
  state.counters["max_page_cpu_ms"] = ours.slowestCpu;
  state.counters["core_max_page_ms"] = slowestCore;
  state.counters["pages"] = ours.pages / static_cast<double>(state.iterations());
  // The first pass, for comparison.
  state.counters["cold_ms"] = coldOurs.mean();
  state.counters["cold_max_page_ms"] = coldOurs.slowest;
  // The plain view scrolled the same way, and the ratios the goals name.
  state.counters["plain_ms"] = plainTimes.mean();
  state.counters["plain_max_page_ms"] = plainTimes.slowest;
  state.counters["mean_ratio"] = ours.mean() / plainTimes.mean();
  state.counters["max_ratio"] = ours.slowest / plainTimes.slowest;
  state.counters["cpu_mean_ratio"] = ours.meanCpu() / plainTimes.meanCpu();
  state.counters["max_cpu_ratio"] = ours.slowestCpu / plainTimes.slowestCpu;
  state.counters["repaint_ms"] = ours.meanRepaint();
  state.counters["plain_repaint_ms"] = plainTimes.meanRepaint();
}

// Painting one unchanged screen of rows: the floor under every figure above.
void RepaintScreen(benchmark::State& state) {
  Fixture& f = fixture();
  f.settle();
  for (auto _ : state) f.paint();
}

BENCHMARK(RepaintScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(HeaderClick)->Unit(benchmark::kMillisecond)->Iterations(12)->UseRealTime();
BENCHMARK(Keystroke)->Unit(benchmark::kMillisecond)->Iterations(24)->UseRealTime();
BENCHMARK(ScrollPages)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  Tulk::QtMainQueue::install();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  sharedPlain.reset();
  sharedFixture.reset();
  Tulk::QtMainQueue::uninstall();
  return 0;
}
