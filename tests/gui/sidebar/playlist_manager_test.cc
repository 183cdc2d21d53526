// The sidebar in a window: following the current playlist, the selection
// rule, click timing, renaming, the context menu and its confirmation,
// startEditing, drops through the view.
#include "gui/sidebar/playlist_manager.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "gui/common/song_mime.h"
#include "gui/sidebar/playlist_view.h"
#include "gui/sidebar/sidebar_model.h"
#include "tests/gui/sidebar/playlist_manager_fixture.h"

namespace Tulk {
namespace {

class PlaylistManagerTest : public PlaylistManagerFixture {
 protected:
  void SetUp() override {
    makeManager();
    view.reset(new PlaylistView());
    view->resize(200, 400);
    manager->setView(view.get());
    tester.reset(new QAbstractItemModelTester(manager->model(),
                                              QAbstractItemModelTester::FailureReportingMode::Fatal));
    app->setCurrentPlaylist(all[1], false);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    manager->setupCategories();
    settle();
  }

  void TearDown() override {
    tester.reset();
    view.reset();
    manager.reset();
  }

  QPoint centre(int row) { return view->visualRect(manager->model()->index(row)).center(); }
  void click(int row) { QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(row)); }
  QLineEdit* editor() { return view->viewport()->findChild<QLineEdit*>(); }

  std::unique_ptr<PlaylistView> view;
  std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(PlaylistManagerTest, BuildsTheCategoriesAndHighlightsTheCurrentPlaylist) {
  EXPECT_EQ(manager->model()->rowCount(), 6);
  EXPECT_EQ(view->selectedRow(), 2);  // B, current before set-up
  app->setCurrentPlaylist(autos[0], false);
  settle();
  EXPECT_EQ(view->selectedRow(), 5);
  // A playlist without a row changes nothing.
  app->setCurrentPlaylist(stubPlaylist("elsewhere"), false);
  settle();
  EXPECT_EQ(view->selectedRow(), 5);
}

TEST_F(PlaylistManagerTest, TheSelectedRowStaysSelectedThroughUpdatesElseRowOne) {
  // C (row 5) selected; a new first playlist in "All" moves it to row 6.
  app->setCurrentPlaylist(autos[0], false);
  settle();
  session->setCategories({category("All", {stubPlaylist("n", "N"), all[0], all[1]}),
                          category("Auto Playlists", autos)});
  session->fireCategoriesChanged();
  settle();
  EXPECT_EQ(view->selectedRow(), 6);
  // C's category goes: row 1 is selected; the current playlist is not changed.
  std::size_t const calls = app->calls().size();
  session->setCategories({category("All", all)});
  session->fireCategoriesChanged();
  settle();
  EXPECT_EQ(view->selectedRow(), 1);
  EXPECT_EQ(app->calls().size(), calls);
}

TEST_F(PlaylistManagerTest, AClickAsksForThePlaylistAndTheRowFollowsTheAnswer) {
  std::size_t const calls = app->calls().size();
  click(1);
  ASSERT_EQ(app->calls().size(), calls + 1);
  EXPECT_EQ(app->calls().back(), "setCurrentPlaylist a noplay");
  EXPECT_EQ(view->selectedRow(), 2);  // not yet: the value has not come back
  settle();
  EXPECT_EQ(view->selectedRow(), 1);
  EXPECT_EQ(manager->lastSelectRequest(), now);
  // Headers select nothing and ask nothing.
  click(0);
  settle();
  EXPECT_EQ(view->selectedRow(), 1);
  EXPECT_EQ(app->calls().size(), calls + 1);
}

TEST_F(PlaylistManagerTest, DoubleClickPlaysAPlaylistAndIgnoresHeaders) {
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre(5));
  EXPECT_EQ(app->calls().back(), "setCurrentPlaylist c play");
  std::size_t const calls = app->calls().size();
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre(4));
  EXPECT_EQ(app->calls().size(), calls);
}

