/*
 * Checks which theme a stored name selects, sample values of both themes, and the helpers that
 * tint images, choose fonts and paint gradients. The theme tests share one manager for the whole
 * process, so each stores a name and then calls refreshTheme before it reads anything. The tinting
 * and painting tests work on tiny in-memory images and read single pixels back, with tolerances
 * where blending or interpolation rounds.
 */
#include <QPainter>

#include <gtest/gtest.h>

#include "gui/look/theme_manager.h"
#include "gui/look/image_tinting.h"
#include "gui/look/painters.h"
#include "gui/look/theme_helper.h"
#include "core/app/bitmap_image.h"
#include "core/contracts/color.h"
#include "core/app/gradient.h"
#include "core/contracts/named_image.h"
#include "tests/gui/look/theme_choosing_test.h"

namespace Tulk {
namespace {

using ThemeChoiceTest = ThemeChoosingTest;

TEST_F(ThemeChoiceTest, OnlyTheExactDarkNamePicksTheDarkTheme) {
  struct Case {
    QString stored;
    char const* theme;
  };
  // The match is exact and case-sensitive: a lower-case first letter is enough to fall back to
  // ThemeCocoa, as do an empty and a null string.
  Case const cases[] = {{"ThemeModernDark", "ThemeModernDark"}, {"themeModernDark", "ThemeCocoa"},
                        {"", "ThemeCocoa"}, {QString(), "ThemeCocoa"}, {"ThemeCocoa", "ThemeCocoa"}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.stored.toStdString());
    storeThemeName(c.stored);
    ThemeManager::refreshTheme();
    EXPECT_EQ(ThemeManager::sharedManager().className(), c.theme);
  }
}

TEST_F(ThemeChoiceTest, ThemeStaysUntilRefreshed) {
  storeThemeName("ThemeModernDark");
  ThemeManager::refreshTheme();
  EXPECT_EQ(ThemeManager::sharedManager().className(), "ThemeModernDark");
  // Storing a name has no effect by itself; the manager keeps the old theme until the next
  // refreshTheme.
  storeThemeName("ThemeCocoa");
  EXPECT_EQ(ThemeManager::sharedManager().className(), "ThemeModernDark");
  ThemeManager::refreshTheme();
  EXPECT_EQ(ThemeManager::sharedManager().className(), "ThemeCocoa");
}

TEST_F(ThemeChoiceTest, ThemeValuesThatCallersDependOn) {
  storeThemeName("ThemeCocoa");
  ThemeManager::refreshTheme();
  ThemeManager const& cocoa = ThemeManager::sharedManager();
  // QColor compares its stored components exactly, alpha included, so the expected grey is built
  // from the same division.
  EXPECT_EQ(cocoa.bigTextColor(), QColor::fromRgbF(48 / 255.f, 48 / 255.f, 48 / 255.f, 0.8f));
  EXPECT_TRUE(cocoa.themePrefix().isEmpty());
  // With an empty prefix the result is empty too, not the bare suffix.
  EXPECT_TRUE(cocoa.themedImageName("-roundbutton").isEmpty());
  EXPECT_EQ(cocoa.knobImageName(true), "knob-big-cocoa");
  EXPECT_TRUE(cocoa.ovalButtonGradient(true).isEmpty());
  EXPECT_EQ(cocoa.songsTextColor(), cocoa.playlistsTextColor());

  storeThemeName("ThemeModernDark");
  ThemeManager::refreshTheme();
  ThemeManager const& dark = ThemeManager::sharedManager();
  EXPECT_EQ(dark.bigTextColor(), ThemeManager::white(163));
  EXPECT_EQ(dark.bigTextColor().alphaF(), 1.0f);
  EXPECT_EQ(dark.themedImageName("-topgradient"), "darkmodern-topgradient");
  EXPECT_EQ(dark.knobImageName(false), "knob");
  EXPECT_EQ(dark.buttonContentColorLight(), QColor::fromRgbF(207 / 255.f, 207 / 255.f, 207 / 255.f, 0.8f));
  QGradientStops const header = dark.songsHeaderGradient();
  // Stops 1 and 2 are indexed next, so a wrong size has to end the test here. Their equal
  // positions give the header a hard edge.
  ASSERT_EQ(header.size(), 6);
  EXPECT_EQ(header[1].first, header[2].first);
  // QColor keeps 16 bits for a component, steps of about 0.000015, so the fraction is compared
  // within a tolerance.
  EXPECT_NEAR(dark.playlistsRowSelectionBorder().greenF(), 0.5066667, 1e-4);
}

TEST(ThemeHelperTest, NamesBothWays) {
  EXPECT_EQ(ThemeHelper::availableThemes(), (QStringList{"ThemeModernDark", "ThemeCocoa"}));
  EXPECT_EQ(ThemeHelper::themeNames(), (QStringList{"Modern Dark", "Cocoa"}));
  EXPECT_EQ(ThemeHelper::themeName("ThemeCocoa"), "Cocoa");
  // The lookup takes the class name only; a display name is unknown to it and yields a null
  // string.
  EXPECT_TRUE(ThemeHelper::themeName("Cocoa").isNull());
}

TEST(ImageTintingTest, SourceAtopKeepsTransparencyAndBlendsByAlpha) {
  QImage image(2, 1, QImage::Format_ARGB32);
  image.setPixelColor(0, 0, QColor(0, 0, 0, 255));
  image.setPixelColor(1, 0, QColor(0, 0, 0, 0));
  // The tint's alpha is 128/255, about one half, so over black the red becomes 255 * 128 / 255 =
  // 128. The opaque pixel stays opaque and the transparent one stays transparent.
  QImage const half = imageTintedWithColor(image, QColor(255, 0, 0, 128)).convertToFormat(QImage::Format_ARGB32);
  QColor const tinted = half.pixelColor(0, 0);
  EXPECT_NEAR(tinted.red(), 128, 2);
  EXPECT_EQ(tinted.alpha(), 255);
  EXPECT_EQ(half.pixelColor(1, 0).alpha(), 0);
  // An invalid colour leaves the image as it is.
  EXPECT_EQ(imageTintedWithColor(image, QColor()), image);
}

TEST(PaintersTest, FontKinds) {
  struct Case {
    int kind;
    bool valid;
    double points;
    bool bold;
  };
  Case const cases[] = {{0, true, 9.8, false}, {1, true, 11, false}, {2, true, 11, false}, {3, true, 12, true},
                        {4, true, 14, false}, {5, true, 10, true}, {6, false, 0, false}, {-1, false, 0, false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.kind);
    // Starts as the opposite of the expected answer, so the check also fails if toQFont leaves the
    // flag unwritten.
    bool ok = !c.valid;
    QFont const font = Gui::toQFont(c.kind, &ok);
    EXPECT_EQ(ok, c.valid);
    if (!c.valid) continue;
    EXPECT_NEAR(font.pointSizeF(), c.points, 0.01);
    EXPECT_EQ(font.bold(), c.bold);
  }
}

TEST(PaintersTest, GradientRunsTopToBottomAndNamedImagesPaintNothing) {
  QImage canvas(4, 100, QImage::Format_ARGB32);
  // A new QImage holds uninitialised pixels; clearing it makes an alpha of 0 proof that the named
  // image painted nothing.
  canvas.fill(Qt::transparent);
  QPainter painter(&canvas);
  Gui::paintInRect(Gui::NamedImage("anything"), painter, QRectF(0, 0, 4, 100));
  EXPECT_EQ(canvas.pixelColor(1, 50).alpha(), 0);
  Gui::paintInRect(Gui::Gradient(Gui::Color(1, 0, 0, 1), Gui::Color(0, 0, 1, 1)), painter, QRectF(0, 0, 4, 100));
  painter.end();
  // Row 1 has its centre at 1.5 of 100, so red is still about 251 there; row 98 mirrors it for
  // blue.
  EXPECT_GT(canvas.pixelColor(1, 1).red(), 240);
  EXPECT_GT(canvas.pixelColor(1, 98).blue(), 240);
}

TEST(PaintersTest, StopsSharingAPositionMakeAHardEdge) {
  QImage canvas(2, 100, QImage::Format_ARGB32);
  QPainter painter(&canvas);
  Gui::fillVerticalGradient(painter, QRectF(0, 0, 2, 100),
                            {{0.0, Qt::black}, {0.5, Qt::black}, {0.5, Qt::white}, {1.0, Qt::white}});
  painter.end();
  // Rows 48 and 51 lie just either side of the edge at 50. A plain ramp from black to white would
  // give about 124 at row 48, far over the limit.
  EXPECT_LT(canvas.pixelColor(0, 48).red(), 20);
  EXPECT_GT(canvas.pixelColor(0, 51).red(), 235);
}

}  // namespace
}  // namespace Tulk
