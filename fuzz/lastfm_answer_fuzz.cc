// Feeds arbitrary text through everything the program reads out of a
// Last.fm answer: the error check, the token, the session, and the image
// choice of every information method at a few wanted sizes. None may
// crash, hang or touch memory it does not own, whatever Last.fm sends.

#include <cstddef>
#include <cstdint>
#include <string>

#include <json/value.h>

#include "core/app/last_fm_answer.h"
#include "core/app/last_fm_service.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string const body(reinterpret_cast<char const*>(data), size);
  std::string error;
  Json::Value const answer = Tulk::readLastFmAnswer(body, error);
  // An error never reads as success, and an error answer is null.
  if (!error.empty() && !answer.isNull() && !Tulk::isEmptyLastFmAnswer(answer))
    __builtin_trap();

  Tulk::lastFmToken(answer);
  Tulk::lastFmSession(answer);
  for (char const* method : {"album.getInfo", "track.getInfo", "artist.getInfo"}) {
    Json::Value const& images = Tulk::lastFmImages(answer, method);
    for (int wanted : {-1, 0, 100, 300, 2000})
      Tulk::LastFmService::chooseImage(images, wanted);
  }
  return 0;
}
