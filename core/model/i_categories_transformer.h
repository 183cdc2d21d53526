// Reshapes the session manager's merged category list for another screen
// layout. Called on the thread that asks the manager for its categories.
#ifndef TULK_CORE_MODEL_I_CATEGORIES_TRANSFORMER_H_
#define TULK_CORE_MODEL_I_CATEGORIES_TRANSFORMER_H_

#include <vector>

#include "core/contracts/playlist_category.h"

namespace Tulk {

class ICategoriesTransformer {
 public:
  virtual ~ICategoriesTransformer() {}
  virtual std::vector<PlaylistCategory> transform(
      std::vector<PlaylistCategory> const& categories) = 0;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_I_CATEGORIES_TRANSFORMER_H_
