// Sound output through the PulseAudio server (PipeWire systems serve the
// same protocol): one float32 44,100 Hz stereo playback stream whose write
// requests pull PCM from a source function, run it through the ten-band
// equaliser and hand it to the server, on the thread of libpulse's threaded
// main loop.
//
// A pull that delivers less than asked (the end of the last song, or
// buffering) is padded with zeros and played normally, so nothing already
// decoded is lost. stop() from inside a pull lets what was written play out
// before the stream pauses, and a stop() from elsewhere meanwhile leaves it
// playing out. Otherwise stop() from elsewhere pauses at once and drops what
// the server still holds, so a new song does not start with the tail of the
// one skipped.
//
// Every frame pulled is heard once. A stream that starts (play, a new
// stream) first writes one target buffer of silence: the server starts a
// stream by rewinding the sink to mix it in at once, and what falls into
// the rewound stretch is not heard on every sink (a monitor of a null sink
// never hears it). A device switch while sound plays does not move the
// stream, which would drop what the old sink still holds and what the new
// one needs to catch up: the old stream plays out what it was given and a
// new stream on the new sink takes over from the next frame pulled.
//
// Output devices are the server's sinks and their ports (ids as
// PulseDeviceList makes them); id 0 follows the server's default sink,
// checked on every server change event and once a second. The same timer
// reconnects after the server went away (or was not there at the start),
// and the stream comes back on the chosen sink; the reachability handler
// hears of the loss and of the return.
//
// Thread safety: every operation may be called from any thread; play, stop
// and the equaliser settings also from inside the source, on the output's
// thread. The source runs under the main loop's lock, which every
// reconfiguration (equaliser, device, stream) also takes, so none of them
// overlaps a render cycle. The source must not wait for another thread that
// calls this object.
#ifndef TULK_CORE_LINUX_PULSE_AUDIO_OUTPUT_H_
#define TULK_CORE_LINUX_PULSE_AUDIO_OUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/function.hpp>

#include "core/linux/equaliser.h"

struct pa_context;
struct pa_operation;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;
struct pa_mainloop_api;

namespace Tulk {

struct PulseDeviceEntry;

class PulseAudioOutput {
 public:
  // Writes up to byteCount bytes of interleaved stereo float PCM into buffer
  // and returns how many it wrote.
  typedef boost::function<int(char* buffer, int byteCount)> Source;

  static const int kSampleRate = 44100;
  static const int kChannels = 2;
  static const int kBytesPerFrame = 8;
  // What the server is asked to keep buffered ahead of the sink.
  static const int kTargetLatencyMillis = 100;

  // Connects to the server (an address, or empty for the user's server)
  // and opens a paused stream. A server that cannot be reached is retried
  // every second; until then the output plays nothing.
  explicit PulseAudioOutput(Source const& source, std::string const& server = std::string());
  ~PulseAudioOutput();

  PulseAudioOutput(PulseAudioOutput const&) = delete;
  PulseAudioOutput& operator=(PulseAudioOutput const&) = delete;

  void setSource(Source const& source);

  void play();
  void stop();
  bool isPlaying();

  // 0 to 1: the volume of the sink in use; where that cannot be set, the
  // stream's own volume. Remembered and given again to every new sink.
  void setVolume(float volume);
  // The sink's volume (0 to 1, more than 1 counts as 1); false when it
  // cannot be read. A value read is remembered as the volume.
  bool readVolume(float* volume);

  // A device id (sink in the low 32 bits, port in the high 32 bits); 0
  // follows the server's default sink.
  void selectDevice(unsigned long long id);
  unsigned long long selectedDevice();

  // Switching the equaliser cross-fades; the gains are taken only while it
  // is on, and kept as they were while it is off.
  void setEqualiser(bool enabled, Equaliser::Gains const& gainsDb);

  // What tests and diagnostics look at: the sink the stream plays on now
  // (empty while there is no stream) and the stream's index on the server.
  std::string currentSinkName();
  std::uint32_t streamIndex();
  bool isConnected();
  // How many times a stream ran dry while playing (the server played
  // silence until more was written): what a starved output sounds like.
  unsigned underflowCount();

  // False from a failed connection (the first included) until the server
  // is reached again.
  bool isServerReachable();
  // Told of each loss (false) and each return (true) of the server, on the
  // output's thread with its lock held: it must not call this object.
  typedef boost::function<void(bool reachable)> ReachabilityHandler;
  void setReachabilityHandler(ReachabilityHandler const& handler);

 private:
  class LoopLock;
  struct Operation;

  // All below run on the main loop's thread or with its lock held.
  void connectContext();
  void dropContext();
  // On the sink of that name; empty: the server's default sink.
  void createStream(std::string const& sinkName = std::string());
  void dropStream();
  // Lets the stream play out what it holds on its sink, then drops it.
  void retireStream();
  void dropRetiredStreams();
  void fill(std::size_t byteCount);
  void stopInside();
  void checkDefaultOutput();
  void applyDevice(unsigned long long id);
  void moveStreamTo(PulseDeviceEntry const& entry);
  void useSinkForVolume(std::string const& sinkName);
  void applyVolume();
  void setStreamVolume(float volume);
  bool streamReady();

  static void onContextState(pa_context* context, void* userdata);
  static void onSubscription(pa_context* context, int type, std::uint32_t index, void* userdata);
  static void onStreamState(pa_stream* stream, void* userdata);
  static void onWrite(pa_stream* stream, std::size_t byteCount, void* userdata);
  static void onUnderflow(pa_stream* stream, void* userdata);
  static void onPlayedOut(pa_stream* stream, int success, void* userdata);
  static void onTimer(pa_mainloop_api* api, pa_time_event* event, struct timeval const* tv,
                      void* userdata);
  static void onKick(pa_mainloop_api* api, void* userdata);

  std::string _server;
  pa_threaded_mainloop* _loop;
  pa_context* _context;
  pa_stream* _stream;
  pa_time_event* _timer;
  Source _source;
  bool _playing;
  // Zeros still to write after a stop inside a pull, so that the last
  // sound plays out before the stream pauses.
  std::size_t _drainBytes;
  // Set when a stream starts: its silence comes before the next pull.
  bool _leadPending;
  // Streams of earlier sinks playing out what they hold, with the request
  // that reports when they have.
  std::vector<std::pair<pa_stream*, pa_operation*>> _retired;
  unsigned long long _selectedDevice;
  // The sink volume operations address: the one last switched to.
  std::string _volumeSink;
  float _lastVolume;
  Equaliser _equaliser;
  std::set<Operation*> _operations;
  bool _serverLost;
  unsigned _underflows;
  ReachabilityHandler _reachabilityHandler;
};

}  // namespace Tulk

#endif  // TULK_CORE_LINUX_PULSE_AUDIO_OUTPUT_H_
