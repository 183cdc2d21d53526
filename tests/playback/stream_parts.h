// Serves a file on the stand-in the way the service hands out a song: as one
// URL, or as part URLs each serving one byte range, with "&range=A-B" (first
// and last byte, both included) and "expire=" in the query.
#ifndef TULK_TESTS_PLAYBACK_STREAM_PARTS_H_
#define TULK_TESTS_PLAYBACK_STREAM_PARTS_H_

#include <string>
#include <vector>

#include "standin/standin_server.h"

namespace Tulk {
namespace StreamParts {

// The path of part k of the named stream.
std::string partPath(std::string const& name, size_t k);

// Serves bytes split before each cut as parts of the named stream and
// returns their URLs in order. expiries: one "expire=" value per part (0
// leaves the parameter out); empty gives every part the same value.
std::vector<std::string> serveParts(Standin::Server& server, std::string const& name,
                                    std::string const& bytes, std::vector<int> const& cuts,
                                    std::vector<long long> const& expiries = {});

// Serves the bytes whole; the URL carries no range.
std::vector<std::string> serveWhole(Standin::Server& server, std::string const& name,
                                    std::string const& bytes,
                                    std::string const& contentType = "audio/mpeg");

// Cuts that split size bytes into n parts of (nearly) equal size.
std::vector<int> evenCuts(size_t size, int n);

}  // namespace StreamParts
}  // namespace Tulk

#endif  // TULK_TESTS_PLAYBACK_STREAM_PARTS_H_
