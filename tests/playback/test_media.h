// MP3 files made at test time with sox and lame, kept in a folder under
// $TMPDIR for the test programs that follow; and a reference decode of them with libmpg123 read
// straight from the file, the oracle for the pipeline's output.
#ifndef TULK_TESTS_PLAYBACK_TEST_MEDIA_H_
#define TULK_TESTS_PLAYBACK_TEST_MEDIA_H_

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace Tulk {

class PlaybackItem;

namespace TestMedia {

struct Clip {
  std::string path;
  std::string bytes;       // the MP3 file
  long long sourceFrames;  // frames of the sound it was encoded from
};

// A 4-minute sweep (100 Hz to 6 kHz) at 320 kbps: no two moments alike, so
// a position in it can be found again.
Clip const& longSweep();
// A 30-second sweep encoded with a variable bitrate (lame -V 2).
Clip const& vbrSweep();
// A 3-second sweep encoded at 48 kHz, which the engine resamples.
Clip const& resampledClip();
// A 0.2-second sweep: shorter than the PCM ring.
Clip const& shortClip();
// One 1 kHz sine of 4 seconds split at a sample inside an MP3 frame into two
// files, each encoded with lame's gapless information.
Clip const& sineFirstHalf();
Clip const& sineSecondHalf();
// The same sine, 15 seconds long, split at samples inside MP3 frames into
// three files of about 5 seconds (index 0, 1, 2), encoded the same way:
// long enough for the player to prepare each next song before the switch.
Clip const& sineThird(int index);
// The sine's frequency and amplitude.
const double kSineHz = 1000.0;
const double kSineAmplitude = 0.5;

// Decodes the file with libmpg123 (gapless, 44.1 kHz stereo float).
std::vector<float> const& referenceDecode(Clip const& clip);

// Bytes of an HTML error page, and deterministic random bytes.
std::string htmlErrorPage();
std::string randomBytes(size_t count);

// Pulls cycles of 512 frames from the item until it has finished and is
// empty, or the timeout passes; returns the samples.
std::vector<float> pullAll(boost::shared_ptr<PlaybackItem> const& item, int timeoutSeconds,
                           bool* finished = nullptr);

// Moves the item to seconds, waits until the move has been applied (running
// the main queue), then pulls the rest as pullAll does. With
// shownAtFirstSample, also the time the item shows, after two seconds of
// sound, taken back to the first sample after the seek (in seconds).
std::vector<float> seekAndPull(boost::shared_ptr<PlaybackItem> const& item, float seconds,
                               float ratio, double* shownAtFirstSample = nullptr);

// Largest absolute difference of a[i] and b[offset + i] over a's length
// (b must be long enough).
float maxDifference(std::vector<float> const& a, std::vector<float> const& b, size_t offset);

const long long kMp3Frame = 1152;
// Frames after a seek that may differ from a decode from the start: the bit
// reservoir and the filter bank's history are rebuilt.
const long long kSettleFrames = 3 * kMp3Frame;

// Where in the reference the samples after the first skipFrames frames of
// pcm lie: the frame within `window` frames of `target` that matches best
// (-1 when none can be compared).
long long landingFrame(std::vector<float> const& pcm, std::vector<float> const& reference,
                       long long target, long long window, long long skipFrames);

// Checks the sound after a seek to frame `target` of the reference that went
// beyond what had been decoded: libmpg123 places such a seek by the file's
// table of contents, in steps of 1/256 of the file (about 36 frames for four
// minutes), so it must land within 40 frames; from there on ten seconds must
// equal the reference sample for sample (within tolerance).
void expectSeekLandsAndPlaysOn(std::vector<float> const& pcm,
                               std::vector<float> const& reference, long long target,
                               float tolerance);

}  // namespace TestMedia
}  // namespace Tulk

#endif  // TULK_TESTS_PLAYBACK_TEST_MEDIA_H_
