// A writer killed at any moment loses no save it finished and leaves no
// save or removal half done.
//
// The parent runs this test program again as a child (the disabled test
// below) that saves, moves and removes records as fast as it can, reporting
// each finished operation on a pipe, and kills it after a random time.
// Both sides derive the same operations from one seed, so the parent knows
// the database as it must be after n operations: after a kill it must be
// exactly that for n = the operations reported, or one more (finished but
// not yet reported). The next round's child goes on from there.
//
// TULK_STORE_KILL_ROUNDS sets the number of rounds (3 by default; run 50 or
// more on demand), TULK_STORE_KILL_SEED fixes the seed.

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/base/serial_executor.h"
#include "core/store/managed_object_origin.h"
#include "core/store/persistent_store.h"
#include "core/store/record_writer.h"
#include "tests/store/store_test_util.h"
#include "tests/support/child_test_run.h"

namespace {

using Base::AttributeValue;
using Base::AttributeValues;

// The library as the operations leave it: song id to its parent ("all" or
// a playlist id), and the playlists.
struct Library {
  std::map<std::string, std::string> songs;
  std::set<std::string> playlists;
  int nextSong = 0;
  int nextPlaylist = 0;
};

struct Operation {
  enum Kind { AddSong, MoveSong, RemoveSong, AddPlaylist, RemovePlaylist } kind;
  std::string id;
  std::string from;  // the song's parent before
  std::string to;    // the song's parent after
  int size = 0;      // of the song's title
};

// The n-th operation's pick from the library, from the seed alone: the
// child and the parent make the same choices.
class Script {
 public:
  explicit Script(std::uint64_t seed) : _random(seed) {}

  Operation next(Library const& library) {
    Operation op;
    unsigned const roll = pick(100);
    if (library.playlists.empty() || (roll < 2 && library.playlists.size() < 6)) {
      op.kind = Operation::AddPlaylist;
      op.id = "p" + std::to_string(library.nextPlaylist);
    } else if (roll < 5) {
      // The largest playlist: its removal deletes many entries.
      op.kind = Operation::RemovePlaylist;
      std::map<std::string, int> entries;
      for (auto const& song : library.songs) ++entries[song.second];
      op.id = *library.playlists.begin();
      for (std::string const& playlist : library.playlists)
        if (entries[playlist] > entries[op.id]) op.id = playlist;
    } else if (roll < 60 || library.songs.empty()) {
      op.kind = Operation::AddSong;
      op.id = "s" + std::to_string(library.nextSong);
      op.to = pick(5) == 0 ? "all" : nth(library.playlists, pick(library.playlists.size()));
      op.size = 50 + static_cast<int>(pick(1000));
    } else {
      auto song = library.songs.begin();
      std::advance(song, pick(library.songs.size()));
      op.id = song->first;
      op.from = song->second;
      if (roll < 95) {
        op.kind = Operation::MoveSong;
        op.to = parentOtherThan(library, op.from);
        op.size = 50 + static_cast<int>(pick(1000));
      } else {
        op.kind = Operation::RemoveSong;
      }
    }
    return op;
  }

 private:
  unsigned pick(std::size_t count) {
    return count == 0 ? 0 : static_cast<unsigned>(_random() % count);
  }
  static std::string nth(std::set<std::string> const& set, std::size_t n) {
    auto it = set.begin();
    std::advance(it, n);
    return *it;
  }
  std::string parentOtherThan(Library const& library, std::string const& current) {
    std::vector<std::string> parents(1, "all");
    parents.insert(parents.end(), library.playlists.begin(), library.playlists.end());
    std::string parent = parents[pick(parents.size())];
    return parent == current ? (current == "all" ? "p-none" : "all") : parent;
  }

