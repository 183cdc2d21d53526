/*
 * Plays sound pulled from a source callback through a PulseAudio stream, on libpulse's own
 * threaded main loop. Requests for data end in fill, which pulls samples, pads them with silence,
 * equalises them and writes them. Device choice, tracking of the default sink and volume go out as
 * asynchronous requests, whose Operation carries the callback that continues the work when the
 * answer comes. A timer replaces a lost context or stream. The main loop's lock guards all of this
 * state: public methods take it through LoopLock, while callbacks run with it held.
 */
#include "core/linux/pulse_audio_output.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "core/base/log_stream.h"
#include "core/linux/pulse_device_list.h"

namespace Tulk {

namespace {

// Sets how soon onTimer retries a lost server or failed stream, and looks again at the default
// sink.
const pa_usec_t kCheckIntervalUsec = PA_USEC_PER_SEC;

// libpulse returns null for a request it could not start, and pa_operation_unref does not accept
// null. Giving up the reference does not cancel the request.
void unrefOperation(pa_operation* op) {
  if (op) pa_operation_unref(op);
}

}  // namespace

// Holds the main loop's lock for a scope, unless the caller is the loop's
// own thread, which runs every callback with the lock already held.
class PulseAudioOutput::LoopLock {
 public:
  // libpulse forbids locking from the loop's own thread, so a null _loop records that case and
  // makes the destructor skip the unlock as well.
  explicit LoopLock(pa_threaded_mainloop* loop)
      : _loop(pa_threaded_mainloop_in_thread(loop) ? nullptr : loop) {
    if (_loop) pa_threaded_mainloop_lock(_loop);
  }
  ~LoopLock() {
    if (_loop) pa_threaded_mainloop_unlock(_loop);
  }
  // Lets a method tell a call made from inside a callback, such as the source calling stop, from
  // one made by another thread.
  bool isLoopThread() const { return _loop == nullptr; }

 private:
  pa_threaded_mainloop* _loop;
};

// One request to the server and what to do with its answer. Requests
// still open when the connection goes are dropped unanswered with it.
struct PulseAudioOutput::Operation {
  // Copies of what the server sent: the info structure passed to the callback is valid only during
  // that call.
  struct Sink {
    PulseSink sink;
    pa_cvolume volume;
  };
  typedef boost::function<void(Operation&)> Done;

  PulseAudioOutput* output;
  Done done;
  bool ok;
  std::vector<Sink> sinks;
  std::string defaultSinkName;


  // The new request is entered in _operations, which owns it until finish removes it or
  // dropContext deletes it.
  static Operation* start(PulseAudioOutput* output, Done const& done) {
    Operation* op = new Operation{output, done, true, {}, {}};
    output->_operations.insert(op);
    return op;
  }
  // Takes over a libpulse operation: none means the request failed at once.
  static void track(Operation* op, pa_operation* pending) {
    if (pending) {
      // Only our reference goes; the context keeps the request running. Its answer cannot have
      // come before this point, because callbacks need the loop, which the caller holds by the
      // lock or by being on its thread.
      pa_operation_unref(pending);
    } else {
      op->ok = false;
      finish(op);
    }
  }
  // The request leaves the set before its callback runs, so a callback may start further requests,
  // and nothing that clears the set meanwhile can delete this one twice. It is deleted last
  // because the callback reads the answer from it.
  static void finish(Operation* op) {
    PulseAudioOutput* output = op->output;
    output->_operations.erase(op);
    if (op->done) op->done(*op);
    delete op;
  }

