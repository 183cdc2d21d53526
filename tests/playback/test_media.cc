/*
 * Makes MP3 clips with sox and lame, decodes them with libmpg123 as a reference, and pulls and
 * compares the sound of a playback item. A clip accessor builds its clip on first use through
 * generate, which fills a folder shared between processes under a file lock; within one process
 * the clips and decodes stay in static storage, so the returned references remain valid. Seek
 * tests chain the rest: seekAndPull collects samples, landingFrame finds where they lie in the
 * reference, and maxDifference compares from there. Sample vectors hold interleaved stereo floats,
 * so a frame index is doubled to get a vector index.
 */
#include "tests/playback/test_media.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>
#include <thread>

#include <mpg123.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/main_queue.h"
#include "core/playback/playback_item.h"

namespace Tulk {
namespace TestMedia {

namespace {

// Generated files are kept between test programs (ctest runs each test in
// a process of its own); each is made in a private folder and renamed into
// place, so programs running at once never see half a file.
std::string const& mediaDir() {
  // The lambda runs once per process. An existing folder makes mkdir fail, which is the usual case
  // after the first program and is ignored here.
  static std::string const dir = [] {
    std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                       "/tulk-test-media-" + std::to_string(getuid()) + "-v1";
    mkdir(path.c_str(), 0700);
    return path;
  }();
  return dir;
}

// The command goes through the shell, which is why callers put paths in single quotes. Its output
// is dropped, so the exception text is the only trace of a failure.
void run(std::string const& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
    throw std::runtime_error("failed: " + command);
  }
}

std::string readFile(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

bool exists(std::string const& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// Makes the named MP3 files with make(folder) unless they are there already.
void generate(std::vector<std::string> const& names,
              std::function<void(std::string const&)> const& make) {
  // One program generates at a time; the others then find the files.
  int lockFile = open((mediaDir() + "/lock").c_str(), O_CREAT | O_RDWR, 0600);
  // flock blocks until the program holding the lock is done, so a second program waits here and
  // then finds the files present.
  if (lockFile < 0 || flock(lockFile, LOCK_EX) != 0) throw std::runtime_error("cannot lock media");
  // Closing the descriptor releases the lock, on the early return as well as when make throws.
  struct Unlock {
    int file;
    ~Unlock() { close(file); }
  } unlock{lockFile};
  // One missing name makes the whole list again, so files cut from the same sound come from one
  // run.
  bool present = true;
  for (auto const& name : names) present = present && exists(mediaDir() + "/" + name);
  if (present) return;
  std::string pattern = mediaDir() + "/work.XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable buffer ending in a null
  // character.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("cannot make a work folder");
  std::string work = buffer.data();
  make(work);
  // Reached only when make returned normally. The work folder lies inside the media folder, so the
  // rename stays on one file system and replaces the name in a single step.
  for (auto const& name : names) {
    std::rename((work + "/" + name).c_str(), (mediaDir() + "/" + name).c_str());
  }
  run("rm -rf '" + work + "'");
}

// frames is taken as given, not measured: it must equal the length in soxArguments times 44100. An
// existing file of this name is reused whatever the arguments, so changed arguments need a new
// name or an emptied folder.
Clip encode(std::string const& name, std::string const& soxArguments, long long frames,
            std::string const& lameArguments) {
  std::string mp3 = mediaDir() + "/" + name + ".mp3";
  generate({name + ".mp3"}, [&](std::string const& work) {
    std::string wav = work + "/" + name + ".wav";
    // -n synthesises without an input file, and -D turns dither off so that no random noise is
    // added to the samples.
    run("sox -D -n -r 44100 -c 2 -b 16 '" + wav + "' " + soxArguments);
    run("lame --quiet " + lameArguments + " '" + wav + "' '" + work + "/" + name + ".mp3'");
  });
  return Clip{mp3, readFile(mp3), frames};
}

// One long sine, split at a sample boundary and encoded in two files.
std::pair<Clip, Clip> const& sineHalves() {
  static std::pair<Clip, Clip> halves = [] {
    const long long total = 4 * 44100;
    // This is 88717 = 77 * 1152 + 13, so the cut falls 13 samples into a block of 1152. The second
    // half gets the other 87683.
    const long long split = 2 * 44100 + 517;  // inside an MP3 frame
    generate({"sine1.mp3", "sine2.mp3"}, [&](std::string const& work) {
      std::string whole = work + "/sine.wav";
      std::ostringstream synth;
      synth << "synth 4 sine " << kSineHz << " vol " << kSineAmplitude;
      run("sox -D -n -r 44100 -c 2 -b 16 '" + whole + "' " + synth.str());
      std::ostringstream first, second;
      // The s suffix makes trim count samples instead of seconds. The second command gives no
      // length and so runs to the end.
      first << "sox -D '" << whole << "' '" << work << "/sine1.wav' trim 0 " << split << "s";
      second << "sox -D '" << whole << "' '" << work << "/sine2.wav' trim " << split << "s";
      run(first.str());
      run(second.str());
      for (int i = 1; i <= 2; ++i) {
        std::string base = work + "/sine" + std::to_string(i);
        run("lame --quiet -b 192 '" + base + ".wav' '" + base + ".mp3'");
      }
    });
    Clip parts[2];
    for (int i = 0; i < 2; ++i) {
      std::string path = mediaDir() + "/sine" + std::to_string(i + 1) + ".mp3";
      parts[i] = Clip{path, readFile(path), i == 0 ? split : total - split};
    }
    return std::make_pair(parts[0], parts[1]);
  }();
  return halves;
}

std::vector<Clip> const& sineThirds() {
  static std::vector<Clip> thirds = [] {
    const long long total = 15 * 44100;
    // Neighbouring entries bound one piece: the lengths are 221017, 221016 and 219467 frames,
    // 661500 together.
    const long long splits[] = {0, 5 * 44100 + 517, 10 * 44100 + 1033, total};
    generate({"third1.mp3", "third2.mp3", "third3.mp3"}, [&](std::string const& work) {
      std::string whole = work + "/long-sine.wav";
      std::ostringstream synth;
      synth << "synth 15 sine " << kSineHz << " vol " << kSineAmplitude;
      run("sox -D -n -r 44100 -c 2 -b 16 '" + whole + "' " + synth.str());
      for (int i = 0; i < 3; ++i) {
        std::string base = work + "/third" + std::to_string(i + 1);
        std::ostringstream cut;
        cut << "sox -D '" << whole << "' '" << base << ".wav' trim " << splits[i] << "s";
        if (i < 2) cut << " " << splits[i + 1] - splits[i] << "s";
        run(cut.str());
        run("lame --quiet -b 192 '" + base + ".wav' '" + base + ".mp3'");
      }
    });
    std::vector<Clip> parts;
    for (int i = 0; i < 3; ++i) {
      std::string path = mediaDir() + "/third" + std::to_string(i + 1) + ".mp3";
      parts.push_back(Clip{path, readFile(path), splits[i + 1] - splits[i]});
    }
    return parts;
  }();
  return thirds;
}

}  // namespace

// Throws std::out_of_range for an index other than 0, 1 or 2.
Clip const& sineThird(int index) { return sineThirds().at(index); }

Clip const& longSweep() {
  static Clip clip = encode("sweep320", "synth 240 sine 100-6000 vol 0.5", 240LL * 44100, "-b 320 --cbr");
  return clip;
}

Clip const& vbrSweep() {
  static Clip clip = encode("sweepV2", "synth 30 sine 100-6000 vol 0.5", 30LL * 44100, "-V 2");
  return clip;
}

Clip const& resampledClip() {
  // The frame count is that of the 44.1 kHz source, not of the 48 kHz frames in the file.
  static Clip clip = encode("sweep48k", "synth 3 sine 300-3000 vol 0.5", 3LL * 44100, "--resample 48 -b 192");
  return clip;
}

Clip const& shortClip() {
  static Clip clip = encode("short", "synth 0.2 sine 300-3000 vol 0.5", 8820, "-b 128");
  return clip;
}

Clip const& sineFirstHalf() { return sineHalves().first; }
Clip const& sineSecondHalf() { return sineHalves().second; }

// Decodes each path once and returns a reference into the map, which later insertions leave valid.
// The lock is held during the decode, so a second caller for the same clip waits instead of
// decoding again.
std::vector<float> const& referenceDecode(Clip const& clip) {
  static std::mutex mutex;
  static std::map<std::string, std::vector<float>> decoded;
  std::lock_guard<std::mutex> lock(mutex);
  auto found = decoded.find(clip.path);
  if (found != decoded.end()) return found->second;

  mpg123_init();
  mpg123_handle* handle = mpg123_new(nullptr, nullptr);
  mpg123_param(handle, MPG123_FLAGS, MPG123_GAPLESS, 0);
  mpg123_param(handle, MPG123_FORCE_RATE, 44100, 0);
  // Clearing the accepted formats and then adding one leaves 44.1 kHz stereo float as the only
  // possible output; this has to be set before the file is opened.
  mpg123_format_none(handle);
  mpg123_format(handle, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
  std::vector<float> samples;
  if (mpg123_open(handle, clip.path.c_str()) == MPG123_OK) {
    std::vector<float> block(4096);
    for (;;) {
      size_t done = 0;
      int result = mpg123_read(handle, block.data(), block.size() * sizeof(float), &done);
      // done counts bytes and may be above 0 on the read that reports the end, so the samples are
      // kept before the result is checked. MPG123_NEW_FORMAT only announces the format, and
      // reading goes on.
      samples.insert(samples.end(), block.begin(), block.begin() + done / sizeof(float));
      if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
    }
    mpg123_close(handle);
  }
  mpg123_delete(handle);
  return decoded[clip.path] = samples;
}

std::string htmlErrorPage() {
  std::string page =
      "<!DOCTYPE html>\n<html lang=en><head><meta charset=utf-8>"
      "<title>Error 403 (Forbidden)!!1</title></head><body>"
      "<p><b>403.</b> <ins>That's an error.</ins></p>"
      "<p>Your client does not have permission to get URL <code>/music/play</code> "
      "from this server. <ins>That's all we know.</ins></p></body></html>\n";
  std::string repeated;
  while (repeated.size() < 3000) repeated += page;
  return repeated;
}

std::string randomBytes(size_t count) {
  std::string bytes(count, '\0');
  unsigned state = 12345;
  for (size_t i = 0; i < count; ++i) {
    // Unsigned arithmetic wraps by definition and the start value is fixed, so each call gives the
    // same sequence and a shorter result is a prefix of a longer one.
    state = state * 1103515245u + 12345u;
    bytes[i] = static_cast<char>(state >> 16);
  }
  return bytes;
}

std::vector<float> pullAll(boost::shared_ptr<PlaybackItem> const& item, int timeoutSeconds,
                           bool* finished) {
  std::vector<float> samples;
  std::vector<float> cycle(1024);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  bool done = false;
  while (std::chrono::steady_clock::now() < deadline) {
    // Asked before the pull on purpose. Asked afterwards, the item could add its last sound and
    // finish between an empty pull and the question, and that sound would be lost.
    bool wasFinished = item->isFinished();
    int n = item->getUncompressedDataInto(reinterpret_cast<char*>(cycle.data()),
                                          static_cast<int>(cycle.size() * sizeof(float)));
    // n is in bytes: a full cycle of 4096 gives 1024 floats, or 512 stereo frames.
    samples.insert(samples.end(), cycle.begin(), cycle.begin() + n / sizeof(float));
    if (n == 0) {
      // Finished before an empty pull: nothing can follow.
      if (wasFinished) {
        done = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
  // Stays false on a timeout, when the samples gathered so far are returned all the same.
  if (finished) *finished = done;
  return samples;
}

std::vector<float> seekAndPull(boost::shared_ptr<PlaybackItem> const& item, float seconds,
                               float ratio, double* shownAtFirstSample) {
  item->setCurrentTime(seconds, ratio);
  // The time lands on the target, then may move onto where the sound starts.
  bool applied = Base::MainQueue::runUntil(
      [&] { return std::fabs(item->currentTime() - seconds) < 0.5f; }, std::chrono::seconds(30));
  // A move not seen within 30 seconds gives an empty result and leaves shownAtFirstSample
  // unwritten.
  if (!applied) return std::vector<float>();
  std::vector<float> samples;
  if (shownAtFirstSample) {
    // Two seconds of sound, then the time shown, taken back to the first
    // sample after the seek.
    std::vector<float> cycle(1024);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Two seconds of two channels are 176400 floats. The loop ends on a whole pull, so it may
    // overshoot; the subtraction below therefore uses the real count.
    while (samples.size() < 2 * 2 * 44100 && std::chrono::steady_clock::now() < deadline) {
      int n = item->getUncompressedDataInto(reinterpret_cast<char*>(cycle.data()),
                                            static_cast<int>(cycle.size() * sizeof(float)));
      samples.insert(samples.end(), cycle.begin(), cycle.begin() + n / sizeof(float));
      if (n == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    // Lets work waiting on the main queue run before the time is read. With 88200 frames pulled
    // and 12.0 shown, the first sample was at 10.0.
    Base::MainQueue::runPending();
    *shownAtFirstSample =
        static_cast<double>(item->currentTime()) - static_cast<double>(samples.size() / 2) / 44100.0;
  }
  std::vector<float> const rest = pullAll(item, 120);
  samples.insert(samples.end(), rest.begin(), rest.end());
  return samples;
}

float maxDifference(std::vector<float> const& a, std::vector<float> const& b, size_t offset) {
  float worst = 0.0f;
  for (size_t i = 0; i < a.size() && offset + i < b.size(); ++i) {
    worst = std::max(worst, std::fabs(a[i] - b[offset + i]));
  }
  // If a reaches past the end of b, the result is infinite, so a short reference fails any finite
  // tolerance instead of passing on the part that overlaps.
  if (offset + a.size() > b.size()) return INFINITY;
  return worst;
}

// Tries every start in the window and sums the absolute differences over 2048 floats, or 1024
// frames. On a tie the earliest start stays, because only a smaller sum replaces it.
long long landingFrame(std::vector<float> const& pcm, std::vector<float> const& reference,
                       long long target, long long window, long long skipFrames) {
  const size_t probe = 2048;
  const size_t skip = static_cast<size_t>(skipFrames * 2);
  long long bestStart = -1;
  double best = INFINITY;
  for (long long start = target - window; start <= target + window; ++start) {
    size_t at = static_cast<size_t>((start + skipFrames) * 2);
    // A negative start makes at meaningless, but it is tested first and at is then not used. The
    // other two tests keep the probe inside both vectors.
    if (start < 0 || at + probe > reference.size() || skip + probe > pcm.size()) continue;
    double sum = 0;
    // Stops adding once the sum reaches the best so far, since it can only grow; this keeps a
    // window of tens of thousands of starts affordable.
    for (size_t i = 0; i < probe && sum < best; ++i) sum += std::fabs(pcm[skip + i] - reference[at + i]);
    if (sum < best) {
      best = sum;
      bestStart = start;
    }
  }
  return bestStart;
}

void expectSeekLandsAndPlaysOn(std::vector<float> const& pcm,
                               std::vector<float> const& reference, long long target,
                               float tolerance) {
  // 40 * 1152 = 46080 frames, a little over one second either way.
  const long long window = 40 * kMp3Frame;
  long long landed = landingFrame(pcm, reference, target, window, kSettleFrames);
  EXPECT_LE(std::llabs(landed - target), window) << "landed at frame " << landed;
  // Guards the iterators below: more than 888912 floats are needed. A failure returns from this
  // function only, and the calling test goes on.
  ASSERT_GT(pcm.size(), static_cast<size_t>(kSettleFrames + 441000) * 2);
  std::vector<float> tenSeconds(pcm.begin() + kSettleFrames * 2,
                                pcm.begin() + (kSettleFrames + 441000) * 2);
  // Frame kSettleFrames of pcm is compared with frame landed + kSettleFrames of the reference, so
  // the sound is judged from where the seek landed, not from the target.
  EXPECT_LE(maxDifference(tenSeconds, reference, static_cast<size_t>((landed + kSettleFrames) * 2)),
            tolerance);
}

}  // namespace TestMedia
}  // namespace Tulk
