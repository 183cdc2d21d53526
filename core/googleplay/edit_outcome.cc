/*
 * Sorts a call's result by its failure code: 404 gives Refused, while 429, 500 and codes below 400
 * give NoAnswer.
 */
#include "core/googleplay/edit_outcome.h"

namespace Tulk {

EditOutcome editOutcome(bool answered, int failure) {
  if (answered) return EditOutcome::Taken;
  bool const clientError = failure >= 400 && failure < 500;
  bool const askAgain = failure == 401 || failure == 403 || failure == 408 ||
                        failure == 425 || failure == 429;
  return clientError && !askAgain ? EditOutcome::Refused : EditOutcome::NoAnswer;
}

}  // namespace Tulk
