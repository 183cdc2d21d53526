// The main window's top bar: the previous, play and next buttons, the
// volume holder (the volume slider between a small and a large speaker
// icon), the two now-playing lines, the elapsed and remaining labels with the
// position slider between them, the search field it is given, and the share
// button in its room at the right end. It also makes the playback widgets
// that sit elsewhere (the shuffle and repeat buttons, the album-art well):
// whoever builds the window puts those into their places.
//
// The widgets paint what the controller tells them (IControlsView) and
// forward every user action to it. The bar lays itself out by the top-bar
// geometry (top_bar_layout.h) whenever its size, the now-playing texts, the
// theme or the settings it follows ("ShowVolume", "ShowShareButton") change,
// and shifts its widgets for full screen when told.
//
// Thread safety: GUI thread only. The settings observer must outlive the
// bar; the controller may go first (its connections go with it).
#ifndef TULK_GUI_CONTROLS_TOP_BAR_H_
#define TULK_GUI_CONTROLS_TOP_BAR_H_

#include <QPointer>
#include <QWidget>

#include <boost/shared_ptr.hpp>

#include "gui/controls/i_controls_view.h"
#include "gui/controls/top_bar_layout.h"

class QLabel;

namespace Gui {
class ITheme;
}

namespace Tulk {

class AlbumArtView;
class HighlightingTextField;
class PlaybackControlsController;
class SettingsObserver;
class ThemedButton;
class ThemedSlider;

class TopBar : public QWidget, public IControlsView {
  Q_OBJECT

 public:
  // Position slider steps.
  static constexpr int kPositionMaximum = 1000;

  // settings: where "ShowVolume" and "ShowShareButton" are read and
  // followed; null shows both.
  explicit TopBar(SettingsObserver* settings = nullptr, QWidget* parent = nullptr);
  ~TopBar() override;

  // The search field at the right end of the bar (made by the song table's
  // side); the bar takes it over.
  void setSearchField(QWidget* field);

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
  QWidget* searchField() const { return _searchField; }

  // The core theme: its time text style's font for the time labels and its
  // secondary text style's alpha for the album on the second line (none:
  // the bold 10-point font and half alpha).
  void setCoreTheme(boost::shared_ptr<Gui::ITheme> const& theme);

  // The artist/album line's rich text: both bold, the album in the dimmer
  // colour, two spaces between; the colours are the visual theme's, the
  // album's alpha in the dark theme secondaryAlpha.
  static QString artistAlbumHtml(NowPlayingLines const& lines, double secondaryAlpha);
  QString artistAlbumHtml(NowPlayingLines const& lines) const;

  // Horizontal layout from the widgets' current places and texts.
  void resizeTopViews();
  // Full screen: the widgets move down once per full-screen session (a
  // second enter, or a leave without an enter, moves nothing), and the
  // buttons take their full-screen places.
  void enterFullScreenLayout();
  void exitFullScreenLayout();
  bool fullscreened() const { return _fullscreened; }

  // IControlsView. The controller (made once the core has started) is given
  // by its setView, at most once.
  void setController(PlaybackControlsController* controller) override;
  void setPlayState(bool on) override;
  void setTransportImages(TransportImages const& images) override;
  void setTransportEnabled(bool enabled) override;
  void setPositionRatio(double ratio) override;
  void setElapsed(std::string const& text) override;
  void setLoading(bool loading) override;
  void setRemaining(std::string const& text) override;
  void setShuffleState(bool on) override;
  void setRepeatState(int state) override;
  void setNowPlayingLines(NowPlayingLines const& lines) override;
  void setAlbumArt(QImage const& image) override;
  int albumArtSize() const override;
  void setVolumeValue(int value) override;

 signals:
  void shareClicked();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Colours and fonts of the visual theme in use, then the layout.
  void applyTheme();
  // Sizes and vertical places; the horizontal ones come from the layout.
  void placeDefaultTopItems();
  // The share button's room at the right end and the search field just
  // before it.
  SharePlaces shareRoom() const;
  int searchFieldX() const;
  void placeSearchField();
  // The share button's room, the search field at the room's left, then
  // the rest of the bar.
  void layoutBar();
  bool showVolume() const;
  void applyShowVolume();
  void applyShowShareButton();
  void shiftTopItems(int dy);

  SettingsObserver* const _settings;
  QPointer<PlaybackControlsController> _controller;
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
  QPointer<QWidget> _searchField;
  NowPlayingLines _lines;
  boost::shared_ptr<Gui::ITheme> _coreTheme;
  bool _darkTheme = false;
  bool _fullscreened = false;
  bool _showShareButton = true;
};

}  // namespace Tulk

#endif  // TULK_GUI_CONTROLS_TOP_BAR_H_
