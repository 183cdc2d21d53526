// What the song table shows after a scroll is what painting that place
// afresh shows: after each change the program may make between two scrolls
// (a note above the table, a wider window, the other theme, a column hidden
// or shown, another font) and with none, the program goes idle, then the
// table scrolls by a Page Down, a wheel page or a few wheel notches, and
// the screen's pixels are compared with a fresh paint of the table. In both
// themes, at the usual and at twice the scale, each on a display of its own
// (the test program runs again there).
#include <functional>
#include <memory>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "gui/look/theme_change.h"
#include "gui/look/theme_manager.h"
#include "gui/table/song_columns.h"
#include "gui/table/song_table_model.h"
#include "gui/table/song_table_view.h"
#include "tests/gui/event_loop_wait.h"
#include "tests/gui/support/private_display.h"
#include "tests/gui/table/table_fixture.h"

namespace Tulk {
namespace {

// Set in the runs of this program on a display of their own.
char const kOnADisplayOfItsOwn[] = "TULK_TEST_TABLE_ON_A_DISPLAY_OF_ITS_OWN";

char const kLight[] = "ThemeCocoa";
char const kDark[] = "ThemeModernDark";

// A window as the program's: a note that may show above the table, and the
// table below it, filling the rest.
struct Scene {
  explicit Scene(SongTableModel* model) {
    window.setGeometry(100, 100, 900, 330);
    QVBoxLayout* const layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    note = new QLabel(QStringLiteral("Playback stopped: the song could not be loaded."));
    note->setMinimumHeight(40);
    note->hide();
    table = new SongTableView;
    layout->addWidget(note);
    layout->addWidget(table);
    table->setSongModel(model);
    // As the program scrolls it: a pixel at a time.
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A column the user hid, to show again.
    table->setColumnHidden(songColumnIndex("genre"), true);
    table->installEventFilter(&shield);
    table->viewport()->installEventFilter(&shield);
  }
  ~Scene() {
    table->removeEventFilter(&shield);
    table->viewport()->removeEventFilter(&shield);
  }

  QWidget window;
  QLabel* note;
  SongTableView* table;
  PointerShield shield;
};

class ScrolledPageTest : public ::testing::TestWithParam<char const*> {
 protected:
  void SetUp() override {
    if (!qEnvironmentVariableIsSet(kOnADisplayOfItsOwn))
      GTEST_SKIP() << "runs on a display of its own (ScrolledPageDisplayTest)";
    app = TableApp::install();
    list = listOf(numberedSongs(kSongs));
    model.setContent(list);
    QCursor::setPos(0, 0);
    chooseTheme(GetParam());
  }

  void TearDown() override {
    if (!app) return;
    ThemeManager::setThemeNameSource(nullptr);
    applyVisualThemeChange();
    IApp::setInstance(nullptr);
  }

  static void chooseTheme(QString const& name) {
    ThemeManager::setThemeNameSource([name] { return name; });
    applyVisualThemeChange();
  }

