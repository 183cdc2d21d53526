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

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/base/serial_executor.h"
#include "core/store/managed_object_origin.h"
#include "core/store/persistent_store.h"
#include "core/store/record_writer.h"
#include "tests/store/store_test_util.h"

extern char** environ;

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
  int pipe[2];
  EXPECT_EQ(0, ::pipe(pipe));
  // Out of the way of descriptor 3, which the child's end is put on.
  for (int& end : pipe) {
    int const moved = ::fcntl(end, F_DUPFD_CLOEXEC, 10);
    ::close(end);
    end = moved;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], 3);
  posix_spawn_file_actions_addclose(&actions, pipe[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

  std::vector<std::string> variables;
  for (char** variable = environ; *variable; ++variable) variables.push_back(*variable);
  variables.push_back("TULK_KILL_CHILD_DB=" + path);
  variables.push_back("TULK_KILL_CHILD_SEED=" + std::to_string(seed));
  variables.push_back("TULK_KILL_CHILD_START=" + std::to_string(start));
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(&variable[0]);
  envp.push_back(nullptr);
  std::string program = "/proc/self/exe";
  std::string filter = "--gtest_filter=StoreKillTest.DISABLED_ChildWriter";
  std::string disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {&program[0], &filter[0], &disabled[0], nullptr};

  pid_t child = 0;
  EXPECT_EQ(0, posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, envp.data()));
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  // Read while the child writes: a full pipe would stop it between two
  // operations, where a kill finds nothing half done.
  std::mutex mutex;
  std::condition_variable arrived;
  std::string reported;
  bool ended = false;
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
      std::lock_guard<std::mutex> lock(mutex);
      reported.append(buffer, static_cast<std::size_t>(got));
      arrived.notify_all();
    }
    std::lock_guard<std::mutex> lock(mutex);
    ended = true;
    arrived.notify_all();
  });
  if (!duringStart) {
    // Timed from its first finished operation: how long the child takes
    // to start is the machine's business.
    std::unique_lock<std::mutex> lock(mutex);
    arrived.wait_for(lock, std::chrono::seconds(60), [&] { return !reported.empty() || ended; });
  }
  std::this_thread::sleep_for(delay);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
  reader.join();
  ::close(pipe[0]);
  int last = start;
  std::size_t begin = 0;
  for (std::size_t end; (end = reported.find('\n', begin)) != std::string::npos;
       begin = end + 1)
    last = std::stoi(reported.substr(begin, end - begin));
  return last;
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
