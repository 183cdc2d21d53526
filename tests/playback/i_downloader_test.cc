/*
 * Checks how setTotalSize() treats a size that is already set, using a subclass whose overrides
 * are mere stubs.
 */
#include "core/contracts/i_downloader.h"

#include <gtest/gtest.h>

namespace Tulk {
namespace {

class SizeOnly : public IDownloader {
 public:
  int availableFrom(int) override { return 0; }
  void access(int, boost::function<void(char const*, int)> const&) override {}
  bool isFinished() override { return false; }
  int hasFailed() override { return 0; }
  void start() override {}
};

TEST(IDownloaderTest, TheFirstSizeLearnedStaysUnlessForced) {
  SizeOnly download;
  EXPECT_EQ(0, download.totalSize());
  download.setTotalSize(50, false);
  download.setTotalSize(100, false);
  EXPECT_EQ(50, download.totalSize());
  download.setTotalSize(100, true);
  EXPECT_EQ(100, download.totalSize());
  // A forced 0 puts the size back to not yet learned, so the unforced 70 that follows is accepted.
  download.setTotalSize(0, true);
  download.setTotalSize(70, false);
  EXPECT_EQ(70, download.totalSize());
}

}  // namespace
}  // namespace Tulk
