/*
 * Writes a 10,000-byte file through the environment into a scratch folder, opens it for random
 * access and compares a table of reads with the string it was written from. Then it tries to open
 * a file that was never written.
 */
#include "core/store/pread_env.h"

#include <memory>
#include <string>

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

namespace {

// Reads through the environment give the file's bytes at any offset, stop
// at its end, and name a missing file as not found, as LevelDB's own do.
TEST(PreadEnvTest, ReadsRangesOfAFile) {
  boost::filesystem::path const folder =
      boost::filesystem::temp_directory_path() /
      boost::filesystem::unique_path("tulk-pread-%%%%-%%%%");
  boost::filesystem::create_directories(folder);
  leveldb::Env* const env = Base::PreadEnv::instance();
  std::string contents;
  // The pattern repeats every 26 bytes, which does not divide 4096, so a read from the wrong block
  // shows: offset 4099 holds 'r' (4099 % 26 = 17), offset 3 holds 'd'.
  for (int i = 0; i < 10000; ++i) contents += static_cast<char>('a' + i % 26);
  std::string const name = (folder / "000001.ldb").string();
  ASSERT_TRUE(leveldb::WriteStringToFile(env, contents, name).ok());

  leveldb::RandomAccessFile* opened = nullptr;
  ASSERT_TRUE(env->NewRandomAccessFile(name, &opened).ok());
  // The environment hands ownership of the opened file to the caller.
  std::unique_ptr<leveldb::RandomAccessFile> file(opened);
  struct Case {
    std::uint64_t offset;
    std::size_t size;
    std::string expected;
  } const cases[] = {
      {0, 5, "abcde"},
      {4096 + 3, 4, contents.substr(4099, 4)},
      {0, contents.size(), contents},
      {9998, 10, contents.substr(9998)},  // runs past the end
      {10000, 4, ""},
      {20000, 4, ""},
  };
  for (Case const& c : cases) {
    // The result may point into scratch, so scratch must outlive the comparison.
    std::string scratch(c.size, '\0');
    leveldb::Slice result;
    ASSERT_TRUE(file->Read(c.offset, c.size, &result, &scratch[0]).ok()) << c.offset;
    EXPECT_EQ(c.expected, result.ToString()) << c.offset;
  }

  leveldb::RandomAccessFile* missing = nullptr;
  leveldb::Status const status =
      env->NewRandomAccessFile((folder / "000002.ldb").string(), &missing);
  EXPECT_TRUE(status.IsNotFound()) << status.ToString();
  EXPECT_EQ(nullptr, missing);
  file.reset();
  boost::filesystem::remove_all(folder);
}

}  // namespace
