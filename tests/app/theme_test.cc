/*
 * Checks a theme by its concrete results: colours, text styles, gradients and named images are
 * read back and compared with fixed values. The helpers at the top first check the kind of a
 * paintable and then cast it, so that a test can state one expected value per line. The fixture
 * holds one theme and the four colours that recur in its results. The last tests turn to a derived
 * theme with colours of its own and to the manager that hands out a shared theme object.
 */
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/app/gradient.h"
#include "core/app/modern_dark_theme.h"
#include "core/contracts/named_image.h"
#include "core/app/theme_manager.h"
#include "tests/app/paint_probe.h"

namespace Gui {
namespace {

using Testing::kindOf;

// Channels come on the 0 to 255 scale and are divided as floats: rgb(0, 26, 54) gives about 0,
// 0.102 and 0.212. Alpha is already a fraction and is passed on unscaled.
Color rgb(int r, int g, int b, float alpha = 1.0f) {
  return Color(r / 255.0f, g / 255.0f, b / 255.0f, alpha);
}

// The float comparison allows a difference of a few units in the last place, so a colour computed
// by another route still matches. One wrong channel does not hide the others.
void expectColor(Color const& actual, Color const& expected) {
  EXPECT_FLOAT_EQ(actual.red(), expected.red());
  EXPECT_FLOAT_EQ(actual.green(), expected.green());
  EXPECT_FLOAT_EQ(actual.blue(), expected.blue());
  EXPECT_FLOAT_EQ(actual.alpha(), expected.alpha());
}

void expectStyle(TextStyle const& style, int font, Color const& colour) {
  EXPECT_EQ(style.font(), font);
  expectColor(style.color(), colour);
}

// The static_cast checks nothing itself and relies on the kind. The returned reference points into
// the paintable, so a shared pointer must keep that alive; a temporary argument lasts until the
// end of the full expression, long enough for a call nested in expectColor().
Color const& colourOf(boost::shared_ptr<IPaintable> const& paintable) {
  EXPECT_EQ(kindOf(paintable), "color");
  return static_cast<Color const&>(*paintable);
}

NamedImage const& imageOf(boost::shared_ptr<IPaintable> const& paintable) {
  EXPECT_EQ(kindOf(paintable), "named");
  return static_cast<NamedImage const&>(*paintable);
}

void expectStops(boost::shared_ptr<IPaintable> const& paintable,
                 std::vector<std::pair<Color, float>> const& expected) {
  // The assertion leaves this helper before the cast when the kind is wrong. It does not leave the
  // calling test, which goes on with its next check.
  ASSERT_EQ(kindOf(paintable), "gradient");
  Gradient::Stops const& stops =
      static_cast<Gradient const&>(*paintable).stops();
  // Equal sizes must be settled first, because the loop indexes both lists by the expected one's
  // length.
  ASSERT_EQ(stops.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Adds the stop's index to failures reported from inside expectColor(), which could not tell
    // the stops apart.
    SCOPED_TRACE(i);
    expectColor(stops[i].first, expected[i].first);
    EXPECT_FLOAT_EQ(stops[i].second, expected[i].second);
  }
}

// The test framework builds a new fixture for each test, so no test sees a theme another one has
// used.
class ModernDarkThemeTest : public ::testing::Test {
 protected:
  ModernDarkTheme _theme;
  Color const _white = rgb(255, 255, 255);
  Color const _accent = rgb(78, 233, 225);
  Color const _highlight = rgb(63, 101, 178);
  Color const _inactive = rgb(207, 207, 207);
};

TEST_F(ModernDarkThemeTest, PlainColoursAndScale) {
  expectColor(_theme.accentColor(), _accent);
  expectColor(_theme.foregroundColor(), _white);
  expectColor(_theme.highlightColor(), _highlight);
  expectColor(_theme.inactiveColor(), _inactive);
  expectColor(colourOf(_theme.backgroundColor()), rgb(0, 26, 54));
  expectColor(colourOf(_theme.clearColor()), rgb(125, 125, 125, 0.0f));
  EXPECT_EQ(_theme.scaleFactor(), 1.0f);
}

TEST_F(ModernDarkThemeTest, SharedResultsAreNewObjectsOnEveryCall) {
  boost::shared_ptr<IPaintable> const first = _theme.backgroundColor();
  boost::shared_ptr<IPaintable> const second = _theme.backgroundColor();
  // Both pointers are still held here, so different addresses prove two objects; a freed first
  // object could have lent its address to the second.
  EXPECT_NE(first.get(), second.get());
  expectColor(colourOf(first), colourOf(second));
  EXPECT_NE(_theme.shareImage().get(), _theme.shareImage().get());
}

TEST_F(ModernDarkThemeTest, BackgroundGradientsCarryTheStopsTheNormalisationAdds) {
  Color const deep = rgb(0, 26, 54);
  Color const light = rgb(5, 55, 94);
  // The light colour stands at both 0.76 and 1, which keeps the last stretch flat. Reversal
  // mirrors the positions, so 0.76 becomes 1 - 0.76 = 0.24 and the flat stretch comes first.
  expectStops(_theme.backgroundGradient(),
              {{deep, 0}, {light, 0.76f}, {light, 1}});
  expectStops(_theme.backgroundGradientReversed(),
              {{light, 0}, {light, 0.24f}, {deep, 1}});
}

TEST_F(ModernDarkThemeTest, TextStyles) {
  EXPECT_EQ(_theme.defaultTextStyle().font(), 1);
  // The default style carries no valid colour, so only its font can be compared with a fixed value
  // and expectStyle() does not fit.
  EXPECT_FALSE(_theme.defaultTextStyle().color().isValid());
  expectStyle(_theme.smallTextStyle(), 0, _white);
  expectStyle(_theme.smallAccentTextStyle(), 0, _accent);
  expectStyle(_theme.listTextStyle(false), 1, _white);
  expectStyle(_theme.listTextStyle(true), 1, _accent);
  expectStyle(_theme.accentTextStyle(false), 2, _white);
  expectStyle(_theme.accentTextStyle(true), 2, _accent);
  expectStyle(_theme.mediumTextStyle(false), 2, rgb(109, 134, 136));
  // Given as fractions because the first two channels are not whole 255ths: 0.1307497 * 255 is
  // about 33.34.
  expectStyle(_theme.mediumTextStyle(true), 2,
              Color(0.1307497f, 0.4801538f, 0.4705882f, 1));
  expectStyle(_theme.boldTextStyle(), 3, _white);
  expectStyle(_theme.titleTextStyle(), 4, _white);
  expectStyle(_theme.timeTextStyle(), 5, _white);
}

TEST_F(ModernDarkThemeTest, SecondaryTextIsHalfTransparentWhiteWhereTheDefaultIsGrey) {
  expectStyle(_theme.secondaryTextStyle(), 4, Color(1, 1, 1, 0.5f));
  // Through a reference to the interface the override still applies ...
  ITheme& theme = _theme;
  expectStyle(theme.secondaryTextStyle(), 4, Color(1, 1, 1, 0.5f));
  // ... while the interface's own default is the unselected medium colour.
  expectStyle(_theme.ITheme::secondaryTextStyle(), 4, rgb(109, 134, 136));
}

TEST_F(ModernDarkThemeTest, UntintedImages) {
  struct Case {
    boost::shared_ptr<IPaintable> image;
    char const* name;
  } const cases[] = {{_theme.settingsImage(), "category-settings"},
                     {_theme.playImage(), "play"},
                     {_theme.pauseImage(), "pause"},
                     {_theme.previousImage(), "prev"},
                     {_theme.nextImage(), "next"}};
  for (Case const& c : cases) {
    EXPECT_EQ(imageOf(c.image).name(), c.name);
    EXPECT_FALSE(imageOf(c.image).tint().isValid()) << c.name;
  }
}

TEST_F(ModernDarkThemeTest, RatingImagesHighlightOnlyThumbsUpAndThumbsDown) {
  struct Case {
    int rating;
    char const* name;
    bool highlighted;
  } const cases[] = {{5, "thumbsup", true},   {1, "thumbsdown", true},
                     {0, "thumbsup", false},  {2, "thumbsup", false},
                     {3, "thumbsup", false},  {4, "thumbsup", false},
                     {-1, "thumbsup", false}, {6, "thumbsup", false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.rating);
    // Held in a variable because the image reference below is used over several statements and
    // would dangle if it came from a temporary.
    boost::shared_ptr<IPaintable> const paintable = _theme.ratingImage(c.rating);
    NamedImage const& image = imageOf(paintable);
    EXPECT_EQ(image.name(), c.name);
    expectColor(image.tint(), c.highlighted ? _highlight : _inactive);
  }
}

TEST_F(ModernDarkThemeTest, ToggleAndShareImagesAreTinted) {
  expectColor(imageOf(_theme.shuffleImage(true)).tint(), _highlight);
  expectColor(imageOf(_theme.shuffleImage(false)).tint(), _inactive);
  EXPECT_EQ(imageOf(_theme.shuffleImage(true)).name(), "shuffle");
  expectColor(imageOf(_theme.repeatImage(true)).tint(), _highlight);
  expectColor(imageOf(_theme.repeatImage(false)).tint(), _inactive);
  EXPECT_EQ(imageOf(_theme.repeatImage(false)).name(), "repeat");
  EXPECT_EQ(imageOf(_theme.shareImage()).name(), "share");
  expectColor(imageOf(_theme.shareImage()).tint(), _highlight);
}

TEST_F(ModernDarkThemeTest, SliderLook) {
  ITheme::SliderLook const look = _theme.sliderLook();
  Color const teal = rgb(151, 186, 186);
  float const bandStart = 2.0f / 7.0f;
  float const bandEnd = 5.0f / 7.0f;
  // Two stops at one position make a hard edge: teal runs to 2/7, about 0.286, and white starts at
  // the same point. Their order matters, since the stops are compared index by index.
  expectStops(look._barGradient, {{teal, 0},
                                  {teal, bandStart},
                                  {_white, bandStart},
                                  {_white, bandEnd},
                                  {teal, bandEnd},
                                  {teal, 1}});
  expectColor(colourOf(look._backgroundColor), rgb(2, 0, 34));
  expectColor(colourOf(look._fillColor), rgb(143, 188, 187));
  EXPECT_FALSE(look._overlay);
  // Compares addresses: the knob must share the fill's paintable, not merely have an equal colour.
  EXPECT_EQ(look._knobColor.get(), look._fillColor.get());
  EXPECT_EQ(look._barScale, 1.0f);
  EXPECT_EQ(look._flags, 0);
  EXPECT_EQ(look._barHeight, 3.5f);
  EXPECT_EQ(look._knobScale, 1.0f);
}

// A theme of the blue family with colours of its own: the tinted images must
// follow them, since they take their colours through the virtual operations.
class GreenTheme : public BlueTheme {
 public:
  // Differs from the colours the fixture expects, so an image with a fixed tint would fail the
  // test below.
  Color highlightColor() override { return Color(0, 1, 0, 1); }
  Color inactiveColor() override { return Color(0, 0.5f, 0, 1); }
};

TEST(BlueTheme, TintedImagesUseTheDerivedThemesColours) {
  GreenTheme theme;
  expectColor(imageOf(theme.ratingImage(5)).tint(), Color(0, 1, 0, 1));
  expectColor(imageOf(theme.ratingImage(0)).tint(), Color(0, 0.5f, 0, 1));
  expectColor(imageOf(theme.shuffleImage(false)).tint(), Color(0, 0.5f, 0, 1));
  expectColor(imageOf(theme.shareImage()).tint(), Color(0, 1, 0, 1));
  // Without an override, the secondary style is the interface's default.
  expectStyle(theme.secondaryTextStyle(), 4, rgb(109, 134, 136));
}

TEST(ThemeManager, HandsOutOneModernDarkTheme) {
  ThemeManager const manager;
  boost::shared_ptr<ITheme> const theme = manager.theme();
  ASSERT_TRUE(theme);
  // Repeated calls must give the same theme object, unlike the paintables, which are new on every
  // call.
  EXPECT_EQ(manager.theme().get(), theme.get());
  EXPECT_TRUE(dynamic_cast<ModernDarkTheme*>(theme.get()) != nullptr);
}

}  // namespace
}  // namespace Gui
