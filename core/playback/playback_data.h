// A song's MP3 stream as one run of bytes, although the service may hand it
// out as several part URLs, each serving one byte range of the file.
//
// Each URL becomes a SeekableDownloader. A URL's "&range=A-B" names the
// first and the last byte of the file that it serves (both included); here
// every part holds the half-open span [A, B + 1), so each offset of the file
// belongs to exactly one part. Parts start one after another: the first two
// at once, each later one after the difference of its "expire=" value and
// the previous URL's (at most 28 seconds); reading past the middle of a part
// starts the next, and a watcher starts the first unfinished part every 2
// seconds.
//
// Offsets given to it are offsets in the whole file.
//
// Thread safety: every operation may be called from any thread. The part
// list and the plans are fixed by the constructor; the parts synchronise
// themselves. The watcher and the start threads hold the parts weakly and
// end within 2 seconds once the object (and every wait registered on a part)
// is gone.

#ifndef TULK_CORE_PLAYBACK_PLAYBACK_DATA_H_
#define TULK_CORE_PLAYBACK_PLAYBACK_DATA_H_

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <string>
#include <utility>
#include <vector>

#include "core/playback/downloader_factory.h"
#include "core/playback/i_playback_data.h"
#include "core/playback/i_seek_downloader.h"

namespace Tulk {

class PlaybackData : public IPlaybackData {
 public:
  // The longest wait, in seconds, between the starts of two parts.
  static constexpr long long kMaxStartDelay = 28;

  // Parses the URLs, makes one part per URL, starts the first and plans the
  // others. The parts make their own GET transfers; the factory is accepted
  // for the callers that hold one.
  PlaybackData(std::vector<std::string> const& urls,
               IDownloaderFactory const& factory);
  ~PlaybackData() override;

  // Runs the callback once the offset can be read (at once when it can, or
  // when it lies beyond the parts).
  void whenReached(int offset,
                   boost::function<void()> const& callback) override;
  int availableFrom(int offset) override;
  // Waits for the byte, then hands the reader the bytes that one part holds
  // from the offset on. Reading past the middle of a part starts the next.
  void access(int offset,
              boost::function<void(char const*, int)> const& reader) override;
  // The sum of the part sizes; 0 while an unfinished part's size is unknown.
  int totalSize() override;
  // True when every part is finished, or one has failed.
  bool isFinished() override;
  // 1 when a part has failed.
  int hasFailed() override;
  int status() override;
  // Restarts the part that holds the offset there and plans the starts of
  // the parts after it again.
  void seek(int offset) override;

  // Starts a thread that starts the parts from index on, each after its
  // start delay.
  void startPrefetchingAtIndex(int index);

  // Per part, the half-open span [first, end) of the file it serves; (0, 0)
  // when its URL names none.
  std::vector<std::pair<int, int>> const& ranges() const { return _ranges; }
  // Per part, seconds to wait after the previous part has been started.
  std::vector<long long> const& startDelays() const { return _startDelays; }
  size_t partCount() const { return _parts.size(); }

  // Watchers and start threads of every object that have not ended yet.
  static int runningThreads();

 private:
  struct Owner {
    int index;      // -1: no part holds the offset
    int partStart;  // the offset of the part's first byte in the file
  };
  // The part whose span (by the sizes of the parts before it) holds the
  // offset, or the first part whose size is not known yet.
  Owner owningPart(int offset);
  // The first part whose range holds the offset, or -1.
  int rangePart(int offset) const;

  std::vector<std::pair<int, int>> _ranges;
  std::vector<long long> _startDelays;
  std::vector<boost::shared_ptr<ISeekDownloader>> _parts;
  int _status;
};

// Calls callback once the offset can be read from the parts (laid end to
// end by their sizes). A part whose size is not known yet is waited on for
// its first byte before the offset is placed; an offset beyond the parts is
// called back at once.
void waitAsyncImpl(int offset, boost::function<void()> callback,
                   std::vector<boost::shared_ptr<ISeekDownloader>> parts);

}  // namespace Tulk

#endif  // TULK_CORE_PLAYBACK_PLAYBACK_DATA_H_
