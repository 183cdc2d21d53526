/*
 * Checks the geometry and the pictures of the icon cell: which icon a click hits, where an icon is
 * drawn, and which picture and tint a rating gets. The number of icons determines their full
 * width, and the hit test takes both, so the click cases derive the width from the count.
 */
#include "gui/table/icon_cell.h"

#include <gtest/gtest.h>

#include "tests/support/fake_song.h"
#include "core/base/global_locale.h"

namespace Tulk {
namespace {

TEST(IconCellTest, ClicksHitTheIconsOnly) {
  double const full = iconsFullWidth(1);
  EXPECT_DOUBLE_EQ(full, 18.0);
  struct Case {
    double dx;
    int count;
    std::optional<int> hit;
  } const cases[] = {
      {0.0, 1, 0},   {9.0, 1, 0},  {18.0, 1, 0},
      {18.5, 1, std::nullopt},  // right of the icons
      {-1.0, 1, std::nullopt},
      {2.0, 0, std::nullopt},   // a song outside the library has no icon to hit
  };
  for (Case const& c : cases)
    EXPECT_EQ(iconHitIndex(c.dx, iconsFullWidth(c.count), c.count), c.hit) << c.dx << "/" << c.count;
}

// x is the cell's left plus a lead of 4 plus 14 for each icon before it, so index 1 in a cell at 0
// starts at 18. y is half the spare height, rounded down: 24 - 15 = 9 gives 4.
TEST(IconCellTest, IconsSitFromTheLeadAtTheVerticalMiddle) {
  EXPECT_EQ(iconRect(QRect(100, 40, 48, 19), 0), QRect(104, 42, 14, 15));
  EXPECT_EQ(iconRect(QRect(0, 0, 48, 24), 1), QRect(18, 4, 14, 15));
  // Lower than the icon: the base is the whole part of a negative half.
  EXPECT_EQ(iconRect(QRect(0, 0, 48, 14), 0).y(), -1);
}

TEST(IconCellTest, RatingPictures) {
  struct Case {
    std::uint32_t rating;
    char const* name;
    QColor tint;
  } const cases[] = {
      {0, "thumbsup", QColor(120, 134, 160)},
      {5, "thumbsup", QColor(0, 103, 210)},
      {1, "thumbsdown", QColor(0, 103, 210)},
      {3, "thumbsup", QColor(120, 134, 160)},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(ratingIconName(c.rating), QString(c.name)) << c.rating;
    EXPECT_EQ(ratingIconTint(c.rating), c.tint) << c.rating;
  }
}

TEST(IconCellTest, SongsOutsideTheLibraryShowNoIcon) {
  Base::initGlobalLocale();
  EXPECT_EQ(iconCount(nullptr), 0);
  EXPECT_EQ(iconCount(FakeSong::create("a")), 1);
  EXPECT_EQ(iconCount(FakeSong::create("b", {}, {{"notInLibrary", 1}})), 0);
}

TEST(IconCellTest, TintedPicturesKeepTheirShape) {
  QImage const image = iconPixmap(QStringLiteral("thumbsup"), QColor(0, 103, 210)).toImage();
  ASSERT_EQ(image.size(), QSize(14, 15));
  int opaque = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      QColor const pixel = image.pixelColor(x, y);
      // Partly transparent edge pixels can come back with rounded colours, so only full ones are
      // compared.
      if (pixel.alpha() < 255) continue;
      ++opaque;
      EXPECT_EQ(pixel.rgb(), QColor(0, 103, 210).rgb());
    }
  // An empty picture would otherwise pass, the loop having compared nothing; the clear corner
  // below rules out a filled rectangle.
  EXPECT_GT(opaque, 40);
  EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

}  // namespace
}  // namespace Tulk