  std::mt19937_64 _random;
};

void apply(Library& library, Operation const& op) {
  switch (op.kind) {
    case Operation::AddSong:
      library.songs[op.id] = op.to;
      ++library.nextSong;
      break;
    case Operation::MoveSong:
      library.songs[op.id] = op.to;
      break;
    case Operation::RemoveSong:
      library.songs.erase(op.id);
      break;
    case Operation::AddPlaylist:
      library.playlists.insert(op.id);
      ++library.nextPlaylist;
      break;
    case Operation::RemovePlaylist:
      library.playlists.erase(op.id);
      for (auto it = library.songs.begin(); it != library.songs.end();)
        it = it->second == op.id ? library.songs.erase(it) : std::next(it);
      break;
  }
}

AttributeValues songValues(std::string const& id, std::string const& parent, int size) {
  AttributeValues values;
  values.emplace("id", AttributeValue(id));
  values.emplace("playlist", AttributeValue(parent));
  values.emplace("title", AttributeValue(std::string(size, 'a' + id.size() % 26)));
  return values;
}

AttributeValues playlistValues(std::string const& id) {
  AttributeValues values;
  values.emplace("id", AttributeValue(id));
  return values;
}

// Every key of the library after the operations, with the title size of
// each song (the records are compared by key and size).
std::map<std::string, std::size_t> expectedEntries(Library const& library,
                                                   std::map<std::string, int> const& sizes) {
  std::map<std::string, std::size_t> entries;
  for (std::string const& playlist : library.playlists)
    entries["Playlist//" + playlist] =
        Base::RecordWriter::write(playlistValues(playlist)).size();
  for (auto const& song : library.songs)
    entries["Song/" + song.second + "/" + song.first] =
        Base::RecordWriter::write(songValues(song.first, song.second, sizes.at(song.first)))
            .size();
  return entries;
}

// Replays operations [from, to) on the library, keeping each song's title
// size.
void replay(Script& script, Library& library, std::map<std::string, int>& sizes,
            int from, int to) {
  for (int n = from; n < to; ++n) {
    Operation const op = script.next(library);
    if (op.size) sizes[op.id] = op.size;
    apply(library, op);
  }
}

std::string environment(char const* name, std::string const& fallback) {
  char const* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// The child: goes on from operation "start" and writes the number of each
// finished operation to file descriptor 3, until it is killed.
TEST(StoreKillTest, DISABLED_ChildWriter) {
  std::string const path = environment("TULK_KILL_CHILD_DB", "");
  ASSERT_FALSE(path.empty());
  std::uint64_t const seed = std::stoull(environment("TULK_KILL_CHILD_SEED", "1"));
  int const start = std::stoi(environment("TULK_KILL_CHILD_START", "0"));

  Script script(seed);
  Library library;
  std::map<std::string, int> sizes;
  replay(script, library, sizes, 0, start);

  boost::shared_ptr<Base::IExecutor> executor = boost::make_shared<Base::SerialExecutor>();
  boost::shared_ptr<Base::PersistentStore> store = Base::PersistentStore::create(path);
  ASSERT_TRUE(store->open());
  auto origin = [&](Base::EntityDescription const& entity, AttributeValues const& values) {
    return Base::ManagedObjectOrigin::create(entity, executor,
                                             boost::weak_ptr<Base::Document>(), values);
  };
  for (int n = start;; ++n) {
    Operation const op = script.next(library);
    std::string key;
    bool done = true;
    switch (op.kind) {
      case Operation::AddSong:
        done = store->save(origin(StoreTest::songEntity(), songValues(op.id, op.to, op.size)),
                           "", &key);
        break;
      case Operation::MoveSong:
        done = store->save(origin(StoreTest::songEntity(), songValues(op.id, op.to, op.size)),
                           "Song/" + op.from + "/" + op.id, &key);
        break;
      case Operation::RemoveSong:
        done = store->remove(origin(StoreTest::songEntity(), songValues(op.id, op.from, 1)),
                             "Song/" + op.from + "/" + op.id);
        break;
      case Operation::AddPlaylist:
        done = store->save(origin(StoreTest::playlistEntity(), playlistValues(op.id)), "", &key);
        break;
      case Operation::RemovePlaylist:
        done = store->remove(origin(StoreTest::playlistEntity(), playlistValues(op.id)),
                             "Playlist//" + op.id);
        break;
    }
    ASSERT_TRUE(done) << n;
    if (op.size) sizes[op.id] = op.size;
    apply(library, op);
    std::string const line = std::to_string(n + 1) + "\n";
    ASSERT_EQ(static_cast<ssize_t>(line.size()), ::write(3, line.data(), line.size()));
  }
}

// Runs one child from operation start, kills it after delay (counted from
// the start, or from its first finished operation) and returns the highest
// operation count it reported.
int runChild(std::string const& path, std::uint64_t seed, int start,
             std::chrono::milliseconds delay, bool duringStart) {
  Tulk::ChildTestRun run;
  run.test = "StoreKillTest.DISABLED_ChildWriter";
  run.environment = {"TULK_KILL_CHILD_DB=" + path,
                     "TULK_KILL_CHILD_SEED=" + std::to_string(seed),
                     "TULK_KILL_CHILD_START=" + std::to_string(start)};
  run.killAfter = delay;
  // Timed from its first finished operation unless asked otherwise: how
  // long the child takes to start is the machine's business.
  run.fromFirstReport = !duringStart;
  Tulk::ChildTestResult const child = Tulk::runChildTestUntilKilled(run);
  EXPECT_TRUE(child.killed) << "the child ended by itself: " << child.status;
  return child.lastNumber(start);
}

std::map<std::string, std::size_t> sizesOnDisk(std::string const& path) {
  std::map<std::string, std::size_t> sizes;
  for (auto const& entry : StoreTest::rawEntries(path)) sizes[entry.first] = entry.second.size();
  return sizes;
}

TEST(StoreKillTest, AKilledWriterLosesNothingFinishedAndLeavesNothingHalfDone) {
  int const rounds = std::stoi(environment("TULK_STORE_KILL_ROUNDS", "3"));
  std::uint64_t const seed =
      std::stoull(environment("TULK_STORE_KILL_SEED", std::to_string(std::random_device()())));
  SCOPED_TRACE("TULK_STORE_KILL_SEED=" + std::to_string(seed));
  StoreTest::ScratchDir dir;
  std::string const path = dir.db();
  std::mt19937 timing(static_cast<std::mt19937::result_type>(seed));

  Script script(seed);
  Library library;
  std::map<std::string, int> sizes;
  int done = 0;  // operations in the database
  int totalReported = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Every fifth child is killed while it may still be opening the store.
    bool const duringStart = round % 5 == 4;
    std::chrono::milliseconds const delay(timing() % (duringStart ? 100 : 300));
    int const reported = runChild(path, seed, done, delay, duringStart);
    ASSERT_GE(reported, done);
    totalReported += reported - done;

    // Opening after the kill must need no repair: nothing was damaged.
    {
      StoreTest::LogCapture log;
      boost::shared_ptr<Base::PersistentStore> store = Base::PersistentStore::create(path);
      ASSERT_TRUE(store->open());
      EXPECT_TRUE(log.lines().empty()) << ::testing::PrintToString(log.lines());
    }
    std::map<std::string, std::size_t> const onDisk = sizesOnDisk(path);
    replay(script, library, sizes, done, reported);
    std::map<std::string, std::size_t> const afterReported = expectedEntries(library, sizes);
    if (onDisk == afterReported) {
      done = reported;
      continue;
    }
    // The child may have finished one more operation before it could say so.
    replay(script, library, sizes, reported, reported + 1);
    ASSERT_EQ(expectedEntries(library, sizes), onDisk)
        << "after " << reported << " reported operations the database is neither "
        << "their result nor that of one more";
    done = reported + 1;
  }
  // The rounds did real work.
  EXPECT_GT(totalReported, 0);
}

}  // namespace
