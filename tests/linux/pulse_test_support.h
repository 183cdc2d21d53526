// Sound-server helpers for the audio output tests: null sinks of the
// test's own, a recorder on a sink's monitor, and a private server for
// tests that change the default sink or restart the server.
#ifndef TULK_TESTS_LINUX_PULSE_TEST_SUPPORT_H_
#define TULK_TESTS_LINUX_PULSE_TEST_SUPPORT_H_

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace TulkTest {

// Runs pactl against a server (empty: the one of the environment); returns
// its standard output, or fails the test when it fails.
std::string pactl(std::string const& server, std::string const& arguments);

// A name no other test process uses.
std::string uniqueName(std::string const& prefix);

// A null sink (float32, 44.1 kHz, stereo, volume 100%) loaded for the
// object's life.
class NullSink {
 public:
  NullSink(std::string const& server, std::string const& name);
  ~NullSink();
  std::string const& name() const { return _name; }

 private:
  std::string _server;
  std::string _name;
  std::string _module;
};

// Records a sink's monitor as interleaved stereo float at 44.1 kHz. A
// stretch the server could not deliver to the recorder (a hole in the
// record stream) is kept as silence of its length and noted in holes(), so
// that a test can tell the recorder's gaps from the sound's.
class MonitorRecorder {
 public:
  struct Hole {
    std::size_t at;      // index of its first sample in samples()
    std::size_t length;  // samples
  };

  MonitorRecorder(std::string const& server, std::string const& sinkName);
  ~MonitorRecorder();
  std::vector<float> samples();
  std::vector<Hole> holes();
  void clear();
  // Waits until at least frames frames have been recorded.
  bool waitForFrames(std::size_t frames, std::chrono::milliseconds timeout);

 private:
  static void onRead(pa_stream* stream, std::size_t bytes, void* userdata);
  pa_threaded_mainloop* _loop;
  pa_context* _context;
  pa_stream* _stream;
  std::mutex _mutex;
  std::vector<float> _samples;
  std::vector<Hole> _holes;
};

// A PulseAudio server of the test's own, on a socket in a scratch folder.
class PrivateServer {
 public:
  explicit PrivateServer(std::vector<std::string> const& sinkNames);
  ~PrivateServer();
  std::string const& address() const { return _address; }
  // Stops the server and starts a new one on the same socket, with these sinks.
  void restart(std::vector<std::string> const& sinkNames);
  void stop();

 private:
  void start(std::vector<std::string> const& sinkNames);
  std::string _folder;
  std::string _address;
  pid_t _pid;
};

// Polls condition until it holds or the timeout passes.
bool eventually(std::function<bool()> const& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace TulkTest

#endif  // TULK_TESTS_LINUX_PULSE_TEST_SUPPORT_H_