  static void onSinkInfo(pa_context*, pa_sink_info const* info, int eol, void* userdata) {
    Operation* op = static_cast<Operation*>(userdata);
    // The server's list arrives as one call for each sink with eol 0, then a last call without a
    // sink: eol is positive at the end of the list and negative on an error. Two sinks thus make
    // three calls, and only the third finishes the request.
    if (eol != 0) {
      if (eol < 0) op->ok = false;
      finish(op);
      return;
    }
    op->sinks.push_back(Sink{PulseDeviceList::sinkFromInfo(*info), info->volume});
  }
  static void onServerInfo(pa_context*, pa_server_info const* info, void* userdata) {
    Operation* op = static_cast<Operation*>(userdata);
    // A null info means that the query failed.
    if (info && info->default_sink_name) op->defaultSinkName = info->default_sink_name;
    else op->ok = false;
    finish(op);
  }
  static void onSuccess(pa_context*, int success, void* userdata) {
    Operation* op = static_cast<Operation*>(userdata);
    op->ok = success != 0;
    finish(op);
  }
};

PulseAudioOutput::PulseAudioOutput(Source const& source, std::string const& server)
    : _server(server),
      _loop(pa_threaded_mainloop_new()),
      _context(nullptr),
      _stream(nullptr),
      _timer(nullptr),
      _source(source),
      _playing(false),
      _drainBytes(0),
      _leadPending(false),
      _selectedDevice(0),
      _lastVolume(-1.0f),
      _serverLost(false),
      _underflows(0) {
  // From here the loop's thread runs, so the context and timer below are set up under the lock.
  pa_threaded_mainloop_start(_loop);
  LoopLock lock(_loop);
  connectContext();
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(_loop);
  struct timeval tv;
  _timer = api->time_new(api, pa_timeval_add(pa_gettimeofday(&tv), kCheckIntervalUsec),
                         onTimer, this);
  // Settle the first connection, so that a caller's first play finds the
  // stream (or knows there is no server).
  for (;;) {
    // The wait gives up the lock while it sleeps, which lets the callbacks run; onContextState and
    // onStreamState signal after each change. The loop ends once the context is no longer good, or
    // is ready with a stream that has settled either way. As onContextState creates the stream
    // before it signals, a ready context without a stream means that creating it failed.
    pa_context_state_t state = _context ? pa_context_get_state(_context) : PA_CONTEXT_FAILED;
    if (!PA_CONTEXT_IS_GOOD(state)) break;
    if (state == PA_CONTEXT_READY &&
        (!_stream || pa_stream_get_state(_stream) != PA_STREAM_CREATING))
      break;
    pa_threaded_mainloop_wait(_loop);
  }
}

PulseAudioOutput::~PulseAudioOutput() {
  {
    // The lock covers only this block: pa_threaded_mainloop_stop waits for the loop's thread to
    // end, which would deadlock if the lock were still held.
    LoopLock lock(_loop);
    if (_timer) pa_threaded_mainloop_get_api(_loop)->time_free(_timer);
    _timer = nullptr;
    dropStream();
    dropContext();
  }
  pa_threaded_mainloop_stop(_loop);
  pa_threaded_mainloop_free(_loop);
}

void PulseAudioOutput::setSource(Source const& source) {
  // The old source may hold the last reference to whatever owns this
  // output: let it go after the lock.
  Source previous;
  // Declared after previous, so it is destroyed first: the lock is released before the old source
  // is.
  LoopLock lock(_loop);
  previous.swap(_source);
  _source = source;
}

void PulseAudioOutput::connectContext() {
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Tulk");
  pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "com.corvel.tulk");
  _context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(_loop), "Tulk", props);
  pa_proplist_free(props);
  if (!_context) return;
  pa_context_set_state_callback(_context, onContextState, this);
  pa_context_set_subscribe_callback(
      _context,
      [](pa_context* c, pa_subscription_event_type_t t, uint32_t i, void* u) {
        onSubscription(c, static_cast<int>(t), i, u);
      },
      this);
  // An empty server name leaves the choice to libpulse's defaults, and NOAUTOSPAWN keeps it from
  // starting a server when none is running.
  if (pa_context_connect(_context, _server.empty() ? nullptr : _server.c_str(),
                         PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    // The state callback has seen the failure; the timer tries again.
    return;
  }
}

