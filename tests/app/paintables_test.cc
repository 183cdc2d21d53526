/*
 * Checks the paintable value objects (colours, named images, bitmaps, gradients), the tinter that
 * recolours them, and text styles. Painting is observed through a recording painter: a paintable
 * is handed to it, and the test then asks which operation ran and on which object. That check of
 * the kind comes before a result is cast to its concrete class, because a static_cast verifies
 * nothing by itself. Colours are compared through one shared helper, and gradients are written as
 * letter and position pairs that two helpers turn into real stops.
 */
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/app/bitmap_image.h"
#include "core/contracts/color.h"
#include "core/app/gradient.h"
#include "core/contracts/named_image.h"
#include "core/app/text_style.h"
#include "core/app/tinter.h"
#include "tests/app/paint_probe.h"

namespace Gui {
namespace {

using Testing::kindOf;
using Testing::PaintProbe;

// Alpha is compared as well, so "no colour" (alpha -1) is told apart from a fully transparent
// black (alpha 0), although their red, green and blue are equal.
void expectColor(Color const& actual, Color const& expected) {
  EXPECT_FLOAT_EQ(actual.red(), expected.red());
  EXPECT_FLOAT_EQ(actual.green(), expected.green());
  EXPECT_FLOAT_EQ(actual.blue(), expected.blue());
  EXPECT_FLOAT_EQ(actual.alpha(), expected.alpha());
}

TEST(Color, DefaultIsNoColourAndAnyAlphaFromZeroUpIsValid) {
  Color const none;
  expectColor(none, Color(0, 0, 0, -1));
  EXPECT_FALSE(none.isValid());

  // The sign of alpha decides, not its closeness to zero: -0.001 is already no colour, while 0 is
  // a transparent but valid one.
  struct Case {
    float alpha;
    bool valid;
  } const cases[] = {{-1.0f, false}, {-0.001f, false}, {0.0f, true},
                     {0.5f, true},   {1.0f, true}};
  for (Case const& c : cases) {
    EXPECT_EQ(Color(1, 1, 1, c.alpha).isValid(), c.valid) << c.alpha;
  }
}

TEST(Paintable, EachKindCallsExactlyItsOwnPainterOperationWithItself) {
  char const bytes[] = {1, 2, 3};
  std::vector<boost::shared_ptr<IPaintable>> const paintables = {
      boost::make_shared<Color>(1, 0, 0, 1),
      boost::make_shared<NamedImage>("noart"),
      boost::make_shared<BitmapImage>(bytes, bytes + 3),
      boost::make_shared<Gradient>(Color(), Color())};
  // Matched to paintables by index, so a kind added to one list needs its partner at the same
  // position in the other.
  char const* const kinds[] = {"color", "named", "bitmap", "gradient"};
  for (std::size_t i = 0; i < paintables.size(); ++i) {
    PaintProbe probe;
    paintables[i]->paint(probe);
    // The probe joins the kinds it saw with spaces, so a paintable that painted twice would give
    // "color color" and fail here.
    EXPECT_EQ(probe.kinds(), kinds[i]);
    // Both sides are compared as plain addresses, which relies on the IPaintable base lying at the
    // start of each concrete object.
    EXPECT_EQ(probe.last(), paintables[i].get());
  }
}

struct Stop {
  char colour;  // 'A', 'B', ... stand for distinct colours
  float position;
};

// 'A' gives red 0, 'B' 0.1 and 'C' 0.2, all opaque. Letters up to 'K' keep red within 0 to 1.
Color colourOf(char name) { return Color((name - 'A') / 10.0f, 0, 0, 1); }

Gradient::Stops stopsOf(std::vector<Stop> const& stops) {
  Gradient::Stops result;
  for (Stop const& stop : stops) {
    result.push_back(Gradient::Stop(colourOf(stop.colour), stop.position));
  }
  return result;
}

TEST(Gradient, ConstructionExtendsTheEndColoursToZeroAndOneAndChangesNothingElse) {
  // A missing end is filled with a copy of the nearest given stop: a lone C at 0.5 becomes C at 0,
  // 0.5 and 1, and a start at 0.24 gains a stop of the same colour at 0. Stops are never sorted,
  // merged or clamped, so two stops may share a position to form a hard edge.
  struct Case {
    char const* name;
    std::vector<Stop> given;
    std::vector<Stop> expected;
  } const cases[] = {
      {"empty stays empty", {}, {}},
      {"one stop inside", {{'C', 0.5f}}, {{'C', 0}, {'C', 0.5f}, {'C', 1}}},
      {"late start", {{'A', 0.24f}, {'B', 1}}, {{'A', 0}, {'A', 0.24f}, {'B', 1}}},
      {"early end", {{'A', 0}, {'B', 0.76f}}, {{'A', 0}, {'B', 0.76f}, {'B', 1}}},
      {"full range untouched", {{'A', 0}, {'B', 1}}, {{'A', 0}, {'B', 1}}},
      {"out of order stays", {{'A', 0}, {'B', 0.8f}, {'C', 0.3f}, {'D', 1}},
       {{'A', 0}, {'B', 0.8f}, {'C', 0.3f}, {'D', 1}}},
      {"hard edge kept", {{'A', 0}, {'A', 0.5f}, {'B', 0.5f}, {'B', 1}},
       {{'A', 0}, {'A', 0.5f}, {'B', 0.5f}, {'B', 1}}},
      {"beyond the range not clamped", {{'A', -0.5f}, {'B', 1.5f}},
       {{'A', -0.5f}, {'B', 1.5f}}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    Gradient const gradient(stopsOf(c.given));
    Gradient::Stops const expected = stopsOf(c.expected);
    // The loop below indexes both lists by the expected size, so a shorter result has to end the
    // test here.
    ASSERT_EQ(gradient.stops().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      expectColor(gradient.stops()[i].first, expected[i].first);
      EXPECT_FLOAT_EQ(gradient.stops()[i].second, expected[i].second);
    }
  }
}

TEST(Gradient, TwoColoursSpanTheWholeRange) {
  Gradient const gradient(colourOf('A'), colourOf('B'));
  ASSERT_EQ(gradient.stops().size(), 2u);
  expectColor(gradient.stops()[0].first, colourOf('A'));
  EXPECT_EQ(gradient.stops()[0].second, 0.0f);
  expectColor(gradient.stops()[1].first, colourOf('B'));
  EXPECT_EQ(gradient.stops()[1].second, 1.0f);
}

TEST(BitmapImage, CopiesItsRangeAndMayBeEmpty) {
  std::vector<char> bytes = {'\x89', 'P', 'N', 'G'};
  BitmapImage const bitmap(bytes.begin(), bytes.end());
  bytes[0] = 0;  // the bitmap holds its own copy
  EXPECT_EQ(bitmap.data(), (std::vector<char>{'\x89', 'P', 'N', 'G'}));

  std::vector<char> const none;
  EXPECT_TRUE(BitmapImage(none.begin(), none.end()).data().empty());
}

TEST(Tinter, NamedImageBecomesANewImageOfTheSameNameInTheColour) {
  Color const blue(0, 0, 1, 1);
  boost::shared_ptr<NamedImage> const share =
      boost::make_shared<NamedImage>("share", Color(1, 0, 0, 1));
  boost::shared_ptr<IPaintable> const tinted = Tinter::tint(share, blue);

  ASSERT_EQ(kindOf(tinted), "named");
  NamedImage const& image = static_cast<NamedImage const&>(*tinted);
  EXPECT_NE(&image, share.get());
  EXPECT_EQ(image.name(), "share");
  expectColor(image.tint(), blue);
  // The image that was tinted keeps its own tint.
  expectColor(share->tint(), Color(1, 0, 0, 1));
}

TEST(Tinter, AnythingButANamedImageGivesThePlainColour) {
  Color const tint(0.2f, 0.4f, 0.6f, 0.0f);  // alpha 0 is still a colour
  char const byte = 7;
  // The last entry is an empty pointer: tinting nothing is allowed and gives the plain colour too.
  std::vector<boost::shared_ptr<IPaintable>> const others = {
      boost::make_shared<Color>(1, 1, 1, 1),
      boost::make_shared<Gradient>(Color(1, 0, 0, 1), Color(0, 1, 0, 1)),
      boost::make_shared<BitmapImage>(&byte, &byte + 1),
      boost::shared_ptr<IPaintable>()};
  for (std::size_t i = 0; i < others.size(); ++i) {
    SCOPED_TRACE(i);
    boost::shared_ptr<IPaintable> const result = Tinter::tint(others[i], tint);
    ASSERT_EQ(kindOf(result), "color");
    // One of the inputs is itself a colour, so the kind alone would not reveal an input recoloured
    // in place and handed back.
    EXPECT_NE(result.get(), others[i].get());
    expectColor(static_cast<Color const&>(*result), tint);
  }
}

TEST(NamedImage, TintDefaultsToNoColour) {
  NamedImage image("noart");
  EXPECT_FALSE(image.tint().isValid());
  // Alpha 0 is the smallest value that counts as a tint, so even an invisible one is told apart
  // from none.
  image.setTint(Color(1, 1, 1, 0));
  EXPECT_TRUE(image.tint().isValid());
}

TEST(TextStyle, FontAloneHasNoColourAndSetColorReplacesIt) {
  TextStyle style(3);
  EXPECT_EQ(style.font(), 3);
  EXPECT_FALSE(style.color().isValid());
  style.setColor(Color(1, 0, 0, 1));
  expectColor(style.color(), Color(1, 0, 0, 1));

  TextStyle const coloured(5, Color(0, 1, 0, 0.5f));
  EXPECT_EQ(coloured.font(), 5);
  expectColor(coloured.color(), Color(0, 1, 0, 0.5f));
}

}  // namespace
}  // namespace Gui
