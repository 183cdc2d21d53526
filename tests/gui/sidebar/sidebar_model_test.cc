// The sidebar model: incremental updates from category changes (a table of
// changes and the rows they give), rows kept in the wanted order, drops,
// renaming.
#include "gui/sidebar/sidebar_model.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "gui/common/song_mime.h"
#include "gui/sidebar/click_timing.h"
#include "gui/sidebar/sidebar_delegate.h"
#include "tests/gui/sidebar/sidebar_doubles.h"
#include "tests/support/fake_app.h"

namespace Tulk {
namespace {

// Feeds hand-made category lists to a SidebarModel and compares the rows, return values and
// signals that come out. The update tests call update twice, once on an empty model to build the
// starting rows and once with the changed lists, and attach their signal spies in between so that
// only the second call is judged. Each of them runs with a QAbstractItemModelTester in fatal mode,
// which ends the run if the model's signals and its rows disagree. The other tests hand the model
// drops and new names, call the click timing and row height functions directly, and paint one row
// with the delegate into an image.
typedef boost::shared_ptr<StubPlaylist> P;

// Shared playlists, so that a case can name the same playlist twice.
P const A = stubPlaylist("a", "A");
P const B = stubPlaylist("b", "B");
P const C = stubPlaylist("c", "C");
P const D = stubPlaylist("d", "D");
// X turns up in the later lists only, as the newcomer. These playlists live for the whole run, so
// a test that needs a rename or an intent makes its own.
P const X = stubPlaylist("x", "X");

// Every call wraps the playlists afresh, so two results for the same playlists share no wrapper
// pointer. Tests use this to tell a row that kept its wrapper from one that took the new one.
SidebarTree::Wanted wanted(std::vector<std::pair<std::string, std::vector<P>>> const& categories) {
  SidebarTree::Wanted result;
  for (auto const& category : categories) {
    // The order of the categories is held here alone, as playlists is keyed by name. Names must
    // therefore differ within a case: a repeated one would overwrite the first one's list.
    result.categories.push_back(category.first);
    std::vector<PlaylistWrapperPtr> wrappers;
    for (P const& playlist : category.second)
      wrappers.push_back(std::make_shared<PlaylistWrapper>(playlist));
    result.playlists[category.first] = wrappers;
  }
  return result;
}

// Headers as shown (upper case), spacers as "-", playlists by name.
std::vector<std::string> rows(SidebarModel const& model) {
  std::vector<std::string> result;
  for (int row = 0; row < model.rowCount(); ++row) {
    QModelIndex const index = model.index(row);
    // A spacer is known by its kind, so the result does not depend on what text it gives for
    // display.
    int const kind = index.data(SidebarModel::KindRole).toInt();
    if (kind == SidebarTree::Spacer)
      result.push_back("-");
    else
      result.push_back(index.data().toString().toStdString());
  }
  return result;
}

// The model is built from before and then updated to after; rows is what it shows at the end, and
// changed is what the second update returns.
struct UpdateCase {
  char const* what;
  std::vector<std::pair<std::string, std::vector<P>>> before;
  std::vector<std::pair<std::string, std::vector<P>>> after;
  std::vector<std::string> rows;
  bool changed;
};

// A spacer belongs to the category below it. With "All", "Mine" and "Auto" the rows start as ALL,
// A, spacer, MINE, B, spacer, AUTO, C; when "Mine" goes it takes rows 2 to 4, and the spacer of
// AUTO stays. By the same rule, losing the first category leaves a spacer at row 0, though a first
// build puts none there.
TEST(SidebarModelTest, CategoryChangesGiveTheseRowsWithoutAReset) {
  // In the list A, A, X the second A gets no row of its own. X then asks for index 2 in a category
  // that has one playlist row, and is appended.
  std::vector<UpdateCase> const cases = {
      {"first build: no spacer before the first header",
       {},
       {{"All", {A, B}}, {"Auto Playlists", {C}}},
       {"ALL", "A", "B", "-", "AUTO PLAYLISTS", "C"},
       true},
      {"the first category vanishes: the spacer before the second stays first",
       {{"All", {A, B}}, {"Auto Playlists", {C}}},
       {{"Auto Playlists", {C}}},
       {"-", "AUTO PLAYLISTS", "C"},
       true},
      {"a middle category takes its rows and the spacer before it",
       {{"All", {A}}, {"Mine", {B}}, {"Auto", {C}}},
       {{"All", {A}}, {"Auto", {C}}},
       {"ALL", "A", "-", "AUTO", "C"},
       true},
      {"a new category listed first goes first, a spacer after it",
       {{"All", {A, B}}, {"Auto Playlists", {C}}},
       {{"New", {D}}, {"All", {A, B}}, {"Auto Playlists", {C}}},
       {"NEW", "D", "-", "ALL", "A", "B", "-", "AUTO PLAYLISTS", "C"},
       true},
      {"a new category listed last goes last, after a spacer",
       {{"All", {A, B}}},
       {{"All", {A, B}}, {"New", {D}}},
       {"ALL", "A", "B", "-", "NEW", "D"},
       true},
      {"a category renamed by the sign-in keeps its place among the others",
       {{"All", {A}}, {"Playlists", {B}}, {"Instant Mix", {}}, {"Auto Playlists", {C}}},
       {{"All", {A}}, {"Playlists", {B}}, {"Radio", {D}}, {"Auto Playlists", {C}}},
       {"ALL", "A", "-", "PLAYLISTS", "B", "-", "RADIO", "D", "-", "AUTO PLAYLISTS", "C"},
       true},
      {"a new playlist at index j goes to j",
       {{"All", {A, B}}},
       {{"All", {A, X, B}}},
       {"ALL", "A", "X", "B"},
       true},
      {"a new playlist past the category's rows goes to the end",
       {{"All", {A}}},
       {{"All", {A, A, X}}},
       {"ALL", "A", "X"},
       true},
      {"rows shown follow the core's order when it changes",
       {{"All", {A, B, C}}},
       {{"All", {C, B, A}}},
       {"ALL", "C", "B", "A"},
       true},
      {"removed playlists go, the others stay",
       {{"All", {A, B, C, D}}},
       {{"All", {A, D}}},
       {"ALL", "A", "D"},
       true},
      {"a category without playlists still shows its header",
       {{"All", {A}}},
       {{"All", {A}}, {"Empty", {}}},
       {"ALL", "A", "-", "EMPTY"},
       true},
      {"nothing changed",
       {{"All", {A}}},
       {{"All", {A}}},
       {"ALL", "A"},
       false},
  };
  auto app = FakeApp::install();
  for (UpdateCase const& c : cases) {
    SCOPED_TRACE(c.what);
    SidebarModel model(app);
    // Declared after the model, so it is destroyed first and never watches a model that is gone.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.update(wanted(c.before));
    // A reset would invalidate the persistent indexes and with them the view's selection, so the
    // update has to get by with inserts, removals and moves.
    QSignalSpy resets(&model, &QAbstractItemModel::modelAboutToBeReset);
    EXPECT_EQ(model.update(wanted(c.after)), c.changed);
    EXPECT_EQ(rows(model), c.rows);
    EXPECT_EQ(resets.count(), 0);
  }
}

// A renamed playlist (same id, new name) is placed where the core's
// name order puts it, by one row move; its row then holds the new wrapper.
struct RenameCase {
  char const* what;
  std::vector<P> before;
  std::vector<P> after;  // the core's order after the rename
  std::vector<std::string> rows;
  // Counts rowsMoved signals; rows that come or go are not part of it.
  int moves;
};

TEST(SidebarModelTest, ARenamedPlaylistMovesToItsPlaceByOneRowMove) {
  // One id under four names: the model is expected to take these for the same playlist. The pairs
  // with the ids "r1" and "r2" below work the same way.
  P const old = stubPlaylist("r", "Bravo");
  P const later = stubPlaylist("r", "Zulu");
  P const earlier = stubPlaylist("r", "0 First");
  P const same = stubPlaylist("r", "Bravo 2");
  P const first = stubPlaylist("r1", "Yankee");
  P const second = stubPlaylist("r2", "Xray");
  P const firstRenamed = stubPlaylist("r1", "C2");
  P const secondRenamed = stubPlaylist("r2", "B2");
  // When A goes while Bravo becomes Zulu, A leaves by a removal and the one move takes the renamed
  // row past C. With two renamed, Yankee, Xray, A has to become A, B2, C2: both pass A and also
  // change places with each other, so two moves are the fewest possible.
  std::vector<RenameCase> const cases = {
      {"renamed to sort last", {A, old, C, D}, {A, C, D, later}, {"ALL", "A", "C", "D", "Zulu"}, 1},
      {"renamed to sort first", {A, C, old}, {earlier, A, C}, {"ALL", "0 First", "A", "C"}, 1},
      {"renamed in place", {A, old, C}, {A, same, C}, {"ALL", "A", "Bravo 2", "C"}, 0},
      {"renamed while another playlist comes", {old, C}, {C, X, later},
       {"ALL", "C", "X", "Zulu"}, 1},
      {"renamed while another goes", {A, old, C}, {C, later}, {"ALL", "C", "Zulu"}, 1},
      {"two renamed at once, as a refresh brings them", {first, second, A},
       {A, secondRenamed, firstRenamed}, {"ALL", "A", "B2", "C2"}, 2},
  };
  auto app = FakeApp::install();
  for (RenameCase const& c : cases) {
    SCOPED_TRACE(c.what);
    SidebarModel model(app);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.update(wanted({{"All", c.before}}));
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy resets(&model, &QAbstractItemModel::modelAboutToBeReset);
    model.update(wanted({{"All", c.after}}));
    EXPECT_EQ(rows(model), c.rows);
    EXPECT_EQ(moved.count(), c.moves);
    EXPECT_EQ(resets.count(), 0);
    // The rows took the new wrappers: the next update with the same names
    // moves nothing.
    for (int row = 1; row < model.rowCount(); ++row)
      EXPECT_EQ(model.tree().playlist(row)->name(), model.tree().playlist(row)->playlist()->name());
    // The same names arrive in new wrappers here, and update must still report that nothing
    // changed.
    QSignalSpy again(&model, &QAbstractItemModel::rowsMoved);
    EXPECT_FALSE(model.update(wanted({{"All", c.after}})));
    EXPECT_EQ(again.count(), 0);
  }
}

// Rows out of the wanted order, whatever put them there (a rename the row
// was made after, the core reordering), end in the wanted order by row
// moves: the rows already in order stay, a renamed row is always the one
// that moves, and every row that stays keeps its index, so the view keeps
// its selection on it.
struct OrderCase {
  char const* what;
  std::vector<std::pair<std::string, std::vector<P>>> before;
  std::vector<std::pair<std::string, std::vector<P>>> after;
  std::vector<std::string> rows;
  std::vector<std::string> moved;  // the rows moved, in turn
};

// Comparing the rows alone would not show how they got there: B, C, D, A becomes A, B, C, D by
// moving A once or by moving the other three. The list of moved names settles it, and here it
// holds just A.
TEST(SidebarModelTest, RowsEndInTheWantedOrderByMovingOnlyThoseOutOfIt) {
  // Already named Mike when its row was made, but placed by its old name,
  // which sorted before C.
  P const late = stubPlaylist("m", "Mike");
  P const old = stubPlaylist("r", "Bravo");
  P const renamed = stubPlaylist("r", "Zulu");
  P const first = stubPlaylist("r", "0 First");
  // For A, Bravo to 0 First, A either row could move with the same result, and the renamed one is
  // expected to. In the last case A is in both categories, so its row has to be looked for within
  // its own category.
  std::vector<OrderCase> const cases = {
      {"a row made after a rename but placed by the old name",
       {{"All", {A, late, C, D}}},
       {{"All", {A, C, D, late}}},
       {"ALL", "A", "C", "D", "Mike"},
       {"Mike"}},
      {"the core's order changes with the names as they were",
       {{"All", {B, C, D, A}}},
       {{"All", {A, B, C, D}}},
       {"ALL", "A", "B", "C", "D"},
       {"A"}},
      {"a misplaced row and a renamed row at once",
       {{"All", {late, A, old, C}}},
       {{"All", {A, C, late, renamed}}},
       {"ALL", "A", "C", "Mike", "Zulu"},
       {"Mike", "Zulu"}},
      {"the renamed row moves rather than the one it passes",
       {{"All", {A, old}}},
       {{"All", {first, A}}},
       {"ALL", "0 First", "A"},
       {"0 First"}},
      {"a misplaced row while another comes and another goes",
       {{"All", {D, A, B, C}}},
       {{"All", {A, C, D, X}}},
       {"ALL", "A", "C", "D", "X"},
       {"D"}},
      {"a misplaced row in a later category",
       {{"All", {A, B}}, {"Auto", {D, A, C}}},
       {{"All", {A, B}}, {"Auto", {A, C, D}}},
       {"ALL", "A", "B", "-", "AUTO", "A", "C", "D"},
       {"D"}},
  };
  auto app = FakeApp::install();
  for (OrderCase const& c : cases) {
    SCOPED_TRACE(c.what);
    SidebarModel model(app);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.update(wanted(c.before));
    // Qt carries a persistent index along when its row moves and invalidates it when the row is
    // removed. Each is stored with the wrapper its row had, so the test can check afterwards that
    // it still points to the same playlist. Headers and spacers have no wrapper and are passed
    // over.
    std::vector<std::pair<QPersistentModelIndex, PlaylistWrapperPtr>> held;
    for (int row = 0; row < model.rowCount(); ++row)
      if (PlaylistWrapperPtr const wrapper = model.tree().playlist(row))
        held.emplace_back(QPersistentModelIndex(model.index(row)), wrapper);
    std::vector<std::string> moved;
    // The names are read before the rows leave their old places. Since the table expects the new
    // names, "Zulu" and "0 First", a renamed row must already hold its new wrapper when its move
    // is announced.
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeMoved,
                     [&](QModelIndex const&, int first, int last) {
                       for (int row = first; row <= last; ++row)
                         moved.push_back(model.index(row).data().toString().toStdString());
                     });
    QSignalSpy resets(&model, &QAbstractItemModel::modelAboutToBeReset);
    EXPECT_TRUE(model.update(wanted(c.after)));
    EXPECT_EQ(rows(model), c.rows);
    EXPECT_EQ(moved, c.moved);
    EXPECT_EQ(resets.count(), 0);
    SidebarTree::Wanted const after = wanted(c.after);
    for (auto const& entry : held) {
      // A playlist that is no longer wanted has rightly lost its row, as B does when D, A, B, C
      // becomes A, C, D, X. The search covers all categories, which is enough while no case moves
      // a playlist from one category to another.
      bool stillWanted = false;
      for (auto const& category : after.playlists)
        for (PlaylistWrapperPtr const& wrapper : category.second)
          stillWanted = stillWanted || wrapper->isEqual(*entry.second);
      if (!stillWanted) continue;
      std::string const name = entry.second->name();
      // Ends the test on failure, as the next check takes its row number from this index.
      ASSERT_TRUE(entry.first.isValid()) << name;
      EXPECT_TRUE(model.tree().playlist(entry.first.row())->isEqual(*entry.second)) << name;
    }
    // In order now: the same wanted rows again move nothing.
    moved.clear();
    EXPECT_FALSE(model.update(wanted(c.after)));
    EXPECT_TRUE(moved.empty());
  }
}

TEST(SidebarModelTest, RowsThatStayUnrenamedKeepTheirWrapper) {
  auto app = FakeApp::install();
  SidebarModel model(app);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.update(wanted({{"All", {A, B}}}));
  // Row 2 is B, after the header and A. The second update offers a different wrapper for B, so
  // equal pointers at the end prove that the model kept its own.
  PlaylistWrapperPtr const wrapper = model.tree().playlist(2);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  EXPECT_FALSE(model.update(wanted({{"All", {A, B}}})));
  EXPECT_EQ(inserted.count(), 0);
  EXPECT_EQ(removed.count(), 0);
  EXPECT_EQ(model.tree().playlist(2), wrapper);
}

TEST(SidebarModelTest, InsertsAndRemovesAreSignalledRowByRow) {
  auto app = FakeApp::install();
  SidebarModel model(app);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Seven rows: 0 ALL, 1 A, 2 B, 3 C, 4 spacer, 5 AUTO, 6 D.
  model.update(wanted({{"All", {A, B, C}}, {"Auto", {D}}}));
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  // B goes (row 2), X comes at index 2 of the new list (row 3 after B left),
  // "Auto" goes with the spacer before it (rows 4 to 6 at that time).
  model.update(wanted({{"All", {A, C, X}}}));
  // Arguments 1 and 2 of these signals are the first and last row. The numbers also pin the order
  // of the steps: B's removal moves the spacer, AUTO and D up to rows 3 to 5, and only X's
  // insertion at row 3 brings them back to 4 to 6. Dropping the category before inserting X would
  // report 3 to 5.
  ASSERT_EQ(removed.count(), 2);
  EXPECT_EQ(removed[0][1].toInt(), 2);
  EXPECT_EQ(removed[0][2].toInt(), 2);
  EXPECT_EQ(removed[1][1].toInt(), 4);
  EXPECT_EQ(removed[1][2].toInt(), 6);
  ASSERT_EQ(inserted.count(), 1);
  EXPECT_EQ(inserted[0][1].toInt(), 3);
  EXPECT_EQ(rows(model), (std::vector<std::string>{"ALL", "A", "C", "X"}));
}

TEST(SidebarModelTest, SongsDropOnPlaylistsThatOfferAnIntentOnly) {
  auto app = FakeApp::install();
  SidebarModel model(app);
  P const takes = stubPlaylist("takes", "Takes");
  takes->dropIntent = boost::make_shared<RecordingSongIntent>();
  P const refuses = stubPlaylist("refuses", "Refuses");
  // The same playlist is listed in both categories, so the header in row 4 has a willing playlist
  // right below it.
  model.update(wanted({{"All", {takes, refuses}}, {"Auto", {takes}}}));
  // Rows: 0 ALL, 1 Takes, 2 Refuses, 3 spacer, 4 AUTO, 5 Takes.
  std::vector<SongEntry> const dragged = {SongEntry(boost::shared_ptr<ISong>(), "entry-1")};
  // The entries go to the drag manager, while the mime data below carries only the id as text. An
  // accepted drop must reach the intent with these very entries.
  app->dragManager().setDraggedSongs(boost::shared_ptr<ISongArray>(), dragged);
  QMimeData songs;
  songs.setData(QString::fromLatin1(kSongMimeType), "entry-1\n");
  QMimeData text;
  text.setText("entry-1");

  // Follows Qt's drop convention: row -1 with a valid parent is on that item, a row with no parent
  // is between rows, and -1 with no parent is the empty space below.
  struct DropCase {
    char const* what;
    QMimeData const* data;
    int row;        // between rows: the row below
    int onRow;      // on a row
    bool accepted;
  };
  std::vector<DropCase> const cases = {
      {"on a playlist that offers an intent", &songs, -1, 1, true},
      {"between rows", &songs, 1, -1, false},
      {"on a header", &songs, -1, 0, false},
      {"on a header even when the playlist below would take it", &songs, -1, 4, false},
      {"on a spacer", &songs, -1, 3, false},
      {"on a playlist without an intent", &songs, -1, 2, false},
      {"below the last row", &songs, -1, -1, false},
      {"not songs", &text, -1, 1, false},
  };
  for (DropCase const& c : cases) {
    SCOPED_TRACE(c.what);
    QModelIndex const parent = c.onRow >= 0 ? model.index(c.onRow) : QModelIndex();
    EXPECT_EQ(model.canDropMimeData(c.data, Qt::CopyAction, c.row, 0, parent), c.accepted);
    // Rows 1 and 5 share this intent, so a refused drop that slipped through to either would show
    // in the count.
    std::size_t const before = takes->dropIntent->applied.size();
    // Called even where canDropMimeData has just said no, so dropMimeData has to refuse by itself.
    EXPECT_EQ(model.dropMimeData(c.data, Qt::CopyAction, c.row, 0, parent), c.accepted);
    ASSERT_EQ(takes->dropIntent->applied.size(), before + (c.accepted ? 1 : 0));
    if (c.accepted) {
      EXPECT_EQ(takes->dropIntent->applied.back(), dragged);
    }
  }
}

TEST(SidebarModelTest, NamesAreEditableOnlyWhileEditingIsOnAndGoToThePlaylistUnlessBlank) {
  auto app = FakeApp::install();
  SidebarModel model(app);
  P const mine = stubPlaylist("mine", "Mine");
  mine->renamable = true;
  P const fixed = stubPlaylist("fixed", "Fixed");
  model.update(wanted({{"All", {mine, fixed}}}));
  EXPECT_FALSE(model.flags(model.index(1)) & Qt::ItemIsEditable);
  // The switch opens only row 1: Fixed is not renamable, and a header has no playlist to rename.
  model.setEditingEnabled(true);
  EXPECT_TRUE(model.flags(model.index(1)) & Qt::ItemIsEditable);
  EXPECT_FALSE(model.flags(model.index(2)) & Qt::ItemIsEditable);
  EXPECT_FALSE(model.flags(model.index(0)) & Qt::ItemIsEditable);
  EXPECT_TRUE(model.setData(model.index(1), QString("Road trip"), Qt::EditRole));
  // Blank names are refused; the playlist keeps the name it has.
  EXPECT_FALSE(model.setData(model.index(1), QString(), Qt::EditRole));
  EXPECT_FALSE(model.setData(model.index(1), QString(" \t "), Qt::EditRole));
  // Blanks count only when there is nothing else: the leading space is neither a reason to refuse
  // nor cut off, and the playlist gets " Road trip 2" as typed.
  EXPECT_TRUE(model.setData(model.index(1), QString(" Road trip 2"), Qt::EditRole));
  EXPECT_EQ(mine->names, (std::vector<std::string>{"Road trip", " Road trip 2"}));
}

TEST(SidebarModelTest, ClickTiming) {
  struct Case {
    double elapsed;
    bool renamable;
    bool selected;
    SingleClickAction action;
  };
  // Both limits belong to the range below them: 0.1 still does nothing, and 0.55 is still a click
  // on the current row. Past 0.55 a renamable row is edited if it is selected and left alone if
  // not, while one that cannot be renamed counts as a current-row click either way.
  std::vector<Case> const cases = {
      {0.05, true, true, SingleClickAction::Nothing},
      {0.1, false, false, SingleClickAction::Nothing},
      {0.2, true, true, SingleClickAction::CurrentRowClicked},
      {0.55, true, true, SingleClickAction::CurrentRowClicked},
      {0.6, true, true, SingleClickAction::StartEditing},
      {0.6, true, false, SingleClickAction::Nothing},
      {0.6, false, true, SingleClickAction::CurrentRowClicked},
      {5.0, false, false, SingleClickAction::CurrentRowClicked},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.elapsed);
    EXPECT_EQ(singleClickAction(c.elapsed, c.renamable, c.selected), c.action);
  }
  // Given 24, the playlist row takes all of it, and the header and the spacer come out lower.
  EXPECT_EQ(sidebarRowHeight(SidebarTree::Playlist, 24), 24);
  EXPECT_EQ(sidebarRowHeight(SidebarTree::Header, 24), 21);
  EXPECT_EQ(sidebarRowHeight(SidebarTree::Spacer, 24), 16);
}

