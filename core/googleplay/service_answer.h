// The text of a service method's answer made into JSON. Array-format
// answers are patched into standard JSON first (answer_patch.h).
//
// Any text may come back: what does not parse gives no answer, and what
// parses may be of any shape, so every reader of the result checks the
// types it reads.
//
// Thread safety: a pure function of its arguments; any thread.

#ifndef TULK_CORE_GOOGLEPLAY_SERVICE_ANSWER_H_
#define TULK_CORE_GOOGLEPLAY_SERVICE_ANSWER_H_

#include <json/value.h>

#include <string>

#include <boost/shared_ptr.hpp>

namespace Tulk {

// The parsed answer; empty when the text is no JSON.
boost::shared_ptr<Json::Value> readServiceAnswer(std::string const& text, bool jsArray);

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_SERVICE_ANSWER_H_
