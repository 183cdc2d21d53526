// "Add to Library": adds catalogue songs to the session's library while the
// session exists.
#ifndef TULK_CORE_MODEL_ALL_ACCESS_TO_LIBRARY_INTENT_H_
#define TULK_CORE_MODEL_ALL_ACCESS_TO_LIBRARY_INTENT_H_

#include <boost/weak_ptr.hpp>

#include "core/model/i_song_intent.h"

namespace Tulk {

class ISession;

class AllAccessToLibraryIntent : public ISongNoIndexIntent {
 public:
  explicit AllAccessToLibraryIntent(boost::weak_ptr<ISession> const& session)
      : _session(session) {}
  std::string name() const override { return "Add to Library"; }
  void apply(std::vector<boost::shared_ptr<ISong>> const& songs) const override;

 private:
  boost::weak_ptr<ISession> _session;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_ALL_ACCESS_TO_LIBRARY_INTENT_H_
