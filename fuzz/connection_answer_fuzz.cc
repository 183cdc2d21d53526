// Feeds arbitrary text, as a service method's answer body, through what the
// connection does with it: the array-notation patch for array-format
// methods (first byte odd) and the parse; then the sign-in's All Access
// check of the answer, the protocol's own. None may crash, hang or touch
// memory it does not own.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/googleplay/google_music_protocol.h"
#include "core/googleplay/service_answer.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  if (size == 0) return 0;
  bool const jsArray = (data[0] & 1) != 0;
  std::string const text(reinterpret_cast<char const*>(data) + 1, size - 1);
  Tulk::GoogleMusicProtocol::Answer const answer = Tulk::readServiceAnswer(text, jsArray);
  volatile bool allAccess = Tulk::GoogleMusicProtocol::showsAllAccess(answer);
  (void)allAccess;
  return 0;
}
