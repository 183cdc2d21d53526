// The answer of the signed stream request: an object holding either one
// URL of the whole song in "url" or the URLs of its parts, in order, in
// "urls". A non-empty "url" wins; "urls" is read only otherwise.
//
// Only text is a URL: a "url" of another type counts as missing, and a
// "urls" list with any element that is no text gives no URLs at all (a
// part left out would leave a hole in the song).
//
// Thread safety: a pure function of its argument; any thread.

#ifndef TULK_CORE_GOOGLEPLAY_STREAM_ANSWER_H_
#define TULK_CORE_GOOGLEPLAY_STREAM_ANSWER_H_

#include <json/value.h>

#include <string>
#include <vector>

namespace Tulk {

struct StreamAnswer {
  // Empty when the answer names no usable URL.
  std::vector<std::string> urls;
  // True when the one URL came from "url" (the whole song).
  bool whole = false;
};

StreamAnswer readStreamAnswer(Json::Value const& answer);

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_STREAM_ANSWER_H_
