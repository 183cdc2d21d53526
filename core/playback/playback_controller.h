// The one process-wide object between the player and the audio output: it
// knows the song that plays and its item, the item prepared for the next
// song and the item that finished last. It answers the output's pulls,
// switches to the prepared item within the render cycle in which a song
// ends, and reports the position to its delegate every 250 ms.
//
// Thread safety: getUncompressedDataInto is for the output's thread and
// never waits; every other operation may be called from any thread. play
// may block while it asks a song for its stream data. The delegate must be
// set before the first play.
#ifndef TULK_CORE_PLAYBACK_PLAYBACK_CONTROLLER_H_
#define TULK_CORE_PLAYBACK_PLAYBACK_CONTROLLER_H_

#include <atomic>
#include <cstdint>
#include <mutex>

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "core/base/serial_executor.h"
#include "core/playback/i_playback_data.h"
#include "core/playback/i_playback_worker.h"
#include "core/playback/playback_controller_delegate.h"
#include "core/playback/playback_item.h"
#include "core/playback/playback_item_delegate.h"

namespace Tulk {

class ISong;

class PlaybackController : public PlaybackItemDelegate,
                           public boost::enable_shared_from_this<PlaybackController> {
 public:
  typedef boost::function<boost::shared_ptr<IPlaybackWorker>()> WorkerFactory;

  // The process-wide controller, made on first use with the worker of the
  // installed factory (a real-time output that plays nowhere when none is
  // installed).
  static boost::shared_ptr<PlaybackController> instance();
  // The platform layer installs its audio output before the first instance().
  static void setWorkerFactory(WorkerFactory const& factory);

  // A controller pulled by the given output; starts the report loop.
  static boost::shared_ptr<PlaybackController> create(
      boost::shared_ptr<IPlaybackWorker> const& worker);

  ~PlaybackController() override;

  // The output's pull: fills out with up to size bytes of PCM.
  int getUncompressedDataInto(char* out, int size);

  // Plays or resumes the song; an empty pointer stops playback. A pause
  // made while play waits for the song's stream data leaves the output
  // stopped (the song becomes current and waits there).
  void play(boost::shared_ptr<ISong> const& song);
  // The same for a request made when pauseCount() read pausesSeen: a pause
  // made after the request leaves the output stopped, even when the request
  // runs only later on another thread.
  void play(boost::shared_ptr<ISong> const& song, std::uint64_t pausesSeen);
  void pause();
  // How many times pause has been called.
  std::uint64_t pauseCount();
  boost::shared_ptr<ISong> currentSong();
  // Prepares the item of the song that follows; without data nothing changes.
  void setNext(boost::shared_ptr<ISong> const& song, boost::shared_ptr<IPlaybackData> const& data);
  // An item is prepared for the next song and its first pull will give
  // sound at once. For tests and diagnostics.
  bool isNextReadyToPlay();
  // Drops the item prepared for the next song; the current one plays on.
  void clearNext();
  // Plays the song that finished last again, from its start; false when
  // none is kept.
  bool replayFinishedSong();
  void seekToRatio(float ratio);
  bool isCurrentDownloadFinished();
  void setDelegate(boost::shared_ptr<PlaybackControllerDelegate> const& delegate);
  void setVolume(float volume);
  bool resetVolume();
  void selectDeviceId(unsigned long long id);
  void setSpeed(float speed);

  void rateChangedForPlaybackItem(PlaybackItem const& item, float rate) override;

  // From the output, on any thread (its own included, under its locks): it
  // lost (false) or regained (true) its sound server. A playing output that
  // lost it is paused and the delegate told, on the main thread.
  void outputReachabilityChanged(bool reachable);

  // Ends the report loop and lets the output go, so that a controller that
  // is not the process-wide one can be released (tests).
  void shutdown();

 private:
  explicit PlaybackController(boost::shared_ptr<IPlaybackWorker> const& worker);

  void songFinished();
  // Output thread: the item of that serial gave its first samples.
  void itemSounded(std::uint64_t serial);
  void startOutput(std::uint64_t pausesSeen);
  // Main thread: pauses and tells the delegate that nothing can play.
  void outputLost();
  boost::shared_ptr<PlaybackControllerDelegate> delegate();
  void setCurrentItem(boost::shared_ptr<PlaybackItem> const& item);
  void startItem(boost::shared_ptr<IPlaybackData> const& data);
  boost::shared_ptr<PlaybackItem> makeItem(boost::shared_ptr<IPlaybackData> const& data);
  void reportTime();
  float currentDuration();
  void reportLoop();
  boost::shared_ptr<PlaybackItem> currentItem();

  // The output was started and not stopped since: a loss of the sound
  // server then interrupts what the user hears.
  std::atomic<bool> _playing;
  std::recursive_mutex _stateMutex;
  Base::SerialExecutor _executor;
  std::recursive_mutex _itemMutex;
  boost::shared_ptr<PlaybackItem> _currentItem;
  boost::shared_ptr<PlaybackItem> _nextItem;
  boost::shared_ptr<PlaybackItem> _previousItem;
  boost::shared_ptr<ISong> _previousSong;
  boost::shared_ptr<ISong> _nextSong;
  boost::shared_ptr<ISong> _currentSong;
  // Counts the changes of _currentItem, so that the output thread can tell
  // an item made current again (a replay) from the one it pulled before.
  std::uint64_t _itemSerial;
  // The serial of the last item whose samples were pulled (output thread).
  std::atomic<std::uint64_t> _soundedSerial;
  float _duration;
  boost::shared_ptr<ISong> _durationSong;
  boost::shared_ptr<IPlaybackWorker> _worker;
  boost::shared_ptr<PlaybackControllerDelegate> _delegate;
  // Taken around a pause and around a play's start of the output, so that
  // a pause is never followed by a start made for a request older than it.
  std::mutex _outputMutex;
  std::uint64_t _pauses;
  std::atomic<bool> _shutDown;
};

}  // namespace Tulk

#endif  // TULK_CORE_PLAYBACK_PLAYBACK_CONTROLLER_H_
