// Feeds arbitrary text, as the answer of the signed stream request, through
// the parse and the stream URLs' reader. None may crash, hang or touch
// memory it does not own.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/json_parser.h"
#include "core/googleplay/stream_answer.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  Json::Value answer;
  Base::JsonParser parser;
  char const* const begin = reinterpret_cast<char const*>(data);
  if (!parser.parse(begin, begin + size, &answer)) return 0;
  Tulk::StreamAnswer const read = Tulk::readStreamAnswer(answer);
  // One URL from "url", one or more from "urls", none else.
  if (read.whole && read.urls.size() != 1) __builtin_trap();
  volatile std::size_t sum = 0;
  for (std::string const& url : read.urls) sum = sum + url.size();
  return 0;
}
