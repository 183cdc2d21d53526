#include "core/playback/player_base.h"

#include "core/contracts/message_codes.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <thread>
#include <vector>

#include "core/contracts/i_app.h"
#include "core/base/background_executor.h"
#include "core/base/default_executor.h"
#include "core/base/executor.h"
#include "core/contracts/settings_keys.h"
#include "core/model/i_playlist.h"
#include "core/model/i_session.h"
#include "core/contracts/downloads.h"
#include "core/playback/playback_controller.h"

namespace Tulk {

namespace {

std::int64_t monotonicNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Unset keys read as false / 0, as the preferences do; "PressingBackRewindsSong"
// is registered as on.
bool boolPreference(std::string const& key, bool fallback) {
  boost::shared_ptr<IApp> app = IApp::instance();
  return app ? app->preferences().boolForKey(key) : fallback;
}

long integerPreference(std::string const& key) {
  boost::shared_ptr<IApp> app = IApp::instance();
  return app ? app->preferences().integerForKey(key) : 0;
}

void storeIntegerPreference(std::string const& key, long value) {
  boost::shared_ptr<IApp> app = IApp::instance();
  if (app) app->preferences().setIntegerForKey(key, value);
}

bool isPhone() {
  boost::shared_ptr<IApp> app = IApp::instance();
  return app && app->isPhone();
}

}  // namespace

PlayerBase::PlayerBase(boost::shared_ptr<PlaybackController> const& controller)
    : _nextSongUpdateScheduled(false),
      _elapsedSeconds(0.0f),
      _remainingSeconds(0.0f),
      _lastElapsedTime(monotonicNanos()),
      _shuffleJustEnabled(false),
      _controllerDelegateSet(false),
      _controller(controller),
      _playGeneration(0),
      _heardSinceStart(false),
      _failedStarts(0),
      _advancing(false),
      _playbackFailed(false) {
  _playing.signal(false);
  _ratio.signal(0.0f);
  elapsedChanged(0.0f);
  remainingChanged(0.0f);
}

PlayerBase::~PlayerBase() {}

std::string PlayerBase::timeText(float seconds) {
  // Garbage in (NaN, negative, huge) reads as 0 rather than as a wild cast.
  long n = 0;
  if (seconds > 0.0f && seconds < 9.0e15f) n = static_cast<long>(seconds);
  char text[48];
  std::snprintf(text, sizeof text, "%02ld:%02ld", n / 60, n % 60);
  return text;
}

void PlayerBase::elapsedChanged(float seconds) {
  _elapsed.signal(timeText(seconds));
  if (seconds > 0.0f) _heardSinceStart.store(true);
  float growth, wall;
  {
    std::lock_guard<std::mutex> lock(_timeMutex);
    growth = seconds - _elapsedSeconds.load();
    std::int64_t const now = monotonicNanos();
    wall = static_cast<float>((now - _lastElapsedTime) / 1000000) / 1000.0f;
    _lastElapsedTime = now;
    _elapsedSeconds.store(seconds);
  }
  // A pause, a backward seek or a new song reports nothing; a forward seek
  // at most the time that really passed.
  if (growth > 0.0f) playTimePassed(std::min(wall, growth));
}

void PlayerBase::remainingChanged(float seconds) {
  _remaining.signal(timeText(seconds));
  _remainingSeconds.store(seconds);
}

void PlayerBase::progressChanged(float ratio) { _ratio.signal(ratio); }

void PlayerBase::outputUnavailable() {
  stop();
  if (_noOutputShown) return;
  _noOutputShown = true;
  if (boost::shared_ptr<IApp> const app = IApp::instance())
    app->showMessage(kNoSoundOutputMessage);
}

void PlayerBase::outputAvailable() {
  if (!_noOutputShown) return;
  _noOutputShown = false;
  if (boost::shared_ptr<IApp> const app = IApp::instance())
    app->showMessage(kSoundOutputBackMessage);
}

void PlayerBase::itemStarted(boost::shared_ptr<ISong> const& song) {
  SongEntry const played = playedEntry();
  // A request that a newer one replaced may still be heard for a moment.
  if (!played.valid() || !sameSong(song, played.song())) return;
  _heardSinceStart.store(true);
  if (_waitingForData.lastValue()) _waitingForData.signal(false);
  // A replay of the same entry is no new song.
  if (_soundingSong.lastValue() != played) _soundingSong.signal(played);
}

void PlayerBase::itemFinished(boost::shared_ptr<ISong> const& song) {
  // Whatever the controller had prepared became current when this song ended.
  boost::shared_ptr<ISong> switchedTo;
  switchedTo.swap(_preparedSong);
  SongEntry const played = playedEntry();
  // A request that a newer one replaced may still report its end.
  if (!played.valid() || !sameSong(song, played.song())) return;

  if (_heardSinceStart.load()) {
    _failedStarts = 0;
  } else if (++_failedStarts >= kMaxFailedStarts) {
    // The stream cannot be had (service down, signature refused): asking
    // for one song after the other would run through the whole list, for
    // good under repeat all.
    _failedStarts = 0;
    stop();
    _playbackFailed.signal(true);
    // Stopping on its own, the player would leave the user guessing.
    if (boost::shared_ptr<IApp> const app = IApp::instance())
      app->showMessage(kPlaybackFailedMessage);
    return;
  }

  if (static_cast<int>(_repeat.lastValue()) == RepeatOne && switchedTo &&
      sameSong(switchedTo, played.song()) && isReachable()) {
    // Repeat one with the song prepared again: the controller has already
    // started it over without a gap; replaying the finished item would
    // play its first moments twice.
    _heardSinceStart.store(false);
    scheduleUpdateNextSong();
    return;
  }
  _advancing = true;
  playNext();
  _advancing = false;
}

void PlayerBase::next() { playNext(); }

void PlayerBase::playNext() {
  SongEntry const played = playedEntry();
  // While the host cannot be reached, the candidate stays empty: stop.
  SongEntry const candidate = isReachable() ? adjacentEntry(played, true) : SongEntry();
  if (candidate == played) {
    if (!replayFinishedSong()) {
      stop();
    } else if (played.valid()) {
      // The controller plays the song again, also when it was paused.
      _playing.signal(true);
      _heardSinceStart.store(false);
      scheduleUpdateNextSong();
    }
  } else if (candidate.valid()) {
    playEntry(_playedPlaylist.lastValue(), candidate);
  } else {
    stop();
  }
}

void PlayerBase::stop() {
  playEntry(boost::shared_ptr<IPlaylist>(), SongEntry());
  _ratio.signal(0.0f);
  elapsedChanged(0.0f);
  remainingChanged(0.0f);
  _playing.signal(false);
  // The controller lets the old item go only when the stop request runs;
  // a report of the old item until then would leave its times showing.
  boost::shared_ptr<PlayerBase> self = shared_from_this();
  _executor.addTask([self] {
    if (self->playedEntry().valid()) return;
    self->_ratio.signal(0.0f);
    self->elapsedChanged(0.0f);
    self->remainingChanged(0.0f);
  });
}

void PlayerBase::previous() {
  if (boolPreference(kPressingBackRewindsSongKey, true) && _elapsedSeconds.load() > 2.0f) {
    seek(0.0f);
    return;
  }
  SongEntry const candidate = adjacentEntry(playedEntry(), false);
  if (candidate.valid()) playEntry(_playedPlaylist.lastValue(), candidate);
}

void PlayerBase::seek(float ratio) {
  if (_elapsedSeconds.load() == 0.0f && _remainingSeconds.load() == 0.0f) {
    _ratio.signal(0.0f);
    return;
  }
  // NaN counts as the start.
  if (!(ratio > 0.0f)) ratio = 0.0f;
  if (ratio > 1.0f) ratio = 1.0f;
  seekToRatio(ratio);
}

void PlayerBase::playEntry(boost::shared_ptr<IPlaylist> const& playlist,
                           SongEntry const& entry) {
  // Songs that fail to start are counted only while the player moves on by
  // itself; the user's choice starts the count again.
  if (!_advancing) _failedStarts = 0;
  startEntry(playlist, entry);
}

void PlayerBase::startEntry(boost::shared_ptr<IPlaylist> const& playlist,
                            SongEntry const& entry) {
  if (playlist) {
    _songArray = playlist->songArray();
    _playedGrouping = playlist->selectedGrouping().lastValue();
  } else {
    _songArray.reset();
    _playedGrouping = SongGrouping();
  }

  if (entry == playedEntry()) {
    if (playlist == _playedPlaylist.lastValue()) {
      if (!isPhone()) seek(0.0f);
    } else {
      _playedPlaylist = playlist;
    }
    return;
  }

  // Nothing is heard of the new entry until its first samples play.
  if (_soundingSong.lastValue().valid()) _soundingSong.signal(SongEntry());
  if (_waitingForData.lastValue() != entry.valid()) _waitingForData.signal(entry.valid());
  _playedSong.signal(entry);
  _playedPlaylist = playlist;
  if (entry.valid()) {
    _heardSinceStart.store(false);
    if (_playbackFailed.lastValue()) {
      _playbackFailed.signal(false);
      if (boost::shared_ptr<IApp> const app = IApp::instance())
        app->showMessage(kPlaybackStartedMessage);
    }
  }
  play(entry.song());
  if (entry.valid()) {
    _rating.signal(static_cast<int>(entry.song()->rating()));
    _playing.signal(true);
    scheduleUpdateNextSong();
  } else {
    _rating.signal(0);
    _playing.signal(false);
  }
}

void PlayerBase::play(boost::shared_ptr<ISong> const& song) {
  boost::shared_ptr<PlayerBase> self = shared_from_this();
  if (!_controllerDelegateSet) {
    _controllerDelegateSet = true;
    _controller->setDelegate(self);
  }
  // The controller switches to the prepared song itself; it is no longer
  // waiting to be used.
  if (song && _preparedSong && sameSong(song, _preparedSong)) _preparedSong.reset();
  std::uint64_t generation;
  {
    boost::lock_guard<boost::mutex> lock(_interruptorMutex);
    generation = ++_playGeneration;
    if (_playInterruptor) _playInterruptor->interrupt();
  }
  // The request runs later on the executor: a pause the user makes in the
  // meantime must still hold when it comes to start the output.
  std::uint64_t const pausesSeen = _controller->pauseCount();
  _executor.addTask([self, song, generation, pausesSeen] {
    self->runPlayRequest(song, generation, pausesSeen);
  });
}

void PlayerBase::runPlayRequest(boost::shared_ptr<ISong> const& song, std::uint64_t generation,
                                std::uint64_t pausesSeen) {
  Base::Interruptor interruptor;
  {
    boost::lock_guard<boost::mutex> lock(_interruptorMutex);
    // A newer request was made while this one waited its turn: running it
    // would only make the newer one wait for a stream nobody wants.
    if (generation != _playGeneration.load()) return;
    _playInterruptor = Base::Interruptor::current();
  }
  _controller->play(song, pausesSeen);
}

bool PlayerBase::resumeCurrentSong() {
  if (!_controller->currentSong() && !playedEntry().valid()) return false;
  boost::shared_ptr<PlayerBase> self = shared_from_this();
  std::uint64_t const pausesSeen = _controller->pauseCount();
  // Behind any request still waiting for the network, so the main thread
  // never waits for it; the song current by then is the one resumed.
  _executor.addTask([self, pausesSeen] {
    boost::shared_ptr<ISong> const song = self->_controller->currentSong();
    if (song) self->_controller->play(song, pausesSeen);
  });
  return true;
}

SongEntry PlayerBase::adjacentEntry(SongEntry const& entry, bool forward) {
  if (!entry.valid()) return SongEntry();
  int const repeat = static_cast<int>(_repeat.lastValue());
  if (repeat == RepeatOne) return entry;
  if (!_songArray) return SongEntry();
  if (_shuffle.lastValue()) {
    return _songArray->adjacentShuffledEntry(entry, forward, repeat == RepeatAll);
  }
  std::uint64_t const count = _songArray->count();
  if (count == 0) return SongEntry();
  // A search may hide the played entry: the list still tells where it
  // stands, and the shown entries around that place follow and precede it.
  ISongArray::Place const place = _songArray->placeOf(entry);
  std::int64_t const index = place.index;
  std::uint64_t const behind = place.shown ? 1 : 0;
  if (index < 0 || static_cast<std::uint64_t>(index) + behind > count) return SongEntry();
  _songArray->entriesRemaining(count - static_cast<std::uint64_t>(index) - behind);
  std::int64_t target = forward ? index + static_cast<std::int64_t>(behind) : index - 1;
  if (target >= static_cast<std::int64_t>(_songArray->count())) {
    if (repeat != RepeatAll) return SongEntry();
    target = 0;
  }
  if (target < 0) {
    if (repeat != RepeatAll) return SongEntry();
    target = static_cast<std::int64_t>(_songArray->count()) - 1;
    if (target < 0) return SongEntry();
  }
  SongEntry const result = _songArray->entryAt(static_cast<std::uint64_t>(target));
  return result.valid() ? result : SongEntry();
}

void PlayerBase::restoreModes() {
  // The low 32 bits of the stored integer.
  _repeat.signal(static_cast<Repeat>(static_cast<std::int32_t>(integerPreference(kRepeatKey))));
  _shuffle.signal(boolPreference(kShuffleKey, false));
  boost::shared_ptr<PlayerBase> self = shared_from_this();
  _shuffle.connect(&PlayerBase::shuffleChanged, self, Base::defaultExecutor());
  _repeat.connect(&PlayerBase::repeatChanged, self, Base::defaultExecutor());
  _rating.connect(&PlayerBase::applyRating, self, Base::defaultExecutor());
}

// The stored preference and the next-song choice follow through the
// connections restoreModes made.
void PlayerBase::setShuffle(bool on) { _shuffle.signal(on); }

void PlayerBase::setRepeat(Repeat mode) { _repeat.signal(mode); }

void PlayerBase::shuffleChanged(bool on) {
  if (on) _shuffleJustEnabled = true;
  storeIntegerPreference(kShuffleKey, on ? 1 : 0);
}

void PlayerBase::repeatChanged(Repeat mode) {
  storeIntegerPreference(kRepeatKey, static_cast<long>(mode));
}

void PlayerBase::applyRating(int rating) {
  // Deliveries queue up when ratings are cycled faster than the main
  // thread delivers them; only the latest value may reach the song, or the
  // service would get the older ones again after it.
  if (rating != _rating.lastValue()) return;
  boost::shared_ptr<ISong> const song = playedEntry().song();
  if (!song || static_cast<int>(song->rating()) == rating) return;
  song->setRating(rating);
  song->save();
  _ratingChanged.signal();
}

void PlayerBase::cycleRating(boost::shared_ptr<ISong> const& song) {
  std::vector<int> ratings;
  if (song) {
    boost::shared_ptr<ISession> const session = song->session();
    if (session) ratings = session->allowedRatings();
  }
  if (ratings.empty()) return;
  std::sort(ratings.begin(), ratings.end(), [](int a, int b) { return a > b; });
  ratings.push_back(ratings.front());

  int const current = static_cast<int>(song->rating());
  int next = current;
  auto const found = std::find(ratings.begin(), ratings.end(), current);
  if (found != ratings.end() && found + 1 != ratings.end()) next = *(found + 1);
  bool const changed = next != current;
  if (changed) {
    song->setRating(next);
    song->save();
  }
  if (sameSong(song, playedEntry().song())) {
    _rating.signal(next);
    _ratingChanged.signal();
  } else if (changed) {
    // The lists that select songs by rating ("Thumbs Up", "Thumbs Down",
    // "Unrated") filter again, whichever song it was.
    _ratingChanged.signal();
  }
}

void PlayerBase::cyclePlayedSongRating() {
  boost::shared_ptr<ISong> const song = playedEntry().song();
  if (song) cycleRating(song);
}

void PlayerBase::scheduleUpdateNextSong() {
  if (_nextSongUpdateScheduled) return;
  _nextSongUpdateScheduled = true;
  boost::shared_ptr<PlayerBase> self = shared_from_this();
  Base::BackgroundExecutor::instance().addTask([self] {
    std::this_thread::sleep_for(std::chrono::seconds(kNextSongCheckSeconds));
    Base::MainExecutor::instance().addTask([self] {
      self->_nextSongUpdateScheduled = false;
      // The next download waits for the current one: they would compete.
      if (self->isCurrentDownloadFinished()) {
        self->updateNextSong();
      } else {
        self->scheduleUpdateNextSong();
      }
    });
  });
}

void PlayerBase::updateNextSong() {
  SongEntry const played = playedEntry();
  if (!played.valid()) return;
  if (_shuffle.lastValue()) {
    // The entry chosen before stays while it is still in the list, unless
    // it has become the played one by now: then the one after it is due.
    if (!_shuffleJustEnabled && _nextEntry.valid() && _songArray &&
        _songArray->contains(_nextEntry) && _nextEntry != played) {
      return;
    }
    _nextEntry = adjacentEntry(played, true);
  } else {
    SongEntry const candidate = adjacentEntry(played, true);
    // Under repeat one the candidate is the played entry; the copy prepared
    // before has been used by now, so it is prepared again.
    if (candidate == _nextEntry && candidate != played) return;
    _nextEntry = candidate;
  }
  _shuffleJustEnabled = false;
  if (!_nextEntry.valid()) return;

  boost::shared_ptr<PlayerBase> self = shared_from_this();
  boost::shared_ptr<ISong> const song = _nextEntry.song();
  unsigned const signOuts = _signOuts;
  // The stream request blocks: never on the main thread or the play
  // requests' executor.
  Base::BackgroundExecutor::instance().addTask([self, song, signOuts] {
    boost::shared_ptr<IPlaybackData> const data = song->playbackData();
    Base::MainExecutor::instance().addTask(
        [self, song, data, signOuts] { self->nextSongFetched(song, data, signOuts); });
  });
}

void PlayerBase::nextSongFetched(boost::shared_ptr<ISong> const& song,
                                 boost::shared_ptr<IPlaybackData> const& data,
                                 unsigned signOuts) {
  // Fetched across a sign-out that dropped it: it may be the account's.
  if (signOuts != _signOuts && !sameSong(song, _nextEntry.song())) return;
  if (data) _preparedSong = song;
  setNext(song, data);
}

void PlayerBase::stopPlayingFrom(boost::shared_ptr<ISession> const& session) {
  if (!session) return;
  auto const ofSession = [&session](boost::shared_ptr<ISong> const& song) {
    return song && song->session() == session;
  };
  ++_signOuts;
  if (ofSession(_preparedSong) || ofSession(_nextEntry.song())) {
    // Or the controller would switch to it when the song now playing ends.
    _preparedSong.reset();
    _nextEntry = SongEntry();
    _controller->clearNext();
  }
  // The controller may have switched to the prepared song already, with
  // the report of the previous song's end still on its way here: the song
  // it plays counts, not only the entry published. Asked after the next
  // was dropped, it can no longer switch to one of the account's songs.
  if (ofSession(playedEntry().song()) || ofSession(_controller->currentSong())) stop();
}

}  // namespace Tulk
