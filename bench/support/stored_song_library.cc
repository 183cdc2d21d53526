/*
 * Generates a song list from a fixed seed. It first builds pools of artist and album names, then
 * makes each song by picking an album and deriving most shared fields from that album's index, so
 * songs of one album agree with each other. Each song is wrapped in a SongEntry once its values
 * are set.
 */
#include "bench/support/stored_song_library.h"

#include <cstdint>
#include <random>
#include <string>

#include <boost/make_shared.hpp>

#include "core/base/global_locale.h"
#include "core/model/persistent_song.h"
#include "core/store/managed_object.h"

namespace Tulk {
namespace {

// A library song: a stored record's attributes, read through the store.
class RecordSong : public PersistentSong {
 public:
  // Each song gets its own managed object, under a "Song" description that declares no attributes
  // or relationships.
  RecordSong()
      : PersistentSong(boost::make_shared<Base::ManagedObject>(
            Base::EntityDescription("Song", {}, {}))) {}
  // Does nothing, so setting values on these songs needs no database.
  void save() override {}
  boost::shared_ptr<ISession> session() const override { return {}; }
  boost::shared_ptr<IPlaybackData> playbackData() const override { return {}; }
};

// Returns count words joined by single spaces; words must not be empty, as its size is the
// divisor.
std::string pick(std::mt19937& random, std::vector<std::string> const& words, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += words[random() % words.size()];
  }
  return text;
}

}  // namespace

std::vector<SongEntry> makeStoredSongLibrary(std::size_t count) {
  Base::initGlobalLocale();
  std::mt19937 random(42);
  std::vector<std::string> const words = {
      "love", "night", "Heart", "fire", "Blue", "dream", "Road", "river", "gold",
      "Summer", "rain", "shadow", "light", "Song", "dance", "Moon", "city", "Star",
      "caf\xc3\xa9", "Bj\xc3\xb6rk", "M\xc3\xbcller", "se\xc3\xb1or", "\xc3\x89t\xc3\xa9",
      "wild", "echo", "ocean", "Glass", "paper", "silver", "Thunder", "beat", "it"};
  std::vector<std::string> const articles = {"", "", "", "The ", "A ", "the "};
  std::vector<std::string> const genres = {"Rock", "Pop", "Jazz", "Hip-Hop", "Classical",
                                           "Electronic", "Folk", "Metal", "Soul", "Blues"};
  std::vector<std::string> artists, albums;
  for (int i = 0; i < 3000; ++i)
    artists.push_back(articles[random() % articles.size()] + pick(random, words, 1 + random() % 2));
  for (int i = 0; i < 5000; ++i) albums.push_back(pick(random, words, 1 + random() % 3));
  std::vector<SongEntry> list;
  std::uint64_t const start = 1400000000ULL * 1000000;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t const album = random() % albums.size();
    boost::shared_ptr<ISong> song(new RecordSong());
    song->setString("id", "song-" + std::to_string(i));
    song->setString("title", pick(random, words, 1 + random() % 4));
    // The album index fixes artist, genre, album artist and year. Index 4321 gives artist 1321,
    // genre 1 ("Pop"), album artist 30247 % 3000 = 247, and year 1961.
    song->setString("artist", artists[album % artists.size()]);
    song->setString("album", albums[album]);
    song->setString("genre", genres[album % genres.size()]);
    song->setString("albumArtist", artists[(album * 7) % artists.size()]);
    song->setUint("year", 1960 + album % 60);
    song->setUint("track", 1 + random() % 14);
    song->setUint("disc", 1 + random() % 2);
    song->setUint("durationMillis", 120000 + random() % 240000);
    // Adds a whole number of seconds below 3,650 days, scaled to microseconds. The product exceeds
    // 32 bits, hence the 64-bit arithmetic.
    song->setUint("creationDate",
                  start + (static_cast<std::uint64_t>(random()) % 315360000ULL) * 1000000);
    list.push_back(SongEntry(song));
  }
  return list;
}

}  // namespace Tulk
