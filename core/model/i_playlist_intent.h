// An action on one playlist, offered in its sidebar menu. The interface
// asks the user with confirmationText before apply when needsConfirmation.
#ifndef TULK_CORE_MODEL_I_PLAYLIST_INTENT_H_
#define TULK_CORE_MODEL_I_PLAYLIST_INTENT_H_

#include <string>

namespace Tulk {

class IPlaylistIntent {
 public:
  virtual ~IPlaylistIntent() {}
  virtual std::string name() const = 0;
  virtual bool needsConfirmation() const = 0;
  virtual std::string confirmationText() const = 0;
  virtual void apply() = 0;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_I_PLAYLIST_INTENT_H_