TEST_F(PlaylistManagerTest, ClickTimingOnTheSelectedRow) {
  all[1]->renamable = true;
  QSignalSpy adjust(manager.get(), &PlaylistManager::adjustCollectionRequested);
  // Before any select request the first click on the selected renamable row
  // renames at once.
  click(2);
  // The editor opens with the name selected.
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor() && editor()->selectedText() == "B"; }, 20000));
  QTest::keyClick(editor(), Qt::Key_Escape);
  settle();

  // A press on another row asks to select it; its own release does nothing.
  click(1);
  settle();
  EXPECT_EQ(view->selectedRow(), 1);
  EXPECT_EQ(adjust.count(), 0);
  all[0]->renamable = true;
  // Within 0.1 s: nothing.
  now += 0.05;
  click(1);
  EXPECT_EQ(adjust.count(), 0);
  EXPECT_EQ(editor(), nullptr);
  // Between 0.1 and 0.55 s: back to the whole list.
  now += 0.25;
  click(1);
  EXPECT_EQ(adjust.count(), 1);
  ASSERT_FALSE(all[0]->groupingsSet.empty());
  EXPECT_FALSE(all[0]->groupingsSet.back().isValid());
  EXPECT_EQ(editor(), nullptr);
  // After 0.55 s: the name goes into editing with its text selected; what is
  // typed goes to the playlist.
  now += 0.5;
  click(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor() && editor()->selectedText() == "A"; }, 20000));
  QTest::keyClicks(editor(), "Road trip");
  QTest::keyClick(editor(), Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !all[0]->names.empty(); }, 20000));
  settle();
  EXPECT_EQ(all[0]->names, (std::vector<std::string>{"Road trip"}));
  EXPECT_EQ(manager->model()->index(1).data().toString(), "Road trip");
  // A press on a header asks to select it too: a quick click there does
  // nothing, a slow one (more than 0.1 s) runs the current-row step, and
  // so does a click below the rows.
  now += 1;
  click(0);
  EXPECT_EQ(adjust.count(), 1);
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, centre(0));
  now += 0.2;
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, centre(0));
  EXPECT_EQ(adjust.count(), 2);
  now += 0.2;
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(20, view->viewport()->height() - 5));
  EXPECT_EQ(adjust.count(), 3);
}

TEST_F(PlaylistManagerTest, ContextMenuOffersThePlaylistsIntents) {
  auto plain = boost::make_shared<RecordingPlaylistIntent>("Play next", false);
  auto risky = boost::make_shared<RecordingPlaylistIntent>("Delete", true, "Delete %@ \"B\"?");
  all[1]->playlistIntents = {plain, risky};
  std::unique_ptr<QMenu> menu(manager->menuForRow(2));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->text(), "Play next");
  EXPECT_EQ(menu->actions()[1]->text(), "Delete");
  // No confirmation: applied at once, nobody asked.
  menu->actions()[0]->trigger();
  EXPECT_EQ(plain->applied, 1);
  EXPECT_TRUE(confirmations.empty());
  // "No" applies nothing; the text is passed as it is.
  confirmAnswer = false;
  menu->actions()[1]->trigger();
  EXPECT_EQ(risky->applied, 0);
  EXPECT_EQ(confirmations, (std::vector<std::string>{"Delete %@ \"B\"?"}));
  confirmAnswer = true;
  menu->actions()[1]->trigger();
  EXPECT_EQ(risky->applied, 1);
  // Headers and spacers give no menu and leave the intents as they were; a
  // playlist without intents gives none.
  EXPECT_EQ(manager->menuForRow(0), nullptr);
  EXPECT_EQ(manager->menuForRow(3), nullptr);
  manager->menuItem(0);
  EXPECT_EQ(plain->applied, 2);
  EXPECT_EQ(manager->menuForRow(1), nullptr);
  manager->menuItem(0);
  EXPECT_EQ(plain->applied, 2);
}

TEST_F(PlaylistManagerTest, TheConfirmationIsAMessageBoxWithSureAndNo) {
  manager->setConfirmation(PlaylistManager::Confirmation());  // replaced below
  manager.reset(new PlaylistManager(app, session));  // the real confirmation
  manager->setView(view.get());
  manager->setupCategories();
  settle();
  auto risky = boost::make_shared<RecordingPlaylistIntent>("Delete", true, "Delete <b>B</b>?");
  all[1]->playlistIntents = {risky};
  std::unique_ptr<QMenu> menu(manager->menuForRow(2));
  ASSERT_NE(menu, nullptr);
  for (QString const& answer : {QString("No"), QString("Sure")}) {
    std::string title, text;
    QTimer::singleShot(100, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      title = box->windowTitle().toStdString();
      text = box->text().toStdString();
      EXPECT_EQ(box->textFormat(), Qt::PlainText);
      EXPECT_EQ(box->defaultButton()->text(), "Sure");
      for (QAbstractButton* button : box->buttons())
        if (button->text() == answer) button->click();
    });
    menu->actions()[0]->trigger();
    EXPECT_EQ(title, "Alert");
    EXPECT_EQ(text, "Delete <b>B</b>?");
  }
  EXPECT_EQ(risky->applied, 1);
}

TEST_F(PlaylistManagerTest, StartEditingARowThatExistsStartsAtOnce) {
  all[0]->renamable = true;
  manager->startEditing(all[0]);
  ASSERT_NE(editor(), nullptr);
  EXPECT_EQ(editor()->selectedText(), "A");
}

