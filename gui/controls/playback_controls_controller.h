// The playback side of the main window: the transport buttons, play-first,
// starting a song the user picked, pausing on sleep and screen lock, the
// shuffle and repeat buttons, the position and volume sliders, the play
// button's look, the now-playing lines, the playing song's album art and
// the automatic scrolling of the song table to the playing song.
//
// The stored volume and the options it follows ("PausePlaybackOnLock",
// "SingleSongLoopPossible") come from the interface's settings.
//
// The controller asks the application object's player to act and follows
// its observable values through the default executor, so every delivery
// arrives on the main thread after the publishing call returned. The view
// and the table are optional (tests reach the logic without a window).
//
// Thread safety: main thread only. The settings outlive the controller; the
// view, the table and the observers must outlive it or be removed first.
#ifndef TULK_GUI_CONTROLS_PLAYBACK_CONTROLS_CONTROLLER_H_
#define TULK_GUI_CONTROLS_PLAYBACK_CONTROLS_CONTROLLER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QObject>
#include <boost/shared_ptr.hpp>

#include "gui/controls/i_controls_view.h"
#include "gui/controls/now_playing_observer.h"
#include "gui/controls/playback_actions.h"
#include "gui/controls/playing_row_follower.h"
#include "gui/controls/playing_table.h"
#include "core/base/signal_token.h"
#include "core/model/song_entry.h"

namespace Tulk {

class IApp;
class IPlayer;
class ISong;
class ISongArray;
class PlaybackController;
class PromisedImage;
class SettingsObserver;

// The outside world the controller reaches besides the application object.
struct ControlsHooks {
  // The output volume, 0 to 1.
  std::function<void(float)> setOutputVolume;
  // The song the playback controller is playing.
  std::function<boost::shared_ptr<ISong>()> currentSong;
  // Seconds on a steady clock.
  std::function<double()> now;
  // A uniformly random number in 0..n-1.
  std::function<std::uint64_t(std::uint64_t)> randomBelow;

  // The playback controller's output, the steady clock and the system's
  // random numbers.
  static ControlsHooks real(boost::shared_ptr<PlaybackController> const& playback);
};

class PlaybackControlsController : public QObject, public IPlaybackActions {
  Q_OBJECT

 public:
  // Seconds without the user's scrolling before the table follows the
  // playing song again.
  static constexpr double kFollowDelaySeconds = PlayingRowFollower::kFollowDelaySeconds;
  // Milliseconds between the first volume change and storing "volume".
  static constexpr int kVolumeSaveDelayMs = 1000;
  // After a seek the slider stays where the user put it until the player
  // reports a position this close to it, or for this long: the reports
  // sent before the seek took effect would pull it back.
  static constexpr double kSeekHoldRatio = 0.02;
  static constexpr double kSeekHoldSeconds = 2.0;

  PlaybackControlsController(boost::shared_ptr<IApp> const& app, SettingsObserver& settings,
                             ControlsHooks const& hooks, QObject* parent = nullptr);
  ~PlaybackControlsController() override;

  // Shows through view from now on (null: no view) and has it forward the
  // user's actions here (IControlsView::setController).
  void setView(IControlsView* view);
  void setTable(IPlayingTable* table);
  void addObserver(INowPlayingObserver* observer);
  void removeObserver(INowPlayingObserver* observer);

  // Connects to the player's and the application object's values; the
  // current values are shown at once.
  void start();

  // IPlaybackActions.
  void togglePlay() override;
  void pausePlayback() override;
  void stopPlayback() override;
  void next() override;
  void prev() override;
  void jumpToSong() override;
  bool isPlaying() const override;
  int volume() const override { return _volume; }
  void setVolume(int value) override;
  bool shuffle() const override { return _shuffleButton; }
  void setShuffle(bool on) override { shufflePressed(on); }
  int repeat() const override { return _repeatButton; }
  void setRepeat(int mode) override;

  // Play/pause, or start a song when nothing is loaded.
  void play();
  void playFirst();
  // Starts row 0, or a random row when shuffling; with an empty table the
  // request waits until the shown list has entries.
  void playFirstForced(bool force);
  // A search drops a waiting play-first.
  void cancelPendingPlay() { _playFirstPending = false; }
  bool playFirstPending() const { return _playFirstPending; }
  void userInitiatedPlaySong(SongEntry const& entry);
  void playSong(SongEntry const& entry);