void PulseAudioOutput::dropContext() {
  if (!_context) return;
  // Streams belong to the context, so both the current and the retired ones go before it does.
  dropStream();
  dropRetiredStreams();
  // Disconnecting changes the context's state, which would call back into this object while it is
  // being taken down, so the callbacks are removed first.
  pa_context_set_state_callback(_context, nullptr, nullptr);
  pa_context_set_subscribe_callback(_context, nullptr, nullptr);
  pa_context_disconnect(_context);
  pa_context_unref(_context);
  _context = nullptr;
  // No answer comes any more for what was still asked.
  for (Operation* op : _operations) delete op;
  _operations.clear();
}

void PulseAudioOutput::createStream(std::string const& sinkName) {
  // This layout must match what fill writes: it hands the stream's buffer to the equaliser as
  // floats.
  pa_sample_spec format;
  format.format = PA_SAMPLE_FLOAT32LE;
  format.rate = kSampleRate;
  format.channels = kChannels;
  pa_channel_map map;
  pa_channel_map_init_stereo(&map);
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "music");
  _stream = pa_stream_new_with_proplist(_context, "Playback", &format, &map, props);
  pa_proplist_free(props);
  if (!_stream) {
    Base::LogStream() << "cannot create the playback stream: "
                      << pa_strerror(pa_context_errno(_context));
    return;
  }
  pa_stream_set_state_callback(_stream, onStreamState, this);
  pa_stream_set_write_callback(_stream, onWrite, this);
  pa_stream_set_underflow_callback(_stream, onUnderflow, this);
  pa_buffer_attr attr;
  // The value -1 asks the server for its own default. Only the target length is chosen here, and
  // with ADJUST_LATENCY the server takes it as the latency of the whole path, the sink's buffer
  // included.
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kTargetLatencyMillis * PA_USEC_PER_MSEC, &format));
  attr.prebuf = static_cast<uint32_t>(-1);
  attr.minreq = static_cast<uint32_t>(-1);
  attr.fragsize = static_cast<uint32_t>(-1);
  // The server moves a playing stream by dropping what the old sink still
  // holds and what the new one needs to catch up, so it may not move this
  // one (not even after the default sink): a switch makes a new stream.
  int flags = PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE;
  // While paused the stream starts corked, so that it neither plays nor runs dry until play
  // uncorks it.
  if (!_playing) flags |= PA_STREAM_START_CORKED;
  _leadPending = true;
  // An empty sink name passes null, which lets the server pick the sink.
  if (pa_stream_connect_playback(_stream, sinkName.empty() ? nullptr : sinkName.c_str(), &attr,
                                 static_cast<pa_stream_flags_t>(flags), nullptr, nullptr) < 0) {
    Base::LogStream() << "cannot open the playback stream: "
                      << pa_strerror(pa_context_errno(_context));
    dropStream();
  }
}

void PulseAudioOutput::dropStream() {
  if (!_stream) return;
  // The callbacks carry this object and act on _stream, so they are removed before the stream
  // goes; a late state change of a dropped stream must not be taken for one of its successor.
  pa_stream_set_state_callback(_stream, nullptr, nullptr);
  pa_stream_set_write_callback(_stream, nullptr, nullptr);
  pa_stream_set_underflow_callback(_stream, nullptr, nullptr);
  // Only a stream that is connected or connecting can be disconnected; a failed one is just
  // released.
  if (pa_stream_get_state(_stream) == PA_STREAM_READY ||
      pa_stream_get_state(_stream) == PA_STREAM_CREATING)
    pa_stream_disconnect(_stream);
  pa_stream_unref(_stream);
  _stream = nullptr;
}

// Lets the current stream play to its end while a new one takes its place. Needs a non-null
// _stream, which moveStreamTo ensures by calling it only when the stream is ready. Without the
// write callback the old stream gets no new data.
void PulseAudioOutput::retireStream() {
  pa_stream* stream = _stream;
  _stream = nullptr;
  pa_stream_set_state_callback(stream, nullptr, nullptr);
  pa_stream_set_write_callback(stream, nullptr, nullptr);
  pa_stream_set_underflow_callback(stream, nullptr, nullptr);
  // Draining also plays what is less than the start threshold.
  pa_operation* drained = pa_stream_drain(stream, onPlayedOut, this);
  // The entry is stored first, because onPlayedOut finds the stream through this list, also when
  // it is called directly for a drain that could not start.
  _retired.push_back(std::make_pair(stream, drained));
  if (!drained) onPlayedOut(stream, 0, this);
}

