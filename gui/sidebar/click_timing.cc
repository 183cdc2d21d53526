/*
 * Turns the time since the last select request, the row's kind and its selection into one action.
 */
#include "gui/sidebar/click_timing.h"

namespace Tulk {

SingleClickAction singleClickAction(double secondsSinceSelectRequest, bool renamablePlaylist,
                                    bool clickedRowIsSelected) {
  // Single precision, as the time is measured.
  float const elapsed = static_cast<float>(secondsSinceSelectRequest);
  if (elapsed <= 0.1f) return SingleClickAction::Nothing;
  if (renamablePlaylist && elapsed > 0.55f)
    return clickedRowIsSelected ? SingleClickAction::StartEditing : SingleClickAction::Nothing;
  // A renamable playlist clicked after 0.3 s ends here too.
  return SingleClickAction::CurrentRowClicked;
}

}  // namespace Tulk
