// What the playback controller (PlaybackControlsController) shows: the top
// bar's buttons, sliders, time labels, the two now-playing lines and the
// album art. The widgets implement it and only paint and forward what the
// user does to the controller; every decision is the controller's, so
// tests reach it with a recording view.
//
// GUI thread only.
#ifndef TULK_GUI_CONTROLS_I_CONTROLS_VIEW_H_
#define TULK_GUI_CONTROLS_I_CONTROLS_VIEW_H_

#include <string>

#include <QImage>

namespace Tulk {

class PlaybackControlsController;

// The image names of the transport buttons and the next button's
// horizontal image offset.
struct TransportImages {
  std::string play;
  std::string prev;
  std::string next;
  int nextOffset = 0;
};

// The two now-playing lines: the title, and artist and album as two bold
// runs separated by two spaces, the album in the dimmer colour.
struct NowPlayingLines {
  std::string title;
  std::string artist;
  std::string album;
};

class IControlsView {
 public:
  virtual ~IControlsView() {}

  // Forwards the user's actions to the controller from now on (called by
  // the controller's setView).
  virtual void setController(PlaybackControlsController* controller) = 0;

  virtual void setPlayState(bool on) = 0;
  virtual void setTransportImages(TransportImages const& images) = 0;
  // The previous, next and share buttons.
  virtual void setTransportEnabled(bool enabled) = 0;
  // 0 to 1 of the position slider.
  virtual void setPositionRatio(double ratio) = 0;
  virtual void setElapsed(std::string const& text) = 0;
  virtual void setRemaining(std::string const& text) = 0;
  virtual void setShuffleState(bool on) = 0;
  virtual void setRepeatState(int state) = 0;
  virtual void setNowPlayingLines(NowPlayingLines const& lines) = 0;
  // A null image clears the picture.
  virtual void setAlbumArt(QImage const& image) = 0;
  // The larger side of the album-art well, in device pixels.
  virtual int albumArtSize() const = 0;
  // 0 to 100.
  virtual void setVolumeValue(int value) = 0;
  // The song the user started waits for its data: nothing is heard yet.
  virtual void setLoading(bool) {}
};

}  // namespace Tulk

#endif  // TULK_GUI_CONTROLS_I_CONTROLS_VIEW_H_
