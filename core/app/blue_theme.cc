/*
 * Supplies the colours, gradients, text styles and images of a blue theme. Small helpers turn
 * 0-255 colours into Color values and image names into paintables, and the theme's methods combine
 * them. Nothing is kept between calls here: each method builds its result anew, and the shared
 * pointers hand ownership to the caller. Highlight and inactive tints come from highlightColor and
 * inactiveColor, so those two decide how the switchable images look.
 */
#include "core/app/blue_theme.h"

#include <boost/make_shared.hpp>

#include "core/app/gradient.h"
#include "core/contracts/named_image.h"
#include "core/app/tinter.h"

namespace Gui {

namespace {

// The theme's colours are given on the 0-255 scale.
Color rgb(int red, int green, int blue, float alpha = 1.0f) {
  // The float divisor avoids integer division, which would turn every value below 255 into 0. For
  // example, 78 becomes about 0.306 and 255 becomes 1. Alpha is already on the 0-1 scale and
  // passes unchanged.
  return Color(red / 255.0f, green / 255.0f, blue / 255.0f, alpha);
}

Color white() { return rgb(255, 255, 255); }

// The deep blue at the top of the background and its lighter lower part.
Color deepBlue() { return rgb(0, 26, 54); }
Color lightBlue() { return rgb(5, 55, 94); }

boost::shared_ptr<IPaintable> namedImage(char const* name) {
  return boost::make_shared<NamedImage>(name);
}

boost::shared_ptr<IPaintable> tinted(char const* name, Color const& color) {
  return Tinter::tint(namedImage(name), color);
}

}  // namespace

boost::shared_ptr<IPaintable> BlueTheme::backgroundGradient() {
  Gradient::Stops stops;
  stops.push_back(Gradient::Stop(deepBlue(), 0.0f));
  stops.push_back(Gradient::Stop(lightBlue(), 0.76f));
  return boost::make_shared<Gradient>(stops);
}

// Mirrors backgroundGradient: each position p becomes 1 - p, so 0.76 turns into 0.24 and 0 into 1,
// and the stops are listed in reverse to keep the positions ascending. A change to one gradient
// needs the same change in the other.
boost::shared_ptr<IPaintable> BlueTheme::backgroundGradientReversed() {
  Gradient::Stops stops;
  stops.push_back(Gradient::Stop(lightBlue(), 0.24f));
  stops.push_back(Gradient::Stop(deepBlue(), 1.0f));
  return boost::make_shared<Gradient>(stops);
}

Color BlueTheme::accentColor() { return rgb(78, 233, 225); }

Color BlueTheme::foregroundColor() { return white(); }

boost::shared_ptr<IPaintable> BlueTheme::settingsImage() {
  return namedImage("category-settings");
}

// The same deep blue that starts backgroundGradient, as one flat colour.
boost::shared_ptr<IPaintable> BlueTheme::backgroundColor() {
  return boost::make_shared<Color>(deepBlue());
}

boost::shared_ptr<IPaintable> BlueTheme::clearColor() {
  // Alpha 0 makes this grey fully transparent.
  return boost::make_shared<Color>(rgb(125, 125, 125, 0.0f));
}

float BlueTheme::scaleFactor() { return 1.0f; }

// Passes no colour, unlike the other styles, and so leaves it to TextStyle's own default.
TextStyle BlueTheme::defaultTextStyle() { return TextStyle(1); }

TextStyle BlueTheme::smallTextStyle() { return TextStyle(0, white()); }

TextStyle BlueTheme::listTextStyle(bool accent) {
  return TextStyle(1, accent ? accentColor() : white());
}

TextStyle BlueTheme::accentTextStyle(bool accent) {
  return TextStyle(2, accent ? accentColor() : white());
}

TextStyle BlueTheme::mediumTextStyle(bool selected) {
  // These components are already on the 0-1 scale, so they bypass rgb, whose integer parameters
  // would cut each of them to 0.
  if (selected) return TextStyle(2, Color(0.1307497f, 0.4801538f, 0.4705882f, 1.0f));
  return TextStyle(2, rgb(109, 134, 136));
}

TextStyle BlueTheme::boldTextStyle() { return TextStyle(3, white()); }

TextStyle BlueTheme::titleTextStyle() { return TextStyle(4, white()); }

TextStyle BlueTheme::timeTextStyle() { return TextStyle(5, white()); }

boost::shared_ptr<IPaintable> BlueTheme::playImage() { return namedImage("play"); }

boost::shared_ptr<IPaintable> BlueTheme::pauseImage() { return namedImage("pause"); }

boost::shared_ptr<IPaintable> BlueTheme::previousImage() { return namedImage("prev"); }

boost::shared_ptr<IPaintable> BlueTheme::nextImage() { return namedImage("next"); }

// Both states use the same named image and differ only in tint; repeatImage works the same way.
boost::shared_ptr<IPaintable> BlueTheme::shuffleImage(bool on) {
  return tinted("shuffle", on ? highlightColor() : inactiveColor());
}

boost::shared_ptr<IPaintable> BlueTheme::repeatImage(bool on) {
  return tinted("repeat", on ? highlightColor() : inactiveColor());
}

boost::shared_ptr<IPaintable> BlueTheme::shareImage() {
  return tinted("share", highlightColor());
}

ITheme::SliderLook BlueTheme::sliderLook() {
  Color const teal = rgb(151, 186, 186);
  // The band covers the middle three sevenths, from about 0.286 to 0.714, leaving two sevenths of
  // teal on either side.
  float const bandStart = 2.0f / 7.0f;
  float const bandEnd = 5.0f / 7.0f;
  // A teal bar with a hard-edged white band in the middle.
  Gradient::Stops stops;
  stops.push_back(Gradient::Stop(teal, 0.0f));
  stops.push_back(Gradient::Stop(teal, bandStart));
  // Two stops at one position make the colour jump instead of blend. Their order matters: teal
  // ends here before white begins, and at bandEnd white ends before teal resumes.
  stops.push_back(Gradient::Stop(white(), bandStart));
  stops.push_back(Gradient::Stop(white(), bandEnd));
  stops.push_back(Gradient::Stop(teal, bandEnd));
  stops.push_back(Gradient::Stop(teal, 1.0f));

  // One object serves as both fill and knob, so the two always have the same colour.
  boost::shared_ptr<IPaintable> const fill =
      boost::make_shared<Color>(rgb(143, 188, 187));
  SliderLook look;
  look._barGradient = boost::make_shared<Gradient>(stops);
  look._backgroundColor = boost::make_shared<Color>(rgb(2, 0, 34));
  look._fillColor = fill;
  look._knobColor = fill;
  look._barScale = 1.0f;
  look._flags = 0;
  look._barHeight = 3.5f;
  look._knobScale = 1.0f;
  return look;
}

}  // namespace Gui
