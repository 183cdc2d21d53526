#include "gui/shell/launch_memory_release.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/model/sorted_song_array.h"
#include "tests/gui/table/table_fixture.h"

namespace Tulk {
namespace {

class LaunchMemoryReleaseTest : public ::testing::Test {
 protected:
  void SetUp() override { app = TableApp::install(); }

  // Lets the event loop run for a few quiet periods.
  static void idle() {
    waitFor([] { return false; }, 20 * kQuietMilliseconds);
  }

  static int const kQuietMilliseconds = 10;
  boost::shared_ptr<TableApp> app;
};

TEST_F(LaunchMemoryReleaseTest, ReleasesOnceWhenTheFilledLibraryHasBeenQuiet) {
  auto const library = boost::make_shared<SortedSongArray>();
  int releases = 0;
  LaunchMemoryRelease release(library, kQuietMilliseconds, [&] { ++releases; });
  idle();
  EXPECT_EQ(0, releases);  // an empty library is no launch burst
  EXPECT_FALSE(release.released());

  library->addEntries({SongEntry(tableSong("a", "One", "Ann"), "a")});
  ASSERT_TRUE(waitFor([&] { return releases > 0; }));
  EXPECT_TRUE(release.released());

  // Later changes, such as the service's pages, do not release again.
  library->addEntries({SongEntry(tableSong("b", "Two", "Bob"), "b")});
  idle();
  EXPECT_EQ(1, releases);
}

TEST_F(LaunchMemoryReleaseTest, ALibraryFilledBeforehandOrNoneAtAll) {
  int releases = 0;
  LaunchMemoryRelease filled(listOf({tableSong("a", "One", "Ann")}), kQuietMilliseconds,
                             [&] { ++releases; });
  ASSERT_TRUE(waitFor([&] { return releases > 0; }));

  LaunchMemoryRelease none(nullptr, kQuietMilliseconds, [&] { ++releases; });
  idle();
  EXPECT_EQ(1, releases);
  EXPECT_FALSE(none.released());
}

}  // namespace
}  // namespace Tulk
