// The geometry of the main window's top bar: its height and the area below
// it, the horizontal places of the transport buttons, the two now-playing
// lines, the elapsed label, the position slider and the remaining label, and
// the vertical shifts of full screen. Device-independent pixels; y grows
// downwards, so "up" subtracts.
//
// Thread safety: pure functions.
#ifndef TULK_GUI_CONTROLS_TOP_BAR_LAYOUT_H_
#define TULK_GUI_CONTROLS_TOP_BAR_LAYOUT_H_

namespace Tulk {

struct TopBarMetrics {
  static constexpr int kNormalHeight = 37;
  static constexpr int kFullScreenHeight = 45;
  static constexpr int kTableHeaderHeight = 20;
  static constexpr int kMinimumTextWidth = 200;
  static constexpr int kMinimumSliderWidth = 104;
  static constexpr int kMaximumSliderWidth = 200;
  // Between the next button's right edge and the volume control.
  static constexpr int kVolumeHolderGap = 8;
  // In full screen the bar is taller and every widget in it moves down by
  // half the difference, staying centred. (The window has no title bar
  // that the transport buttons could share, so nothing moves up into one.)
  static constexpr int kFullScreenShift = (kFullScreenHeight - kNormalHeight) / 2;
};

// What the horizontal layout reads of the current views.
struct TopBarInputs {
  bool darkTheme = false;
  bool fullscreened = false;
  bool showVolume = true;
  // Widths of the title and the artist/album texts in the title's font.
  double titleTextWidth = 0;
  double artistTextWidth = 0;
  // Where the volume control sits when the buttons leave it room.
  double volumeHolderX = 0;
  double volumeHolderWidth = 0;
  double nextButtonWidth = 0;
  double searchFieldX = 0;
  double elapsedWidth = 0;
};

struct TopBarPlaces {
  double previousX = 0;
  double playX = 0;
  double nextX = 0;
  double titleX = 0;
  double artistX = 0;
  double textWidth = 0;  // both lines
  double elapsedX = 0;
  double sliderX = 0;
  double sliderWidth = 0;
  double remainingX = 0;
  // Never under the next button: the buttons sit further right in the dark
  // theme and in full screen, and the small speaker icon stays in sight.
  double volumeHolderX = 0;
};

TopBarPlaces layoutTopBar(TopBarInputs const& inputs);

// The top bar at the top of an area of that height, the main split view
// below it down to bottomReserved above the area's bottom, and the song
// table's header height, whatever the top bar's height.
struct TopHeightPlaces {
  double topY = 0;
  double topHeight = 0;
  double splitY = 0;
  double splitHeight = 0;
  double tableHeaderHeight = 0;
};

TopHeightPlaces layoutTopHeight(int height, double areaHeight, double bottomReserved);

// The share button's room at the right end of the top bar. Shown, it takes
// 63 points of the bar's width and sits centred 20 points right of the
// bar's end, 3 points above the bar's middle (2 in the dark theme); hidden,
// the bar reaches the window's right edge.
struct ShareInputs {
  double windowWidth = 0;
  double containerX = 0;
  double containerY = 0;
  double containerHeight = 0;
  double buttonWidth = 0;
  double buttonHeight = 0;
  bool showShare = true;
  bool darkTheme = false;
};

struct SharePlaces {
  double containerWidth = 0;
  double buttonX = 0;
  double buttonY = 0;
};

SharePlaces layoutShareButton(ShareInputs const& inputs);

}  // namespace Tulk

#endif  // TULK_GUI_CONTROLS_TOP_BAR_LAYOUT_H_
