// The logic of the player: which entry plays, what next and previous do
// under shuffle and repeat, the preparation of the next song for a gapless
// switch, ratings, and the published playing state. It is the playback
// controller's delegate; Player binds the few operations that talk to the
// controller directly.
//
// Thread safety: the IPlayer operations, itemFinished, restoreModes and the
// next-song check run on the main thread. Play requests run one at a time on
// the player's serial executor, where they may wait for the network; a newer
// request cuts the wait of the running one short, and a queued request that
// a newer one has replaced before it started is dropped. Position reports
// may arrive on any thread. Always held by a boost::shared_ptr (made by
// Player::create).
#ifndef TULK_CORE_PLAYBACK_PLAYER_BASE_H_
#define TULK_CORE_PLAYBACK_PLAYER_BASE_H_

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include "core/base/interruptor.h"
#include "core/base/serial_executor.h"
#include "core/base/value_signal.h"
#include "core/model/song_array.h"
#include "core/playback/i_playback_data.h"
#include "core/model/i_player.h"
#include "core/playback/playback_controller_delegate.h"

namespace Tulk {

class PlaybackController;

class PlayerBase : public IPlayer,
                   public boost::enable_shared_from_this<PlayerBase>,
                   public PlaybackControllerDelegate {
 public:
  // Songs in a row that may fail to start (no stream data) before the
  // player stops instead of asking for the next one.
  static constexpr int kMaxFailedStarts = 3;
  // How often the player looks whether the next song can be prepared.
  static constexpr int kNextSongCheckSeconds = 3;

  ~PlayerBase() override;

  void previous() override;
  void next() override;
  void cycleRating(boost::shared_ptr<ISong> const& song) override;
  void cyclePlayedSongRating() override;
  void seek(float ratio) override;
  void setShuffle(bool on) override;
  void setRepeat(Repeat mode) override;
  void playEntry(boost::shared_ptr<IPlaylist> const& playlist,
                 SongEntry const& entry) override;
  void stopPlayingFrom(boost::shared_ptr<ISession> const& session) override;

  // Posts a play request for the song (empty: stop) to the serial executor.
  virtual void play(boost::shared_ptr<ISong> const& song);
  virtual bool replayFinishedSong() = 0;
  virtual void seekToRatio(float ratio) = 0;
  virtual void playTimePassed(float seconds) = 0;
  virtual bool isCurrentDownloadFinished() = 0;
  virtual void setNext(boost::shared_ptr<ISong> const& song,
                       boost::shared_ptr<IPlaybackData> const& data) = 0;

  void elapsedChanged(float seconds) override;
  void remainingChanged(float seconds) override;
  void progressChanged(float ratio) override;
  void itemFinished(boost::shared_ptr<ISong> const& song) override;
  // The played entry is heard: it is announced (soundingSong) and no
  // longer waits for its data.
  void itemStarted(boost::shared_ptr<ISong> const& song) override;
  // Nothing can be heard: the player stops (it does not show a song as
  // playing) and the user is told once, until the output is back.
  void outputUnavailable() override;
  void outputAvailable() override;

  // True once playback stopped because kMaxFailedStarts songs in a row had
  // nothing to play; false again when an entry is started.
  Base::ValueSignal<bool>& playbackFailed() { return _playbackFailed; }

  // "mm:ss" of whole seconds, minutes not folded into hours.
  static std::string timeText(float seconds);

 protected:
  explicit PlayerBase(boost::shared_ptr<PlaybackController> const& controller);

  // Shuffle and repeat from the preferences, and the handlers that store
  // their later values. Called once, by Player::create.
  void restoreModes();

  boost::shared_ptr<PlaybackController> const& controller() const { return _controller; }
  // Resumes the controller's current song on the play requests' executor,
  // or the played entry's song still on its way to the controller; false
  // when there is none (stopped). A pause made later wins over it.
  bool resumeCurrentSong();

 private:
  void playNext();
  void stop();
  void startEntry(boost::shared_ptr<IPlaylist> const& playlist, SongEntry const& entry);
  SongEntry adjacentEntry(SongEntry const& entry, bool forward);
  void shuffleChanged(bool on);
  void repeatChanged(Repeat mode);
  void applyRating(int rating);
  void scheduleUpdateNextSong();
  void updateNextSong();
  void nextSongFetched(boost::shared_ptr<ISong> const& song,
                       boost::shared_ptr<IPlaybackData> const& data, unsigned signOuts);
  void runPlayRequest(boost::shared_ptr<ISong> const& song, std::uint64_t generation,
                      std::uint64_t pausesSeen);
  SongEntry playedEntry() const { return _playedSong.lastValue(); }

  SongEntry _nextEntry;
  boost::shared_ptr<ISongArray> _songArray;
  bool _nextSongUpdateScheduled;
  // Position reports come from several threads; the three values that
  // measure listening time change together under _timeMutex.
  std::mutex _timeMutex;
  std::atomic<float> _elapsedSeconds;
  std::atomic<float> _remainingSeconds;
  std::int64_t _lastElapsedTime;
  bool _shuffleJustEnabled;
  bool _controllerDelegateSet;
  Base::SerialExecutor _executor;
  boost::mutex _interruptorMutex;
  boost::shared_ptr<Base::Interruptor::Handle> _playInterruptor;

  boost::shared_ptr<PlaybackController> const _controller;
  // Play requests made so far; a queued request that is no longer the
  // latest when its turn comes is dropped.
  std::atomic<std::uint64_t> _playGeneration;
  // The song last handed to the controller as the next one and not yet
  // used by it (main thread).
  boost::shared_ptr<ISong> _preparedSong;
  // Whether the played entry has been heard (a position past 0 was
  // reported) since it started.
  std::atomic<bool> _heardSinceStart;
  int _failedStarts;
  // Sign-outs seen (main thread): a next song fetched across one is
  // prepared only when it is still the chosen next entry.
  unsigned _signOuts = 0;
  bool _advancing;
  // The no-sound message is shown (main thread).
  bool _noOutputShown = false;
  Base::ValueSignal<bool> _playbackFailed;
};

}  // namespace Tulk

#endif  // TULK_CORE_PLAYBACK_PLAYER_BASE_H_
