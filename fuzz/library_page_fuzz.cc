// Feeds arbitrary text, as the service's "loadalltracks" answer, through the
// parse, the page reader and the song objects' reader, the way the library
// loading reads every page; the same song reader reads playlist rows. None
// may crash, hang or touch memory it does not own.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/json_parser.h"
#include "core/googleplay/library_page.h"
#include "core/googleplay/library_song_record.h"

namespace {

std::size_t touch(std::vector<Tulk::LibrarySongRecord> const& records) {
  std::size_t sum = 0;
  for (Tulk::LibrarySongRecord const& record : records) {
    sum += record.id.size() + record.matchedKey.size() + record.entryId().size();
    for (auto const& text : record.texts) sum += text.second.size();
    for (auto const& number : record.numbers) sum += number.second;
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string const text(reinterpret_cast<char const*>(data), size);
  Json::Value answer;
  if (!Base::parseJson(text, &answer)) return 0;
  volatile std::size_t sum = 0;
  if (boost::optional<Tulk::LibraryPage> page = Tulk::readLibraryPage(answer))
    sum = sum + touch(Tulk::readLibrarySongs(*page->songs)) + page->continuationToken.size();
  sum = sum + touch(Tulk::readLibrarySongs(answer));
  return 0;
}
