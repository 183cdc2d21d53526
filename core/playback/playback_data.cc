#include "core/playback/playback_data.h"

#include <algorithm>
#include <atomic>
#include <boost/chrono.hpp>
#include <boost/thread/thread.hpp>
#include <boost/weak_ptr.hpp>
#include <climits>
#include <map>
#include <stdexcept>

#include "core/base/log_stream.h"
#include "core/base/thread.h"
#include "core/playback/seekable_downloader.h"
#include "core/playback/stream_url.h"

namespace Tulk {

namespace {

typedef std::vector<boost::weak_ptr<ISeekDownloader>> WeakParts;

std::atomic<int> runningHelpers(0);

// Counts a helper thread from before it starts until it ends.
struct RunningHelper {
  ~RunningHelper() { --runningHelpers; }
};

std::map<std::string, std::string> const& noHeaders() {
  static std::map<std::string, std::string> const empty;
  return empty;
}

WeakParts weakly(std::vector<boost::shared_ptr<ISeekDownloader>> const& parts) {
  return WeakParts(parts.begin(), parts.end());
}

// Without a thread the parts still start: on the first wait on them and
// when reading passes the middle of the part before.
void runDetached(boost::function<void()> const& function) {
  ++runningHelpers;
  try {
    Base::Thread thread([function] {
      RunningHelper running;
      function();
    });
    thread.detach();
  } catch (std::runtime_error* error) {
    --runningHelpers;
    Base::LogStream() << "stream data: " << error->what();
    delete error;
  }
}

// Starts the first part that has not finished, every 2 seconds, until the
// parts are released.
void watch(WeakParts const& parts) {
  for (;;) {
    for (auto const& weak : parts) {
      boost::shared_ptr<ISeekDownloader> part = weak.lock();
      if (!part) return;
      if (part->isFinished()) continue;
      part->start();  // nothing more when it already runs
      break;
    }
    boost::this_thread::sleep_for(boost::chrono::seconds(2));
  }
}

// Starts each part after its delay (in seconds, counted from the start of
// the part before); ends early once a part is released.
void startInTurn(WeakParts const& parts, std::vector<long long> const& delays) {
  for (size_t i = 0; i < parts.size(); ++i) {
    for (long long second = 0; second < delays[i]; ++second) {
      boost::this_thread::sleep_for(boost::chrono::seconds(1));
      if (parts[i].expired()) return;
    }
    boost::shared_ptr<ISeekDownloader> part = parts[i].lock();
    if (!part) return;
    part->start();
  }
}

}  // namespace

PlaybackData::PlaybackData(std::vector<std::string> const& urls,
                           IDownloaderFactory const&)
    : _status(0) {
  for (auto const& url : urls) _ranges.push_back(streamUrlRange(url));

  long long base = 0;
  long long previous = 0;
  for (size_t i = 0; i < urls.size(); ++i) {
    long long expiry = streamUrlExpiry(urls[i]);
    long long relative = 0;
    if (expiry != 0) {
      if (base == 0) base = expiry;
      relative = expiry - base;
    }
    // The first two parts start at once; a negative difference means no
    // wait.
    long long delay = i < 2 ? 0 : std::min(relative - previous, kMaxStartDelay);
    _startDelays.push_back(delay);
    previous = relative;
  }

  for (auto const& url : urls) {
    _parts.push_back(SeekableDownloader::create(url, noHeaders()));
  }

  // Each part but the last reaches to where the next begins, the last to
  // its own end; a size that the ranges cannot give (none, or out of order)
  // stays 0 and is learned from the transfer.
  for (size_t k = 0; k < _parts.size(); ++k) {
    long long size =
        k + 1 < _parts.size()
            ? static_cast<long long>(_ranges[k + 1].first) - _ranges[k].first
            : static_cast<long long>(_ranges[k].second) - _ranges[k].first;
    _parts[k]->setTotalSize(static_cast<int>(std::max(0LL, size)), true);
  }

  // Without parts there is nothing to start, and a watcher would never
  // find a released part to end on.
  if (_parts.empty()) return;
  _parts[0]->start();
  startPrefetchingAtIndex(0);
  WeakParts parts = weakly(_parts);
  runDetached([parts] { watch(parts); });
}

PlaybackData::~PlaybackData() {}

PlaybackData::Owner PlaybackData::owningPart(int offset) {
  int partStart = 0;
  for (size_t k = 0; k < _parts.size(); ++k) {
    int size = _parts[k]->totalSize();
    if (size == 0 || (offset >= partStart && offset - partStart < size)) {
      return Owner{static_cast<int>(k), partStart};
    }
    partStart += size;
  }
  return Owner{-1, 0};
}

int PlaybackData::rangePart(int offset) const {
  for (size_t k = 0; k < _ranges.size(); ++k) {
    if (_ranges[k].first <= offset && offset < _ranges[k].second) {
      return static_cast<int>(k);
    }
  }
  return -1;
}

void PlaybackData::whenReached(int offset,
                               boost::function<void()> const& callback) {
  Owner owner = owningPart(offset);
  if (owner.index >= 0 &&
      _parts[owner.index]->availableFrom(offset - owner.partStart) > 0) {
    if (callback) callback();
    return;
  }
  waitAsyncImpl(offset, callback, _parts);
}

int PlaybackData::availableFrom(int offset) {
  Owner owner = owningPart(offset);
  if (owner.index < 0) return 0;
  return _parts[owner.index]->availableFrom(offset - owner.partStart);
}

void PlaybackData::access(
    int offset, boost::function<void(char const*, int)> const& reader) {
  Owner owner = owningPart(offset);
  if (owner.index < 0 ||
      _parts[owner.index]->availableFrom(offset - owner.partStart) <= 0) {
    waitSync(offset);
  }
  if (_parts.size() == 1) {
    _parts[0]->access(offset, reader);
    return;
  }
  int k = rangePart(offset);
  if (k >= 0) {
    long long first = _ranges[k].first;
    long long end = _ranges[k].second;
    // Past the middle of this part: the next one is needed soon.
    if (2 * (offset - first) > end - first &&
        k + 1 < static_cast<int>(_parts.size())) {
      _parts[k + 1]->start();
    }
    _parts[k]->access(offset - static_cast<int>(first), reader);
    return;
  }
  int sum = 0;
  for (auto const& part : _parts) {
    if (sum + part->availableFrom(0) > offset) {
      part->access(offset - sum, reader);
      return;
    }
    sum += part->totalSize();
  }
}

int PlaybackData::totalSize() {
  long long total = 0;
  for (auto const& part : _parts) {
    int size = part->totalSize();
    if (size == 0 && !part->isFinished()) return 0;
    total += size;
  }
  return static_cast<int>(std::min<long long>(total, INT32_MAX));
}

bool PlaybackData::isFinished() {
  bool all = true;
  for (auto const& part : _parts) {
    if (part->hasFailed()) return true;
    if (!part->isFinished()) all = false;
  }
  return all;
}

int PlaybackData::hasFailed() {
  for (auto const& part : _parts) {
    if (part->hasFailed()) return 1;
  }
  return 0;
}

int PlaybackData::status() { return _status; }

void PlaybackData::seek(int offset) {
  if (_parts.empty()) return;
  if (_parts.size() == 1) {
    _parts[0]->seek(offset);
    return;
  }
  int k = rangePart(offset);
  if (k < 0) return;
  _parts[k]->seek(offset - _ranges[k].first);
  startPrefetchingAtIndex(k + 1);
}

void PlaybackData::startPrefetchingAtIndex(int index) {
  WeakParts parts = weakly(_parts);
  std::vector<long long> delays = _startDelays;
  if (index > 0) {
    size_t drop = std::min(static_cast<size_t>(index), parts.size());
    parts.erase(parts.begin(), parts.begin() + drop);
    delays.erase(delays.begin(), delays.begin() + drop);
  }
  runDetached([parts, delays] { startInTurn(parts, delays); });
}

int PlaybackData::runningThreads() { return runningHelpers.load(); }

void waitAsyncImpl(int offset, boost::function<void()> callback,
                   std::vector<boost::shared_ptr<ISeekDownloader>> parts) {
  int partStart = 0;
  for (auto const& part : parts) {
    int size = part->totalSize();
    if (size == 0) {
      if (part->availableFrom(offset - partStart) > 0) {
        if (callback) callback();
        return;
      }
      if (!part->isFinished()) {
        if (part->availableFrom(0) > 0) {
          // Bytes came but no length with them: the offset can only be in
          // this part, whose end is known when it finishes.
          part->whenReached(offset - partStart, callback);
        } else {
          // Its size comes with its first byte; place the offset then.
          part->whenReached(0, [offset, callback, parts] {
            waitAsyncImpl(offset, callback, parts);
          });
        }
        return;
      }
    }
    if (offset >= partStart && offset - partStart < size) {
      part->whenReached(offset - partStart, callback);
      return;
    }
    partStart += size;
  }
  if (callback) callback();
}

}  // namespace Tulk
