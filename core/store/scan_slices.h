// Where to cut a scan of one key range into slices of about equal size, so
// that the slices can be read side by side. The cuts are the boundary keys
// of the database's table files (LevelDB's "leveldb.sstables" listing gives
// each file's smallest and largest key), chosen by how many bytes the
// database holds before each.
//
// Thread safety: pure functions.

#ifndef TULK_CORE_STORE_SCAN_SLICES_H_
#define TULK_CORE_STORE_SCAN_SLICES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/function.hpp>

namespace Base {

// One table file as LevelDB's "leveldb.sstables" listing names it.
struct TableFile {
  std::uint64_t number = 0;
  std::uint64_t size = 0;
  // Whether its smallest and largest keys were read.
  bool hasKeys = false;
  std::string smallest;
  std::string largest;
};

// The files of a "leveldb.sstables" listing (lines
// " <number>:<size>['<key>' @ <seq> : <type> .. '<key>' @ <seq> : <type>]"),
// in the listing's order, their keys' \xNN escapes undone. Lines without a
// number and size are skipped; a file whose keys do not read so has none.
std::vector<TableFile> tableFiles(std::string const& listing);

// The first key after every key that begins with prefix ("Song/" gives
// "Song0"); empty when there is none (a prefix of 0xff bytes only).
std::string keyAfterPrefix(std::string const& prefix);

// Up to slices - 1 cuts for the range [start, limit), taken from the
// candidates: strictly increasing, each inside the range, each near its
// share of the range's bytes. bytesBefore(key) is the number of bytes of
// the range before key (bytesBefore(limit) is the whole range). A slice of
// fewer than minimumSliceBytes is not worth a thread of its own: fewer
// cuts then, none for a small range.
std::vector<std::string> scanCuts(
    std::vector<std::string> candidates, std::string const& start,
    std::string const& limit, std::size_t slices, std::uint64_t minimumSliceBytes,
    boost::function<std::uint64_t(std::string const& key)> const& bytesBefore);

}  // namespace Base

#endif  // TULK_CORE_STORE_SCAN_SLICES_H_
