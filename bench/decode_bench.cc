// Decoding a 4-minute 320 kbps MP3 through a playback item, pulled as fast
// as it goes in pulls of 4 KiB (/4096, what an audio callback asks for) and
// 64 KiB (/65536), against a bare libmpg123 loop over the same bytes in the
// same run, fed and pulled as the item is (bareDecode). Counters:
// ratio (bare time / item time; goal_ratio 0.9, met 1 or 0), the two
// times, and the heap memory of one live item.
//
// BM_StreamThroughItem does the same with the song served by the stand-in
// server on 127.0.0.1 as three part URLs and read through PlaybackData:
// download and decode together against the bare loop (goal at least 0.8).
//
// The MP3 is made with sox and lame on first use and kept under $TMPDIR.
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// The least a player on one thread does with libmpg123 for the same song:
// the item's decoder settings, its feed steps of 256 bytes each followed by
// a read of what they decode into a PCM buffer, and the consumer taking the
// PCM out of that buffer in pulls of the item's pull size into its own
// buffer. What the item costs beyond this is its own handling: the ring,
// the hand-off between the two threads and the tasks.
size_t bareDecode(std::string const& bytes, int pull) {
  const size_t kFeedStep = 256;
  mpg123_init();
  mpg123_handle* handle = mpg123_new(nullptr, nullptr);
  mpg123_param(handle, MPG123_FLAGS, MPG123_GAPLESS | MPG123_SEEKBUFFER | MPG123_FUZZY, 0);
  mpg123_param(handle, MPG123_INDEX_SIZE, -1, 0);
  mpg123_param(handle, MPG123_FORCE_RATE, 44100, 0);
  mpg123_format_none(handle);
  mpg123_format(handle, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
  mpg123_open_feed(handle);
  std::vector<unsigned char> pcm(65536);
  std::vector<unsigned char> out(static_cast<size_t>(pull));
  size_t total = 0;
  size_t fed = 0;
  for (;;) {
    size_t done = 0;
    int result = mpg123_read(handle, pcm.data(), pcm.size(), &done);
    for (size_t taken = 0; taken < done;) {
      size_t n = std::min(out.size(), done - taken);
      std::memcpy(out.data(), pcm.data() + taken, n);
      benchmark::DoNotOptimize(out.data());
      taken += n;
      total += n;
    }
    if (result == MPG123_NEED_MORE) {
      if (fed >= bytes.size()) break;
      size_t n = std::min(kFeedStep, bytes.size() - fed);
      mpg123_feed(handle, reinterpret_cast<unsigned char const*>(bytes.data()) + fed, n);
      fed += n;
    } else if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
      break;
    }
  }
  mpg123_close(handle);
  mpg123_delete(handle);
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
  double bareSeconds = 0;
  double itemSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    size_t bare = bareDecode(bytes, static_cast<int>(state.range(0)));
    auto middle = std::chrono::steady_clock::now();
    size_t through = itemDecode(bytes, static_cast<int>(state.range(0)));
    auto end = std::chrono::steady_clock::now();
    if (bare != through) state.SkipWithError("the item's PCM differs in length");
    bareSeconds += std::chrono::duration<double>(middle - start).count();
    itemSeconds += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(std::chrono::duration<double>(end - middle).count());
    benchmark::DoNotOptimize(through);
  }
  state.counters["bare_ms"] = 1000 * bareSeconds / static_cast<double>(state.iterations());
  state.counters["item_ms"] = 1000 * itemSeconds / static_cast<double>(state.iterations());
  state.counters["ratio"] = bareSeconds / itemSeconds;
  state.counters["goal_ratio"] = kGoalRatio;
  state.counters["met"] = bareSeconds / itemSeconds >= kGoalRatio ? 1 : 0;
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

BENCHMARK_MAIN();
