// What the playback engine reads from the service's stream URLs, and the
// form in which they may be logged.
//
// Thread safety: pure functions; any thread.

#ifndef TULK_CORE_PLAYBACK_STREAM_URL_H_
#define TULK_CORE_PLAYBACK_STREAM_URL_H_

#include <string>
#include <utility>

namespace Tulk {

// The part of the file that the URL serves. The service writes
// "&range=A-B" with A the first and B the last byte (both included); the
// result is the half-open span [A, B + 1). (0, 0) without "&range=" or
// without a readable first number; (A, 0) when the last byte is unreadable.
std::pair<int, int> streamUrlRange(std::string const& url);

// The URL's "expire=" value in seconds; 0 without one or when it is not a
// number.
long long streamUrlExpiry(std::string const& url);

// The URL without its query and fragment: stream URLs carry signatures and
// keys in the query, which must not reach a log.
std::string urlForLog(std::string const& url);

}  // namespace Tulk

#endif  // TULK_CORE_PLAYBACK_STREAM_URL_H_
