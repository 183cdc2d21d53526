// "Remove from Library": removes the entries from the session's library
// playlist while the session exists.
#ifndef TULK_CORE_MODEL_REMOVE_FROM_LIBRARY_INTENT_H_
#define TULK_CORE_MODEL_REMOVE_FROM_LIBRARY_INTENT_H_

#include <boost/weak_ptr.hpp>

#include "core/model/i_song_intent.h"

namespace Tulk {

class ISession;

class RemoveFromLibraryIntent : public ISongIntent {
 public:
  explicit RemoveFromLibraryIntent(boost::weak_ptr<ISession> const& session)
      : _session(session) {}
  std::string name() const override { return "Remove from Library"; }
  void applyToEntries(std::vector<SongEntry> const& entries) override;

 private:
  boost::weak_ptr<ISession> _session;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_REMOVE_FROM_LIBRARY_INTENT_H_
