// The blue family of themes: every value of the theme except the highlight
// and inactive colours, which a concrete theme supplies (the tinted images
// take them through the virtual operations).
#ifndef TULK_CORE_APP_BLUE_THEME_H_
#define TULK_CORE_APP_BLUE_THEME_H_

#include "core/app/i_theme.h"

namespace Gui {

class BlueTheme : public ITheme {
 public:
  boost::shared_ptr<IPaintable> backgroundGradient() override;
  boost::shared_ptr<IPaintable> backgroundGradientReversed() override;
  Color accentColor() override;
  Color foregroundColor() override;
  boost::shared_ptr<IPaintable> settingsImage() override;
  boost::shared_ptr<IPaintable> backgroundColor() override;
  boost::shared_ptr<IPaintable> clearColor() override;
  float scaleFactor() override;
  TextStyle defaultTextStyle() override;
  TextStyle smallTextStyle() override;
  TextStyle listTextStyle(bool accent) override;
  TextStyle accentTextStyle(bool accent) override;
  TextStyle mediumTextStyle(bool selected) override;
  TextStyle boldTextStyle() override;
  TextStyle titleTextStyle() override;
  TextStyle timeTextStyle() override;
  boost::shared_ptr<IPaintable> playImage() override;
  boost::shared_ptr<IPaintable> pauseImage() override;
  boost::shared_ptr<IPaintable> previousImage() override;
  boost::shared_ptr<IPaintable> nextImage() override;
  boost::shared_ptr<IPaintable> shuffleImage(bool on) override;
  boost::shared_ptr<IPaintable> repeatImage(bool on) override;
  boost::shared_ptr<IPaintable> shareImage() override;
  SliderLook sliderLook() override;
};

}  // namespace Gui

#endif  // TULK_CORE_APP_BLUE_THEME_H_
