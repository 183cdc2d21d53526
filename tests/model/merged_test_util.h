// Doubles shared by the tests of union lists, grouped playlists and the
// session manager: member lists with recorded intents and a gate, and
// shorthand for entries.
#ifndef TULK_TESTS_MODEL_MERGED_TEST_UTIL_H_
#define TULK_TESTS_MODEL_MERGED_TEST_UTIL_H_

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include "core/base/main_queue.h"
#include "core/model/i_song_intent.h"
#include "core/model/sorted_song_array.h"
#include "tests/support/fake_song.h"

namespace Tulk {
namespace testing_merged {

inline SongEntry entry(std::string const& id,
                       std::map<std::string, std::string> const& texts = {}) {
  return SongEntry(FakeSong::create(id, texts), id);
}

// One entry per character of ids.
inline std::vector<SongEntry> entries(std::string const& ids) {
  std::vector<SongEntry> list;
  for (char id : ids) list.push_back(entry(std::string(1, id)));
  return list;
}

// The entry ids of a list's raw entries, sorted, as one string.
inline std::string idsOf(ISongArray const& list) {
  std::string ids;
  for (SongEntry const& e : list.allEntries()) ids += e.entryId();
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Appends "<tag>:<entry ids>" to a shared log when applied.
class RecordingIntent : public ISongIntent {
 public:
  RecordingIntent(std::string const& name, std::string const& tag,
                  boost::shared_ptr<std::vector<std::string>> const& log)
      : _name(name), _tag(tag), _log(log) {}
  std::string name() const override { return _name; }
  void applyToEntries(std::vector<SongEntry> const& selected) override {
    std::string ids;
    for (SongEntry const& e : selected) ids += e.entryId();
    _log->push_back(_tag + ":" + ids);
  }

 private:
  std::string _name;
  std::string _tag;
  boost::shared_ptr<std::vector<std::string>> _log;
};

// A member list in raw order that offers intents of the given names, counts
// how often it is asked, has a settable placeholder, and can hold readers of
// its entries at a gate.
class MemberArray : public SortedSongArray {
 public:
  explicit MemberArray(std::string const& tag = "m") : _tag(tag) {
    setSortDescriptors(SortDescriptors());
  }

  std::vector<boost::shared_ptr<ISongIntent>> songIntents(
      std::vector<SongEntry> const&, std::string const&) const override {
    ++_intentQueries;
    std::vector<boost::shared_ptr<ISongIntent>> intents;
    for (std::string const& name : _intentNames)
      intents.push_back(boost::make_shared<RecordingIntent>(name, _tag, log));
    return intents;
  }
  std::vector<std::pair<std::string, std::vector<boost::shared_ptr<ISongIntent>>>>
  groupedSongIntents(std::vector<SongEntry> const&) const override {
    return {{_tag, {}}};
  }
  std::string placeholderText() const override { return _placeholder; }
  std::vector<SongEntry> allEntries() const override {
    {
      boost::unique_lock<boost::mutex> lock(_gateMutex);
      ++_readers;
      _gateChanged.notify_all();
      while (_gateClosed) _gateChanged.wait(lock);
    }
    return SortedSongArray::allEntries();
  }

  void setIntentNames(std::vector<std::string> const& names) { _intentNames = names; }
  void setPlaceholder(std::string const& text) { _placeholder = text; }
  int intentQueries() const { return _intentQueries; }
  void closeGate() {
    boost::lock_guard<boost::mutex> lock(_gateMutex);
    _gateClosed = true;
  }
  void openGate() {
    boost::lock_guard<boost::mutex> lock(_gateMutex);
    _gateClosed = false;
    _gateChanged.notify_all();
  }
  // Waits until at least n readers have reached the gate.
  bool waitForReaders(int n) {
    boost::unique_lock<boost::mutex> lock(_gateMutex);
    return _gateChanged.wait_for(lock, boost::chrono::seconds(30),
                                 [&] { return _readers >= n; });
  }

  boost::shared_ptr<std::vector<std::string>> log =
      boost::make_shared<std::vector<std::string>>();

 private:
  std::string _tag;
  std::vector<std::string> _intentNames;
  std::string _placeholder;
  mutable std::atomic<int> _intentQueries{0};
  mutable boost::mutex _gateMutex;
  mutable boost::condition_variable _gateChanged;
  bool _gateClosed = false;
  mutable int _readers = 0;
};

// Runs the main queue until done or a generous timeout.
inline bool eventually(boost::function<bool()> const& done) {
  return Base::MainQueue::runUntil(done, std::chrono::seconds(30));
}

// Runs the main queue until the union has no recomputation queued or
// running, and returns its sorted entry ids.
template <typename Union>
std::string settled(Union const& list) {
  eventually([&] { return list.pendingRecomputes() == 0; });
  return idsOf(list);
}

}  // namespace testing_merged
}  // namespace Tulk

#endif  // TULK_TESTS_MODEL_MERGED_TEST_UTIL_H_
