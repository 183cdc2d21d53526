// Doubles for the playback controls' tests: a player that records the
// calls made to it and lets a test publish its values, a song list over a
// vector, a song table with settable geometry, a view that keeps what it was
// told, and an album-art stash whose promises a test fills.
#ifndef TULK_TESTS_GUI_CONTROLS_CONTROLS_DOUBLES_H_
#define TULK_TESTS_GUI_CONTROLS_CONTROLS_DOUBLES_H_

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <QBuffer>
#include <QImage>
#include <boost/make_shared.hpp>

#include "gui/controls/i_controls_view.h"
#include "gui/controls/playback_actions.h"
#include "gui/controls/playing_table.h"
#include "core/contracts/album_art_stash.h"
#include "core/app/bitmap_image.h"
#include "core/contracts/promised_image.h"
#include "core/base/global_locale.h"
#include "core/model/basic_playlist.h"
#include "core/model/song_array.h"
#include "core/model/i_player.h"
#include "tests/support/fake_app.h"
#include "tests/support/fake_song.h"

namespace Tulk {

// Transport calls are kept as text in the order they came, while state goes out through the
// signals inherited from IPlayer. The rating calls do nothing, and shuffle and repeat leave no
// entry in the list.
class RecordingPlayer : public IPlayer {
 public:
  void previous() override { calls.push_back("previous"); }
  void playPause() override {
    calls.push_back("playPause");
    // The new state is the opposite of the last published one, so two presses end where they
    // began. A test can set the starting state with publishPlaying.
    _playing.signal(!_playing.lastValue());
  }
  void next() override { calls.push_back("next"); }
  void cycleRating(boost::shared_ptr<ISong> const&) override {}
  void cyclePlayedSongRating() override {}
  // std::to_string writes six decimals, so seek(0.5f) is recorded as "seek 0.500000".
  void seek(float ratio) override { calls.push_back("seek " + std::to_string(ratio)); }
  // The modes are published, as the player does; tests read them there.
  void setShuffle(bool on) override { _shuffle.signal(on); }
  void setRepeat(Repeat mode) override { _repeat.signal(mode); }
  void playEntry(boost::shared_ptr<IPlaylist> const& playlist, SongEntry const& entry) override {
    calls.push_back("playEntry " + entry.entryId());
    // The playlist is set before the song is signalled, so a receiver that looks up the playlist
    // on hearing of the song finds the one that belongs to it. The playing state follows last.
    _playedPlaylist = playlist;
    _playedSong.signal(entry);
    _playing.signal(true);
  }

  // The call is recorded but the playing state stays as it was; a test that needs it to change
  // publishes that itself.
  void stopPlayingFrom(boost::shared_ptr<ISession> const&) override {
    calls.push_back("stopPlayingFrom");
  }

  // The publish methods stand for changes that come from the player itself, so they add nothing to
  // the recorded calls.
  void publishPlaying(bool playing) { _playing.signal(playing); }
  void publishPlayed(boost::shared_ptr<IPlaylist> const& playlist, SongEntry const& entry) {
    _playedPlaylist = playlist;
    _playedSong.signal(entry);
  }
  void publishRatio(float ratio) { _ratio.signal(ratio); }

  std::vector<std::string> calls;
};

// Filter, sort and refresh requests are ignored, so the entries stay in the order the test gave
// them and row numbers can be written out by hand.
class VectorSongArray : public ISongArray {
 public:
  std::uint64_t count() const override { return _entries.size(); }
  bool contains(SongEntry const& entry) const override { return indexOf(entry) >= 0; }
  SongEntry entryAt(std::uint64_t index) const override {
    // An index at or past the end gives a default entry instead of reading outside the vector.
    return index < _entries.size() ? _entries[index] : SongEntry();
  }
  std::int64_t indexOf(SongEntry const& entry) const override {
    // A linear search that gives the first match when an entry occurs twice, and -1 when it is
    // absent. contains() relies on that -1.
    auto const found = std::find(_entries.begin(), _entries.end(), entry);
    return found == _entries.end() ? -1 : found - _entries.begin();
  }
  void refresh() override {}
  void setFilterPredicate(SongPredicate const&) override {}
  void setSortDescriptors(SortDescriptors const&) override {}
  std::vector<SongEntry> allEntries() const override { return _entries; }
  std::vector<SongEntry> entriesCopy() const override { return _entries; }
  Base::Connector<Base::EventSignal> changedSignal() override { return Base::connector(_changed); }
  SongEntryRange entries() const override { return SongEntryRange(_entries); }

