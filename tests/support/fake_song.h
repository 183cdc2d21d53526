// An in-memory song for tests: attributes in a map under a lock, with the
// trimming and lower-cased "Norm" companions of stored songs, so sorting
// and filtering see what they see in the program.
//
// Needs Base::initGlobalLocale (lower-casing of the companions).
#ifndef TULK_TESTS_SUPPORT_FAKE_SONG_H_
#define TULK_TESTS_SUPPORT_FAKE_SONG_H_

#include <cstdint>
#include <map>
#include <unordered_map>
#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/variant.hpp>

#include "core/model/song.h"

namespace Tulk {

class FakeSong : public ISong {
 public:
  typedef boost::variant<std::string, std::uint64_t, float> Value;

  explicit FakeSong(std::string const& id);

  // A song with the id and the given text and number attributes.
  static boost::shared_ptr<FakeSong> create(
      std::string const& id,
      std::map<std::string, std::string> const& texts = {},
      std::map<std::string, std::uint64_t> const& numbers = {});

  void setString(std::string const& key, std::string const& value) override;
  std::string id() const override { return stringForKey("id"); }
  std::string stringForKey(std::string const& key) const override;
  std::uint64_t uintForKey(std::string const& key) const override;
  float floatForKey(std::string const& key) const override;
  void setUint(std::string const& key, unsigned long long const& value) override;
  void setFloat(std::string const& key, float const& value) override;
  bool isModifiable() const override { return _modifiable; }
  void save() override { ++_saves; }
  boost::shared_ptr<ISession> session() const override {
    return boost::shared_ptr<ISession>();
  }
  boost::shared_ptr<IPlaybackData> playbackData() const override {
    return boost::shared_ptr<IPlaybackData>();
  }
  // Every stored key of this song holds the same value in the other.
  bool hasSameValues(ISong const& other) const override;

  void setModifiable(bool modifiable) { _modifiable = modifiable; }
  int saves() const { return _saves; }

 private:
  void store(std::string const& key, Value const& value);
  std::unordered_map<std::string, Value> snapshot() const;

  mutable boost::mutex _mutex;
  std::unordered_map<std::string, Value> _values;
  bool _modifiable = false;
  int _saves = 0;
};

}  // namespace Tulk

#endif  // TULK_TESTS_SUPPORT_FAKE_SONG_H_
