/*
 * Checks what sharing the current song puts on the clipboard. The first test runs ShareManager
 * against a recording clipboard and an art stash whose deliveries it controls; the second puts
 * text and an image on the real desktop clipboard and reads them back through Qt.
 */
#include "gui/desktop/share_manager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

#include "gui/desktop/clipboard.h"
#include "tests/gui/controls/controls_doubles.h"

namespace Tulk {
namespace {

class RecordingClipboard : public IClipboard {
 public:
  void put(std::string const& t, QImage const& i) override {
    ++puts;
    text = t;
    image = i;
  }
  int puts = 0;
  std::string text;
  QImage image;
};

TEST(ShareManagerTest, SharesTheSentenceAndTheArtWhenItHasArrived) {
  Base::initGlobalLocale();
  boost::shared_ptr<SettableArtStash> const stash = boost::make_shared<SettableArtStash>();
  RecordingClipboard clipboard;
  ShareManager manager(clipboard, [stash]() -> boost::shared_ptr<AlbumArtStash> { return stash; });

  // No song has been set yet, so share must report false and leave the clipboard untouched.
  EXPECT_FALSE(manager.share());
  EXPECT_EQ(0, clipboard.puts);

  struct Case {
    char const* name;
    char const* artist;
    bool artArrived;
    char const* text;
  };
  Case const cases[] = {
      {"art not there yet", "Singer", false,
       "I am listening to Singer - Song via Tulk tulk.corvel.com"},
      {"art shown already", "Singer", true,
       "I am listening to Singer - Song via Tulk tulk.corvel.com"},
      {"empty artist", "", false, "I am listening to  - Song via Tulk tulk.corvel.com"},
  };
  int n = 0;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh id for each case (song0, song1, song2) keeps art delivered for one song from being
    // found for the next.
    std::string const id = "song" + std::to_string(n++);
    boost::shared_ptr<FakeSong> const song =
        FakeSong::create(id, {{"title", "Song"}, {"artist", c.artist}});
    // The art is requested before the delivery below, which looks its promise up by the song's id.
    stash->artForSong(song, 0);
    if (c.artArrived) stash->promises[id]->deliver(pngPaintable(Qt::green));
    manager.setSong(song);
    EXPECT_TRUE(manager.share());
    EXPECT_EQ(c.text, clipboard.text);
    // Missing art does not stop the share: the text still goes out, with a null image.
    EXPECT_EQ(c.artArrived, !clipboard.image.isNull());
  }
}

TEST(ShareManagerTest, TheDesktopClipboardHoldsTextAndImage) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "no X display";
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  // The temporary QtClipboard is destroyed at the end of this statement, so the contents must
  // outlive it.
  QtClipboard().put("shared text", image);
  QMimeData const* const data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(nullptr, data);
  EXPECT_EQ(QStringLiteral("shared text"), data->text());
  EXPECT_TRUE(data->hasImage());
}

}  // namespace
}  // namespace Tulk