// Releases the retired stream whether or not the drain succeeded. The return right after the erase
// matters, since the erase invalidates the iterator.
void PulseAudioOutput::onPlayedOut(pa_stream* stream, int, void* userdata) {
  PulseAudioOutput* self = static_cast<PulseAudioOutput*>(userdata);
  for (auto it = self->_retired.begin(); it != self->_retired.end(); ++it) {
    if (it->first != stream) continue;
    unrefOperation(it->second);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    self->_retired.erase(it);
    return;
  }
}

void PulseAudioOutput::dropRetiredStreams() {
  for (auto const& retired : _retired) {
    if (retired.second) {
      // Cancelling keeps onPlayedOut from being called for a stream that is released here.
      pa_operation_cancel(retired.second);
      pa_operation_unref(retired.second);
    }
    pa_stream_disconnect(retired.first);
    pa_stream_unref(retired.first);
  }
  _retired.clear();
}

bool PulseAudioOutput::streamReady() {
  return _stream && pa_stream_get_state(_stream) == PA_STREAM_READY;
}

void PulseAudioOutput::onContextState(pa_context* context, void* userdata) {
  PulseAudioOutput* self = static_cast<PulseAudioOutput*>(userdata);
  switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
      // The handler hears of recovery only after a loss, so an ordinary first connection is not
      // reported. It runs on the loop's thread with the lock held.
      if (self->_serverLost && self->_reachabilityHandler) self->_reachabilityHandler(true);
      self->_serverLost = false;
      // A change of the default sink is reported as a server event, which is why this one mask is
      // enough for onSubscription.
      unrefOperation(pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr));
      self->createStream();
      break;
    case PA_CONTEXT_FAILED:
      // Once per loss, not for every retry.
      if (!self->_serverLost) {
        Base::LogStream() << "sound server not reachable: " << pa_strerror(pa_context_errno(context));
        self->_serverLost = true;
        if (self->_reachabilityHandler) self->_reachabilityHandler(false);
      }
      break;
    default:
      break;
  }
  // Wakes the constructor or readVolume, which both check the context's state again after each
  // signal.
  pa_threaded_mainloop_signal(self->_loop, 0);
}

void PulseAudioOutput::onSubscription(pa_context*, int type, std::uint32_t, void* userdata) {
  PulseAudioOutput* self = static_cast<PulseAudioOutput*>(userdata);
  if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER)
    self->checkDefaultOutput();
}

void PulseAudioOutput::onStreamState(pa_stream* stream, void* userdata) {
  PulseAudioOutput* self = static_cast<PulseAudioOutput*>(userdata);
  switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
      // A new stream may have landed on another sink than the wanted one. Both calls end in
      // moveStreamTo, which replaces the stream only if its sink differs, so this settles once the
      // stream is on the right sink.
      if (self->_selectedDevice != 0)
        self->applyDevice(self->_selectedDevice);
      else
        self->checkDefaultOutput();
      break;
    case PA_STREAM_FAILED:
      // When the context itself has failed, onContextState logs the loss, so the stream's failure
      // is not logged as well.
      if (pa_context_get_state(self->_context) == PA_CONTEXT_READY)
        Base::LogStream() << "playback stream failed: "
                          << pa_strerror(pa_context_errno(self->_context));
      break;
    default:
      break;
  }
  pa_threaded_mainloop_signal(self->_loop, 0);
}

