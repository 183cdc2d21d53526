/*
 * Feeds the audio output from a current item and moves on to a prepared one when that item runs
 * dry, while callers on other threads start, pause, seek and replace songs. Items, songs and the
 * delegate are shared under _itemMutex, and every change of the current item raises a serial that
 * the output's thread compares. _stateMutex keeps one play from overlapping another, and
 * _outputMutex orders pauses against play's start of the output. News of started and finished
 * songs reaches the delegate through the main executor, whereas positions are reported on the
 * thread that asks for them, including the report loop's.
 */
#include "core/playback/playback_controller.h"

#include <chrono>
#include <thread>

#include "core/base/default_executor.h"
#include "core/model/song.h"
#include "core/playback/capture_worker.h"

namespace Tulk {

namespace {

std::mutex& factoryMutex() {
  static std::mutex mutex;
  return mutex;
}

PlaybackController::WorkerFactory& workerFactory() {
  static PlaybackController::WorkerFactory factory;
  return factory;
}

}  // namespace

// Has no effect on the process-wide controller once instance() has made it, since the factory is
// read only then.
void PlaybackController::setWorkerFactory(WorkerFactory const& factory) {
  std::lock_guard<std::mutex> lock(factoryMutex());
  workerFactory() = factory;
}

boost::shared_ptr<PlaybackController> PlaybackController::instance() {
  static boost::shared_ptr<PlaybackController> controller = [] {
    WorkerFactory factory;
    {
      std::lock_guard<std::mutex> lock(factoryMutex());
      // Copied out so that the factory runs without the mutex held and may itself call
      // setWorkerFactory.
      factory = workerFactory();
    }
    boost::shared_ptr<IPlaybackWorker> worker;
    if (factory) worker = factory();
    // Reached both without a factory and when the factory returns an empty pointer, so create is
    // given a worker either way.
    if (!worker) worker.reset(new CaptureWorker(CaptureWorker::kRealTime));
    return create(worker);
  }();
  return controller;
}

boost::shared_ptr<PlaybackController> PlaybackController::create(
    boost::shared_ptr<IPlaybackWorker> const& worker) {
  boost::shared_ptr<PlaybackController> controller(new PlaybackController(worker));
  // The output and the controller hold each other for the life of the process.
  worker->setController(controller);
  // The task holds the controller, so it lives at least until shutdown makes the loop return. This
  // cannot move into the constructor, where no shared pointer owns the object yet.
  controller->_executor.addTask([controller] { controller->reportLoop(); });
  return controller;
}

PlaybackController::PlaybackController(boost::shared_ptr<IPlaybackWorker> const& worker)
    : _playing(false),
      _itemSerial(0),
      _soundedSerial(0),
      _duration(0.0f),
      _worker(worker),
      _pauses(0),
      _shutDown(false) {}

PlaybackController::~PlaybackController() {}

// Undoes the two things that keep the controller alive: the flag ends the loop, which lets its
// reference go at its next check, after a sleep of about 250 ms at most, and the empty pointer
// breaks the cycle with the output.
void PlaybackController::shutdown() {
  _shutDown.store(true, std::memory_order_release);
  _worker->stop();
  _worker->setController(boost::shared_ptr<PlaybackController>());
}

void PlaybackController::reportLoop() {
  while (!_shutDown.load(std::memory_order_acquire)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    if (_shutDown.load(std::memory_order_acquire)) break;
    reportTime();
  }
}

boost::shared_ptr<PlaybackItem> PlaybackController::currentItem() {
  std::lock_guard<std::recursive_mutex> lock(_itemMutex);
  return _currentItem;
}

// Takes item and serial in one locked step, then decodes without the lock; the local pointer keeps
// the item alive if another thread replaces it meanwhile. Returns 0 when no item is current.
int PlaybackController::getUncompressedDataInto(char* out, int size) {
  boost::shared_ptr<PlaybackItem> item;
  std::uint64_t serial;
  {
    std::lock_guard<std::recursive_mutex> lock(_itemMutex);
    item = _currentItem;
    serial = _itemSerial;
  }
  if (!item || !out || size <= 0) return 0;
  int n = item->getUncompressedDataInto(out, size);
  // Serials start at 0 and the first item set gets at least 1, so the first item is announced too.
  // An item that has given no bytes yet is not.
  if (n > 0 && serial != _soundedSerial.load(std::memory_order_relaxed)) itemSounded(serial);
  if (n < size && item->isFinished()) {
    // The item may have committed its last PCM just before it finished.
    int more;
    while (n < size && (more = item->getUncompressedDataInto(out + n, size - n)) > 0) n += more;
    // If the last PCM filled the buffer exactly, the song is ended by the next pull instead, which
    // gets 0 bytes from the finished item.
    if (n < size) {
      songFinished();
      // The next item fills the rest of the same buffer, so there is no gap: of 4,096 bytes asked,
      // a last 1,000 leave 3,096 for it. With nothing prepared, the inner call finds no item and
      // adds 0.
      return n + getUncompressedDataInto(out + n, size - n);
    }
  }
  return n;
}

void PlaybackController::itemSounded(std::uint64_t serial) {
  // Stored before the checks below, so one serial is handled once even when there is no delegate
  // to tell.
  _soundedSerial.store(serial, std::memory_order_relaxed);
  boost::shared_ptr<ISong> song;
  boost::shared_ptr<PlaybackControllerDelegate> delegate;
  {
    std::lock_guard<std::recursive_mutex> lock(_itemMutex);
    // Replaced since the pull took it: the new item tells for itself.
    if (serial != _itemSerial) return;
    song = _currentSong;
    delegate = _delegate;
  }
  if (!delegate || !song) return;
  // Posted, because this runs on the output's thread, which must not wait for the delegate's work.
  Base::MainExecutor::instance().addTask([delegate, song] { delegate->itemStarted(song); });
}

// Makes the prepared item current, or stops the output when there is none. The finished item and
// its song are kept as a pair for replayFinishedSong. Runs on the output's thread at the end of a
// song, and on play's thread when a song has no stream data.
void PlaybackController::songFinished() {
  boost::shared_ptr<ISong> finished;
  boost::shared_ptr<PlaybackItem> released;
  bool stopOutput = false;
  boost::shared_ptr<PlaybackControllerDelegate> delegate;
  {
    std::lock_guard<std::recursive_mutex> lock(_itemMutex);
    finished = _currentSong;
    _previousItem = _currentItem;
    _previousSong = _currentSong;
    released = _currentItem;
    if (_nextItem) {
      _currentItem = _nextItem;
      _nextItem.reset();
      _currentSong = _nextSong;
      _nextSong.reset();
    } else {
      stopOutput = true;
      _currentItem.reset();
    }
    ++_itemSerial;
    delegate = _delegate;
  }
  if (stopOutput) {
    _playing.store(false);
    // Called after _itemMutex is released, so that the output's own locks are never taken under it
    // here.
    _worker->stop();
  }
  Base::MainExecutor::instance().addTask([delegate, finished] {
    if (delegate) delegate->itemFinished(finished);
  });
}

void PlaybackController::setCurrentItem(boost::shared_ptr<PlaybackItem> const& item) {
  boost::shared_ptr<PlaybackItem> replaced;
  {
    std::lock_guard<std::recursive_mutex> lock(_itemMutex);
    replaced = _currentItem;
    _currentItem = item;
    ++_itemSerial;
  }
  // replaced goes here, outside the lock.
}

// The count is read before waiting for _stateMutex, so a pause made during that wait still wins
// over this request.
void PlaybackController::play(boost::shared_ptr<ISong> const& song) { play(song, pauseCount()); }

void PlaybackController::play(boost::shared_ptr<ISong> const& song, std::uint64_t pausesSeen) {
  // Held for the whole call, even while the song is asked for its data. pause does not take it and
  // so is not held up; the mutex is recursive because startItem locks it again.
  std::lock_guard<std::recursive_mutex> state(_stateMutex);
  boost::shared_ptr<PlaybackItem> previous;
  boost::shared_ptr<ISong> current, next;
  {
    std::lock_guard<std::recursive_mutex> lock(_itemMutex);
    previous.swap(_previousItem);
    current = _currentSong;
    next = _nextSong;
  }
  // Any play gives up the item kept for a replay; replayFinishedSong has nothing to play until
  // another song finishes.
  previous.reset();

  if (!song) {
    _playing.store(false);
    _worker->stop();
    startItem(boost::shared_ptr<IPlaybackData>());
    {
      std::lock_guard<std::recursive_mutex> lock(_itemMutex);
      _currentSong.reset();
    }
    reportTime();
    return;
  }
  // A resume: the item is left alone and goes on from where it stood.
  if (sameSong(song, current)) {
    startOutput(pausesSeen);
    return;
  }
  // The song was prepared by setNext, so its item is taken over as it is, without asking the song
  // for its data again.
  if (next && sameSong(song, next)) {
    boost::shared_ptr<PlaybackItem> replaced;
    {
      std::lock_guard<std::recursive_mutex> lock(_itemMutex);
      replaced = _currentItem;
      _currentItem = _nextItem;
      _nextItem.reset();
      _currentSong = _nextSong;
      _nextSong.reset();
      ++_itemSerial;
    }
    startOutput(pausesSeen);
    return;
  }

  _worker->stop();
  boost::shared_ptr<PlaybackItem> replaced;
  {
    // Song and item change together: a pull in between would take the
    // old item's first samples for the new song's.
    std::lock_guard<std::recursive_mutex> lock(_itemMutex);
    _currentSong = song;
    replaced.swap(_currentItem);
    // From here until startItem no item is current, and a pull returns 0 instead of samples of the
    // old song.
    ++_itemSerial;
  }
  replaced.reset();
  boost::shared_ptr<PlaybackControllerDelegate> delegate;
  {
    std::lock_guard<std::recursive_mutex> lock(_itemMutex);
    delegate = _delegate;
  }
  // Told before the song is asked for its data, which may take long, so that the old song's
  // position does not stand meanwhile.
  if (delegate) {
    delegate->elapsedChanged(0.0f);
    delegate->remainingChanged(currentDuration());
    delegate->progressChanged(0.0f);
  }
  // No _itemMutex is held here, so pulls, position reports and pauses go on during the wait.
  boost::shared_ptr<IPlaybackData> data = song->playbackData();
  if (data) {
    startItem(data);
    startOutput(pausesSeen);
    reportTime();
  } else {
    startItem(boost::shared_ptr<IPlaybackData>());
    // A song without data counts as finished at once: the delegate hears itemFinished for it, and
    // a prepared item becomes current.
    songFinished();
  }
}

void PlaybackController::startItem(boost::shared_ptr<IPlaybackData> const& data) {
  std::lock_guard<std::recursive_mutex> state(_stateMutex);
  setCurrentItem(data ? makeItem(data) : boost::shared_ptr<PlaybackItem>());
}

boost::shared_ptr<PlaybackItem> PlaybackController::makeItem(
    boost::shared_ptr<IPlaybackData> const& data) {
  // shared_from_this needs the controller to be owned by a shared pointer already, which create
  // sees to.
  boost::shared_ptr<PlaybackItem> item = PlaybackItem::create(data);
  item->setDelegate(shared_from_this());
  return item;
}

void PlaybackController::startOutput(std::uint64_t pausesSeen) {
  {
    std::lock_guard<std::mutex> lock(_outputMutex);
    // Compared under the mutex that pause takes, and held until the output has started. If the
    // request saw 3 pauses and one came since, _pauses is 4 and the output stays stopped.
    if (_pauses != pausesSeen) return;
    if (_worker->isAvailable()) {
      // What a later loss of the sound server looks at.
      _playing.store(true);
      _worker->play();
      return;
    }
  }
  // Nothing can be heard: do not pretend to play.
  boost::weak_ptr<PlaybackController> const weak = shared_from_this();
  // The weak pointer keeps a waiting task from prolonging the controller's life; if it is gone,
  // the task does nothing.
  Base::MainExecutor::instance().addTask([weak] {
    if (boost::shared_ptr<PlaybackController> const self = weak.lock()) self->outputLost();
  });
}

void PlaybackController::outputReachabilityChanged(bool reachable) {
  boost::weak_ptr<PlaybackController> const weak = shared_from_this();
  // The caller may hold the output's locks, and pause calls back into the output, so the work is
  // left to the main executor.
  Base::MainExecutor::instance().addTask([weak, reachable] {
    boost::shared_ptr<PlaybackController> const self = weak.lock();
    if (!self) return;
    if (!reachable) {
      // _playing is read when the task runs, not when the loss was noticed; an output paused by
      // then needs no interruption.
      if (self->_playing.load()) self->outputLost();
      return;
    }
    if (boost::shared_ptr<PlaybackControllerDelegate> const delegate = self->delegate())
      delegate->outputAvailable();
  });
}

void PlaybackController::outputLost() {
  pause();
  if (boost::shared_ptr<PlaybackControllerDelegate> const delegate = this->delegate())
    delegate->outputUnavailable();
}

boost::shared_ptr<PlaybackControllerDelegate> PlaybackController::delegate() {
  std::lock_guard<std::recursive_mutex> lock(_itemMutex);
  return _delegate;
}

void PlaybackController::pause() {
  std::lock_guard<std::mutex> lock(_outputMutex);
  // Counted even when nothing plays, because a play still waiting for its data has to notice it.
  ++_pauses;
  _playing.store(false);
  _worker->stop();
}

std::uint64_t PlaybackController::pauseCount() {
  std::lock_guard<std::mutex> lock(_outputMutex);
  return _pauses;
}

boost::shared_ptr<ISong> PlaybackController::currentSong() {
  std::lock_guard<std::recursive_mutex> lock(_itemMutex);
  return _currentSong;
}

void PlaybackController::setNext(boost::shared_ptr<ISong> const& song,
                                 boost::shared_ptr<IPlaybackData> const& data) {
  if (!data) return;
  boost::shared_ptr<PlaybackItem> item = makeItem(data);
  // Declared before the lock, so an item replaced by a second setNext is destroyed only after the
  // mutex is released.
  boost::shared_ptr<PlaybackItem> replaced;
  std::lock_guard<std::recursive_mutex> lock(_itemMutex);
  replaced = _nextItem;
  _nextItem = item;
  _nextSong = song;
}

bool PlaybackController::isNextReadyToPlay() {
  std::lock_guard<std::recursive_mutex> lock(_itemMutex);
  return _nextItem && _nextItem->isReadyToPlay();
}

void PlaybackController::clearNext() {
  boost::shared_ptr<PlaybackItem> dropped;
  boost::shared_ptr<ISong> droppedSong;
  {
    std::lock_guard<std::recursive_mutex> lock(_itemMutex);
    dropped.swap(_nextItem);
    droppedSong.swap(_nextSong);
  }
  // Both go here, outside the lock: the render thread may want it.
}

bool PlaybackController::replayFinishedSong() {
  boost::shared_ptr<PlaybackItem> previous;
  {
    std::lock_guard<std::recursive_mutex> lock(_itemMutex);
    previous = _previousItem;
  }
  if (!previous) {
    setCurrentItem(previous);
    return false;
  }
  // Rewind before the item becomes current, and switch item and song
  // together: a render cycle in between would find the finished item and
  // end it again, under the other song's name.
  previous->setCurrentTime(0.0f, 0.0f);
  boost::shared_ptr<PlaybackItem> replaced;
  {
    std::lock_guard<std::recursive_mutex> lock(_itemMutex);
    replaced = _currentItem;
    _currentItem = previous;
    _currentSong = _previousSong;
    // The new serial makes the next pull announce the song again, although the item is one that
    // has already sounded.
    ++_itemSerial;
  }
  reportTime();
  _playing.store(true);
  _worker->play();
  return true;
}

void PlaybackController::seekToRatio(float ratio) {
  boost::shared_ptr<PlaybackItem> item = currentItem();
  if (!item) return;
  // The item gets the place both as time and as share of the song: 0.25 of 200 s is 50 s. With an
  // unknown duration the time is 0 and only the ratio tells the place.
  item->setCurrentTime(currentDuration() * ratio, ratio);
  reportTime();
}

void PlaybackController::reportTime() {
  boost::shared_ptr<PlaybackItem> item = currentItem();
  if (!item) return;
  float elapsed = item->currentTime();
  float duration = currentDuration();
  boost::shared_ptr<PlaybackControllerDelegate> delegate;
  {
    std::lock_guard<std::recursive_mutex> lock(_itemMutex);
    delegate = _delegate;
  }
  if (!delegate) return;
  delegate->elapsedChanged(elapsed);
  // Both times are cut to whole seconds before subtracting, so elapsed and remaining add up as
  // shown: 200.9 s and 61.7 s give 200 - 61 = 139. An elapsed time past the song's stated duration
  // gives 0.
  int remaining = static_cast<int>(duration) - static_cast<int>(elapsed);
  delegate->remainingChanged(remaining > 0 ? static_cast<float>(remaining) : 0.0f);
  delegate->progressChanged(duration > 0.0f ? elapsed / duration : 0.0f);
}

float PlaybackController::currentDuration() {
  boost::shared_ptr<ISong> song, cached;
  float cachedDuration;
  {
    std::lock_guard<std::recursive_mutex> lock(_itemMutex);
    song = _currentSong;
    cached = _durationSong;
    cachedDuration = _duration;
  }
  // Songs are compared outside the lock: the render thread may want it.
  if (sameSong(song, cached)) return cachedDuration;
  float duration = song ? static_cast<float>(song->durationMillis()) / 1000.0f : 0.0f;
  // Duration and song are stored together, so a cached value belongs to its song. If the current
  // song changed meanwhile, the next call finds a different one and reads its duration anew.
  std::lock_guard<std::recursive_mutex> lock(_itemMutex);
  _duration = duration;
  _durationSong = song;
  return duration;
}

bool PlaybackController::isCurrentDownloadFinished() {
  boost::shared_ptr<PlaybackItem> item = currentItem();
  return item && item->isDownloadFinished();
}

void PlaybackController::setDelegate(boost::shared_ptr<PlaybackControllerDelegate> const& delegate) {
  std::lock_guard<std::recursive_mutex> lock(_itemMutex);
  _delegate = delegate;
}

void PlaybackController::setVolume(float volume) { _worker->setVolume(volume); }

bool PlaybackController::resetVolume() { return _worker->resetVolume(); }

void PlaybackController::selectDeviceId(unsigned long long id) { _worker->selectDeviceId(id); }

void PlaybackController::setSpeed(float speed) {
  boost::shared_ptr<PlaybackItem> item = currentItem();
  if (item) item->setSpeed(speed);
}

void PlaybackController::rateChangedForPlaybackItem(PlaybackItem const& item, float rate) {
  boost::shared_ptr<PlaybackController> self = shared_from_this();
  // Serves only for comparison and is never dereferenced, since the item may be gone when the task
  // runs.
  PlaybackItem const* which = &item;
  Base::MainExecutor::instance().addTask([self, which, rate] {
    boost::shared_ptr<PlaybackItem> current = self->currentItem();
    // A notice from an item that is no longer current must not stop its successor.
    if (current.get() != which) return;
    if (self->_playing.load() && rate == 0.0f) {
      boost::shared_ptr<PlaybackControllerDelegate> delegate;
      boost::shared_ptr<ISong> song;
      {
        std::lock_guard<std::recursive_mutex> lock(self->_itemMutex);
        delegate = self->_delegate;
        song = self->_currentSong;
      }
      if (delegate) delegate->itemFinished(song);
      self->_worker->stop();
    }
    self->_playing.store(rate != 0.0f);
  });
}

}  // namespace Tulk
