// The top bar's playback widgets: previous, play and next buttons, the
// shuffle and repeat buttons, the two now-playing lines, the elapsed and
// remaining labels with the position slider between them, the volume holder
// (the volume slider between a small and a large speaker icon),
// the album-art well and the share button. They paint what the controller
// tells them and forward every user action to it; the main window places
// them (the accessors name each one).
#ifndef TULK_GUI_CONTROLS_PLAYBACK_WIDGETS_H_
#define TULK_GUI_CONTROLS_PLAYBACK_WIDGETS_H_

#include <QWidget>

#include <boost/shared_ptr.hpp>

#include "gui/controls/controls_view.h"

class QLabel;

namespace Gui {
class ITheme;
}

namespace Tulk {

class AlbumArtView;
class HighlightingTextField;
class PlaybackControlsController;
class ThemedButton;
class ThemedSlider;

class PlaybackWidgets : public QWidget, public IControlsView {
  Q_OBJECT

 public:
  // Position slider steps.
  static constexpr int kPositionMaximum = 1000;

  explicit PlaybackWidgets(PlaybackControlsController* controller,
                               QWidget* parent = nullptr);
  ~PlaybackWidgets() override;

  ThemedButton* prevButton() const { return _prev; }
  ThemedButton* playButton() const { return _play; }
  ThemedButton* nextButton() const { return _next; }
  ThemedButton* shuffleButton() const { return _shuffle; }
  ThemedButton* repeatButton() const { return _repeat; }
  ThemedButton* shareButton() const { return _share; }
  ThemedSlider* positionSlider() const { return _position; }
  ThemedSlider* volumeSlider() const { return _volume; }
  // The volume slider with the small speaker icon before it and the large
  // one after it.
  QWidget* volumeHolder() const { return _volumeHolder; }
  QLabel* volumeIcon() const { return _volumeIcon; }
  QLabel* volumeIconMax() const { return _volumeIconMax; }
  HighlightingTextField* songTitle() const { return _title; }
  HighlightingTextField* songAlbumArtist() const { return _artistAlbum; }
  QLabel* songElapsed() const { return _elapsed; }
  QLabel* songRemaining() const { return _remaining; }
  AlbumArtView* albumArt() const { return _art; }

  // The core theme: its time text style's font for the time labels and its
  // secondary text style's alpha for the album on the second line (none:
  // the bold 10-point font and half alpha).
  void setCoreTheme(boost::shared_ptr<Gui::ITheme> const& theme);

  // The artist/album line's rich text: both bold, the album in the dimmer
  // colour, two spaces between; the colours are the visual theme's, the
  // album's alpha in the dark theme secondaryAlpha.
  static QString artistAlbumHtml(NowPlayingLines const& lines, double secondaryAlpha);
  QString artistAlbumHtml(NowPlayingLines const& lines) const;

  void setPlayState(bool on) override;
  void setTransportImages(TransportImages const& images) override;
  void setTransportEnabled(bool enabled) override;
  void setPositionRatio(double ratio) override;
  void setElapsed(std::string const& text) override;
  void setRemaining(std::string const& text) override;
  void setShuffleState(bool on) override;
  void setRepeatState(int state) override;
  void setNowPlayingLines(NowPlayingLines const& lines) override;
  void setAlbumArt(QImage const& image) override;
  int albumArtSize() const override;
  void setVolumeValue(int value) override;

 signals:
  void shareClicked();
  // The now-playing lines show other text or fonts: their widths drive the
  // top bar's layout.
  void nowPlayingLinesChanged();

 private:
  // Colours and fonts of the visual theme in use.
  void applyTheme();

  PlaybackControlsController* const _controller;
  ThemedButton* _prev;
  ThemedButton* _play;
  ThemedButton* _next;
  ThemedButton* _shuffle;
  ThemedButton* _repeat;
  ThemedButton* _share;
  ThemedSlider* _position;
  ThemedSlider* _volume;
  QWidget* _volumeHolder;
  QLabel* _volumeIcon;
  QLabel* _volumeIconMax;
  HighlightingTextField* _title;
  HighlightingTextField* _artistAlbum;
  QLabel* _elapsed;
  QLabel* _remaining;
  AlbumArtView* _art;
  NowPlayingLines _lines;
  boost::shared_ptr<Gui::ITheme> _coreTheme;
};

}  // namespace Tulk

#endif  // TULK_GUI_CONTROLS_PLAYBACK_WIDGETS_H_