void PulseAudioOutput::onTimer(pa_mainloop_api* api, pa_time_event* event, struct timeval const*,
                               void* userdata) {
  PulseAudioOutput* self = static_cast<PulseAudioOutput*>(userdata);
  pa_context_state_t state =
      self->_context ? pa_context_get_state(self->_context) : PA_CONTEXT_FAILED;
  // A failed context cannot be connected again, so a new one is made. A context that is still
  // connecting matches neither branch and is left to go on.
  if (!PA_CONTEXT_IS_GOOD(state)) {
    self->dropContext();
    self->connectContext();
  } else if (state == PA_CONTEXT_READY) {
    if (!self->_stream || !PA_STREAM_IS_GOOD(pa_stream_get_state(self->_stream))) {
      self->dropStream();
      self->createStream();
    } else {
      self->checkDefaultOutput();
    }
  }
  struct timeval tv;
  // A time event fires once, so it has to be set again on each run.
  api->time_restart(event, pa_timeval_add(pa_gettimeofday(&tv), kCheckIntervalUsec));
}

void PulseAudioOutput::onWrite(pa_stream*, std::size_t byteCount, void* userdata) {
  static_cast<PulseAudioOutput*>(userdata)->fill(byteCount);
}

void PulseAudioOutput::onUnderflow(pa_stream*, void* userdata) {
  ++static_cast<PulseAudioOutput*>(userdata)->_underflows;
}

void PulseAudioOutput::onKick(pa_mainloop_api*, void* userdata) {
  PulseAudioOutput* self = static_cast<PulseAudioOutput*>(userdata);
  // The kick runs later than the play call that asked for it, so playback may have stopped or the
  // stream gone by now.
  if (!self->_playing || !self->streamReady()) return;
  // After a flush the server asked for data while we were paused; it asks
  // again only once something has been played.
  std::size_t writable = pa_stream_writable_size(self->_stream);
  // libpulse reports a failure here as the largest size_t value.
  if (writable != static_cast<std::size_t>(-1) && writable > 0) self->fill(writable);
}

