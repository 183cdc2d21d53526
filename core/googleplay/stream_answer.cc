/*
 * Turns the parsed JSON answer into the list of URLs to fetch, trying the single URL first and
 * returning at once when it is usable.
 */
#include "core/googleplay/stream_answer.h"

#include "core/base/json_read.h"

namespace Tulk {

StreamAnswer readStreamAnswer(Json::Value const& answer) {
  StreamAnswer read;
  boost::optional<std::string> const single =
      Base::jsonString(Base::jsonMember(answer, "url"));
  if (single && !single->empty()) {
    read.urls.push_back(*single);
    read.whole = true;
    return read;
  }
  Json::Value const& parts = Base::jsonMember(answer, "urls");
  unsigned const count = Base::jsonArraySize(parts);
  for (unsigned i = 0; i < count; ++i) {
    boost::optional<std::string> const url = Base::jsonString(Base::jsonElement(parts, i));
    if (!url) {
      // Parts already read are dropped too: "a", 7, "b" gives an empty list, not just "a".
      read.urls.clear();
      break;
    }
    read.urls.push_back(*url);
  }
  return read;
}

}  // namespace Tulk
