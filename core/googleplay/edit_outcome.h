// How the service answered one edit's request: it took it, it refused it
// for what it asks (sending it again would be refused again), or no answer
// came and it may still apply it (sent again later).
#ifndef TULK_CORE_GOOGLEPLAY_EDIT_OUTCOME_H_
#define TULK_CORE_GOOGLEPLAY_EDIT_OUTCOME_H_

namespace Tulk {

enum class EditOutcome { Taken, NoAnswer, Refused };

// From whether an answer came and the call's failure code
// (GoogleMusicConnection::lastCallFailure): a 4xx status is a refusal,
// except those that ask to try again later: 401 (the request was not
// signed in; the connection renews the sign-in before the next request),
// 403, 408, 425 and 429.
EditOutcome editOutcome(bool answered, int failure);

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_EDIT_OUTCOME_H_
