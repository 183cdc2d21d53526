// The codes of IApp::showMessage beyond the service's own 0 and 1: the
// platform shows each one's text instead of the song table; a code it does
// not know (-1) removes the message.
#ifndef TULK_CORE_CONTRACTS_MESSAGE_CODES_H_
#define TULK_CORE_CONTRACTS_MESSAGE_CODES_H_

namespace Tulk {

// The account's store could not be opened (another process holds it, or it
// cannot be read): the library cannot be shown.
constexpr int kStoreUnavailableMessage = 2;
// No sound output can be reached: nothing can be played.
constexpr int kNoSoundOutputMessage = 3;
// Playback stopped because several songs in a row could not be started.
constexpr int kPlaybackFailedMessage = 4;
// Changes to songs (ratings, tags) have not reached the music service: they
// are kept and sent again once it answers.
constexpr int kSongEditsWaitingMessage = 5;
// Removes whatever message is shown.
constexpr int kNoMessage = -1;
// The sound output can be reached again: removes the no-sound message, and
// only that one (a message about the store stays).
constexpr int kSoundOutputBackMessage = -2;
// A song has been started again: removes the playback-failed message, and
// only that one.
constexpr int kPlaybackStartedMessage = -3;
// The waiting changes to songs have reached the service: removes the
// waiting message, and only that one.
constexpr int kSongEditsSentMessage = -4;

}  // namespace Tulk

#endif  // TULK_CORE_CONTRACTS_MESSAGE_CODES_H_
