// One page of the service's library ("loadalltracks"): an object whose
// "playlist" member holds the page's song objects and whose
// "continuationToken" names the next page.
//
// A page of another shape is refused as a whole rather than read as an
// empty page: the library is set to the songs of all pages at the end, so a
// page taken as empty would take its songs out of the library.
//
// Thread safety: a pure function of its argument; any thread.

#ifndef TULK_CORE_GOOGLEPLAY_LIBRARY_PAGE_H_
#define TULK_CORE_GOOGLEPLAY_LIBRARY_PAGE_H_

#include <json/value.h>

#include <string>

#include <boost/optional.hpp>

namespace Tulk {

struct LibraryPage {
  // The page's song array, inside the answer read (an empty array of its
  // own when the member is missing or null); valid while that answer lives.
  // Its elements are read by readLibrarySongs.
  Json::Value const* songs;
  // The next page's token; empty on the last page.
  std::string continuationToken;
};

// The page of an answer; none when the answer is no object, its "playlist"
// is neither missing, null nor an array, or its "continuationToken" is an
// array or an object. A token given as a number or boolean is read as its
// text.
boost::optional<LibraryPage> readLibraryPage(Json::Value const& answer);

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_LIBRARY_PAGE_H_
