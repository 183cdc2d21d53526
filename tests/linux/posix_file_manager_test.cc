/*
 * Exercises PosixFileManager against a real scratch folder: reading, writing and deleting files by
 * exact name or by prefix, trimming the folder to a byte limit, and taking an image's size from
 * its header. The fixture prepares files and inspects results with direct system and stream calls,
 * so expectations rest on the disk and not on the manager's own listing. That listing is the state
 * to watch: it is taken once, updated by the manager's own operations, and taken anew after
 * another manager is constructed. Tests therefore create their files before the manager's first
 * use of the folder, unless stale listings are the point.
 */
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/linux/posix_file_manager.h"
#include "tests/linux/test_helpers.h"

namespace Tulk {
namespace {

using Testing::LogCapture;
using Testing::ScratchFolder;

std::vector<char> filled(std::size_t size, char byte) {
  return std::vector<char>(size, byte);
}

std::vector<char> text(std::string const& s) {
  return std::vector<char>(s.begin(), s.end());
}

// GoogleTest builds a new fixture for each test, so every test starts with its own ScratchFolder.
class PosixFileManagerTest : public ::testing::Test {
 protected:
  // A file of size bytes whose last access lies at the given second.
  void makeFile(std::string const& name, std::size_t size, time_t accessed,
                char byte = 'x') {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file. It therefore exists at full size before its times are set below.
    std::ofstream(_folder.file(name), std::ios::binary)
        << std::string(size, byte);
    // The first entry is the access time, the second the modification time, which UTIME_OMIT
    // leaves as it is. Trim order can so be set up without sleeping between files.
    timespec const times[2] = {{accessed, 0}, {0, UTIME_OMIT}};
    ASSERT_EQ(::utimensat(AT_FDCWD, _folder.file(name).c_str(), times, 0), 0);
  }

  // The folder's entries as on disk, sorted.
  std::set<std::string> onDisk() const {
    // A folder that cannot be opened gives the same empty set as an empty one. Sub-folders are
    // included, since entries are not filtered by type.
    std::set<std::string> names;
    if (DIR* directory = ::opendir(_folder.path().c_str())) {
      while (dirent* item = ::readdir(directory)) {
        std::string const name = item->d_name;
        if (name != "." && name != "..") names.insert(name);
      }
      ::closedir(directory);
    }
    return names;
  }

