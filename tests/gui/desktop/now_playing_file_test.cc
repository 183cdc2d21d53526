/*
 * Checks the now-playing text file by writing it through NowPlayingFile and reading it back from
 * disk. The tests cover the exact bytes after successive writes, what a concurrent reader sees
 * during rewrites, and recovery after a failed write. Each works in a temporary folder of its own.
 */
#include "gui/desktop/now_playing_file.h"

#include <atomic>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Tulk {
namespace {

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
// which the concurrent reader below counts as torn.
std::string readFile(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(NowPlayingFileTest, HoldsExactlyTheThreeLinesAfterEveryWrite) {
  QTemporaryDir data;
  NowPlayingFile file(NowPlayingFile::pathInDataFolder(data.path().toStdString()));
  EXPECT_EQ(data.path().toStdString() + "/Nicecast/NowPlaying.txt", file.path());
  struct Case {
    char const* name;
    char const* title;
    char const* artist;
    char const* album;
    char const* expected;
  };
  // One object writes all the cases in turn, so a longer earlier text must leave nothing behind.
  // CR and LF become a space each, hence two between A and B, while the three bytes between X and
  // Y become one.
  Case const cases[] = {
      {"a song", "Song", "Singer", "Record", "Title: Song\nArtist: Singer\nAlbum: Record\n"},
      {"after a stop", "", "", "", "Title: \nArtist: \nAlbum: \n"},
      {"UTF-8", "Kéké \xe2\x98\x83", "Bj\xc3\xb6rk", "",
       "Title: Kéké \xe2\x98\x83\nArtist: Bj\xc3\xb6rk\nAlbum: \n"},
      {"line breaks stay inside their line", "One\nTwo", "A\r\nB", "X\xe2\x80\xa8Y",
       "Title: One Two\nArtist: A  B\nAlbum: X Y\n"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(file.write(c.title, c.artist, c.album));
    EXPECT_EQ(c.expected, readFile(file.path()));
  }
}

TEST(NowPlayingFileTest, AReaderNeverSeesAHalfWrittenFile) {
  QTemporaryDir data;
  NowPlayingFile file(NowPlayingFile::pathInDataFolder(data.path().toStdString()));
  std::string const longTitle(20000, 'x');
  std::set<std::string> const valid = {NowPlayingFile::contents(longTitle, "A", "B"),
                                       NowPlayingFile::contents("Short", "C", "D")};
  // The file must exist before the reader starts, or its first read could come back empty and
  // count as torn.
  ASSERT_TRUE(file.write("Short", "C", "D"));
  std::atomic<bool> done(false);
  std::atomic<int> reads(0);
  std::atomic<int> torn(0);
  std::thread reader([&]() {
    while (!done) {
      std::string const seen = readFile(file.path());
      if (!valid.count(seen)) ++torn;
      ++reads;
    }
  });
  // Even rounds write the 20000-character title and odd ones the short, so a partial or mixed file
  // would match neither valid text.
  for (int i = 0; i < 300; ++i) {
    bool const big = i % 2 == 0;
    file.write(big ? longTitle : "Short", big ? "A" : "C", big ? "B" : "D");
  }
  done = true;
  reader.join();
  // Without a single read, the zero torn count would prove nothing.
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(0, torn.load());
}

TEST(NowPlayingFileTest, AFailedWriteIsReportedAndTheNextOneTriesAgain) {
  QTemporaryDir data;
  std::string const folder = data.path().toStdString() + "/Nicecast";
  // A file where the folder should be.
  std::ofstream(folder) << "in the way";
  NowPlayingFile file(NowPlayingFile::pathInDataFolder(data.path().toStdString()));
  EXPECT_FALSE(file.write("Song", "Singer", "Record"));
  ASSERT_EQ(0, std::remove(folder.c_str()));
  // The same object is used again, so this also shows that a failure is not remembered.
  EXPECT_TRUE(file.write("Song", "Singer", "Record"));
  EXPECT_EQ("Title: Song\nArtist: Singer\nAlbum: Record\n", readFile(file.path()));
}

}  // namespace
}  // namespace Tulk
