// The category layout of a phone-sized screen: the library's "all" and
// "free" playlists become categories of their own, the artist groupings
// become one playlist each under "Artists", the auto playlists are "Auto",
// and the library category's other playlists are left out.
//
// Stateless; runs on the caller's thread (the artist groupings are read as
// currently published).
#ifndef TULK_CORE_MODEL_PHONE_CATEGORIES_TRANSFORMER_H_
#define TULK_CORE_MODEL_PHONE_CATEGORIES_TRANSFORMER_H_

#include <vector>

#include "core/model/i_categories_transformer.h"

namespace Tulk {

class PhoneCategoriesTransformer : public ICategoriesTransformer {
 public:
  std::vector<PlaylistCategory> transform(
      std::vector<PlaylistCategory> const& categories) override;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_PHONE_CATEGORIES_TRANSFORMER_H_
