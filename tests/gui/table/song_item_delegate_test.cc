// Cells as the delegate draws them: text inside the cell, elided, in the
// palette's colours, and laid out again when the font changes; rating
// pictures of the visual theme in use.
#include "gui/table/song_item_delegate.h"

#include <cmath>

#include <QApplication>
#include <QFontMetricsF>
#include <QIdentityProxyModel>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "gui/common/paintable_image.h"
#include "gui/look/theme_manager.h"
#include "gui/look/painters.h"
#include "gui/look/themed_palettes.h"
#include "gui/table/icon_cell.h"
#include "gui/table/song_columns.h"
#include "gui/table/song_table_model.h"
#include "core/app/theme_manager.h"
#include "tests/gui/table/table_fixture.h"
#include "tests/gui/look/theme_choosing_test.h"

namespace Tulk {
namespace {

QColor const kText(0, 0, 0);
QColor const kSelectedText(255, 255, 255);
QColor const kHighlight(0, 0, 255);
QColor const kBase(255, 255, 255);

class SongItemDelegateTest : public ::testing::Test {
 protected:
  SongItemDelegateTest()
      : _model(1, static_cast<int>(songColumns().size())),
        _title(_model.index(0, songColumnIndex("title"))) {}

  // The title cell painted at (10, 10) with the given width on a white
  // 400 x 40 image, by delegate or by the fixture's own.
  QImage paint(QString const& value, int width, bool selected = false, bool bold = false,
               SongItemDelegate* delegate = nullptr) {
    _model.setData(_title, value, Qt::DisplayRole);
    QImage image(400, 40, QImage::Format_RGB32);
    image.fill(kBase);
    QStyleOptionViewItem option;
    option.rect = QRect(10, 10, width, 19);
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    if (selected) option.state |= QStyle::State_Selected;
    option.showDecorationSelected = true;  // as the table passes it: whole rows selected
    option.palette.setColor(QPalette::Text, kText);
    option.palette.setColor(QPalette::HighlightedText, kSelectedText);
    option.palette.setColor(QPalette::Highlight, kHighlight);
    option.palette.setColor(QPalette::Base, kBase);
    option.font = font(bold);
    option.textElideMode = Qt::ElideRight;
    QPainter painter(&image);
    (delegate ? *delegate : _delegate).paint(&painter, option, _title);
    return image;
  }

  static QFont font(bool bold = false) {
    QFont font;
    font.setPointSize(11);
    font.setBold(bold);
    return font;
  }

  // The rightmost column holding a pixel of colour, -1 for none.
  static int rightmost(QImage const& image, QColor const& colour) {
    for (int x = image.width() - 1; x >= 0; --x)
      for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(x, y) == colour) return x;
    return -1;
  }
  static int darkest(QImage const& image, QRect const& area) {
    int darkest = 255;
    for (int x = area.left(); x <= area.right(); ++x)
      for (int y = area.top(); y <= area.bottom(); ++y)
        darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
  }

