// A song for playback tests: an id, a duration and the stream data it hands
// out (counted), nothing stored.
#ifndef TULK_TESTS_PLAYBACK_STREAM_TEST_SONG_H_
#define TULK_TESTS_PLAYBACK_STREAM_TEST_SONG_H_

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "core/model/song.h"
#include "core/playback/i_playback_data.h"

namespace Tulk {

// A song whose id, duration and stream data are fixed at construction. Only the strings and the
// request count change afterwards; the mutex guards the first and the second is atomic, so both
// may be used from several threads.
class StreamTestSong : public ISong {
 public:
  StreamTestSong(std::string const& id, unsigned durationMillis,
           boost::shared_ptr<IPlaybackData> const& data)
      : _id(id), _durationMillis(durationMillis), _data(data), _dataRequests(0) {}

  void setString(std::string const& key, std::string const& value) override {
    std::lock_guard<std::mutex> lock(_mutex);
    _strings[key] = value;
  }
  std::string id() const override { return _id; }
  // An unset key reads as an empty string, the same as a key set to one. The value is copied out
  // while the lock is held.
  std::string stringForKey(std::string const& key) const override {
    std::lock_guard<std::mutex> lock(_mutex);
    auto found = _strings.find(key);
    return found == _strings.end() ? std::string() : found->second;
  }
  // Uints come from the constructor alone: setUint drops what it is given, so other keys read as 0
  // even after being set.
  uint64_t uintForKey(std::string const& key) const override {
    return key == "durationMillis" ? _durationMillis : 0;
  }
  float floatForKey(std::string const&) const override { return 0.0f; }
  void setUint(std::string const&, unsigned long long const&) override {}
  void setFloat(std::string const&, float const&) override {}
  void save() override {}
  boost::shared_ptr<ISession> session() const override { return boost::shared_ptr<ISession>(); }
  // Each call counts, also when the song was made with null data, and hands out the same shared
  // object.
  boost::shared_ptr<IPlaybackData> playbackData() const override {
    ++_dataRequests;
    return _data;
  }

  int dataRequests() const { return _dataRequests.load(); }

 private:
  std::string const _id;
  unsigned const _durationMillis;
  boost::shared_ptr<IPlaybackData> const _data;
  mutable std::mutex _mutex;
  std::map<std::string, std::string> _strings;
  // Mutable because playbackData is const and still has to count.
  mutable std::atomic<int> _dataRequests;
};

}  // namespace Tulk

#endif  // TULK_TESTS_PLAYBACK_STREAM_TEST_SONG_H_
