// The album cell's picture: composition by number of covers, the turns.
#include "gui/albums/album_picture.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace Tulk {
namespace {

QImage cover(QColor colour, int width = 40, int height = 40) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(colour);
  return image;
}

TEST(AlbumPictureTest, TurnsDependOnTheTitleAndAlternate) {
  struct Case {
    char const* title;
    int count;
    std::vector<float> degrees;
  };
  // "AB" sums to 131: 131 % 40 = 11 -> -9; (11 + 131) % 40 = 22 -> +2 (the
  // sign flips); (22 + 131) % 40 = 33 -> 13, turned -13.
  // "<" is 60: 20 -> 0 starts positive; (20 + 60) % 40 = 0 -> -20 flips to
  // -20; (0 + 60) % 40 = 20 -> 0.
  std::vector<Case> const cases = {
      {"AB", 1, {-9}},
      {"AB", 2, {-9, 2}},
      {"AB", 3, {-9, 2, -13}},
      {"<", 3, {0, -20, 0}},
      {"", 2, {-20, 20}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.title);
    CoverTurns const turns = coverTurns(QString::fromUtf8(c.title), c.count);
    EXPECT_EQ(turns.degrees, c.degrees);
  }
  // The scale fits the most turned cover: 1 / (cos 13 + sin 13).
  EXPECT_NEAR(coverTurns("AB", 3).scale, 0.8338f, 1e-4);
  EXPECT_FLOAT_EQ(coverTurns("AB", 1).scale, 1.0f / (std::cos(9 * M_PI / 180) + std::sin(9 * M_PI / 180)));
}

TEST(AlbumPictureTest, CompositionByNumberOfCovers) {
  QImage const red = cover(Qt::red, 50, 30);
  QImage const green = cover(Qt::green);
  QImage const blue = cover(Qt::blue);
  QImage const white = cover(Qt::white);
  // None: no picture; one: that cover unchanged and unturned.
  EXPECT_TRUE(albumPicture({}, "Title", 100).isNull());
  EXPECT_TRUE(albumPicture({QImage()}, "Title", 100).isNull());
  EXPECT_EQ(albumPicture({red}, "Title", 100), red);
  EXPECT_EQ(albumPicture({QImage(), red}, "Title", 100), red);
  // Two or three: a square of the cell's size, covers turned so that a
  // corner stays empty.
  QImage const two = albumPicture({green, blue}, "Title", 100);
  EXPECT_EQ(two.size(), QSize(100, 100));
  EXPECT_EQ(qAlpha(two.pixel(0, 0)), 0);
  EXPECT_NE(qAlpha(two.pixel(50, 50)), 0);
  // The last cover lies on top.
  EXPECT_EQ(QColor(two.pixel(50, 50)), QColor(Qt::blue));
  QImage const three = albumPicture({green, blue, white}, "Title", 100);
  EXPECT_EQ(QColor(three.pixel(50, 50)), QColor(Qt::white));
  // A fourth cover is left out.
  EXPECT_EQ(albumPicture({green, blue, white, red}, "Title", 100), three);
  // Equal titles with as many covers give the same picture; another title
  // turns them differently.
  EXPECT_EQ(albumPicture({green, blue}, "Title", 100), two);
  EXPECT_NE(albumPicture({green, blue}, "Another", 100), two);
}

}  // namespace
}  // namespace Tulk
