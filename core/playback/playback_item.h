// The decode pipeline of one song: feeds the song's stream data to its own
// MP3 decoder on its own serial executor and keeps the PCM in a ring from
// which the audio render thread pulls.
//
// The first pulls give silence until the ring has been filled once (or the
// whole song is decoded, for songs shorter than the ring); after an underrun
// the output is silent again until the ring is full.
//
// A pull takes no lock: a seek marks how much of the ring's PCM it drops and
// the next pull drops it. A pass that filled the ring sleeps a short while
// for room; the pull that asks for more decoding wakes it, with a system
// call only when it sleeps.
//
// Thread safety: getUncompressedDataInto and isFinished are for the one
// render thread; currentTime, setCurrentTime, isDownloadFinished and
// isFinished may be called from any thread. Always owned by a shared_ptr:
// make items with create().
#ifndef TULK_CORE_PLAYBACK_PLAYBACK_ITEM_H_
#define TULK_CORE_PLAYBACK_PLAYBACK_ITEM_H_

#include <atomic>
#include <cstdint>
#include <cstring>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "core/base/serial_executor.h"
#include "core/playback/i_decoder.h"
#include "core/playback/i_playback_data.h"
#include "core/playback/mp3_frame_scanner.h"
#include "core/playback/playback_item_delegate.h"
#include "core/playback/room_signal.h"
#include "core/playback/sample_ring_buffer.h"

namespace Tulk {

class PlaybackItem : public boost::enable_shared_from_this<PlaybackItem> {
 public:
  // Starts waiting for the data's first bytes at once. data may be empty:
  // such an item is finished from the start and plays nothing.
  static boost::shared_ptr<PlaybackItem> create(boost::shared_ptr<IPlaybackData> const& data);
  ~PlaybackItem();

  PlaybackItem(PlaybackItem const&) = delete;
  PlaybackItem& operator=(PlaybackItem const&) = delete;

  void setDelegate(boost::shared_ptr<PlaybackItemDelegate> const& delegate);

  // Render thread: copies up to size bytes of PCM to out; returns the count.
  int getUncompressedDataInto(char* out, int size);

  // The whole song has been decoded into the ring (and no seek is on its
  // way, which would start decoding again).
  bool isFinished() const {
    return _seeksPending.load(std::memory_order_acquire) == 0 &&
           _finished.load(std::memory_order_acquire);
  }
  // The next pull gives sound without waiting for decoding: the ring is
  // full, or the whole song is in it. Any thread; for tests and diagnostics
  // (a pull may change it as soon as it is read).
  bool isReadyToPlay() const;
  // Seconds handed to the output, counted from the position of the latest
  // seek. A seek placed by estimate (its bytes had not arrived) starts the
  // sound up to a few hundred milliseconds from its target; once the frames
  // around the landing are known (at once for a constant bitrate, else when
  // the download has reached the end) the time moves onto the sound.
  float currentTime() const {
    uint32_t const bits = static_cast<uint32_t>(_currentTime.load(std::memory_order_acquire));
    float seconds;
    std::memcpy(&seconds, &bits, sizeof seconds);
    return seconds;
  }
  // Moves to seconds (ratio: the same position as a fraction of the song,
  // used when the decoder cannot place the seconds). Applied on the item's
  // executor; currentTime follows through the main executor.
  void setCurrentTime(float seconds, float ratio);
  bool isDownloadFinished() const;
  void setSpeed(float) {}

  // The ring's size in bytes for the process, fixed by the first item made.
  static int bufferSize();
  // Whole frames of PCM for that many milliseconds (0 means 1000).
  static int bufferSizeForMillisecs(unsigned millisecs);

 private:
  explicit PlaybackItem(boost::shared_ptr<IPlaybackData> const& data);

  void waitForData();
  void processData();
  void decodePass();
  void drain();
  void feedSpan(char const* bytes, int count);
  // Adds count bytes written at the ring's write region to its PCM.
  void commitPcm(int count);
  // With the ring full, gives a consumer that is pulling a short while to
  // make room (looking, then asleep until a pull signals), so that the
  // pass decodes on instead of handing the rest to a new task; false when
  // no room came (or a seek waits).
  bool waitForRoom();
  // The ring's write region for the next decoding: with the ring full,
  // the first time the decoder decodes a quarter ring ahead into itself
  // (handed out first once there is room), after that waitForRoom; false
  // when no room came.
  bool takeRegion();
  void postProcessData();
  void seekTo(float seconds, float ratio);
  // Walks the scanner over the bytes present from its position on.
  void scanFrames(Mp3FrameScanner* scanner);
  // Once the decoder tells where the output after a seek starts, and the
  // true number of the frame it names is known, moves the shown time onto
  // the sound: a seek placed by estimate lands up to a few hundred
  // milliseconds away from its target. Executor only.
  void placeLanding();
  // Whether the walk has reached the stream's end (a closing ID3v1 tag
  // aside).
  bool walkedToTheEnd(Mp3FrameScanner const& walk);

  Base::SerialExecutor _executor;
  int64_t _readOffset;                  // executor only
  std::atomic<bool> _moreDataExpected;
  boost::shared_ptr<IDecoder> _decoder;  // executor only
  Mp3FrameScanner _frameScanner;         // executor only
  SampleRingBuffer _buffer;
  int64_t _written;                      // executor only: bytes ever committed
  std::atomic<bool> _finished;
  boost::shared_ptr<IPlaybackData> _data;
  boost::weak_ptr<PlaybackItemDelegate> _delegate;
  // The latest seek's target, while its landing is still to be placed
  // (executor only).
  bool _landingPending;
  float _seekSeconds;

  // Flags of one processing pass (executor only).
  bool _stop;
  bool _done;
  SampleRingSpan _region;  // where the pass's reads go
  bool _decodedAhead;      // the ring was full at the last read: decoded ahead
  // A seek drops the PCM written before it: it sets this to _written, and
  // the next pull takes the ring's PCM up to there away unheard.
  std::atomic<int64_t> _discardUpTo;
  // A pull posts processData only when none is queued yet.
  std::atomic<bool> _processQueued;
  // The offset a registered data callback waits for, or -1: during a stall
  // every pass would otherwise add another waiter.
  std::atomic<int64_t> _waitingFor;
  std::atomic<int> _seeksPending;
  // A pass asleep on the full ring; pulls and seeks wake it.
  alignas(64) RoomSignal _roomSignal;

  // What the render thread writes at every pull, on cache lines of its own
  // so that its polling and the decoding do not slow each other down.
  // _currentTime holds the seconds (low half, float bits) and how many
  // seeks have set them (high half): a pull adds its sound only while no
  // seek has set the time since the pull began.
  alignas(64) std::atomic<uint64_t> _currentTime;
  struct alignas(64) PullState {
    bool buffering = true;
    int64_t consumed = 0;     // bytes ever taken
    int64_t discardSeen = 0;  // the last drop applied
  };
  PullState _pull;  // render thread only
};

}  // namespace Tulk

#endif  // TULK_CORE_PLAYBACK_PLAYBACK_ITEM_H_
