/*
 * Checks the shape of one library answer and picks out its songs and continuation token, without
 * copying the songs.
 */
#include "core/googleplay/library_page.h"

#include "core/base/json_read.h"

namespace Tulk {

boost::optional<LibraryPage> readLibraryPage(Json::Value const& answer) {
  if (!answer.isObject()) return boost::none;
  Json::Value const& songs = Base::jsonMember(answer, "playlist");
  Json::Value const& token = Base::jsonMember(answer, "continuationToken");
  if (!(songs.isNull() || songs.isArray()) || token.isArray() || token.isObject())
    return boost::none;
  static Json::Value const* const noSongs = new Json::Value(Json::arrayValue);
  LibraryPage page;
  // Points into the answer, which must outlive the page; missing songs give the shared empty
  // array, never null.
  page.songs = songs.isNull() ? noSongs : &songs;
  page.continuationToken = Base::jsonText(token);
  return page;
}

}  // namespace Tulk
