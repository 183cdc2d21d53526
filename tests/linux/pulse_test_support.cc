/*
 * Runs real PulseAudio servers for tests, with the pactl command for control and libpulse for
 * recording. PrivateServer forks a daemon in a scratch folder and waits until it answers; NullSink
 * loads a sink on a given server, and MonitorRecorder captures what is played into one. Recorded
 * data arrives on the mainloop's thread, so a mutex guards the sample and hole lists, while the
 * test thread takes the mainloop lock for its libpulse calls. A NullSink unloads itself through
 * its server, so that server has to outlive it.
 */
#include "tests/linux/pulse_test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

namespace TulkTest {

std::string pactl(std::string const& server, std::string const& arguments) {
  std::string command = "pactl ";
  if (!server.empty()) command += "-s " + server + " ";
  // Error text is folded into the output, so that the failure message below can show it.
  command += arguments + " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return std::string();
  }
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  int status = pclose(pipe);
  EXPECT_EQ(0, status) << command << ": " << output;
  return output;
}

std::string uniqueName(std::string const& prefix) {
  static std::atomic<int> counter(0);
  // The process id separates running processes and the counter separates calls: in process 4321,
  // "tulk" gives "tulk_4321_1", then "tulk_4321_2".
  return prefix + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

NullSink::NullSink(std::string const& server, std::string const& name)
    : _server(server), _name(name) {
  // load-module prints the new module's index; the trailing newline is cut off so that the index
  // can be used in the unload command.
  _module = pactl(server, "load-module module-null-sink sink_name=" + name +
                              " format=float32le rate=44100 channels=2");
  while (!_module.empty() && (_module.back() == '\n' || _module.back() == ' ')) _module.pop_back();
  pactl(server, "set-sink-volume " + name + " 100%");
}

NullSink::~NullSink() {
  if (!_module.empty()) pactl(_server, "unload-module " + _module);
}

MonitorRecorder::MonitorRecorder(std::string const& server, std::string const& sinkName)
    : _loop(pa_threaded_mainloop_new()), _context(nullptr), _stream(nullptr) {
  pa_threaded_mainloop_start(_loop);
  // The loop's thread is already running, so the lock keeps it from dispatching callbacks while
  // the context is set up. Each wait below releases the lock while it sleeps.
  pa_threaded_mainloop_lock(_loop);
  _context = pa_context_new(pa_threaded_mainloop_get_api(_loop), "tulk test recorder");
  pa_context_set_state_callback(
      _context, [](pa_context*, void* loop) {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
      },
      _loop);
  pa_context_connect(_context, server.empty() ? nullptr : server.c_str(), PA_CONTEXT_NOAUTOSPAWN,
                     nullptr);
  // The state is no longer good once the connection fails or ends, so this loop also stops without
  // a server.
  while (PA_CONTEXT_IS_GOOD(pa_context_get_state(_context)) &&
         pa_context_get_state(_context) != PA_CONTEXT_READY)
    pa_threaded_mainloop_wait(_loop);
  if (pa_context_get_state(_context) == PA_CONTEXT_READY) {
    pa_sample_spec format{PA_SAMPLE_FLOAT32LE, 44100, 2};
    _stream = pa_stream_new(_context, "monitor", &format, nullptr);
    pa_stream_set_read_callback(_stream, onRead, this);

    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    // 20 ms is 882 frames of 8 bytes, so fragments of 7056 bytes are asked for; a smaller value
    // means more frequent callbacks.
    attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(20 * PA_USEC_PER_MSEC, &format));
    attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
    std::string monitor = sinkName + ".monitor";
    pa_stream_set_state_callback(
        _stream, [](pa_stream*, void* loop) {
          pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
        },
        _loop);
    // Kept on this monitor: a record stream would follow a change of the
    // default sink, whose monitor is the default source.
    pa_stream_connect_record(_stream, monitor.c_str(), &attr,
                             static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY |
                                                            PA_STREAM_DONT_MOVE));
    // Recording starts before the constructor returns.
    while (pa_stream_get_state(_stream) == PA_STREAM_CREATING) pa_threaded_mainloop_wait(_loop);
    if (pa_stream_get_state(_stream) != PA_STREAM_READY) ADD_FAILURE() << "cannot record " << monitor;
  } else {
    ADD_FAILURE() << "recorder cannot reach the sound server";
  }
  pa_threaded_mainloop_unlock(_loop);
}

MonitorRecorder::~MonitorRecorder() {
  pa_threaded_mainloop_lock(_loop);
  if (_stream) {
    // Callbacks go first, so that none runs on this object during the disconnect.
    pa_stream_set_read_callback(_stream, nullptr, nullptr);
    pa_stream_set_state_callback(_stream, nullptr, nullptr);
    pa_stream_disconnect(_stream);
    pa_stream_unref(_stream);
  }
  pa_context_set_state_callback(_context, nullptr, nullptr);
  pa_context_disconnect(_context);
  pa_context_unref(_context);
  // Stopping joins the loop's thread, which may need the lock to finish, so the lock is released
  // before.
  pa_threaded_mainloop_unlock(_loop);
  pa_threaded_mainloop_stop(_loop);
  pa_threaded_mainloop_free(_loop);
}