  // Until nothing is left for the program to do while idle: what the
  // change posted and what the table does ahead of the next scroll.
  static bool idle(SongTableView* table) {
    for (int round = 0; round < 3; ++round) {
      if (!waitFor([table] { return !table->layingOutAhead(); })) return false;
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
    return !table->layingOutAhead();
  }

  // What the screen shows of the table's viewport. Alone on its display,
  // the window shows as painted. (The window's own pixels would not do: a
  // scroll moves them on the display server, and at twice the scale they
  // may only be read while the window paints.)
  static QImage shown(Scene& scene) {
    QWidget* const viewport = scene.table->viewport();
    QPoint const at = viewport->mapTo(&scene.window, QPoint());
    QSize const size = viewport->size();
    return scene.window.screen()
        ->grabWindow(scene.window.winId(), at.x(), at.y(), size.width(), size.height())
        .toImage();
  }

  static void wheel(Scene& scene, int notches, Qt::KeyboardModifiers modifiers) {
    QWidget* const viewport = scene.table->viewport();
    QPoint const at(viewport->width() / 2, viewport->height() / 2);
    for (int notch = 0; notch < notches; ++notch) {
      QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                        modifiers, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(viewport, &event);
      // Each notch paints before the next comes, as from a real wheel.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
  }

  static int const kSongs = 400;
  boost::shared_ptr<TableApp> app;
  boost::shared_ptr<SortedSongArray> list;
  SongTableModel model;
};

TEST_P(ScrolledPageTest, AfterAnyChangeAScrollShowsTheRowsAsPaintedAfresh) {
  struct Change {
    char const* name;
    std::function<void(Scene&)> make;
  };
  QString const otherTheme = QString::fromLatin1(GetParam()) == kLight ? kDark : kLight;
  Change const changes[] = {
      {"nothing changed", [](Scene&) {}},
      {"a note above the table", [](Scene& scene) { scene.note->show(); }},
      {"the window wider",
       [](Scene& scene) {
         scene.window.resize(scene.window.width() + 160, scene.window.height());
       }},
      {"the other theme", [&](Scene&) { chooseTheme(otherTheme); }},
      {"a column hidden",
       [](Scene& scene) { scene.table->setColumnHidden(songColumnIndex("artist"), true); }},
      {"a column shown",
       [](Scene& scene) { scene.table->setColumnHidden(songColumnIndex("genre"), false); }},
      {"another font",
       [](Scene& scene) {
         QFont font = scene.table->font();
         font.setPointSizeF(font.pointSizeF() + 2);
         scene.table->setFont(font);
       }},
  };
  struct Scroll {
    char const* name;
    std::function<void(Scene&)> run;
  };
  Scroll const scrolls[] = {
      {"Page Down",
       [](Scene& scene) {
         scene.shield.open = true;
         QTest::keyClick(scene.table, Qt::Key_PageDown);
         scene.shield.open = false;
       }},
      // The scroll bar takes a wheel with Control as a page.
      {"a wheel page", [](Scene& scene) { wheel(scene, 1, Qt::ControlModifier); }},
      {"wheel notches", [](Scene& scene) { wheel(scene, 4, Qt::NoModifier); }},
  };
  for (Change const& change : changes) {
    for (Scroll const& scroll : scrolls) {
      SCOPED_TRACE(std::string(change.name) + ", then " + scroll.name);
      chooseTheme(GetParam());
      Scene scene(&model);
      scene.window.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.window));
      // The keyboard on the last row on screen, nothing chosen: a Page Down
      // brings the next page.
      SongTableView* const table = scene.table;
      table->selectRowsInOrder({}, table->rowAt(table->viewport()->height() - 1));
      ASSERT_TRUE(idle(table));
      change.make(scene);
      ASSERT_TRUE(idle(table));
      int const before = table->verticalScrollBar()->value();
      scroll.run(scene);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
      ASSERT_GT(table->verticalScrollBar()->value(), before) << "scrolled";
      QImage const onScreen = shown(scene);
      ASSERT_FALSE(onScreen.isNull());
      QImage const fresh = table->viewport()->grab().toImage();
      EXPECT_TRUE(onScreen.convertToFormat(fresh.format()) == fresh)
          << "rows " << table->rowAt(0) << " to "
          << table->rowAt(table->viewport()->height() - 1) << " show otherwise";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, ScrolledPageTest, ::testing::Values(kLight, kDark),
                         [](::testing::TestParamInfo<char const*> const& info) {
                           return std::string(info.param);
                         });

// The runs of the test above, each on an X server of its own at a scale.
class ScrolledPageDisplayTest : public ::testing::TestWithParam<char const*> {};

TEST_P(ScrolledPageDisplayTest, AScrollShowsTheRowsAsPaintedAfresh) {
  if (qEnvironmentVariableIsSet(kOnADisplayOfItsOwn)) GTEST_SKIP() << "a run on its own display";
  PrivateDisplay::Options options;
  options.screen = QSize(2400, 1200);
  PrivateDisplay display(options);
  if (!display.running()) GTEST_SKIP() << "no X server: " << display.failure().toStdString();
  PrivateDisplay::TestRun const run =
      display.runTests("Themes/ScrolledPageTest.*", "Themes/ScrolledPageTest", GetParam(),
                       kOnADisplayOfItsOwn);
  EXPECT_TRUE(run.passed) << run.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scales, ScrolledPageDisplayTest, ::testing::Values("1", "2"),
                         [](::testing::TestParamInfo<char const*> const& info) {
                           return std::string("Scale") + info.param;
                         });

}  // namespace
}  // namespace Tulk
