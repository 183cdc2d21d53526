// When the song table follows the playing song.
#include "gui/controls/playing_row_follower.h"

#include <gtest/gtest.h>

namespace Tulk {
namespace {

TEST(PlayingRowFollowerTest, TheScrollWheelHoldsTheJumpsBackUntilTheDelayOrAJump) {
  PlayingRowFollower follower;
  EXPECT_TRUE(follower.followsAt(1000.0));  // nothing held yet
  follower.noteUserScroll(100.0);
  // The delay of 25 s ends inclusively: 124.9 is still held back, 125.0 follows.
  struct Case {
    double now;
    bool follows;
  } const cases[] = {{100.0, false}, {124.9, false}, {125.0, true}, {300.0, true}};
  for (Case const& c : cases) EXPECT_EQ(follower.followsAt(c.now), c.follows) << c.now;
  // The wheel was noted at 100, so 101 would still be held back; jumped() forgets that scroll and
  // the table follows again at once.
  follower.jumped();
  EXPECT_TRUE(follower.followsAt(101.0));
}

TEST(PlayingRowFollowerTest, AStartJumpsUnlessTheUserMovedOrStartedItHimself) {
  PlayingRowFollower follower;
  follower.recordOrigin(380.0);
  // One unit away from the recorded 380 already counts as moved, and so does an unchanged origin
  // when showsPlayed is false.
  struct Case {
    double origin;
    bool showsPlayed;
    bool moved;
  } const cases[] = {{380.0, true, false}, {381.0, true, true}, {380.0, false, true}};
  for (Case const& c : cases)
    EXPECT_EQ(follower.userMoved(c.origin, c.showsPlayed), c.moved) << c.origin << c.showsPlayed;

  EXPECT_TRUE(follower.jumpsOnStart(false));
  EXPECT_FALSE(follower.jumpsOnStart(true));
  follower.skipNextJump();
  EXPECT_FALSE(follower.jumpsOnStart(false));  // the user's own start, once
  EXPECT_TRUE(follower.jumpsOnStart(false));
}

}  // namespace
}  // namespace Tulk