// Runs on the loop's thread, from onWrite or onKick, so the source is called there too. It goes on
// until the request is met, because one write buffer may be smaller than the request. While not
// playing, it writes silence only as long as _drainBytes lasts.
void PulseAudioOutput::fill(std::size_t requested) {
  while (requested >= static_cast<std::size_t>(kBytesPerFrame) && streamReady()) {
    if (!_playing && _drainBytes == 0) return;
    if (_playing && _leadPending) {
      // The silence a starting stream plays first; nothing is pulled for it.
      _leadPending = false;
      pa_buffer_attr const* attr = pa_stream_get_buffer_attr(_stream);
      // The lead fills the server's target length, or a tenth of a second when that is unknown, in
      // whole frames. With 16000 bytes requested and a lead of 12000, the remaining 4000 come from
      // the source; with 8000 requested nothing remains and the loop ends.
      std::size_t lead = attr ? attr->tlength : kSampleRate * kBytesPerFrame / 10;
      lead -= lead % kBytesPerFrame;
      std::vector<char> const silence(lead, 0);
      if (pa_stream_write(_stream, silence.data(), lead, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
      requested -= std::min(requested, lead);
      continue;
    }
    void* data = nullptr;
    std::size_t size = requested;
    // size goes in as the wish and comes back as what the buffer holds, which may be less.
    if (pa_stream_begin_write(_stream, &data, &size) < 0 || !data) return;
    size -= size % kBytesPerFrame;
    if (size == 0) {
      // A buffer obtained from begin_write has to be given back when nothing is written to it.
      pa_stream_cancel_write(_stream);
      return;
    }
    char* bytes = static_cast<char*>(data);
    std::size_t written = 0;
    if (_playing && _source) {
      int n = _source(bytes, static_cast<int>(size));
      // The source's answer is forced into 0 to size and then to whole frames, so that a negative,
      // too large or uneven count can neither overrun the buffer nor shift the channels.
      written = static_cast<std::size_t>(std::min(std::max(n, 0), static_cast<int>(size)));
      written -= written % kBytesPerFrame;
    }
    // A short pull (end of the last song, or buffering) still plays: the
    // rest is silence.
    std::memset(bytes + written, 0, size - written);
    _equaliser.process(reinterpret_cast<float*>(bytes), size / kBytesPerFrame);
    if (pa_stream_write(_stream, bytes, size, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    requested -= size;
    if (!_playing) {
      // The source may have called stop during the pull above, so this very buffer can hold the
      // last sound. Only the silence after it counts: with 4096 bytes of which 1000 are sound,
      // _drainBytes falls by 3096. At zero the sound has been pushed through and the stream is
      // corked.
      _drainBytes -= std::min(_drainBytes, size - written);
      if (_drainBytes == 0) {
        unrefOperation(pa_stream_cork(_stream, 1, nullptr, nullptr));
        return;
      }
    }
  }
}

void PulseAudioOutput::play() {
  LoopLock lock(_loop);
  if (_playing) return;
  _playing = true;
  _drainBytes = 0;
  if (!streamReady()) return;  // the stream starts uncorked once it exists
  // A stream still playing out the end of the last song goes on as it is;
  // a paused one starts again.
  if (pa_stream_is_corked(_stream) == 1) _leadPending = true;
  unrefOperation(pa_stream_cork(_stream, 0, nullptr, nullptr));
  // Runs onKick on the loop's thread, so that the source is not called from the caller's.
  pa_mainloop_api_once(pa_threaded_mainloop_get_api(_loop), onKick, this);
}

// The stop for a source that has reached its end: the stream keeps running and fill feeds it
// silence until the buffered sound is out. The amount is a full target buffer plus one request, so
// 40000 and 10000 bytes make 50000; without known attributes it is two tenths of a second.
void PulseAudioOutput::stopInside() {
  _playing = false;
  _drainBytes = 0;
  if (!streamReady()) return;
  pa_buffer_attr const* attr = pa_stream_get_buffer_attr(_stream);
  _drainBytes = attr ? attr->tlength + attr->minreq : 2 * kSampleRate * kBytesPerFrame / 10;
}

void PulseAudioOutput::stop() {
  LoopLock lock(_loop);
  // A stop from a callback lets the sound already written play out; one from another thread cuts
  // it off at once by corking and flushing, retired streams included.
  if (lock.isLoopThread()) {
    if (_playing) stopInside();
    return;
  }
  // Not playing includes playing out the end of the last song: that tail
  // is kept for whatever plays next.
  if (!_playing) return;
  _playing = false;
  _drainBytes = 0;
  dropRetiredStreams();
  if (!streamReady()) return;
  unrefOperation(pa_stream_cork(_stream, 1, nullptr, nullptr));
  unrefOperation(pa_stream_flush(_stream, nullptr, nullptr));
}

bool PulseAudioOutput::isPlaying() {
  LoopLock lock(_loop);
  return _playing;
}

void PulseAudioOutput::setEqualiser(bool enabled, Equaliser::Gains const& gainsDb) {
  LoopLock lock(_loop);
  _equaliser.setEnabled(enabled);
  // Gains given while switching the equaliser off are not taken over.
  if (enabled) _equaliser.setGains(gainsDb);
}

void PulseAudioOutput::setVolume(float volume) {
  // NaN would pass through the clamp below unpredictably, so it leaves the volume as it was.
  if (std::isnan(volume)) return;
  LoopLock lock(_loop);
  // Clamping to 0 and above also keeps a chosen volume apart from the initial -1, which means that
  // none is known yet.
  _lastVolume = std::min(std::max(volume, 0.0f), 1.0f);
  applyVolume();
}

void PulseAudioOutput::applyVolume() {
  if (!_context || pa_context_get_state(_context) != PA_CONTEXT_READY || _lastVolume < 0) return;
  std::string sink = _volumeSink.empty() ? "@DEFAULT_SINK@" : _volumeSink;
  float const volume = _lastVolume;
  // Two requests in a row: the first learns the sink's real name and channel count, the second
  // sets each channel to the same level, so 0.5 becomes half of PA_VOLUME_NORM. If either fails,
  // the volume is set on this stream alone. The volume is captured by value, so a later setVolume
  // does not alter a request under way.
  Operation* op = Operation::start(this, [this, volume](Operation& answer) {
    if (!answer.ok || answer.sinks.empty()) {
      setStreamVolume(volume);
      return;
    }
    pa_cvolume levels = answer.sinks.front().volume;
    pa_cvolume_set(&levels, levels.channels,
                   static_cast<pa_volume_t>(std::lround(volume * PA_VOLUME_NORM)));
    std::string name = answer.sinks.front().sink.name;
    Operation* set = Operation::start(this, [this, volume](Operation& result) {
      if (!result.ok) setStreamVolume(volume);
    });
    Operation::track(set, pa_context_set_sink_volume_by_name(_context, name.c_str(), &levels,
                                                             Operation::onSuccess, set));
  });
  Operation::track(op, pa_context_get_sink_info_by_name(_context, sink.c_str(),
                                                        Operation::onSinkInfo, op));
}

void PulseAudioOutput::setStreamVolume(float volume) {
  if (!streamReady()) {
    Base::LogStream() << "mixer set parameter";
    return;
  }
  pa_cvolume levels;
  pa_cvolume_set(&levels, kChannels, static_cast<pa_volume_t>(std::lround(volume * PA_VOLUME_NORM)));
  Operation* op = Operation::start(this, [](Operation& result) {
    if (!result.ok) Base::LogStream() << "mixer set parameter";
  });
  Operation::track(op, pa_context_set_sink_input_volume(_context, pa_stream_get_index(_stream),
                                                        &levels, Operation::onSuccess, op));
}

// Blocks until the sink's volume is known, and leaves *volume untouched when it returns false.
bool PulseAudioOutput::readVolume(float* volume) {
  LoopLock lock(_loop);
  // The answer comes on the loop's thread, which must not wait for itself.
  if (lock.isLoopThread()) return false;
  if (!_context || pa_context_get_state(_context) != PA_CONTEXT_READY) return false;
  std::string sink = _volumeSink.empty() ? "@DEFAULT_SINK@" : _volumeSink;
  bool answered = false;
  bool found = false;
  float level = 0.0f;
  // Captures this frame's variables by reference, so it must not run after the method has
  // returned. If the request fails at once, track runs it right here and the wait below is
  // skipped.
  Operation* op = Operation::start(this, [&](Operation& answer) {
    answered = true;
    if (answer.ok && !answer.sinks.empty()) {
      found = true;
      level = static_cast<float>(pa_cvolume_max(&answer.sinks.front().volume)) / PA_VOLUME_NORM;
    }
    pa_threaded_mainloop_signal(_loop, 0);
  });
  Operation::track(op, pa_context_get_sink_info_by_name(_context, sink.c_str(),
                                                        Operation::onSinkInfo, op));
  // A wake-up may come from any signal on the loop, hence the repeated checks. The last one ends
  // the wait when dropContext has deleted the request.
  while (!answered && _context && pa_context_get_state(_context) == PA_CONTEXT_READY &&
         _operations.count(op))
    pa_threaded_mainloop_wait(_loop);
  // Left unanswered (the connection went): its answer must not reach this
  // frame any more.
  if (!answered && _operations.count(op)) op->done = Operation::Done();
  if (!found) return false;
  // A sink may be amplified above the norm: a level of 1.3 is reported and remembered as 1.0.
  _lastVolume = std::min(level, 1.0f);
  *volume = _lastVolume;
  return true;
}

// Id 0 means following the server's default sink. Choosing it again still checks the default,
// while choosing the same device again does nothing.
void PulseAudioOutput::selectDevice(unsigned long long id) {
  LoopLock lock(_loop);
  if (id == _selectedDevice) {
    if (id == 0) checkDefaultOutput();
    return;
  }
  _selectedDevice = id;
  if (id == 0)
    checkDefaultOutput();
  else
    applyDevice(id);
}

unsigned long long PulseAudioOutput::selectedDevice() {
  LoopLock lock(_loop);
  return _selectedDevice;
}

void PulseAudioOutput::checkDefaultOutput() {
  if (_selectedDevice != 0 || !_context || pa_context_get_state(_context) != PA_CONTEXT_READY)
    return;
  Operation* op = Operation::start(this, [this](Operation& answer) {
    // The user may have chosen a device while the question was open; that choice wins over the
    // default.
    if (!answer.ok || answer.defaultSinkName.empty() || _selectedDevice != 0) return;
    PulseDeviceEntry entry{PulseDeviceList::idForName(answer.defaultSinkName),
                           answer.defaultSinkName, answer.defaultSinkName, std::string()};
    moveStreamTo(entry);
  });
  Operation::track(op, pa_context_get_server_info(_context, Operation::onServerInfo, op));
}

void PulseAudioOutput::applyDevice(unsigned long long id) {
  // Without a connection the choice just stays in _selectedDevice, and onStreamState applies it
  // when a stream becomes ready.
  if (!_context || pa_context_get_state(_context) != PA_CONTEXT_READY) return;
  Operation* op = Operation::start(this, [this, id](Operation& answer) {
    if (_selectedDevice != id) return;  // a later choice is on its way
    std::vector<PulseSink> sinks;
    for (Operation::Sink const& sink : answer.sinks) sinks.push_back(sink.sink);
    PulseDeviceEntry entry;
    if (!answer.ok || !PulseDeviceList::find(PulseDeviceList::entriesFor(sinks), id, &entry)) {
      Base::LogStream() << "error selecting output device";
      return;
    }
    moveStreamTo(entry);
  });
  Operation::track(op, pa_context_get_sink_info_list(_context, Operation::onSinkInfo, op));
}

void PulseAudioOutput::moveStreamTo(PulseDeviceEntry const& entry) {
  // While no stream is ready only the port and the volume's sink are handled here; onStreamState
  // repeats the choice for the next stream.
  if (streamReady()) {
    char const* current = pa_stream_get_device_name(_stream);
    if (!current || entry.sinkName != current) {
      // A new stream on the new sink takes over from the next frame; the
      // old one plays out what it holds, when it holds sound.
      if (_playing || _drainBytes > 0)
        retireStream();
      else
        dropStream();
      _drainBytes = 0;
      createStream(entry.sinkName);
    }
  }
  if (!entry.portName.empty()) {
    Operation* op = Operation::start(this, [](Operation& result) {
      if (!result.ok) Base::LogStream() << "error selecting output source";
    });
    Operation::track(op, pa_context_set_sink_port_by_name(_context, entry.sinkName.c_str(),
                                                          entry.portName.c_str(),
                                                          Operation::onSuccess, op));
  }
  useSinkForVolume(entry.sinkName);
}

void PulseAudioOutput::useSinkForVolume(std::string const& sinkName) {
  // The default sink is checked again and again; without this test each check would set the volume
  // anew and undo changes made in other programs.
  if (sinkName == _volumeSink) return;
  _volumeSink = sinkName;
  // The new device gets the volume the user chose, once there is one.
  if (_lastVolume >= 0) applyVolume();
}

std::string PulseAudioOutput::currentSinkName() {
  LoopLock lock(_loop);
  if (!streamReady()) return std::string();
  char const* name = pa_stream_get_device_name(_stream);
  // The name belongs to the stream, so it is copied while the lock is held.
  return name ? name : std::string();
}

std::uint32_t PulseAudioOutput::streamIndex() {
  LoopLock lock(_loop);
  return streamReady() ? pa_stream_get_index(_stream) : PA_INVALID_INDEX;
}

unsigned PulseAudioOutput::underflowCount() {
  LoopLock lock(_loop);
  return _underflows;
}

bool PulseAudioOutput::isServerReachable() {
  LoopLock lock(_loop);
  // True until a connection has failed, so also while the first attempt is under way; isConnected
  // asks for a ready context instead.
  return !_serverLost;
}

void PulseAudioOutput::setReachabilityHandler(ReachabilityHandler const& handler) {
  // As in setSource, the old handler is destroyed only after the lock is released.
  ReachabilityHandler previous;
  LoopLock lock(_loop);
  previous.swap(_reachabilityHandler);
  _reachabilityHandler = handler;
}

bool PulseAudioOutput::isConnected() {
  LoopLock lock(_loop);
  return _context && pa_context_get_state(_context) == PA_CONTEXT_READY;
}

}  // namespace Tulk
