/*
 * Maps note codes to the sentences the user reads, as a lookup that keeps no state. A code without
 * a text here, such as 2 or 9, gives an empty string.
 */
#include "core/contracts/message_codes.h"

namespace Tulk {

std::string noteText(int code) {
  switch (code) {
    case kServiceUnreachableMessage:
      return "The music service cannot be reached. Your stored library is shown; Tulk signs in "
             "by itself as soon as the service answers.";
    case kRefreshIncompleteMessage:
      return "The refresh did not finish: the music service did not give the playlists and "
             "radio stations. The playlists shown are those stored before; try Refresh "
             "again later.";
    case kSongEditsWaitingMessage:
      return "Your changes have not reached the music service yet: it does not answer. They "
             "are kept, also when Tulk quits, and sent as soon as it answers.";
    // Unlike the text above, this one must warn that quitting loses the changes, since no store
    // holds them.
    case kSongEditsWaitingUnkeptMessage:
      return "Your changes have not reached the music service yet: it does not answer. They "
             "are sent as soon as it answers, but they are kept only until Tulk quits: they "
             "are lost if Tulk quits before then, because your library's store could not be "
             "opened or cannot be written now.";
    // This is 102, a session-note kind outside the range 5 to 8, yet its text comes from here too;
    // the kinds 100 and 101 fall to the default.
    case kStoreWritesRefusedNote:
      return "Tulk cannot write your library's store: the disk may be full, or its folder "
             "not writable. Your changes are kept only until Tulk quits, and written to the "
             "store as soon as it can be written again.";
    default:
      return std::string();
  }
}

}  // namespace Tulk