  QStandardItemModel _model;
  QModelIndex _title;
  SongItemDelegate _delegate;
};

TEST_F(SongItemDelegateTest, TextStaysInItsCellElided) {
  QString const value = QStringLiteral("A title far too long for the narrow column it is shown in");
  QImage const wide = paint(value, 380);
  QImage const narrow = paint(value, 80);
  // Text drawn in the wide cell reaches far; in the narrow one it stops at
  // the cell's edge, and nothing is drawn outside the cell.
  EXPECT_GT(rightmost(wide, kText), 200);
  EXPECT_LT(darkest(narrow, QRect(12, 10, 60, 19)), 100);
  EXPECT_EQ(255, darkest(narrow, QRect(90, 0, 310, 40)));
  EXPECT_EQ(255, darkest(narrow, QRect(0, 0, 10, 40)));
}

// A value drawn before at other widths looks at each width as that width's
// own cut of it drawn afresh: a text kept whole is drawn only where it fits.
TEST_F(SongItemDelegateTest, AValueLooksTheSameWhicheverWidthsItWasDrawnAtBefore) {
  int const margin = QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
  QFontMetricsF const metrics(font());
  for (QString const& value : {QStringLiteral("Summer Love"), QStringLiteral("Summer Love    "),
                              QStringLiteral("A title far too long for the narrow column")}) {
    int const exact = static_cast<int>(std::ceil(metrics.horizontalAdvance(value))) + 2 * margin;
    int const trimmed =
        static_cast<int>(std::ceil(metrics.horizontalAdvance(value.trimmed()))) + 2 * margin;
    for (int const width : {exact + 40, exact, exact - 1, trimmed, trimmed - 1, exact - 12,
                            exact + 40, trimmed, exact}) {
      SCOPED_TRACE(value.toStdString() + " at " + std::to_string(width));
      QString const cut = metrics.elidedText(value, Qt::ElideRight, width - 2 * margin);
      QImage const drawn = paint(value, width);
      SongItemDelegate fresh;
      EXPECT_EQ(paint(cut, width, false, false, &fresh), drawn);
    }
  }
}

TEST_F(SongItemDelegateTest, SelectedCellsUseTheHighlightColours) {
  QImage const image = paint(QStringLiteral("Summer Love"), 200, true);
  EXPECT_EQ(kHighlight, image.pixelColor(195, 12));  // the selection fills the cell
  EXPECT_EQ(kBase, image.pixelColor(215, 12));       // and no more
  EXPECT_GT(rightmost(image, kSelectedText), 20);     // the text in its selected colour
  EXPECT_EQ(-1, rightmost(image, kText));
}

TEST_F(SongItemDelegateTest, ANewFontLaysTheSameValueOutAgain) {
  QString const value = QStringLiteral("MMMMMMMMMM");
  int const plain = rightmost(paint(value, 380), kText);
  int const bold = rightmost(paint(value, 380, false, true), kText);
  EXPECT_GT(bold, plain);
  EXPECT_EQ(plain, rightmost(paint(value, 380), kText));
}

class RatingCellTest : public ThemeChoosingTest {
 protected:
  void SetUp() override {
    app = TableApp::install();
    std::vector<boost::shared_ptr<FakeSong>> songs;
    for (std::uint64_t rating : kRatings)
      songs.push_back(tableSong("r" + std::to_string(rating), "Song", "Artist", "Album",
                                {{"rating", rating}}));
    // Outside the library: no picture, the bare cell.
    songs.push_back(tableSong("outside", "Song", "Artist", "Album", {{"notInLibrary", 1}}));
    model.setContent(listOf(songs));
    model.setRatingCycler([this](boost::shared_ptr<ISong> const& song) {
      app->recordingPlayer->cycleRating(song);
    });
    // The delegate sees the songs through a model in between, as through
    // any proxy.
    proxy.setSourceModel(&model);
    delegate.setTheme(coreTheme);
  }

  // The rating cell of row painted on a white image of its size.
  QImage paintRow(int row, bool selected = false) {
    return paintCell(proxy.index(row, songColumnIndex("rating")), selected);
  }
  QImage paintCell(QModelIndex const& index, bool selected = false) {
    QImage image(kCell.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = kCell;
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    if (selected) {
      // As the song table passes a selected row.
      option.state |= QStyle::State_Selected;
      option.showDecorationSelected = true;
      option.palette = songTablePalette(ThemeManager::sharedManager(), option.palette);
    }
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
  }
  // A left press on the rating icon of row, or where the icon would be in
  // a cell of model.
  void pressIcon(int row) { pressIcon(&proxy, proxy.index(row, songColumnIndex("rating"))); }
  void pressIcon(QAbstractItemModel* model, QModelIndex const& index) {
    QStyleOptionViewItem option;
    option.rect = kCell;
    QPoint const point = iconRect(kCell, 0).center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), QPointF(point), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    delegate.editorEvent(&press, model, option, index);
  }
  // The bare cell with picture over it where the cell's icon goes.
  QImage withPicture(QImage const& picture) {
    QImage image = paintRow(static_cast<int>(std::size(kRatings)));
    QPainter painter(&image);
    painter.drawImage(iconRect(kCell, 0), picture);
    return image;
  }

