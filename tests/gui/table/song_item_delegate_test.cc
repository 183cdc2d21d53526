// Text cells as the delegate draws them: inside the cell, elided, in the
// palette's colours, and laid out again when the font changes.
#include "app/table/song_item_delegate.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include "app/table/song_columns.h"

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
  // 400 x 40 image.
  QImage paint(QString const& value, int width, bool selected = false, bool bold = false) {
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
    option.font.setPointSize(11);
    option.font.setBold(bold);
    option.textElideMode = Qt::ElideRight;
    QPainter painter(&image);
    _delegate.paint(&painter, option, _title);
    return image;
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

}  // namespace
}  // namespace Tulk
