/*
 * Supports splitting a key range for parallel reading. tableFiles turns LevelDB's listing into
 * file sizes and boundary keys, which can serve as candidates for scanCuts; keyAfterPrefix gives
 * the exclusive upper end of a prefix's range. scanCuts sees the database only through the
 * bytesBefore callback, and its search relies on that count never falling as keys ascend.
 */
#include "core/store/scan_slices.h"

#include <algorithm>
#include <cstdio>

namespace Base {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// LevelDB writes bytes outside ' '..'~' as \xNN and the others as they are.
std::string unescaped(std::string const& text) {
  std::string key;
  key.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs four characters, so \x41 becomes the byte 65 (4 * 16 + 1). A backslash that
    // starts no complete escape is copied as it stands.
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      int const high = hexDigit(text[i + 2]);
      int const low = hexDigit(text[i + 3]);
      if (high >= 0 && low >= 0) {
        key.push_back(static_cast<char>(high * 16 + low));
        i += 3;
        continue;
      }
    }
    key.push_back(text[i]);
  }
  return key;
}

// The key quoted at from ("'<key>' @ "), and where the text after it starts.
bool quotedKey(std::string const& line, std::size_t from, std::string* key,
               std::size_t* after) {
  if (from >= line.size() || line[from] != '\'') return false;
  std::size_t const end = line.find("' @ ", from + 1);
  if (end == std::string::npos) return false;
  *key = unescaped(line.substr(from + 1, end - from - 1));
  *after = end + 4;
  return true;
}

}  // namespace

std::vector<TableFile> tableFiles(std::string const& listing) {
  std::vector<TableFile> files;
  std::size_t lineStart = 0;
  while (lineStart < listing.size()) {
    std::size_t lineEnd = listing.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = listing.size();
    std::string const line = listing.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    // Level headings start with a dash. They are turned away here because the leading blank in the
    // sscanf format also matches no space at all.
    if (line.empty() || line[0] != ' ') continue;
    unsigned long long number = 0;
    unsigned long long size = 0;
    if (std::sscanf(line.c_str(), " %llu:%llu", &number, &size) != 2) continue;
    TableFile file;
    file.number = number;
    file.size = size;
    std::size_t const open = line.find('[');
    std::size_t after = 0;
    if (open != std::string::npos && quotedKey(line, open + 1, &file.smallest, &after)) {
      // The match starts at the blank before the dots; adding 4 lands on the opening quote that
      // quotedKey expects.
      std::size_t const between = line.find(" .. '", after);
      file.hasKeys =
          between != std::string::npos && quotedKey(line, between + 4, &file.largest, &after);
    }
    // The smallest key may have been read before the largest failed, so both are cleared.
    if (!file.hasKeys) {
      file.smallest.clear();
      file.largest.clear();
    }
    files.push_back(file);
  }
  return files;
}

std::string keyAfterPrefix(std::string const& prefix) {
  std::string key = prefix;
  while (!key.empty()) {
    unsigned char const last = static_cast<unsigned char>(key.back());
    if (last != 0xff) {
      key.back() = static_cast<char>(last + 1);
      return key;
    }
    // A 0xff byte cannot be raised, so it is dropped and the byte before it is raised instead: "a"
    // followed by 0xff gives "b".
    key.pop_back();
  }
  return key;
}

std::vector<std::string> scanCuts(
    std::vector<std::string> candidates, std::string const& start,
    std::string const& limit, std::size_t slices, std::uint64_t minimumSliceBytes,
    boost::function<std::uint64_t(std::string const& key)> const& bytesBefore) {
  std::vector<std::string> cuts;
  if (slices < 2 || !bytesBefore) return cuts;
  std::uint64_t const total = bytesBefore(limit);
  // Fewer slices rather than small ones: 10 bytes with a minimum of 4 allow 2 slices, whatever
  // number was asked for.
  if (minimumSliceBytes > 0)
    slices = static_cast<std::size_t>(
        std::min<std::uint64_t>(slices, total / minimumSliceBytes));
  if (slices < 2) return cuts;

  candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                  [&](std::string const& key) {
                                    // A cut at start or at limit would leave an empty slice at
                                    // that end. An empty limit means the range has no upper end.
                                    return key <= start || (!limit.empty() && key >= limit);
                                  }),
                   candidates.end());
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  std::vector<std::uint64_t> before;
  before.reserve(candidates.size());
  // One callback per distinct candidate; the search below compares these counts repeatedly.
  for (std::string const& key : candidates) before.push_back(bytesBefore(key));

  // For each share, the candidate nearest to it after the last cut; a cut
  // that would leave a slice without bytes is left out.
  std::uint64_t lastBefore = 0;
  std::size_t next = 0;
  auto distance = [](std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; };
  for (std::size_t share = 1; share < slices && next < candidates.size(); ++share) {
    // With a total of 100 and 4 slices the targets are 25, 50 and 75; candidates with 20, 24, 60
    // and 90 bytes before them give cuts at 24, 60 and 90. Dividing first keeps the product within
    // total, so it cannot overflow.
    std::uint64_t const target = total / slices * share;
    std::size_t best = next;
    for (std::size_t i = next + 1; i < candidates.size(); ++i) {
      if (distance(before[i], target) < distance(before[best], target)) best = i;
      // The first candidate past the target is still compared, since it may be the nearest; later
      // ones can only be farther away.
      if (before[i] > target) break;
    }
    // Moves on even when the cut is then left out, so no candidate is chosen twice and the cuts
    // stay in ascending order.
    next = best + 1;
    if (before[best] <= lastBefore || before[best] >= total) continue;
    cuts.push_back(candidates[best]);
    lastBefore = before[best];
  }
  return cuts;
}

}  // namespace Base