  void screenLocked();
  void willSleep();

  void shufflePressed(bool on);
  // The repeat button was clicked: its next state goes to the player.
  void repeatClicked();
  // The user moved the position slider (released it, or stepped it with a
  // key or the wheel): one seek there.
  void positionChange(double value, double maximum);
  // value 0 to 100, the volume slider's raw value.
  void volumeChange(int value);
  // Stores a volume still waiting for its second now (the program quits).
  void savePendingVolume();
  // The output device's volume, 0 to 100: the slider shows it.
  void setVolumeSliderValue(int value);

  void jumpToSongForSong(SongEntry const& entry, bool animate, bool userInitiated);
  bool userMoved() const;
  void scrollToSongIfNecessary();
  // The user turned the scroll wheel over the song table.
  void noteUserScroll();

  // Shows the current song again (theme change).
  void refreshDisplay();
  // While nothing is played, takes the cover away, and one still on its
  // way (the account it came from has been signed out).
  void clearAlbumArtWhenStopped();
  // The dark theme's transport images.
  void setDarkTheme(bool dark);

  // Read-outs of the play button and its menu item (the modes and the
  // volume: shuffle(), repeat(), volume()).
  bool playButtonState() const { return _playButton; }
  std::string playMenuTitle() const { return _playButton ? "Pause" : "Play"; }
  boost::shared_ptr<ISong> currentlyPlaying() const;

  // "A - B", or the non-empty one alone.
  static std::string artistAlbum(std::string const& artist, std::string const& album);
  // off -> on -> one song (when allowed) -> off.
  static int nextRepeatState(int state, bool singleSongLoopPossible);
  static TransportImages transportImages(bool playing, bool darkTheme);
  // What the elapsed time reads while the song waits for its data.
  static char const* const kLoadingTime;
  bool isLoading() const { return _loading; }

 signals:
  // The play menu item's title changed ("Play" / "Pause").
  void playMenuTitleChanged(QString const& title);
  // The previous, next and share controls are usable.
  void transportEnabledChanged(bool enabled);

 private:
  boost::shared_ptr<IPlayer> player() const;
  boost::shared_ptr<ISongArray> shownList() const;
  void setPlayButton(bool on);
  void updatePlayImage();
  // Tells the observers the modes the buttons show.
  void modesChanged();
  void playedEntryChanged(SongEntry const& entry);
  void ratioChanged(float ratio);
  void setDisplayedInfoForSong(boost::shared_ptr<ISong> const& song);
  void heardSongChanged(boost::shared_ptr<ISong> const& song);
  // Loading while the player waits for the data of a song it is to play.
  void updateLoading();
  static NowPlayingLines linesForSong(boost::shared_ptr<ISong> const& song);
  void displayAlbumArtForSong(boost::shared_ptr<ISong> const& song);
  bool isSongStillValid(SongEntry const& entry) const;
  double currentScrollOrigin() const;
  void currentPlaylistChanged();
  void shownListChanged();

  boost::shared_ptr<IApp> const _app;
  SettingsObserver& _settings;
  ControlsHooks const _hooks;
  IControlsView* _view = nullptr;
  IPlayingTable* _table = nullptr;
  std::vector<INowPlayingObserver*> _observers;

  bool _playButton = false;
  bool _shuffleButton = false;
  int _repeatButton = 0;
  bool _transportEnabled = false;
  bool _darkTheme = false;
  int _volume = 100;
  bool _volumeSavePending = false;
  double _lastRatioSent = -1.0;
  PlayingRowFollower _follower;
  // The ratio the slider is held at after a seek, -1 when none; since when.
  double _heldRatio = -1.0;
  double _heldSince = 0.0;
  bool _playFirstPending = false;
  bool _jumpWhenShown = false;
  NowPlayingLines _lines;
  boost::shared_ptr<ISong> _displayedSong;
  boost::shared_ptr<ISong> _heardSong;
  bool _loading = false;
  std::string _elapsedText;
  boost::shared_ptr<PromisedImage> _displayAlbum;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _displayAlbumConnection;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _shownListConnection;
  std::vector<boost::shared_ptr<Base::SignalConnectionTokenBase>> _tokens;
};

}  // namespace Tulk

#endif  // TULK_GUI_CONTROLS_PLAYBACK_CONTROLS_CONTROLLER_H_
