/*
 * Turns what the user and the desktop services ask for into calls on the player, and brings the
 * player's published values back to the view, the observers and the song table. The two directions
 * are separate: an action mostly just asks, and the connections made in start() update the display
 * when the player reports. Fields such as _playButton, _lines and _volume cache what was last
 * shown, so setView can fill a new view. _follower decides when the table scrolls to the playing
 * song. Set the view and table before start(), whose first deliveries fill them.
 */
#include "gui/controls/playback_controls_controller.h"

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/base/executor.h"
#include "core/base/random.h"
#include "core/contracts/album_art_stash.h"
#include "core/contracts/i_app.h"
#include "core/contracts/promised_image.h"
#include "core/contracts/settings_keys.h"
#include "core/model/i_player.h"
#include "core/model/i_playlist.h"
#include "core/model/song_array.h"
#include "core/playback/playback_controller.h"
#include "gui/common/gui_connection.h"
#include "gui/common/paintable_image.h"
#include "gui/common/settings_observer.h"

namespace Tulk {

// The lambdas hold playback by shared pointer, so it lives as long as a copy of these hooks does,
// the controller's own included.
ControlsHooks ControlsHooks::real(boost::shared_ptr<PlaybackController> const& playback) {
  ControlsHooks hooks;
  hooks.setOutputVolume = [playback](float volume) { playback->setVolume(volume); };
  hooks.currentSong = [playback]() { return playback->currentSong(); };
  hooks.now = []() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  hooks.randomBelow = [](std::uint64_t n) -> std::uint64_t {
    // The zero check keeps the remainder from dividing by zero.
    return n == 0 ? 0 : randomUint32() % n;
  };
  return hooks;
}

PlaybackControlsController::PlaybackControlsController(boost::shared_ptr<IApp> const& app,
                                                       SettingsObserver& settings,
                                                       ControlsHooks const& hooks,
                                                       QObject* parent)
    : QObject(parent), _app(app), _settings(settings), _hooks(hooks) {}

PlaybackControlsController::~PlaybackControlsController() {}

// Replays the cached state into the new view. The slider position, the time texts and the album
// art are not part of it; they come through the connections made in start(). A null view only
// detaches, and the controller keeps working without one.
void PlaybackControlsController::setView(IControlsView* view) {
  _view = view;
  if (!_view) return;
  _view->setController(this);
  _view->setPlayState(_playButton);
  _view->setTransportImages(transportImages(_playButton, _darkTheme));
  _view->setTransportEnabled(_transportEnabled);
  _view->setShuffleState(_shuffleButton);
  _view->setRepeatState(_repeatButton);
  _view->setNowPlayingLines(_lines);
  _view->setVolumeValue(_volume);
}

void PlaybackControlsController::setTable(IPlayingTable* table) { _table = table; }

// Observers are held as plain pointers and hear of later changes only, not of the present state.
// Do not add or remove one from inside an observer's callback, because the notifying loops walk
// this vector directly.
void PlaybackControlsController::addObserver(INowPlayingObserver* observer) {
  _observers.push_back(observer);
}

void PlaybackControlsController::removeObserver(INowPlayingObserver* observer) {
  _observers.erase(std::remove(_observers.begin(), _observers.end(), observer), _observers.end());
}

boost::shared_ptr<IPlayer> PlaybackControlsController::player() const { return _app->player(); }

// The table has the first word. An empty optional means it has no say, and the current playlist's
// songs are used; an optional holding a null pointer is an answer and is returned as it is, so
// callers must check for null.
boost::shared_ptr<ISongArray> PlaybackControlsController::shownList() const {
  if (_table) {
    std::optional<boost::shared_ptr<ISongArray>> const shown = _table->shownList();
    if (shown) return *shown;
  }
  boost::shared_ptr<IPlaylist> const playlist = _app->currentPlaylist();
  return playlist ? playlist->songArray() : boost::shared_ptr<ISongArray>();
}

// Call it once: a second call would add a second set of connections, and each report would be
// handled twice. The stored volume is only shown here; it is not sent to the output.
void PlaybackControlsController::start() {
  boost::shared_ptr<IPlayer> const p = player();
  _volume = static_cast<int>(_settings.integerForKey(kVolumeKey));
  if (_view) _view->setVolumeValue(_volume);
  // Connections deliver the current value at once and later ones through the
  // main queue; the tokens end them with the controller.
  _tokens.push_back(connectOnGuiThread(
      p->playedSong(), this, [this](SongEntry const& entry) { playedEntryChanged(entry); }));
  // Loading depends on both playing and waitingForData, so a change of either one has to recompute
  // it.
  _tokens.push_back(connectOnGuiThread(p->playing(), this, [this](bool) {
    updatePlayImage();
    updateLoading();
  }));
  _tokens.push_back(connectOnGuiThread(p->waitingForData(), this, [this](bool) { updateLoading(); }));
  _tokens.push_back(connectOnGuiThread(p->soundingSong(), this, [this](SongEntry const& entry) {
    heardSongChanged(entry.song());
  }));
  _tokens.push_back(
      connectOnGuiThread(p->ratio(), this, [this](float ratio) { ratioChanged(ratio); }));
  // The text is kept even while loading hides it, so that updateLoading can put the latest one
  // back.
  _tokens.push_back(connectOnGuiThread(p->elapsed(), this, [this](std::string const& text) {
    _elapsedText = text;
    if (_view && !_loading) _view->setElapsed(text);
  }));
  _tokens.push_back(connectOnGuiThread(p->remaining(), this, [this](std::string const& text) {
    if (_view) _view->setRemaining(text);
  }));
  _tokens.push_back(connectOnGuiThread(p->shuffle(), this, [this](bool on) {
    _shuffleButton = on;
    if (_view) _view->setShuffleState(on);
    modesChanged();
  }));
  _tokens.push_back(connectOnGuiThread(p->repeat(), this, [this](IPlayer::Repeat mode) {
    _repeatButton = static_cast<int>(mode);
    if (_view) _view->setRepeatState(_repeatButton);
    modesChanged();
  }));
  _tokens.push_back(
      connectOnGuiThread(_app->currentPlaylistSignal(), this,
                         [this](boost::shared_ptr<IPlaylist> const&) { currentPlaylistChanged(); }));
}

// The view is set on each call, but the menu signal goes out only when the state really changes.
void PlaybackControlsController::setPlayButton(bool on) {
  bool const changed = _playButton != on;
  _playButton = on;
  if (_view) _view->setPlayState(on);
  if (changed) emit playMenuTitleChanged(QString::fromStdString(playMenuTitle()));
}

// Asks the player rather than _playButton, which may lag behind until the next report or
// updatePlayImage.
bool PlaybackControlsController::isPlaying() const { return player()->playing().lastValue(); }

void PlaybackControlsController::togglePlay() {
  setPlayButton(!_playButton);
  updatePlayImage();
  play();
}

// With a song loaded this just toggles it. Otherwise it starts the first selected row of the shown
// list, and falls back to playFirstForced when there is no table, selection, list or valid entry
// at that row.
void PlaybackControlsController::play() {
  // The button follows the player once this action has returned.
  QTimer::singleShot(0, this, [this]() { updatePlayImage(); });
  boost::shared_ptr<IPlayer> const p = player();
  if (p->playedSong().lastValue().valid()) {
    p->playPause();
    return;
  }
  std::int64_t const row = _table ? _table->firstSelectedRow() : -1;
  boost::shared_ptr<ISongArray> const list = shownList();
  if (row < 0 || !list) {
    playFirstForced(true);
    return;
  }
  SongEntry const entry = list->entryAt(static_cast<std::uint64_t>(row));
  if (entry.valid()) {
    userInitiatedPlaySong(entry);
  } else {
    playFirstForced(true);
  }
}

void PlaybackControlsController::playFirst() { playFirstForced(false); }

// Without force, a current playlist makes this a no-op. An empty or absent list leaves
// _playFirstPending set, and shownListChanged calls again once rows arrive; it has to pass force,
// since a playlist is normally current by then.
void PlaybackControlsController::playFirstForced(bool force) {
  if (!force && _app->currentPlaylist()) return;
  boost::shared_ptr<ISongArray> const list = shownList();
  std::uint64_t const n = list ? list->count() : 0;
  if (n == 0) {
    _playFirstPending = true;
    return;
  }
  _playFirstPending = false;
  // randomBelow gives a row from 0 to n - 1, so with n = 5 the last possible row is 4; n is not
  // zero here.
  std::uint64_t const row = _shuffleButton ? _hooks.randomBelow(n) : 0;
  SongEntry const entry = list->entryAt(row);
  if (entry.valid()) userInitiatedPlaySong(entry);
}

// The order matters. The list is reshuffled around the entry before the player starts it, and the
// follower is told before playSong, which asks it whether to jump. The jump is then made here
// explicitly, and the origin is recorded last, so that it is where the table ended up even if the
// jump returned early.
void PlaybackControlsController::userInitiatedPlaySong(SongEntry const& entry) {
  boost::shared_ptr<ISongArray> const list = shownList();
  if (list) list->reshuffle(entry);
  _follower.skipNextJump();
  playSong(entry);
  jumpToSong();
  _follower.recordOrigin(currentScrollOrigin());
}

void PlaybackControlsController::playSong(SongEntry const& entry) {
  player()->playInSelectedPlaylist(entry);
  if (_follower.jumpsOnStart(userMoved())) jumpToSong();
}

void PlaybackControlsController::next() { player()->next(); }

void PlaybackControlsController::prev() { player()->previous(); }

// playPause is a toggle, so it is called only while playing; on a paused song it would start the
// sound.
void PlaybackControlsController::pausePlayback() {
  boost::shared_ptr<IPlayer> const p = player();
  if (p->playing().lastValue()) p->playPause();
  setPlayButton(false);
  updatePlayImage();
}

// Pauses first, so the song is not heard again from its start. This seek does not set the slider
// hold that positionChange sets.
void PlaybackControlsController::stopPlayback() {
  pausePlayback();
  boost::shared_ptr<IPlayer> const p = player();
  if (p->playedSong().lastValue().valid()) p->seek(0.0f);
}

// The option is read at the moment of locking, so a change to it needs no further wiring.
// willSleep has no such option and pauses regardless.
void PlaybackControlsController::screenLocked() {
  if (_settings.boolForKey(kPausePlaybackOnLockKey)) pausePlayback();
}

void PlaybackControlsController::willSleep() { pausePlayback(); }

// Set at once because playFirstForced and shuffle() read it before the player has reported back.
// The view and the observers follow when the player publishes the mode.
void PlaybackControlsController::shufflePressed(bool on) {
  _shuffleButton = on;
  player()->setShuffle(on);
}

// With the single-song loop allowed, clicks go 0, 1, -1, 0; without it 0, 1, 0. A state of -1
// leads to 0 even if the option has been switched off meanwhile.
int PlaybackControlsController::nextRepeatState(int state, bool singleSongLoopPossible) {
  if (state == 0) return 1;
  if (state > 0) return singleSongLoopPossible ? -1 : 0;
  return 0;
}

void PlaybackControlsController::repeatClicked() {
  setRepeat(nextRepeatState(_repeatButton,
                            _settings.boolForKey(kSingleSongLoopPossibleKey)));
}

// mode must be -1, 0 or 1, since it is cast to IPlayer::Repeat as it stands. Observers are told
// later, when the player publishes it.
void PlaybackControlsController::setRepeat(int mode) {
  _repeatButton = mode;
  if (_view) _view->setRepeatState(_repeatButton);
  player()->setRepeat(static_cast<IPlayer::Repeat>(_repeatButton));
}

void PlaybackControlsController::modesChanged() {
  for (INowPlayingObserver* observer : _observers)
    observer->modesChanged(_shuffleButton, _repeatButton);
}

// A slider at 250 of 1000 seeks to 0.25. A maximum of zero or less is ignored, which also avoids
// the division by zero. Asking for the same ratio twice in a row seeks once, until ratioChanged
// resets _lastRatioSent.
void PlaybackControlsController::positionChange(double value, double maximum) {
  if (maximum <= 0.0) return;
  double const ratio = value / maximum;
  if (ratio == _lastRatioSent) return;
  _lastRatioSent = ratio;
  _heldRatio = ratio;
  _heldSince = _hooks.now ? _hooks.now() : 0.0;
  player()->seek(static_cast<float>(ratio));
}

void PlaybackControlsController::ratioChanged(float ratio) {
  for (INowPlayingObserver* observer : _observers) observer->positionChanged();
  if (_heldRatio >= 0.0) {
    double const now = _hooks.now ? _hooks.now() : 0.0;
    bool const arrived = std::abs(ratio - _heldRatio) <= kSeekHoldRatio;
    // A report from before the seek: the slider stays where it was put.
    if (!arrived && now - _heldSince < kSeekHoldSeconds) return;
    _heldRatio = -1.0;
  }
  // The song has moved on: the same place may be asked for again.
  if (ratio != _lastRatioSent) _lastRatioSent = -1.0;
  if (_view) _view->setPositionRatio(ratio);
}

// Clamps first, because volumeChange takes its value as it is: 130 becomes 100. The view is moved
// here since volumeChange, the path of the slider's own moves, does not touch it.
void PlaybackControlsController::setVolume(int value) {
  value = std::max(0, std::min(100, value));
  if (_view) _view->setVolumeValue(value);
  volumeChange(value);
}

void PlaybackControlsController::volumeChange(int value) {
  _volume = value;
  for (INowPlayingObserver* observer : _observers) observer->volumeChanged(value);
  if (_hooks.setOutputVolume) _hooks.setOutputVolume(static_cast<float>(value) / 100.0f);
  // The first change starts the timer and later ones only update _volume, so a drag writes the
  // settings at most about once a second. With 40 at 0 ms and 55 at 600 ms, the write at 1000 ms
  // stores 55.
  if (_volumeSavePending) return;
  _volumeSavePending = true;
  // The value the slider shows when the second has passed is stored.
  QTimer::singleShot(kVolumeSaveDelayMs, this, [this]() { savePendingVolume(); });
}

// Runs from the timer or early at quit. Clearing the flag makes a timer that fires after an early
// save do nothing, unless a new change is waiting by then.
void PlaybackControlsController::savePendingVolume() {
  if (!_volumeSavePending) return;
  _volumeSavePending = false;
  _settings.setIntegerForKey(kVolumeKey, _volume);
}

// The value comes from the output device, so it is not sent back through setOutputVolume and
// starts no save. If a save is already pending, this newer value is the one stored.
void PlaybackControlsController::setVolumeSliderValue(int value) {
  _volume = value;
  if (_view) _view->setVolumeValue(value);
  for (INowPlayingObserver* observer : _observers) observer->volumeChanged(value);
}

char const* const PlaybackControlsController::kLoadingTime = "--:--";

TransportImages PlaybackControlsController::transportImages(bool playing, bool darkTheme) {
  TransportImages images;
  if (darkTheme) {
    // The image shows what a press will do, not the present state: the pause image while playing.
    images.play = playing ? "pauseblack" : "playblack";
    images.prev = "prevblack";
    images.next = "nextblack";
    images.nextOffset = 3;
  } else {
    images.play = playing ? "pause" : "play";
    images.prev = "prev";
    images.next = "next";
    images.nextOffset = 0;
  }
  return images;
}

// The player's state wins over the button's. Observers are told on each call, changed or not, so
// playingChanged must tolerate repeats.
void PlaybackControlsController::updatePlayImage() {
  bool const playing = player()->playing().lastValue();
  if (_playButton != playing) setPlayButton(playing);
  for (INowPlayingObserver* observer : _observers) observer->playingChanged(playing);
  if (_view) _view->setTransportImages(transportImages(playing, _darkTheme));
}

void PlaybackControlsController::playedEntryChanged(SongEntry const& entry) {
  setDisplayedInfoForSong(entry.song());
  bool const enabled = entry.valid();
  // The signal is sent only on a change. _transportEnabled starts as false, so an invalid first
  // entry emits nothing, while the view below is set each time.
  if (enabled != _transportEnabled) {
    _transportEnabled = enabled;
    emit transportEnabledChanged(enabled);
  }
  if (_view) _view->setTransportEnabled(enabled);
  if (_table) _table->repaintRows();
  scrollToSongIfNecessary();
}

std::string PlaybackControlsController::artistAlbum(std::string const& artist,
                                                    std::string const& album) {
  if (!artist.empty() && !album.empty()) return artist + " - " + album;
  return artist.empty() ? album : artist;
}

void PlaybackControlsController::setDarkTheme(bool dark) {
  _darkTheme = dark;
  if (_view) _view->setTransportImages(transportImages(_playButton, _darkTheme));
}

// Both songs are replayed from their own fields because they can differ: while the displayed song
// waits for its data, the heard one is empty. The album art is requested anew as well.
void PlaybackControlsController::refreshDisplay() {
  setDisplayedInfoForSong(_displayedSong);
  heardSongChanged(_heardSong);
}

void PlaybackControlsController::heardSongChanged(boost::shared_ptr<ISong> const& song) {
  _heardSong = song;
  NowPlayingLines const lines = linesForSong(song);
  for (INowPlayingObserver* observer : _observers) observer->songHeard(song, lines);
}

void PlaybackControlsController::updateLoading() {
  boost::shared_ptr<IPlayer> const p = player();
  // A 00:00 that does not move would read as playing in silence.
  bool const loading = p->waitingForData().lastValue() && p->playing().lastValue();
  // Only a change reaches the view. Waiting while paused does not count as loading, so pausing a
  // song that waits brings the stored elapsed text back.
  if (loading == _loading) return;
  _loading = loading;
  if (!_view) return;
  _view->setLoading(loading);
  _view->setElapsed(loading ? kLoadingTime : _elapsedText);
}

NowPlayingLines PlaybackControlsController::linesForSong(boost::shared_ptr<ISong> const& song) {
  NowPlayingLines lines;
  if (song) {
    lines.title = song->title();
    lines.artist = song->artist();
    lines.album = song->album();
  }
  return lines;
}

void PlaybackControlsController::clearAlbumArtWhenStopped() {
  if (player()->playedSong().lastValue().valid()) return;
  // The connection goes first, so that a cover still being loaded cannot arrive after the picture
  // has been cleared.
  _displayAlbumConnection.reset();
  _displayAlbum.reset();
  if (_view) _view->setAlbumArt(QImage());
}

// The song is kept for refreshDisplay and the lines for setView. Observers come last, when the
// view already shows the new lines.
void PlaybackControlsController::setDisplayedInfoForSong(boost::shared_ptr<ISong> const& song) {
  _displayedSong = song;
  NowPlayingLines const lines = linesForSong(song);
  _lines = lines;
  if (_view) _view->setNowPlayingLines(lines);
  displayAlbumArtForSong(song);
  for (INowPlayingObserver* observer : _observers) observer->songDisplayed(song, lines);
}

void PlaybackControlsController::displayAlbumArtForSong(boost::shared_ptr<ISong> const& song) {
  // Ends delivery for the previous song's cover; otherwise a late one could replace the new
  // song's.
  _displayAlbumConnection.reset();
  _displayAlbum.reset();
  if (!song) {
    // Playback stopped: no picture of a song that no longer plays.
    if (_view) _view->setAlbumArt(QImage());
    return;
  }
  boost::shared_ptr<AlbumArtStash> const stash = _app->albumArtStash();
  if (!stash) return;
  // Without a view the size asked for is 0.
  long const size = _view ? _view->albumArtSize() : 0;
  _displayAlbum = stash->artForSong(song, size);
  if (!_displayAlbum) return;
  _displayAlbumConnection = connectOnGuiThread(
      _displayAlbum->imageSignal(), this, [this](PromisedImage::Image const& image) {
        // A null image clears the well, so the previous song's cover does not stay when this one
        // has none.
        if (_view) _view->setAlbumArt(image ? imageFromPaintable(image) : QImage());
      });
}

boost::shared_ptr<ISong> PlaybackControlsController::currentlyPlaying() const {
  return _hooks.currentSong ? _hooks.currentSong() : boost::shared_ptr<ISong>();
}

// Shows the playlist the song is played from, switching to it if another is current, then scrolls
// to the song. After a switch the scroll is not animated, as the rows on show belonged to another
// list. The flag is set before the switch is asked for, so that the report of the change finds it.
void PlaybackControlsController::jumpToSong() {
  boost::shared_ptr<IPlayer> const p = player();
  SongEntry const entry = p->playedSong().lastValue();
  boost::shared_ptr<IPlaylist> const playlist = p->playedPlaylist();
  if (!playlist) return;
  bool animate = true;
  if (_app->currentPlaylist() != playlist) {
    // The table shows the playlist only once the change has reached it:
    // the jump is made again then (see currentPlaylistChanged).
    _jumpWhenShown = true;
    _app->setCurrentPlaylist(playlist, false);
    animate = false;
  }
  // Chosen before the row is looked up, so that the search runs on the grouping the song is played
  // in.
  playlist->setSelectedGrouping(p->playedGrouping());
  jumpToSongForSong(entry, animate, true);
}

// The entry must be in the list on show, not merely valid; otherwise there is no row to scroll to.
bool PlaybackControlsController::isSongStillValid(SongEntry const& entry) const {
  boost::shared_ptr<ISongArray> const list = shownList();
  return entry.valid() && list && list->contains(entry);
}

double PlaybackControlsController::currentScrollOrigin() const {
  return _table ? _table->scrollOrigin() : 0.0;
}

void PlaybackControlsController::jumpToSongForSong(SongEntry const& entry, bool animate,
                                                   bool userInitiated) {
  // An automatic jump counts as the user's while the table still stands where it was last
  // recorded, so the record keeps up with it. This is decided before scrolling, because scrollTo
  // changes the origin that userMoved compares.
  if (!userInitiated) userInitiated = !userMoved();
  if (!isSongStillValid(entry)) return;
  std::int64_t const row = shownList()->indexOf(entry);
  if (row < 0) return;
  _follower.jumped();
  if (!_table) return;
  double const y = centredScrollOrigin(_table->rowTop(row), _table->rowHeight(row),
                                       _table->viewportHeight());
  _table->scrollTo(y, animate);
  // Where the table went (it scrolls by whole pixels).
  if (userInitiated) _follower.recordOrigin(currentScrollOrigin());
}

// Without a table the origin is 0.0.
bool PlaybackControlsController::userMoved() const {
  return _follower.userMoved(currentScrollOrigin(),
                            player()->playedPlaylist() == _app->currentPlaylist());
}

void PlaybackControlsController::scrollToSongIfNecessary() {
  // jumpToSong switches the current playlist, so without this check a change of song would pull
  // the user away from another playlist they are looking at.
  if (player()->playedPlaylist() != _app->currentPlaylist()) return;
  if (_follower.followsAt(_hooks.now())) jumpToSong();
}

// Must use the same clock as followsAt in scrollToSongIfNecessary, since the two times are
// compared.
void PlaybackControlsController::noteUserScroll() { _follower.noteUserScroll(_hooks.now()); }

void PlaybackControlsController::currentPlaylistChanged() {
  if (_jumpWhenShown) {
    _jumpWhenShown = false;
    // After the table's own handling of the new playlist, which shows its
    // list from the top.
    QTimer::singleShot(0, this, [this]() {
      boost::shared_ptr<IPlayer> const p = player();
      // Checked again because the current playlist may have changed once more before this deferred
      // call runs.
      if (p->playedPlaylist() && p->playedPlaylist() == _app->currentPlaylist())
        jumpToSongForSong(p->playedSong().lastValue(), false, true);
    });
  }
  // Dropped before the new list is looked up, so that changes of the old list no longer arrive,
  // even when there is no new one.
  _shownListConnection.reset();
  boost::shared_ptr<ISongArray> const list = shownList();
  if (!list) return;
  _shownListConnection =
      connectOnGuiThread(list->changedSignal(), this, [this]() { shownListChanged(); });
  // The list may have been filled before the connection was made, so a waiting play-first is tried
  // at once.
  shownListChanged();
}

void PlaybackControlsController::shownListChanged() {
  // A play-first that found the table empty plays once the list has rows.
  if (!_playFirstPending) return;
  boost::shared_ptr<ISongArray> const list = shownList();
  // Rows are needed here: on a still empty list playFirstForced would only set the pending flag
  // again.
  if (list && list->count() > 0) playFirstForced(true);
}

}  // namespace Tulk
