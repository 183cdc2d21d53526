// Feeds arbitrary answer text through the array-notation patch, the JSON
// parse and every conversion of every answer kind: none may crash, hang or
// touch memory it does not own, whatever the service sends.

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/base/global_locale.h"
#include "core/base/json_parser.h"
#include "core/googleplay/answer_patch.h"
#include "core/googleplay/google_play_conceiver.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  static bool const localeReady = (Base::initGlobalLocale(), true);
  (void)localeReady;

  std::string const text(reinterpret_cast<char const*>(data), size);
  std::string const patched = Tulk::patchJsArrayAnswer(text);

  Json::Value answer;
  if (!Base::parseJson(patched, &answer)) return 0;

  Tulk::ConceiverFactory<Tulk::GooglePlayConceiver, Tulk::GooglePlaySession> factory;
  for (int kind = 0; kind <= 8; ++kind) {
    std::unique_ptr<Tulk::IConceiver> conceiver(
        factory.conceiver(answer, boost::weak_ptr<Tulk::GooglePlaySession>(), kind));
    for (Tulk::SongEntry const& entry : conceiver->songs()) {
      if (entry.song()) entry.song()->title();
    }
    conceiver->artists();
    conceiver->albums();
    conceiver->createdStationId();
    conceiver->createdPlaylistId();
    conceiver->stations(boost::none);
    conceiver->stations(std::vector<std::string>{"a-b", "c"});
  }
  return 0;
}
