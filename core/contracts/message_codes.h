// The codes of IApp::showMessage beyond the service's own 0 and 1: the
// platform shows each one's text instead of the song table; a code it does
// not know (-1) removes the message.
#ifndef TULK_CORE_CONTRACTS_MESSAGE_CODES_H_
#define TULK_CORE_CONTRACTS_MESSAGE_CODES_H_

#include <string>

namespace Tulk {

// The account's store could not be opened (it cannot be read, or is in use
// by another program): the library cannot be shown.
constexpr int kStoreUnavailableMessage = 2;
// No sound output can be reached: nothing can be played.
constexpr int kNoSoundOutputMessage = 3;
// Playback stopped because several songs in a row could not be started.
constexpr int kPlaybackFailedMessage = 4;
// The codes from 5 to 8 are notes shown beside the library (which stays in
// view) rather than instead of it.
// The music service cannot be reached: the stored library is shown and the
// sign-in follows by itself once the service answers.
constexpr int kServiceUnreachableMessage = 5;
// A refresh ended without the playlists and radios: the service did not
// give them (it failed or did not answer in time).
constexpr int kRefreshIncompleteMessage = 6;
// The service answers again: removes the unreachable note, and only that.
constexpr int kServiceReachableMessage = -4;
// Changes (ratings, tags, playlists, library removals) have not reached the
// music service: they
// are kept and sent again once it answers.
constexpr int kSongEditsWaitingMessage = 7;
// As kSongEditsWaitingMessage, with no store to keep them in (the
// account's store could not be opened, or refuses writes): they are lost if Tulk quits before
// the service takes them. Replaces that note, and kSongEditsSentMessage
// removes it the same way.
constexpr int kSongEditsWaitingUnkeptMessage = 8;
// As kStoreUnavailableMessage, for a cause that may pass while Tulk runs:
// the store is opened, and the library shown, once it has. Another copy of
// Tulk holds the store.
constexpr int kStoreHeldMessage = 9;
// The disk the store is on is full.
constexpr int kStoreDiskFullMessage = 10;
// The store's folder refuses writes.
constexpr int kStoreNotWritableMessage = 11;
// The store opened after all: removes the store's message, and only that.
constexpr int kStoreOpenedMessage = -8;
// A refresh got the playlists again: removes the refresh-incomplete note,
// and only that one.
constexpr int kRefreshCompleteMessage = -6;
// Removes whatever message is shown.
constexpr int kNoMessage = -1;
// The sound output can be reached again: removes the no-sound message, and
// only that one (a message about the store stays).
constexpr int kSoundOutputBackMessage = -2;
// A song has been started again: removes the playback-failed message, and
// only that one.
constexpr int kPlaybackStartedMessage = -3;
// The waiting changes have reached the service: removes the
// waiting message, and only that one.
constexpr int kSongEditsSentMessage = -5;
// The whole library came from the service: removes the message that
// receiving it failed (1), and only that one.
constexpr int kSongDataReceivedMessage = -7;

// Kinds of a session's notes (IApp::showSessionNote) besides the codes of
// its notes above (kServiceUnreachableMessage, kRefreshIncompleteMessage,
// kSongEditsWaitingMessage), which are kinds too; notes show in the order
// of their kinds.
// The edits the service did not take, each named.
constexpr int kEditsNotTakenNote = 100;
// A new playlist asked for again while the first request for it waits.
constexpr int kPlaylistBeingMadeNote = 101;
// The account's store refuses writes (the disk is full, its folder is not
// writable, an I/O error): changes are kept in memory only until it takes
// writes again. Its text is noteText's.
constexpr int kStoreWritesRefusedNote = 102;

// The text of a note code above (kServiceUnreachableMessage,
// kRefreshIncompleteMessage, kSongEditsWaitingMessage,
// kStoreWritesRefusedNote); empty for any other.
std::string noteText(int code);

}  // namespace Tulk

#endif  // TULK_CORE_CONTRACTS_MESSAGE_CODES_H_
