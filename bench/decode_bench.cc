// Decoding a 4-minute 320 kbps MP3 through a playback item, pulled as fast
// as it goes in pulls of 4 KiB (/4096, what an audio callback asks for) and
// 64 KiB (/65536), against a bare libmpg123 loop over the same bytes on one
// thread in the same run (bareDecode). Counters: ratio (bare time / item
// time; goal_ratio 0.9, met 1 or 0), the times, ratio_two_thread (the item
// against the least a player with a decoding thread does: a thread decoding
// into a ring, no tasks, which tells the item's own handling apart from what
// two threads cost on the machine), and pinned (1 when the run shares one
// CPU, the default; --unpinned leaves the threads free, see main).
//
// BM_StreamThroughItem does the same with the song served by the stand-in
// server on 127.0.0.1 as three part URLs and read through PlaybackData:
// download and decode together against the bare loop (goal at least 0.8).
//
// The MP3 is made with sox and lame on first use and kept under $TMPDIR.
#include <malloc.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <mpg123.h>

#include "core/playback/downloader_factory.h"
#include "core/playback/playback_data.h"
#include "core/playback/playback_item.h"
#include "standin/standin_server.h"

namespace {

std::string songBytes() {
  std::string dir = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                    "/tulk-bench-media-" + std::to_string(getuid());
  std::string mp3 = dir + "/sweep320.mp3";
  struct stat info;
  if (stat(mp3.c_str(), &info) != 0) {
    mkdir(dir.c_str(), 0700);
    std::string wav = dir + "/sweep.wav";
    std::string command = "sox -D -n -r 44100 -c 2 -b 16 '" + wav +
                          "' synth 240 sine 100-6000 vol 0.5 && lame --quiet -b 320 --cbr '" + wav +
                          "' '" + mp3 + ".part' && mv '" + mp3 + ".part' '" + mp3 + "' && rm '" + wav + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("cannot make the MP3");
  }
  std::ifstream in(mp3, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// The whole song, present at once.
class BytesData : public Tulk::IPlaybackData {
 public:
  explicit BytesData(std::string const& bytes) : _bytes(bytes) {}
  int availableFrom(int offset) override {
    return offset < static_cast<int>(_bytes.size()) ? static_cast<int>(_bytes.size()) - offset : 0;
  }
  void access(int offset, boost::function<void(char const*, int)> const& reader) override {
    int count = availableFrom(offset);
    if (count > 0) reader(_bytes.data() + offset, count);
  }
  int totalSize() override { return static_cast<int>(_bytes.size()); }
  bool isFinished() override { return true; }
  int hasFailed() override { return 0; }
  int status() override { return 0; }
  void seek(int) override {}

 private:
  std::string const& _bytes;
};

// libmpg123 with the item's decoder settings, fed in the item's steps of
// 256 bytes, each followed by a read of what they decode.
class BareDecoder {
 public:
  explicit BareDecoder(std::string const& bytes) : _bytes(bytes), _fed(0) {
    mpg123_init();
    _handle = mpg123_new(nullptr, nullptr);
    mpg123_param(_handle, MPG123_FLAGS, MPG123_GAPLESS | MPG123_SEEKBUFFER | MPG123_FUZZY, 0);
    mpg123_param(_handle, MPG123_INDEX_SIZE, -1, 0);
    mpg123_param(_handle, MPG123_FORCE_RATE, 44100, 0);
    mpg123_format_none(_handle);
    mpg123_format(_handle, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    mpg123_open_feed(_handle);
  }
  ~BareDecoder() {
    mpg123_close(_handle);
    mpg123_delete(_handle);
  }
  // Decodes up to size bytes of PCM into out; 0 once the song has ended.
  size_t read(unsigned char* out, size_t size) {
    const size_t kFeedStep = 256;
    for (;;) {
      size_t done = 0;
      int result = mpg123_read(_handle, out, size, &done);
      if (result == MPG123_NEED_MORE && _fed < _bytes.size()) {
        size_t n = std::min(kFeedStep, _bytes.size() - _fed);
        mpg123_feed(_handle, reinterpret_cast<unsigned char const*>(_bytes.data()) + _fed, n);
        _fed += n;
      } else if (result != MPG123_OK && result != MPG123_NEW_FORMAT && result != MPG123_NEED_MORE) {
        return done;
      } else if (result == MPG123_NEED_MORE && done == 0) {
        return 0;
      }
      if (done > 0) return done;
    }
  }

 private:
  std::string const& _bytes;
  size_t _fed;
  mpg123_handle* _handle;
};

// The consumer's side of every variant: takes the PCM in pulls of its pull
// size into a buffer of its own.
void takeInPulls(unsigned char const* pcm, size_t size, std::vector<unsigned char>& out) {
  for (size_t taken = 0; taken < size;) {
    size_t n = std::min(out.size(), size - taken);
    std::memcpy(out.data(), pcm + taken, n);
    benchmark::DoNotOptimize(out.data());
    taken += n;
  }
}

// The least a player on one thread does with libmpg123 for the same song:
// decoding into a PCM buffer and the consumer taking the PCM out of it. What
// the item costs beyond this is its own handling: the ring, the hand-off
// between the two threads and the tasks.
size_t bareDecode(std::string const& bytes, int pull) {
  BareDecoder decoder(bytes);
  std::vector<unsigned char> pcm(65536);
  std::vector<unsigned char> out(static_cast<size_t>(pull));
  size_t total = 0;
  while (size_t done = decoder.read(pcm.data(), pcm.size())) {
    takeInPulls(pcm.data(), done, out);
    total += done;
  }
  return total;
}

// The least a player with a decoding thread of its own does: that thread
// decodes into a ring of the item's size while the consumer takes what it
// holds in pulls, yielding as the item's consumer does when it is empty. No
// tasks, no refill rule: what is left between this and the one-thread loop
// is the cost of two threads on this machine, not of the item.
size_t bareTwoThreadDecode(std::string const& bytes, int pull) {
  size_t const capacity = static_cast<size_t>(Tulk::PlaybackItem::bufferSize());
  std::vector<unsigned char> ring(capacity);
  alignas(64) std::atomic<size_t> written(0);
  alignas(64) std::atomic<size_t> read(0);
  std::atomic<bool> ended(false);
  std::thread decoding([&] {
    BareDecoder decoder(bytes);
    for (;;) {
      size_t const w = written.load(std::memory_order_relaxed);
      size_t const room = capacity - (w - read.load(std::memory_order_acquire));
      size_t const offset = w % capacity;
      size_t const span = std::min(room, capacity - offset);
      if (span == 0) {
        std::this_thread::yield();
        continue;
      }
      size_t const done = decoder.read(ring.data() + offset, span);
      if (done == 0) break;
      written.store(w + done, std::memory_order_release);
    }
    ended.store(true, std::memory_order_release);
  });
  std::vector<unsigned char> out(static_cast<size_t>(pull));
  size_t total = 0;
  for (;;) {
    bool const over = ended.load(std::memory_order_acquire);
    size_t const r = read.load(std::memory_order_relaxed);
    size_t const w = written.load(std::memory_order_acquire);
    if (w == r) {
      if (over) break;
      std::this_thread::yield();
      continue;
    }
    size_t const offset = r % capacity;
    size_t const n = std::min({w - r, out.size(), capacity - offset});
    takeInPulls(ring.data() + offset, n, out);
    read.store(r + n, std::memory_order_release);
    total += n;
  }
  decoding.join();
  return total;
}

size_t pullToTheEnd(boost::shared_ptr<Tulk::IPlaybackData> const& data, int pull = 4096) {
  boost::shared_ptr<Tulk::PlaybackItem> item = Tulk::PlaybackItem::create(data);
  std::vector<char> out(static_cast<size_t>(pull));
  size_t total = 0;
  for (;;) {
    bool finished = item->isFinished();
    int n = item->getUncompressedDataInto(out.data(), static_cast<int>(out.size()));
    total += static_cast<size_t>(n);
    if (n == 0) {
      if (finished) break;
      std::this_thread::yield();
    }
  }
  return total;
}

size_t itemDecode(std::string const& bytes, int pull) {
  return pullToTheEnd(boost::shared_ptr<Tulk::IPlaybackData>(new BytesData(bytes)), pull);
}

double const kGoalRatio = 0.9;
double const kStreamGoalRatio = 0.8;

// Whether every thread of the run shares one CPU (see main).
bool gPinned = false;

// The song's part URLs as the service writes them, on the stand-in.
std::vector<std::string> serveInParts(Standin::Server& server, std::string const& bytes, int parts) {
  std::vector<std::string> urls;
  for (int k = 0; k < parts; ++k) {
    size_t first = bytes.size() * k / parts;
    size_t end = bytes.size() * (k + 1) / parts;
    std::string path = "/part" + std::to_string(k);
    server.serveBytes(path, bytes.substr(first, end - first), "audio/mpeg");
    urls.push_back(server.url(path) + "?id=b&range=" + std::to_string(first) + "-" +
                   std::to_string(end - 1) + "&expire=1700000000&signature=0");
  }
  return urls;
}

size_t heapInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void BM_DecodeThroughItem(benchmark::State& state) {
  static std::string const bytes = songBytes();
  int const pull = static_cast<int>(state.range(0));
  double bareSeconds = 0;
  double twoThreadSeconds = 0;
  double itemSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    size_t bare = bareDecode(bytes, pull);
    auto second = std::chrono::steady_clock::now();
    size_t twoThread = bareTwoThreadDecode(bytes, pull);
    auto middle = std::chrono::steady_clock::now();
    size_t through = itemDecode(bytes, pull);
    auto end = std::chrono::steady_clock::now();
    if (bare != through || bare != twoThread) state.SkipWithError("the item's PCM differs in length");
    bareSeconds += std::chrono::duration<double>(second - start).count();
    twoThreadSeconds += std::chrono::duration<double>(middle - second).count();
    itemSeconds += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(std::chrono::duration<double>(end - middle).count());
    benchmark::DoNotOptimize(through);
  }
  double const iterations = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = 1000 * bareSeconds / iterations;
  state.counters["two_thread_ms"] = 1000 * twoThreadSeconds / iterations;
  state.counters["item_ms"] = 1000 * itemSeconds / iterations;
  state.counters["ratio"] = bareSeconds / itemSeconds;
  state.counters["ratio_two_thread"] = twoThreadSeconds / itemSeconds;
  state.counters["goal_ratio"] = kGoalRatio;
  state.counters["met"] = bareSeconds / itemSeconds >= kGoalRatio ? 1 : 0;
  state.counters["pinned"] = gPinned ? 1 : 0;
}
BENCHMARK(BM_DecodeThroughItem)
    ->Arg(4096)
    ->Arg(65536)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3);

void BM_StreamThroughItem(benchmark::State& state) {
  static std::string const bytes = songBytes();
  Standin::Server server;
  std::vector<std::string> const urls = serveInParts(server, bytes, 3);
  double bareSeconds = 0;
  double streamSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    size_t bare = bareDecode(bytes, 4096);
    auto middle = std::chrono::steady_clock::now();
    size_t through = pullToTheEnd(boost::shared_ptr<Tulk::IPlaybackData>(
        new Tulk::PlaybackData(urls, Tulk::DownloaderFactory())));
    auto end = std::chrono::steady_clock::now();
    if (bare != through) state.SkipWithError("the streamed PCM differs in length");
    bareSeconds += std::chrono::duration<double>(middle - start).count();
    streamSeconds += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(std::chrono::duration<double>(end - middle).count());
    benchmark::DoNotOptimize(through);
  }
  state.counters["bare_ms"] = 1000 * bareSeconds / static_cast<double>(state.iterations());
  state.counters["stream_ms"] = 1000 * streamSeconds / static_cast<double>(state.iterations());
  state.counters["ratio"] = bareSeconds / streamSeconds;
  state.counters["goal_ratio"] = kStreamGoalRatio;
  state.counters["met"] = bareSeconds / streamSeconds >= kStreamGoalRatio ? 1 : 0;
  state.counters["pinned"] = gPinned ? 1 : 0;
}
BENCHMARK(BM_StreamThroughItem)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

void BM_LiveItemMemory(benchmark::State& state) {
  static std::string const bytes = songBytes();
  size_t grown = 0;
  for (auto _ : state) {
    size_t before = heapInUse();
    boost::shared_ptr<Tulk::IPlaybackData> data(new BytesData(bytes));
    boost::shared_ptr<Tulk::PlaybackItem> item = Tulk::PlaybackItem::create(data);
    // Let it fill its ring, as a prepared next item does.
    std::vector<char> out(4096);
    for (int i = 0; i < 2000 && item->getUncompressedDataInto(out.data(), 4096) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    grown = heapInUse() - before;
  }
  state.counters["item_bytes"] = static_cast<double>(grown);
  state.counters["ring_bytes"] = 2.0 * Tulk::PlaybackItem::bufferSize();
}
BENCHMARK(BM_LiveItemMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

// The same for an item streaming from the stand-in once its download has
// finished: the downloaded parts stay in memory with it.
void BM_LiveStreamItemMemory(benchmark::State& state) {
  static std::string const bytes = songBytes();
  Standin::Server server;
  std::vector<std::string> const urls = serveInParts(server, bytes, 3);
  size_t grown = 0;
  for (auto _ : state) {
    size_t before = heapInUse();
    boost::shared_ptr<Tulk::IPlaybackData> data(new Tulk::PlaybackData(urls, Tulk::DownloaderFactory()));
    boost::shared_ptr<Tulk::PlaybackItem> item = Tulk::PlaybackItem::create(data);
    std::vector<char> out(4096);
    for (int i = 0; i < 20000 && !(data->isFinished() && item->getUncompressedDataInto(out.data(), 4096) > 0);
         ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    grown = heapInUse() - before;
  }
  state.counters["item_bytes"] = static_cast<double>(grown);
  state.counters["mp3_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LiveStreamItemMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

// Every thread of the run shares the CPU the program starts on, unless
// --unpinned is given. The CPUs of a virtual machine run at speeds that
// change from moment to moment: the one-thread loop alone, started on a
// fresh thread, took from 119 to 173 ms for the same song, so a comparison
// between threads on different CPUs measures where they landed. On one CPU
// both sides do their work at the same clock, and the item's handling (its
// tasks, hand-offs and waits) is all that can tell them apart.
int main(int argc, char** argv) {
  bool pin = true;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--unpinned") == 0)
      pin = false;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  if (pin) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    gPinned = sched_setaffinity(0, sizeof(one), &one) == 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
