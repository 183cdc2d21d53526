/*
 * Tests the helpers that split a key range into slices of similar size. One parses a textual
 * listing of LevelDB table files into sizes and boundary keys, one finds where the range of a
 * prefix ends, and scanCuts picks the cuts from candidate keys, asking a callback how many bytes
 * lie before a key. Listings are literals and byte counts come from maps, so no database is
 * opened.
 */
#include "core/store/scan_slices.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

TEST(ScanSlicesTest, TableFilesAreReadFromTheListing) {
  // Each file as "number:size" and, when read, its two keys.
  auto read = [](std::string const& listing) {
    Strings seen;
    for (Base::TableFile const& file : Base::tableFiles(listing)) {
      seen.push_back(std::to_string(file.number) + ":" + std::to_string(file.size));
      if (file.hasKeys) {
        seen.push_back(file.smallest);
        seen.push_back(file.largest);
      }
    }
    return seen;
  };
  // Keys count only as a pair: file 4 lists a single key and so reports none, while the line
  // without a file number gives no file at all.
  struct Case {
    char const* name;
    std::string listing;
    Strings seen;
  } const cases[] = {
      {"two levels",
       "--- level 0 ---\n 12:2048['Song/all/a' @ 7 : 1 .. 'Song/all/m' @ 9 : 1]\n"
       "--- level 1 ---\n 5:4096['Playlist/p' @ 1 : 1 .. 'Song/all/z' @ 3 : 0]\n",
       {"12:2048", "Song/all/a", "Song/all/m", "5:4096", "Playlist/p", "Song/all/z"}},
      {"escaped bytes come back",
       " 3:10['a\\x00b' @ 1 : 1 .. '\\xff\\xfe' @ 2 : 1]\n",
       {"3:10", std::string("a\0b", 3), "\xff\xfe"}},
      {"a quote inside a key", " 3:10['it's' @ 1 : 1 .. 'z' @ 2 : 1]\n", {"3:10", "it's", "z"}},
      {"an escape cut short stays as it is", " 3:10['a\\x4' @ 1 : 1 .. 'b' @ 2 : 1]\n",
       {"3:10", "a\\x4", "b"}},
      {"keys that do not read so are left out, the file is not",
       " 3:10[no quotes]\n 4:10['a' @ 1 : 1]\n 5:10['b' @ 1 : 1 .. 'c' @ 2 : 1]\n"
       "--- level 2 ---\n\n x:y['d' @ 1 : 1 .. 'e' @ 2 : 1]\n",
       {"3:10", "4:10", "5:10", "b", "c"}},
      {"nothing", "", {}},
  };
  for (Case const& c : cases) EXPECT_EQ(c.seen, read(c.listing)) << c.name;
}

TEST(ScanSlicesTest, TheKeyAfterAPrefixEndsItsRange) {
  // The last byte is raised by one: '/' (0x2F) becomes '0' (0x30). A trailing 0xFF cannot be
  // raised, so it is dropped and the byte before it raised; if nothing remains, the result is
  // empty.
  EXPECT_EQ("Song0", Base::keyAfterPrefix("Song/"));
  EXPECT_EQ("Song/all0", Base::keyAfterPrefix("Song/all/"));
  EXPECT_EQ("b", Base::keyAfterPrefix("a\xff"));
  EXPECT_EQ("", Base::keyAfterPrefix("\xff\xff"));
}

TEST(ScanSlicesTest, CutsShareTheRangeBytesAmongTheSlices) {
  // The range "k/" to "k0" holds 1000 bytes; each candidate's bytes before.
  std::map<std::string, std::uint64_t> const before = {
      {"k/a", 0},   {"k/b", 100}, {"k/c", 240}, {"k/d", 260}, {"k/e", 490}, {"k/f", 510},
      {"k/g", 740}, {"k/h", 760}, {"k/i", 990}, {"k0", 1000}, {"j", 0},     {"m", 1000}};
  auto bytesBefore = [&](std::string const& key) {
    auto const it = before.find(key);
    return it == before.end() ? std::uint64_t(0) : it->second;
  };
  struct Case {
    char const* name;
    Strings candidates;
    std::size_t slices;
    // Lowers the number of slices when they would be too small: 1000 bytes at 400 or more each
    // make two slices, at 600 only one and so no cut.
    std::uint64_t minimumSliceBytes;
    // Quarters aim at 250, 500 and 750 bytes. The candidates lie 10 bytes to either side of each,
    // and the earlier one is expected.
    Strings cuts;
  } const cases[] = {
      {"quarters", {"k/a", "k/b", "k/c", "k/d", "k/e", "k/f", "k/g", "k/h", "k/i"}, 4, 1,
       {"k/c", "k/e", "k/g"}},
      {"unordered and repeated candidates", {"k/i", "k/e", "k/e", "k/a", "k/c", "k/g"}, 4, 1,
       {"k/c", "k/e", "k/g"}},
      {"halves", {"k/b", "k/c", "k/d", "k/e", "k/f", "k/h"}, 2, 1, {"k/e"}},
      {"fewer slices when each would be too small", {"k/c", "k/e", "k/g"}, 4, 400, {"k/e"}},
      {"none for a small range", {"k/c", "k/e", "k/g"}, 4, 600, {}},
      {"one slice wanted", {"k/c", "k/e"}, 1, 1, {}},
      {"candidates outside the range or at its ends", {"j", "k/", "k0", "m"}, 4, 1, {}},
      {"no cut before the first byte or after the last", {"k/a", "k/i"}, 2, 1, {"k/i"}},
      {"no candidates", {}, 4, 1, {}},
  };
  for (Case const& c : cases)
    EXPECT_EQ(c.cuts, Base::scanCuts(c.candidates, "k/", "k0", c.slices, c.minimumSliceBytes,
                                     bytesBefore))
        << c.name;

  // Two candidates with no bytes between them never make an empty slice.
  std::map<std::string, std::uint64_t> const lumpy = {
      {"k/a", 500}, {"k/b", 500}, {"k/c", 500}, {"k0", 1000}};
  // Cutting at k/a gives two slices of 500 bytes; another cut at k/b would enclose nothing. The
  // map has no "k/", and at() throws for an absent key, so this also relies on scanCuts not asking
  // about the range's start.
  EXPECT_EQ(Strings({"k/a"}),
            Base::scanCuts({"k/a", "k/b", "k/c"}, "k/", "k0", 4, 1,
                           [&](std::string const& key) { return lumpy.at(key); }));
}

}  // namespace
