// One action on selected songs standing for the equally named actions of
// several member lists, so that a merged list's menu shows each name once.
//
// Named and applied on the main thread, as every song intent.
#ifndef TULK_CORE_MODEL_UNION_SONG_INTENT_H_
#define TULK_CORE_MODEL_UNION_SONG_INTENT_H_

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/model/i_song_intent.h"

namespace Tulk {

class UnionSongIntent : public ISongIntent {
 public:
  explicit UnionSongIntent(std::vector<boost::shared_ptr<ISongIntent>> const& intents);

  // The first intent's name; "" when there is none.
  std::string name() const override;
  // Applies every grouped intent, in order, to the same entries.
  void applyToEntries(std::vector<SongEntry> const& entries) override;

  std::vector<boost::shared_ptr<ISongIntent>> const& intents() const { return _intents; }

 private:
  std::vector<boost::shared_ptr<ISongIntent>> _intents;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_UNION_SONG_INTENT_H_
