#include "tests/playback/stream_parts.h"

namespace Tulk {
namespace StreamParts {

std::string partPath(std::string const& name, size_t k) {
  return "/stream/" + name + "/part" + std::to_string(k);
}

std::vector<std::string> serveParts(Standin::Server& server, std::string const& name,
                                    std::string const& bytes, std::vector<int> const& cuts,
                                    std::vector<long long> const& expiries) {
  // With 0 in front and the size behind, n cuts give n + 1 parts: cut 400 of 1000 bytes gives
  // 0-399 and 400-999.
  std::vector<int> bounds{0};
  bounds.insert(bounds.end(), cuts.begin(), cuts.end());
  bounds.push_back(static_cast<int>(bytes.size()));
  std::vector<std::string> urls;
  for (size_t k = 0; k + 1 < bounds.size(); ++k) {
    int first = bounds[k];
    int last = bounds[k + 1] - 1;
    std::string path = partPath(name, k);
    server.serveBytes(path, bytes.substr(first, last + 1 - first), "audio/mpeg");
    // A list that is not empty needs one entry per part, as it is indexed unchecked.
    long long expire = expiries.empty() ? 1700000000LL : expiries[k];
    std::string url = server.url(path) + "?id=" + name + "&itag=25&source=skyjam&range=" +
                      std::to_string(first) + "-" + std::to_string(last);
    if (expire != 0) url += "&expire=" + std::to_string(expire);
    url += "&sparams=id,itag,source,range,expire&signature=3F2A.9C1B";
    urls.push_back(url);
  }
  return urls;
}

std::vector<std::string> serveWhole(Standin::Server& server, std::string const& name,
                                    std::string const& bytes, std::string const& contentType) {
  std::string path = "/stream/" + name;
  server.serveBytes(path, bytes, contentType);
  return {server.url(path) + "?id=" + name + "&expire=1700000000&signature=77AB.12CD"};
}

std::vector<int> evenCuts(size_t size, int n) {
  std::vector<int> cuts;
  // Multiplying before dividing spreads the rounding: size 10 with n 3 cuts at 3 and 6.
  for (int k = 1; k < n; ++k) cuts.push_back(static_cast<int>(size * k / n));
  return cuts;
}

}  // namespace StreamParts
}  // namespace Tulk
