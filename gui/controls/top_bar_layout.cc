/*
 * Turns sizes into coordinates by stateless arithmetic. The caller computes the share button's
 * room first, because the search field's x comes from it and bounds the row of layoutTopBar().
 * Results may be fractional or negative; rounding and clamping are the caller's.
 */
#include "gui/controls/top_bar_layout.h"

#include <algorithm>

namespace Tulk {

TopBarPlaces layoutTopBar(TopBarInputs const& in) {
  TopBarPlaces out;
  out.previousX = (in.darkTheme || in.fullscreened) ? 61 : 46;
  out.playX = out.previousX + 34;
  out.nextX = out.playX + 38;
  double const textWidth =
      std::max({double(TopBarMetrics::kMinimumTextWidth), in.titleTextWidth, in.artistTextWidth});
  out.volumeHolderX = std::max(in.volumeHolderX,
                               out.nextX + in.nextButtonWidth + TopBarMetrics::kVolumeHolderGap);
  double const left = in.showVolume ? out.volumeHolderX + in.volumeHolderWidth + 5
                                    : out.nextX + in.nextButtonWidth + 5 + 20;
  double const right = in.searchFieldX - 58 - 3;
  double const available = right - left - 8 - in.elapsedWidth;
  // The texts' wish is served first and the slider takes the rest, within 104 to 200. With 381
  // available and 200 wanted the slider gets 181; with 500 it stops at 200 and the texts get 300.
  double const slider = std::max(double(TopBarMetrics::kMinimumSliderWidth),
                                 std::min(double(TopBarMetrics::kMaximumSliderWidth),
                                          available - textWidth));
  out.sliderWidth = slider;
  out.textWidth = available - slider;
  // Both lines in one box: the centred title sits over the artist line,
  // and neither starts under the volume control.
  out.titleX = left;
  out.artistX = left;
  out.elapsedX = left + out.textWidth + 5 + 8;
  // Equals elapsedX plus elapsedWidth, so the slider begins where the elapsed label ends.
  out.sliderX = right - slider + 5;
  out.remainingX = right + 5;
  return out;
}

TopHeightPlaces layoutTopHeight(int height, double areaHeight, double bottomReserved) {
  TopHeightPlaces out;
  out.topY = 0;
  out.topHeight = height;
  out.splitY = height;
  out.splitHeight = areaHeight - bottomReserved - height;
  out.tableHeaderHeight = TopBarMetrics::kTableHeaderHeight;
  return out;
}

SharePlaces layoutShareButton(ShareInputs const& in) {
  SharePlaces out;
  out.containerWidth = in.showShare ? in.windowWidth - in.containerX - 52 - 11 : in.windowWidth - in.containerX;
  // A bar of 937 and a button 24 wide give 945.
  out.buttonX = in.containerX + out.containerWidth + 26 - in.buttonWidth / 2 - 6;
  // Above the middle: y grows downwards here.
  out.buttonY = in.containerY + in.containerHeight / 2 - in.buttonHeight / 2 - 3 + (in.darkTheme ? 1 : 0);
  return out;
}

}  // namespace Tulk
