// The core's look of the player, handed out as core values: gradients,
// colours, named images, text styles, a scale factor and a slider look.
//
// Every operation builds its result afresh on each call: "shared" results are
// new paintables every time (equal values, different objects), and nothing is
// cached. The theme has no state, so any thread may call it.
//
// The interface itself supplies three operations built from the others:
// smallAccentTextStyle, a default secondaryTextStyle and ratingImage, which
// take their colours through the virtual operations so that a derived
// theme's colours apply.
#ifndef TULK_CORE_APP_I_THEME_H_
#define TULK_CORE_APP_I_THEME_H_

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "core/contracts/color.h"
#include "core/contracts/i_paintable.h"
#include "core/app/text_style.h"

namespace Gui {

class ITheme {
 public:
  // The look of a slider. Nothing in the program reads it yet; the values
  // are those the theme has always described.
  struct SliderLook {
    boost::shared_ptr<IPaintable> _barGradient;
    boost::shared_ptr<IPaintable> _backgroundColor;
    boost::shared_ptr<IPaintable> _fillColor;
    boost::shared_ptr<IPaintable> _overlay;  // empty: none
    boost::shared_ptr<IPaintable> _knobColor;
    float _barScale;
    int32_t _flags;
    float _barHeight;
    float _knobScale;
  };

  virtual boost::shared_ptr<IPaintable> backgroundGradient() = 0;
  virtual boost::shared_ptr<IPaintable> backgroundGradientReversed() = 0;
  virtual Color accentColor() = 0;
  virtual Color foregroundColor() = 0;
  virtual boost::shared_ptr<IPaintable> settingsImage() = 0;
  virtual boost::shared_ptr<IPaintable> backgroundColor() = 0;
  virtual boost::shared_ptr<IPaintable> clearColor() = 0;
  virtual float scaleFactor() = 0;
  virtual TextStyle defaultTextStyle() = 0;
  virtual TextStyle smallTextStyle() = 0;
  // The small text style in the accent colour.
  virtual TextStyle smallAccentTextStyle();
  virtual TextStyle listTextStyle(bool accent) = 0;
  virtual TextStyle accentTextStyle(bool accent) = 0;
  virtual TextStyle mediumTextStyle(bool selected) = 0;
  virtual TextStyle boldTextStyle() = 0;
  virtual TextStyle titleTextStyle() = 0;
  // By default the title text style in the unselected medium colour.
  virtual TextStyle secondaryTextStyle();
  virtual TextStyle timeTextStyle() = 0;
  virtual boost::shared_ptr<IPaintable> playImage() = 0;
  virtual boost::shared_ptr<IPaintable> pauseImage() = 0;
  virtual boost::shared_ptr<IPaintable> previousImage() = 0;
  virtual boost::shared_ptr<IPaintable> nextImage() = 0;
  // 5 (thumbs up) and 1 (thumbs down) in the highlight colour; any other
  // rating shows "thumbsup" in the inactive colour.
  virtual boost::shared_ptr<IPaintable> ratingImage(int rating);
  virtual boost::shared_ptr<IPaintable> shuffleImage(bool on) = 0;
  virtual boost::shared_ptr<IPaintable> repeatImage(bool on) = 0;
  virtual boost::shared_ptr<IPaintable> shareImage() = 0;
  virtual SliderLook sliderLook() = 0;
  virtual ~ITheme() {}
  virtual Color highlightColor() = 0;
  virtual Color inactiveColor() = 0;
};

}  // namespace Gui

#endif  // TULK_CORE_APP_I_THEME_H_