  // Replaces the entries and announces the change.
  void setEntries(std::vector<SongEntry> const& entries) {
    // The vector is replaced before the signal, so a receiver that reads the array at once sees
    // the new rows.
    _entries = entries;
    _changed.signal();
  }

 private:
  std::vector<SongEntry> _entries;
  Base::EventSignal _changed;
};

// Songs "s0".."s<n-1>" titled "Title i" by "Artist i" on "Album i".
inline std::vector<SongEntry> makeEntries(int n) {
  std::vector<SongEntry> entries;
  for (int i = 0; i < n; ++i) {
    std::string const index = std::to_string(i);
    // The ids and texts follow from the index, so a test can name what it expects without reading
    // the entry: index 2 is "s2", "Title 2". All songs last 200000 ms, which is 3:20. With n at 0
    // the list is empty.
    entries.push_back(SongEntry(FakeSong::create(
        "s" + index,
        {{"title", "Title " + index}, {"artist", "Artist " + index}, {"album", "Album " + index}},
        {{"durationMillis", 200000}})));
  }
  return entries;
}

// Rows 20 high, a viewport 100 high.
class FakeTable : public IPlayingTable {
 public:
  std::int64_t firstSelectedRow() const override { return selected; }
  double scrollOrigin() const override { return origin; }
  // The origin jumps at once even when animation is asked for; the flag is just recorded beside
  // the position. The position is not limited to the rows there are, so a test sees exactly what
  // was asked.
  void scrollTo(double y, bool animate) override {
    origin = y;
    scrolls.push_back(std::make_pair(y, animate));
  }
  // Row 7 starts at 140. With the origin at 0, the viewport of 100 shows rows 0 to 4 in full.
  double rowTop(std::int64_t row) const override { return 20.0 * static_cast<double>(row); }
  double rowHeight(std::int64_t) const override { return 20.0; }
  double viewportHeight() const override { return 100.0; }
  void repaintRows() override { ++repaints; }

  std::int64_t selected = -1;
  double origin = 0.0;
  std::vector<std::pair<double, bool>> scrolls;
  int repaints = 0;
};

// A setter overwrites its field, so a test sees the latest value but not how often or in what
// order the setters ran. The controller is kept as a plain pointer that the view does not own.
class RecordingView : public IControlsView {
 public:
  void setController(PlaybackControlsController* given) override { controller = given; }
  void setPlayState(bool on) override { playState = on; }
  void setTransportImages(TransportImages const& i) override { images = i; }
  void setTransportEnabled(bool enabled) override { transportEnabled = enabled; }
  void setPositionRatio(double r) override { ratio = r; }
  void setElapsed(std::string const& text) override { elapsed = text; }
  void setRemaining(std::string const& text) override { remaining = text; }
  void setShuffleState(bool on) override { shuffle = on; }
  void setRepeatState(int state) override { repeat = state; }
  void setNowPlayingLines(NowPlayingLines const& l) override { lines = l; }
  void setAlbumArt(QImage const& image) override { art = image; }
  int albumArtSize() const override { return 72; }
  void setVolumeValue(int value) override { volume = value; }

