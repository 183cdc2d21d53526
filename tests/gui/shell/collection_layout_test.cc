// What the area beside the sidebar shows for each current playlist, and
// when the keyboard moves to it.
#include "gui/shell/collection_layout.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "tests/gui/albums/album_doubles.h"
#include "tests/gui/sidebar/sidebar_doubles.h"

namespace Tulk {
namespace {

TEST(CollectionLayoutTest, TheBrowserForGroupingsTheSongsOtherwiseAndTheKeyboardOnlyOnAChange) {
  auto const albums = boost::make_shared<GroupedStub>();
  auto const artists = boost::make_shared<GroupedStub>();
  auto const plain = boost::make_shared<StubPlaylist>("p", "Plain");
  auto const chosen = boost::make_shared<GroupedStub>();
  // Chosen before the layout sees the playlist, so its step expects the strip, 150 + 30 = 180,
  // instead of the full 800.
  chosen->setSelectedGrouping(grouping("Blue"));
  using F = CollectionArrangement;
  struct Step {
    char const* name;
    boost::shared_ptr<IPlaylist> current;
    bool albumView;
    double divider;
    F::Focus focus;
  };
  // The order matters: the expected focus depends on the step before. Albums twice in a row gives
  // FocusAlbumBrowser and then KeepFocus, and a null playlist gives KeepFocus at the start but
  // FocusSongTable after a playlist.
  Step const steps[] = {
      {"nothing current", nullptr, false, 0, F::KeepFocus},
      {"a grouped playlist: the browser fills the area", albums, true, 800, F::FocusAlbumBrowser},
      {"the same again: the keyboard stays", albums, true, 800, F::KeepFocus},
      {"another grouped one", artists, true, 800, F::FocusAlbumBrowser},
      {"a grouping chosen: a strip of the cell size + 30", chosen, true, 150 + 30,
       F::FocusAlbumBrowser},
      {"a playlist without groupings: the songs alone", plain, false, 0, F::FocusSongTable},
      {"the same again", plain, false, 0, F::KeepFocus},
      {"none after one", nullptr, false, 0, F::FocusSongTable},
  };
  // One layout serves all the steps, since a fresh one for each could not tell a repeated playlist
  // from a new one.
  CollectionLayout layout;
  for (Step const& step : steps) {
    SCOPED_TRACE(step.name);
    CollectionArrangement const arranged = layout.arrange(step.current, 150, 800);
    EXPECT_EQ(arranged.albumViewVisible, step.albumView);
    EXPECT_EQ(arranged.divider, step.divider);
    EXPECT_EQ(arranged.focus, step.focus);
    EXPECT_EQ(arranged.browserPlaylist, step.albumView ? step.current : nullptr);
  }
}

TEST(CollectionLayoutTest, ThePlaylistArrangedLastIsNotKeptAlive) {
  CollectionLayout layout;
  auto playlist = boost::make_shared<GroupedStub>();
  boost::weak_ptr<IPlaylist> const watched = playlist;
  // The returned arrangement is dropped at once. Kept in a variable, its browserPlaylist could
  // hold the playlist and spoil the check below.
  layout.arrange(playlist, 100, 800);
  playlist.reset();
  EXPECT_TRUE(watched.expired());
  // The new playlist may get the address of the one just freed, yet it has to count as a change
  // and move the keyboard.
  EXPECT_EQ(layout.arrange(boost::make_shared<GroupedStub>(), 100, 800).focus,
            CollectionArrangement::FocusAlbumBrowser);
}

}  // namespace
}  // namespace Tulk
