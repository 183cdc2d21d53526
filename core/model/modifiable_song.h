// A library song whose user edits are collected and sent to the owning
// session in one modifySongs call by save. An edit is readable at once,
// but reaches the local store through the record only once that call has
// returned (the session has journalled it by then): the store never holds
// an edit the service is not going to be sent. While the session is gone
// save keeps the edits, shown but not stored.
//
// Thread safety: the pending edits have no lock: the setters and save of
// one song must be called by one thread at a time.
#ifndef TULK_CORE_MODEL_MODIFIABLE_SONG_H_
#define TULK_CORE_MODEL_MODIFIABLE_SONG_H_

#include <map>
#include <memory>
#include <string>

#include "core/model/playable_song.h"

namespace Tulk {

class SongManipulationSession;

class ModifiableSong : public PlayableSong {
 public:
  ModifiableSong(boost::shared_ptr<Base::ManagedObject> const& object,
                 boost::weak_ptr<SongManipulationSession> const& session);

  // Show the value and record it as an edit (text untrimmed; a float as
  // its integer part, or 0 when it has none that fits).
  void setString(std::string const& key, std::string const& value) override;
  void setUint(std::string const& key, unsigned long long const& value) override;
  void setFloat(std::string const& key, float const& value) override;
  bool isModifiable() const override { return true; }
  void save() override;
  boost::shared_ptr<ISession> session() const override;

  // Fill the song from the store or the service without recording edits.
  void loadString(std::string const& key, std::string const& value);
  void loadUint(std::string const& key, unsigned long long value);

 private:
  struct PendingEdits {
    std::map<std::string, unsigned long long> numbers;
    // Values of setFloat among numbers, as the song shows them.
    std::map<std::string, float> floats;
    std::map<std::string, std::string> strings;
  };
  PendingEdits& pending();

  boost::weak_ptr<SongManipulationSession> _session;
  // Made at the first edit: a library holds many songs, few of them edited.
  std::unique_ptr<PendingEdits> _pending;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_MODIFIABLE_SONG_H_