// The row the keyboard is on, while the sidebar has it, is drawn apart
// from the same row without the keyboard, chosen or not: otherwise Tab
// into the sidebar shows nothing of where the arrows will move from.
TEST(SidebarDelegateTest, TheRowWithTheKeyboardIsMarked) {
  auto app = FakeApp::install();
  SidebarModel model(app);
  model.update(wanted({{"All", {A, B}}}));
  QModelIndex const row = model.index(1);
  ASSERT_EQ(row.data().toString(), "A");
  SidebarDelegate delegate;
  // Paints row 1 without a view: the option carries just a rectangle and a state. Each call starts
  // from a transparent image of the same size, so two results can differ only through the state.
  auto painted = [&](QStyle::State state) {
    QImage image(200, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.state = state;
    delegate.paint(&painter, option, row);
    return image;
  };
  // Both states are tried because a mark that shows on a plain row could vanish against the way a
  // chosen one is drawn.
  for (QStyle::State const chosen : {QStyle::State(QStyle::State_None),
                                     QStyle::State(QStyle::State_Selected)}) {
    SCOPED_TRACE(chosen == QStyle::State_None ? "not chosen" : "chosen");
    QStyle::State const state = QStyle::State_Enabled | chosen;
    // Whole images are compared, so one differing pixel is enough; how the mark looks is left
    // open.
    EXPECT_NE(painted(state | QStyle::State_HasFocus), painted(state));
  }
}

}  // namespace
}  // namespace Tulk