  // A missing file yields an empty string, just like a file of no bytes.
  std::string contents(std::string const& name) const {
    std::ifstream in(_folder.file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Uses stat, which does not itself change the access time. EXPECT is used because ASSERT cannot
  // return from a function with a result.
  time_t accessTime(std::string const& name) const {
    struct stat status;
    EXPECT_EQ(::stat(_folder.file(name).c_str(), &status), 0);
    return status.st_atim.tv_sec;
  }

  ScratchFolder _folder;
};

struct TrimCase {
  char const* name;
  // In bytes, and signed so that a case can pass a limit below zero.
  long limit;
  std::set<std::string> kept;
};

TEST_F(PosixFileManagerTest, TrimDeletesLeastRecentlyAccessedFirstUntilTheFolderFits) {
  // new: 100 bytes, used last; old: 100 bytes, used first; mid: 100 bytes.
  TrimCase const cases[] = {
      {"within the limit: nothing goes", 300, {"new", "mid", "old"}},
      {"just over: only the oldest goes", 250, {"new", "mid"}},
      {"stops as soon as it fits", 150, {"new"}},
      {"limit 0: everything goes", 0, {}},
      {"negative limit: everything goes", -1, {}},
  };
  // The three files add up to 300 bytes. With limit 250, deleting old leaves 200 and the trim
  // stops; with 150, mid has to go as well, leaving 100.
  for (TrimCase const& c : cases) {
    SCOPED_TRACE(c.name);
    makeFile("new", 100, 3000);
    makeFile("old", 100, 1000);
    makeFile("mid", 100, 2000);
    PosixFileManager manager;  // a fresh listing each round
    manager.trimDirectory(_folder.path(), c.limit);
    EXPECT_EQ(onDisk(), c.kept);
    // Removes the survivors so that the next round starts from the same three files.
    for (std::string const& name : onDisk()) ::unlink(_folder.file(name).c_str());
  }
}

// The folder holds 1020 bytes against a limit of 500. Deleting the single oldest file leaves 20,
// so both small ones stay although they are more in number.
TEST_F(PosixFileManagerTest, TrimWeighsSizesNotCounts) {
  makeFile("big-old", 1000, 1000);
  makeFile("small-new", 10, 5000);
  makeFile("small-newer", 10, 6000);
  PosixFileManager manager;
  manager.trimDirectory(_folder.path() + "/", 500);  // a trailing slash is the same folder
  EXPECT_EQ(onDisk(), (std::set<std::string>{"small-new", "small-newer"}));
}

// The file a fills the limit of 100 exactly and stays, so a total equal to the limit fits. Had the
// 10000 bytes inside sub been counted, a would have been deleted.
TEST_F(PosixFileManagerTest, TrimLeavesSubFoldersAloneAndDoesNotCountThem) {
  makeFile("a", 100, 1000);
  ASSERT_EQ(::mkdir(_folder.file("sub").c_str(), 0700), 0);
  std::ofstream(_folder.file("sub/inner"), std::ios::binary) << std::string(10000, 'y');
  PosixFileManager manager;
  manager.trimDirectory(_folder.path(), 100);
  EXPECT_EQ(onDisk(), (std::set<std::string>{"a", "sub"}));
  manager.trimDirectory(_folder.path(), 0);
  EXPECT_EQ(onDisk(), (std::set<std::string>{"sub"}));
  EXPECT_EQ(contents("sub/inner").size(), 10000u);
  // A sub-folder is no file to read either.
  EXPECT_TRUE(manager.readFileWithPrefix(_folder.path(), "su").empty());
}

TEST_F(PosixFileManagerTest, ReadingAFileMakesItTheMostRecentlyUsed) {
  makeFile("a.png", 100, 1000, 'a');
  makeFile("b.png", 100, 2000, 'b');
  makeFile("c.png", 100, 3000, 'c');
  {
    PosixFileManager manager;
    // On disk a.png is the oldest, at second 1000. Reading it moves it to the front, so b.png at
    // 2000 is now the oldest and is the one deleted to get from 300 to 200 bytes.
    EXPECT_EQ(manager.readFileWithPrefix(_folder.path(), "a"), filled(100, 'a'));
    manager.trimDirectory(_folder.path(), 200);
    EXPECT_EQ(onDisk(), (std::set<std::string>{"a.png", "c.png"}));
  }
  // The use is on disk too, so the next listing still orders by it.
  EXPECT_GT(accessTime("a.png"), 3000);
  // This manager knows nothing of the earlier read except through the access time on disk. Without
  // that, a.png would still count as second 1000 and go before c.png.
  PosixFileManager later;
  later.trimDirectory(_folder.path(), 100);
  EXPECT_EQ(onDisk(), (std::set<std::string>{"a.png"}));
}

// The two writes can fall within the same second, so their order must not depend on whole-second
// times. From 300 bytes down to 100, old goes first and then first.
TEST_F(PosixFileManagerTest, WrittenFilesCountAsJustUsed) {
  makeFile("old", 100, 1000);
  PosixFileManager manager;
  manager.writeFile(_folder.path(), "first", filled(100, '1'));
  manager.writeFile(_folder.path(), "second", filled(100, '2'));
  manager.trimDirectory(_folder.path(), 100);
  EXPECT_EQ(onDisk(), (std::set<std::string>{"second"}));
}

TEST_F(PosixFileManagerTest, ReadWithPrefixGivesTheFirstListedMatch) {
  PosixFileManager manager;
  EXPECT_TRUE(manager.readFileWithPrefix(_folder.path(), "").empty());  // empty folder
  EXPECT_TRUE(manager.readFileWithPrefix(_folder.file("missing"), "a").empty());

  makeFile("ab-cd.png", 4, 1000, 'p');
  PosixFileManager fresh;  // lists the folder with ab-cd.png in it
  EXPECT_EQ(fresh.readFileWithPrefix(_folder.path(), "ab-cd"), filled(4, 'p'));
  // Written later, so listed after the file that was there first.
  fresh.writeFile(_folder.path(), "ab-cd", text("written"));
  // Both names now match the prefix. The earlier listed file wins even though the later one equals
  // the prefix exactly.
  EXPECT_EQ(fresh.readFileWithPrefix(_folder.path(), "ab-cd"), filled(4, 'p'));
  EXPECT_EQ(fresh.readFileWithPrefix(_folder.path(), "ab-cd.png"), filled(4, 'p'));
  // Literal and case-sensitive.
  EXPECT_TRUE(fresh.readFileWithPrefix(_folder.path(), "AB-cd").empty());
  EXPECT_TRUE(fresh.readFileWithPrefix(_folder.path(), "b-cd").empty());
  EXPECT_TRUE(fresh.readFileWithPrefix(_folder.path(), "ab-cd.png.x").empty());
}

TEST_F(PosixFileManagerTest, TheFolderIsListedOncePerGeneration) {
  PosixFileManager manager;
  // Even a read that finds nothing takes the listing, which is why the file added next stays
  // unseen.
  EXPECT_TRUE(manager.readFileWithPrefix(_folder.path(), "k").empty());
  // Added behind the file manager's back: not seen until a new generation.
  makeFile("k-outside", 5, 1000, 'o');
  EXPECT_TRUE(manager.readFileWithPrefix(_folder.path(), "k-outside").empty());
  // Its own writes are seen without listing again.
  manager.writeFile(_folder.path(), "k-written", text("mine"));
  // The prefix fits k-outside too, but that file is not in the listing yet, so the written one is
  // the answer.
  EXPECT_EQ(manager.readFileWithPrefix(_folder.path(), "k-"), text("mine"));

  PosixFileManager next;  // every file manager of the process starts over
  // The older manager sees the outside file as well: constructing next ended the listing for both.
  EXPECT_EQ(manager.readFileWithPrefix(_folder.path(), "k-outside"), filled(5, 'o'));
  EXPECT_EQ(next.readFileWithPrefix(_folder.path(), "k-outside"), filled(5, 'o'));
}

TEST_F(PosixFileManagerTest, DeleteWithPrefixRemovesEveryMatchAndForgetsThem) {
  // Three of the five match ab-x, among them ab-xy.png, as a prefix need not end at a dot.
  // AB-x.png differs in case and ab-y.png in its last letter.
  for (char const* name : {"ab-x.jpg", "ab-x", "ab-xy.png", "ab-y.png", "AB-x.png"}) {
    makeFile(name, 100, 1000);
  }
  PosixFileManager manager;
  manager.deleteFilesWithPrefix(_folder.path(), "ab-x");
  EXPECT_EQ(onDisk(), (std::set<std::string>{"ab-y.png", "AB-x.png"}));
  EXPECT_TRUE(manager.readFileWithPrefix(_folder.path(), "ab-x").empty());
  // The deleted files no longer count: the two left fit in 200 bytes.
  manager.trimDirectory(_folder.path(), 200);
  EXPECT_EQ(onDisk().size(), 2u);
  // Deleting in a missing folder or without a match does nothing.
  manager.deleteFilesWithPrefix(_folder.file("missing"), "ab");
  manager.deleteFilesWithPrefix(_folder.path(), "zz");
  EXPECT_EQ(onDisk().size(), 2u);
}

TEST_F(PosixFileManagerTest, ExactNamesMatchOnlyThemselves) {
  for (char const* name : {"ab-xy.jpg", "ab-x.png", "ab-x", "ab-x.jpg.old"}) {
    makeFile(name, 10, 1000);
  }
  PosixFileManager manager;
  // ab-x.jpg is the beginning of ab-x.jpg.old, and ab-x begins all four names, so matching by
  // prefix here would read or delete the wrong files.
  EXPECT_TRUE(manager.readFile(_folder.path(), "ab-x.jpg").empty());
  EXPECT_EQ(manager.readFile(_folder.path(), "ab-x.png"), filled(10, 'x'));
  manager.deleteFile(_folder.path(), "ab-x");
  manager.deleteFile(_folder.path(), "ab-x.jpg");  // none: nothing happens
  EXPECT_EQ(onDisk(), (std::set<std::string>{"ab-xy.jpg", "ab-x.png", "ab-x.jpg.old"}));
  // The deleted file no longer counts in a trim.
  manager.trimDirectory(_folder.path(), 30);
  // Three files of 10 bytes fit the limit of 30 exactly. If the deleted one still counted, the
  // total would be 40 and another would go.
  EXPECT_EQ(onDisk().size(), 3u);
  // Empty names are no file names.
  LogCapture log;
  EXPECT_TRUE(manager.readFile(_folder.path(), "").empty());
  manager.deleteFile(_folder.path(), "");
  // One line for the refused read and one for the refused delete.
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(onDisk().size(), 3u);
}

TEST_F(PosixFileManagerTest, RewritingAFileReplacesItAndCountsItOnce) {
  PosixFileManager manager;
  manager.writeFile(_folder.path(), "k.png", filled(100, 'a'));
  manager.writeFile(_folder.path(), "k.png", filled(50, 'b'));
  EXPECT_EQ(manager.readFileWithPrefix(_folder.path(), "k"), filled(50, 'b'));
  EXPECT_EQ(onDisk(), (std::set<std::string>{"k.png"}));  // no temporary left
  // Only the new size may count. Adding the replaced 100 bytes to the 50 would exceed the limit
  // and delete the file.
  manager.trimDirectory(_folder.path(), 50);
  EXPECT_EQ(onDisk(), (std::set<std::string>{"k.png"}));
  manager.writeFile(_folder.path(), "empty", std::vector<char>());
  EXPECT_EQ(contents("empty"), "");
}

TEST_F(PosixFileManagerTest, NamesThatWouldLeaveTheFolderAreRefusedWithALogLine) {
  // The manager works in a sub-folder, so that ../outside names a real file whose survival can be
  // checked.
  std::string const cache = _folder.file("cache");
  ASSERT_EQ(::mkdir(cache.c_str(), 0700), 0);
  std::ofstream(cache + "/keep", std::ios::binary) << "kept";
  std::ofstream(_folder.file("outside"), std::ios::binary) << "outside";
  PosixFileManager manager;

  // The last name is built with an explicit length, which keeps its embedded zero byte; as a plain
  // C string it would end after k.
  struct Case {
    std::string name;
    bool asPrefix;  // an empty prefix is fine; an empty file name is not
  } const cases[] = {{"", false},      {".", true},         {"..", true},
                     {"../outside", true}, {"a/b", true},   {"/tmp/x", true},
                     {std::string("k\0x", 3), true}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    manager.writeFile(cache, c.name, text("escaped"));
    // Each refused call logs one line: the write alone gives 1, and with the prefix read and the
    // prefix delete it is 3.
    std::size_t expectedLines = 1;
    if (c.asPrefix) {
      EXPECT_TRUE(manager.readFileWithPrefix(cache, c.name).empty());
      manager.deleteFilesWithPrefix(cache, c.name);
      expectedLines = 3;
    }
    EXPECT_EQ(log.lines().size(), expectedLines);
  }
  EXPECT_EQ(contents("outside"), "outside");
  EXPECT_EQ(onDisk(), (std::set<std::string>{"cache", "outside"}));
  std::ifstream kept(cache + "/keep");
  EXPECT_TRUE(kept.good());

  // No folder at all would mean the root folder: refused as well.
  std::string const rootName = "tulk-file-manager-test-" + std::to_string(::getpid());
  LogCapture log;
  manager.writeFile("", rootName, text("escaped"));
  manager.trimDirectory("", 0);
  EXPECT_EQ(::access(("/" + rootName).c_str(), F_OK), -1);
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(PosixFileManagerTest, AConcurrentReaderSeesTheOldFileOrTheWholeNewOne) {
  // The two versions differ in both length and byte, so a cut file shows by its size and a mixed
  // one by a stray byte.
  std::size_t const sizes[2] = {256 * 1024, 768 * 1024};
  char const bytes[2] = {'a', 'b'};
  PosixFileManager manager;
  manager.writeFile(_folder.path(), "cover.jpg", filled(sizes[0], bytes[0]));

  std::atomic<bool> done(false);
  // Counts finished reads. The wait after the last write asks for two more, because one may
  // already have been under way, while the second surely began after that write.
  std::atomic<int> reads(0);
  std::atomic<int> torn(0);
  // The reader opens the path itself and shares no lock with the manager, so the replacement has
  // to be whole on disk. A moment without the file would also count as torn, since the empty
  // result matches neither size.
  std::thread reader([&] {
    std::string const path = _folder.file("cover.jpg");
    while (!done.load()) {
      std::ifstream in(path, std::ios::binary);
      std::string const got((std::istreambuf_iterator<char>(in)), {});
      ++reads;
      bool whole = false;
      for (int i = 0; i < 2; ++i) {
        if (got.size() == sizes[i] &&
            std::all_of(got.begin(), got.end(), [&](char c) { return c == bytes[i]; })) {
          whole = true;
        }
      }
      if (!whole) ++torn;
    }
  });
  // Odd rounds write the large file of b, even ones the small file of a. Round 60 is even, so the
  // final contents are the a version checked below.
  for (int round = 1; round <= 60; ++round) {
    manager.writeFile(_folder.path(), "cover.jpg",
                      filled(sizes[round % 2], bytes[round % 2]));
  }
  // Let the reader look at least once more after the last write.
  int const seen = reads.load();
  while (reads.load() < seen + 2) std::this_thread::yield();
  done = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(contents("cover.jpg"), std::string(sizes[0], 'a'));
  EXPECT_EQ(onDisk(), (std::set<std::string>{"cover.jpg"}));
}

TEST_F(PosixFileManagerTest, AFailedWriteKeepsTheGoodFile) {
  PosixFileManager manager;
  manager.writeFile(_folder.path(), "k.png", filled(100, 'g'));

  // A file-size limit makes the write fail halfway, as a full disk would.
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays, so the old value can be restored without
  // privileges.
  small.rlim_cur = 4096;
  // Passing the limit raises SIGXFSZ, which by default ends the process. With the signal ignored,
  // the write call returns an error that the manager can handle.
  sighandler_t const previous = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  {
    // The limit applies to the whole process, so it is put back right after the one write it is
    // meant for.
    LogCapture log;
    manager.writeFile(_folder.path(), "k.png", filled(100000, 'h'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(log.lines().size(), 1u);
  }
  ::signal(SIGXFSZ, previous);

  EXPECT_EQ(contents("k.png"), std::string(100, 'g'));
  EXPECT_EQ(onDisk(), (std::set<std::string>{"k.png"}));  // the partial copy is gone
  EXPECT_EQ(manager.readFileWithPrefix(_folder.path(), "k"), filled(100, 'g'));
  manager.trimDirectory(_folder.path(), 100);  // still counted at its old size
  EXPECT_EQ(onDisk(), (std::set<std::string>{"k.png"}));

  // A folder that does not exist: nothing is written, nothing is listed.
  LogCapture log;
  manager.writeFile(_folder.file("missing"), "k.png", text("x"));
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(manager.readFileWithPrefix(_folder.file("missing"), "k").empty());
}

TEST_F(PosixFileManagerTest, OperationsFromSeveralThreadsOnOneFolder) {
  PosixFileManager manager;
  std::atomic<int> mismatches(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // The closing dash and the thread's number give each thread a prefix of its own, so its
      // reads and deletes never match another thread's file.
      std::string const key = "t" + std::to_string(t) + "-";
      for (int round = 0; round < 40; ++round) {
        // The length tells the rounds apart and the letter the threads, so stale bytes or another
        // thread's bytes both show as a mismatch.
        std::vector<char> const bytes = filled(1000 + round, char('a' + t));
        manager.writeFile(_folder.path(), key + "cover.png", bytes);
        if (manager.readFileWithPrefix(_folder.path(), key) != bytes) ++mismatches;
        // Happens in rounds 9, 19, 29 and 39. As 39 is the last round, each thread leaves nothing
        // behind.
        if (round % 10 == 9) manager.deleteFilesWithPrefix(_folder.path(), key);
        // At most four files of up to 1039 bytes exist, far below the limit. The trim runs
        // alongside the other operations but has nothing to delete.
        manager.trimDirectory(_folder.path(), 1000000);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  // Every thread deleted its file last.
  EXPECT_TRUE(onDisk().empty());
}

TEST_F(PosixFileManagerTest, ImageSizeReadsTheHeader) {
  PosixFileManager manager;
  // The PNG signature, the IHDR chunk's length and type, then width and height as big-endian
  // 32-bit numbers: 0, 0, 1, 0 is 256 and 0, 0, 0, 100 is 100. Nothing follows, so these 24 bytes
  // must be enough.
  std::vector<char> const png = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n',
                                 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                 0, 0, 1, 0, 0, 0, 0, 100};
  unsigned long width = 1;
  unsigned long height = 1;
  manager.imageSize(png, width, height);
  EXPECT_EQ(width, 256u);
  EXPECT_EQ(height, 100u);
  // The variables still hold 256 and 100 here, so unrecognised data must set both to zero rather
  // than leave them alone.
  manager.imageSize(text("not an image"), width, height);
  EXPECT_EQ(width, 0u);
  EXPECT_EQ(height, 0u);
}

}  // namespace
}  // namespace Tulk