// Runs on the loop's thread and drains what is queued, one fragment per turn.
void MonitorRecorder::onRead(pa_stream* stream, std::size_t, void* userdata) {
  MonitorRecorder* self = static_cast<MonitorRecorder*>(userdata);
  for (;;) {
    void const* data = nullptr;
    std::size_t bytes = 0;
    // Zero bytes means the queue is empty, and then there is nothing to drop. Bytes with null data
    // are a hole, which does have to be dropped.
    if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
    {
      std::lock_guard<std::mutex> lock(self->_mutex);
      std::size_t count = bytes / sizeof(float);
      if (data) {
        float const* samples = static_cast<float const*>(data);
        self->_samples.insert(self->_samples.end(), samples, samples + count);
      } else {
        // The position is taken before the silence goes in: after 1000 samples, a hole of 7056
        // bytes is noted as {1000, 1764} and the list grows to 2764.
        self->_holes.push_back(Hole{self->_samples.size(), count});
        self->_samples.insert(self->_samples.end(), count, 0.0f);
      }
    }
    // The data pointer is valid only until the drop, so the samples are copied first.
    pa_stream_drop(stream);
  }
}

std::vector<float> MonitorRecorder::samples() {
  std::lock_guard<std::mutex> lock(_mutex);
  return _samples;
}

std::vector<MonitorRecorder::Hole> MonitorRecorder::holes() {
  std::lock_guard<std::mutex> lock(_mutex);
  return _holes;
}

void MonitorRecorder::clear() {
  // Both lists are emptied under one lock, because holes index into the samples.
  std::lock_guard<std::mutex> lock(_mutex);
  _samples.clear();
  _holes.clear();
}

bool MonitorRecorder::waitForFrames(std::size_t frames, std::chrono::milliseconds timeout) {
  return eventually(
      [&] {
        std::lock_guard<std::mutex> lock(_mutex);
        // A frame is two samples, so one second needs 88200. Silence put in for holes counts too,
        // and clear() starts the count again.
        return _samples.size() >= 2 * frames;
      },
      timeout);
}

PrivateServer::PrivateServer(std::vector<std::string> const& sinkNames) : _pid(-1) {
  // mkdtemp writes the final name into this array, so it can't be a string literal.
  char folder[] = "/tmp/tulk-pulse.XXXXXX";
  if (!mkdtemp(folder)) {
    ADD_FAILURE() << "no scratch folder";
    return;
  }
  _folder = folder;
  _address = "unix:" + _folder + "/native";
  start(sinkNames);
}

PrivateServer::~PrivateServer() {
  // The daemon's socket and log are in the folder, so it has to end before the folder is removed.
  stop();
  if (!_folder.empty()) std::system(("rm -rf " + _folder).c_str());
}

void PrivateServer::start(std::vector<std::string> const& sinkNames) {
  // Not daemonizing keeps the server in the forked child, so _pid is the process to signal. With
  // -n no default script is read and just the modules named here are loaded.
  std::vector<std::string> args = {
      "pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
      "--disallow-exit", "--log-target=stderr", "--log-level=error",
      "--load=module-native-protocol-unix auth-anonymous=1 socket=" + _folder + "/native"};
  for (std::string const& sink : sinkNames)
    args.push_back("--load=module-null-sink sink_name=" + sink +
                   " format=float32le rate=44100 channels=2");
  std::string runtime = _folder + "/run";
  // After a restart the folder is already there, and the failed call changes nothing.
  mkdir(runtime.c_str(), 0700);
  std::string log = _folder + "/pulse.log";
  _pid = fork();
  if (_pid == 0) {
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("PULSE_RUNTIME_PATH", runtime.c_str(), 1);
    // Off the session bus: the shared test server holds its name there.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    std::vector<char*> argv;
    // The pointers lead into args, which must stay unchanged until execvp.
    for (std::string& arg : args) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only if execvp fails; _exit skips the exit handlers and stdio buffers inherited from
    // the test. The parent then notices by its timeout.
    _exit(127);
  }
  bool up = eventually(
      [&] {
        std::string command = "pactl -s " + _address + " info >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
      },
      std::chrono::seconds(20));
  // A failure returns from start() alone and leaves _pid set, so the destructor still ends the
  // child.
  ASSERT_TRUE(up) << "private sound server did not start; see " << log;
  if (!sinkNames.empty()) pactl(_address, "set-default-sink " + sinkNames.front());
}

void PrivateServer::stop() {
  if (_pid <= 0) return;
  kill(_pid, SIGTERM);
  // Allows 100 waits of 50 ms, about five seconds, for a normal exit before the kill. Either way
  // the child is reaped and _pid reset, so a second stop() does nothing.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(_pid, nullptr, WNOHANG) == _pid) {
      _pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(_pid, SIGKILL);
  waitpid(_pid, nullptr, 0);
  _pid = -1;
}

void PrivateServer::restart(std::vector<std::string> const& sinkNames) {
  stop();
  start(sinkNames);
}

bool eventually(std::function<bool()> const& condition, std::chrono::milliseconds timeout) {
  auto const deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Tested before the deadline, so the condition runs at least once even with a zero timeout.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace TulkTest