  static constexpr std::uint64_t kRatings[] = {0, 1, 3, 5};
  QRect const kCell{0, 0, 48, 19};
  boost::shared_ptr<TableApp> app;
  // The core theme the application object keeps.
  boost::shared_ptr<Gui::ITheme> const coreTheme = Gui::ThemeManager().theme();
  SongTableModel model;
  QIdentityProxyModel proxy;
  SongItemDelegate delegate;
};

// One delegate through theme switches: the default theme's own pictures,
// the dark theme's from the core theme, and back.
TEST_F(RatingCellTest, EachRatingShowsThePictureOfTheThemeInUse) {
  struct Picture {
    char const* name;
    QColor tint;
  };
  // The default theme's pictures by rating, in the order of kRatings.
  Picture const ownPictures[] = {{"thumbsup", QColor(120, 134, 160)},
                                 {"thumbsdown", QColor(0, 103, 210)},
                                 {"thumbsup", QColor(120, 134, 160)},
                                 {"thumbsup", QColor(0, 103, 210)}};
  for (char const* theme : {"ThemeCocoa", "ThemeModernDark", "ThemeCocoa"}) {
    choose(theme);
    bool const dark = ThemeManager::sharedManager().themePrefix().size() > 0;
    for (std::size_t row = 0; row < std::size(kRatings); ++row) {
      SCOPED_TRACE(std::string(theme) + " rating " + std::to_string(kRatings[row]));
      QImage const picture =
          dark ? imageFromPaintable(coreTheme->ratingImage(static_cast<int>(kRatings[row])))
               : iconPixmap(ownPictures[row].name, ownPictures[row].tint).toImage();
      ASSERT_FALSE(picture.isNull());
      EXPECT_EQ(paintRow(static_cast<int>(row)), withPicture(picture));
    }
  }
  // The themes' pictures differ, so the comparisons above tell them apart.
  choose("ThemeCocoa");
  QImage const light = paintRow(0);
  choose("ThemeModernDark");
  EXPECT_NE(paintRow(0), light);
}

int distance(QColor const& a, QColor const& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
         std::abs(a.blue() - b.blue());
}

// The largest difference, summed over red, green and blue, between a pixel
// of the icon and colour.
int farthestFrom(QImage const& cell, QRect const& icon, QColor const& colour) {
  int farthest = 0;
  for (int x = icon.left(); x <= icon.right(); ++x)
    for (int y = icon.top(); y <= icon.bottom(); ++y)
      farthest = std::max(farthest, distance(cell.pixelColor(x, y), colour));
  return farthest;
}

// The largest difference between two cells at one pixel of the icon.
int largestDifference(QImage const& a, QImage const& b, QRect const& icon) {
  int largest = 0;
  for (int x = icon.left(); x <= icon.right(); ++x)
    for (int y = icon.top(); y <= icon.bottom(); ++y)
      largest = std::max(largest, distance(a.pixelColor(x, y), b.pixelColor(x, y)));
  return largest;
}

// On a selected row the thumbs still stand out from the selection, and a
// rated one still differs from an unrated one, in both themes.
TEST_F(RatingCellTest, OnASelectedRowTheThumbsStandOutFromTheSelection) {
  QRect const icon = iconRect(kCell, 0);
  for (char const* theme : {"ThemeModernDark", "ThemeCocoa"}) {
    choose(theme);
    QColor const selection = ThemeManager::sharedManager().songsSelectedColor();
    QImage const unrated = paintRow(0, true);
    ASSERT_EQ(paintRow(0, true).pixelColor(kCell.right() - 1, 1), selection);
    for (std::size_t row = 0; row < std::size(kRatings); ++row) {
      SCOPED_TRACE(std::string(theme) + " rating " + std::to_string(kRatings[row]));
      QImage const cell = paintRow(static_cast<int>(row), true);
      EXPECT_GE(farthestFrom(cell, icon, selection), 150) << "the picture shows on the selection";
      if (kRatings[row] == 1 || kRatings[row] == 5) {
        EXPECT_GE(largestDifference(cell, unrated, icon), 100)
            << "a rated thumb differs from an unrated one";
      }
    }
  }
}

// A press on the icon, through the model in between, gives the song its
// next rating and repaints its row; a song outside the library has no icon
// to press.
TEST_F(RatingCellTest, APressCyclesTheRatingThroughTheModel) {
  QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
  pressIcon(0);  // rating 0
  EXPECT_EQ(app->recordingPlayer->ratingCycles, 1);
  EXPECT_EQ(model.entryAt(0).song()->rating(), 5u);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
  EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 0);

  pressIcon(static_cast<int>(std::size(kRatings)));
  EXPECT_EQ(app->recordingPlayer->ratingCycles, 1);
}

// Keeps what it is given, and records the rating requests.
class RecordingCellModel : public QStandardItemModel {
 public:
  using QStandardItemModel::QStandardItemModel;
  bool setData(QModelIndex const& index, QVariant const& value, int role) override {
    if (role == SongTableModel::NextRatingRole) ratingRequests.push_back(index.column());
    return QStandardItemModel::setData(index, value, role);
  }
  std::vector<int> ratingRequests;
};

// The model says which kind of cell each one is: a rating cell in the
// first column (where the song table has its "#" cell) draws the thumbs and
// takes presses, a cell the model says nothing of is text.
TEST_F(RatingCellTest, TheModelSaysWhatKindOfCellItIs) {
  choose("ThemeCocoa");
  RecordingCellModel cells(1, 2);
  QModelIndex const rating = cells.index(0, 0);
  cells.setData(rating, static_cast<int>(SongColumn::kRating), SongTableModel::CellKindRole);
  cells.setData(rating, 1, SongTableModel::IconCountRole);
  cells.setData(rating, 5, SongTableModel::RatingRole);
  QModelIndex const plain = cells.index(0, 1);
  cells.setData(plain, 1, SongTableModel::IconCountRole);
  cells.setData(plain, 5, SongTableModel::RatingRole);

  EXPECT_EQ(paintCell(rating), paintRow(3));  // the song table's cell of rating 5
  // Text without text: the bare cell, whatever icon roles it answers.
  EXPECT_EQ(paintCell(plain), paintRow(static_cast<int>(std::size(kRatings))));

  pressIcon(&cells, rating);
  pressIcon(&cells, plain);
  EXPECT_EQ(cells.ratingRequests, std::vector<int>{0});
}

}  // namespace
}  // namespace Tulk