TEST_F(PlaylistManagerTest, ABlankNameEndsTheEditWithTheOldNameKept) {
  all[0]->renamable = true;
  for (char const* typed : {"", "   "}) {
    manager->startEditing(all[0]);
    ASSERT_NE(editor(), nullptr);
    QTest::keyClick(editor(), Qt::Key_Backspace);
    QTest::keyClicks(editor(), typed);
    QTest::keyClick(editor(), Qt::Key_Return);
    settle();
    EXPECT_EQ(editor(), nullptr) << "typed '" << typed << "'";
    EXPECT_TRUE(all[0]->names.empty()) << "typed '" << typed << "'";
    EXPECT_EQ(manager->model()->index(1).data().toString(), "A");
  }
}

TEST_F(PlaylistManagerTest, StartEditingANewPlaylistWaitsForItsRowAndTheSlide) {
  P const made = stubPlaylist("new", "Untitled");
  made->renamable = true;
  // The session asks before its categories hold the playlist.
  manager->startEditing(made);
  settle();
  EXPECT_EQ(editor(), nullptr);
  session->setCategories({category("All", {all[0], all[1], made}), category("Auto Playlists", autos)});
  QElapsedTimer sinceChange;
  sinceChange.start();
  session->fireCategoriesChanged();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return manager->model()->index(3).data().toString() == "Untitled"; }, 20000));
  EXPECT_EQ(editor(), nullptr);  // the row slides in first
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor() != nullptr; }, 20000));
  EXPECT_GE(sinceChange.elapsed(), 290);
  EXPECT_EQ(editor()->selectedText(), "Untitled");
}

TEST_F(PlaylistManagerTest, StartEditingAPlaylistInNoCategoryEditsNothing) {
  P const stray = stubPlaylist("stray", "Stray");
  stray->renamable = true;
  manager->startEditing(stray);
  session->fireCategoriesChanged();
  settle();
  // An edit would start once the slide-in is over: a timer of the same
  // length started after it fires after it (Qt fires timers in order of
  // their due time).
  bool slideOver = false;
  QTimer::singleShot(PlaylistManager::kAnimationMilliseconds, manager.get(),
                     [&slideOver] { slideOver = true; });
  ASSERT_TRUE(waitFor([&] { return slideOver; }));
  settle();
  EXPECT_EQ(editor(), nullptr);
}

// Names that do not fit are cut short: the sidebar never scrolls sideways,
// whatever width it had when its rows were laid out.
TEST_F(PlaylistManagerTest, NoSidewaysScrollBarAfterTheSidebarNarrows) {
  struct Case {
    char const* what;
    int playlists;  // in "All"
    QSize size;
  };
  Case const cases[] = {
      {"narrower, the rows as they were", 2, QSize(130, 400)},
      {"wider", 2, QSize(260, 400)},
      {"more rows than it has room for, which brings the vertical bar", 40, QSize(200, 400)},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    view->resize(200, 400);
    std::vector<P> playlists;
    for (int i = 0; i < c.playlists; ++i)
      playlists.push_back(stubPlaylist("p" + std::to_string(i), "Playlist " + std::to_string(i)));
    session->setCategories({category("All", playlists), category("Auto Playlists", autos)});
    session->fireCategoriesChanged();
    settle();
    view->doItemsLayout();
    view->resize(c.size);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->size() == c.size; }, 20000));
    settle();
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
  }
}

TEST_F(PlaylistManagerTest, DropsThroughTheViewLandOnPlaylistRowsOnly) {
  all[0]->dropIntent = boost::make_shared<RecordingSongIntent>();
  autos[0]->dropIntent = boost::make_shared<RecordingSongIntent>();
  app->dragManager().setDraggedSongs(boost::shared_ptr<ISongArray>(),
                                     {SongEntry(boost::shared_ptr<ISong>(), "e1")});
  auto drop = [&](QPoint at) {
    QMimeData data;
    data.setData(QString::fromLatin1(kSongMimeType), "e1\n");
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QDropEvent dropEvent(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &dropEvent);
    return dropEvent.isAccepted();
  };
  // On A, near its top edge (between rows for a list that inserts).
  QRect const a = view->visualRect(manager->model()->index(1));
  EXPECT_TRUE(drop(QPoint(a.center().x(), a.top() + 1)));
  ASSERT_EQ(all[0]->dropIntent->applied.size(), 1u);
  // On the header above C: refused.
  drop(centre(4));
  EXPECT_TRUE(autos[0]->dropIntent->applied.empty());
}

}  // namespace
}  // namespace Tulk