  PlaybackControlsController* controller = nullptr;
  bool playState = false;
  TransportImages images;
  bool transportEnabled = false;
  double ratio = 0.0;
  std::string elapsed;
  std::string remaining;
  bool shuffle = false;
  int repeat = 0;
  NowPlayingLines lines;
  QImage art;
  // Starting at -1 lets a test tell a volume of 0 that was set from one that was never set.
  int volume = -1;
};

class SettablePromise : public PromisedImage {
 public:
  // The test chooses when the image arrives, so it can check the state both before and after.
  void deliver(Image const& image) { _image = image; }
};

// Hands out one promise per song id and remembers the sizes asked for.
class SettableArtStash : public AlbumArtStash {
 public:
  boost::shared_ptr<PromisedImage> art(std::string const&, std::string const&, std::string const&,
                                       std::string const&, long) override {
    // Lookups by text give a null promise and are not recorded; art comes from artForSong alone.
    return boost::shared_ptr<PromisedImage>();
  }
  boost::shared_ptr<PromisedImage> artForSong(boost::shared_ptr<ISong> const& song,
                                              long size) override {
    // A null song returns before its size is recorded, so the list of sizes counts requests for
    // real songs.
    if (!song) return boost::shared_ptr<PromisedImage>();
    sizes.push_back(size);
    // The reference points into the map, where a new id starts as a null pointer, so the
    // assignment below stores the promise for later requests. The size is not part of the key:
    // asking for one song at two sizes gives the same promise, and a single deliver() reaches both
    // holders.
    boost::shared_ptr<SettablePromise>& promise = promises[song->id()];
    if (!promise) promise = boost::make_shared<SettablePromise>();
    return promise;
  }

  std::map<std::string, boost::shared_ptr<SettablePromise>> promises;
  std::vector<long> sizes;
};

// A PNG of the given colour as the core hands out downloaded art.
inline boost::shared_ptr<Gui::IPaintable> pngPaintable(QColor const& colour, int side = 8) {
  // The format has no alpha, so the picture is opaque, and PNG loses nothing, so the decoded
  // pixels can be compared with the colour exactly.
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return boost::make_shared<Gui::BitmapImage>(bytes.begin(), bytes.end());
}

// Records the transport presses; isPlaying follows the presses.
class RecordingActions : public IPlaybackActions {
 public:
  // Play toggles, while pause and stop both leave the state off and differ just in the recorded
  // press. Next, previous and jump do not change it.
  void togglePlay() override {
    presses.push_back("togglePlay");
    playing = !playing;
  }
  void pausePlayback() override {
    presses.push_back("pause");
    playing = false;
  }
  void stopPlayback() override {
    presses.push_back("stop");
    playing = false;
  }
  void next() override { presses.push_back("next"); }
  void prev() override { presses.push_back("prev"); }
  void jumpToSong() override { presses.push_back("jumpToSong"); }
  bool isPlaying() const override { return playing; }
  int volume() const override { return volumeValue; }
  // Volume, shuffle and repeat are stored without a press, so the list holds nothing but transport
  // actions.
  void setVolume(int value) override { volumeValue = value; }
  bool shuffle() const override { return shuffleOn; }
  void setShuffle(bool on) override { shuffleOn = on; }
  int repeat() const override { return repeatMode; }
  void setRepeat(int mode) override { repeatMode = mode; }

  std::vector<std::string> presses;
  bool playing = false;
  int volumeValue = 100;
  bool shuffleOn = false;
  int repeatMode = 0;
};

// The fake application object with a RecordingPlayer and a current playlist
// "shown" over a VectorSongArray.
class ControlsApp : public FakeApp {
 public:
  ControlsApp()
      : recordingPlayer(boost::make_shared<RecordingPlayer>()),
        shownArray(boost::make_shared<VectorSongArray>()),
        shown(boost::make_shared<BasicPlaylist>(boost::weak_ptr<ISession>(), "Shown", "shown",
                                                shownArray)) {}

  // A new app is installed on each call, so the recorded calls and rows start empty. The concrete
  // type is returned so that a test can reach the recording player and the array behind the shown
  // playlist.
  static boost::shared_ptr<ControlsApp> install() {
    Base::initGlobalLocale();
    boost::shared_ptr<ControlsApp> const app = boost::make_shared<ControlsApp>();
    IApp::setInstance(app);
    return app;
  }

  boost::shared_ptr<IPlayer> player() override { return recordingPlayer; }

  boost::shared_ptr<RecordingPlayer> const recordingPlayer;
  // This has to stay declared before the playlist below: members are initialised in the order of
  // declaration, and the playlist is built from this array.
  boost::shared_ptr<VectorSongArray> const shownArray;
  boost::shared_ptr<BasicPlaylist> const shown;
};

}  // namespace Tulk

#endif  // TULK_TESTS_GUI_CONTROLS_CONTROLS_DOUBLES_H_
