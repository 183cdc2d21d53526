// Feeds arbitrary text, as the service's "loadalltracks" answer body,
// through what the library loading does with every page: the connection's
// answer reader (in the method's format), the page reader and, for a page
// whose songs are an array, the song objects' reader; the same song reader
// reads playlist rows. None may crash, hang or touch memory it does not own.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/googleplay/google_music_connection.h"
#include "core/googleplay/library_page.h"
#include "core/googleplay/library_song_record.h"
#include "core/googleplay/service_answer.h"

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
  boost::shared_ptr<Json::Value> const answer = Tulk::readServiceAnswer(
      text, Tulk::GoogleMusicConnection::isJsArrayMethod("loadalltracks"));
  if (!answer) return 0;
  boost::optional<Tulk::LibraryPage> const page = Tulk::readLibraryPage(*answer);
  if (!page) return 0;
  volatile std::size_t sum = page->continuationToken.size();
  if (page->songs->isArray()) sum = sum + touch(Tulk::readLibrarySongs(*page->songs));
  return 0;
}
