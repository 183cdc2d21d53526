#include "standin/demo_account.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "standin/standin_lastfm.h"

namespace Standin {

namespace {

char const* const kGenres[] = {"Ambient", "Blues", "Chamber", "Dub", "Electro", "Folk",
                               "Jazz",    "Pop",   "Rock",    "Soul"};
char const* const kFirst[] = {"Amber", "Blue",  "Cedar", "Dawn",  "Ember", "Fable",
                              "Glass", "Harbor", "Iris", "Juniper", "Kite", "Lumen"};
char const* const kSecond[] = {"Orchard", "Parade", "Quarry", "Rivers", "Signals",
                               "Tides",   "Union",  "Valley", "Wires"};
char const* const kWords[] = {"Morning", "Static", "Paper",  "Silver", "Window", "Garden",
                              "Echo",    "Motion", "Cinder", "Lantern", "Meadow", "Signal",
                              "Hollow",  "North",  "Velvet", "Drift",  "Copper", "Harbour"};
// The catalogue's own artists and words, so a search finds songs the
// library does not have.
char const* const kCatalogueArtists[] = {"The Night Rivers", "Summer Ensemble", "Gold Coast Trio",
                                         "Rain Society",     "Fire Lanterns",   "Low Tide Choir",
                                         "Marble Lights",    "Orbit Company"};
char const* const kCatalogueWords[] = {"River", "Night", "Summer", "Rain",  "Fire",  "Gold",
                                       "Blue",  "Road",  "Stone",  "Heart", "Waves", "Light"};

// Takes the array by reference so that N is deduced; an array passed as a pointer does not compile
// here, where a sizeof division would give a wrong length.
template <typename T, std::size_t N>
std::size_t count(T const (&)[N]) {
  return N;
}

// What the songs of one album share.
struct DemoAlbum {
  std::string artist;
  std::string artistId;
  std::string genre;
  std::string title;
  std::string id;
  std::string artUrl;
  unsigned year;
};

// Copies the album's shared fields into one song. The track index counts from 0 and the stored
// number from 1; the duration is left alone, since it is known only once serveDemoAccount has the
// clips.
ServiceSong songOn(DemoAlbum const& album, std::string const& id, std::string const& title,
                   int track) {
  ServiceSong song;
  song.id = id;
  song.title = title;
  song.artist = album.artist;
  song.albumArtist = album.artist;
  song.album = album.title;
  song.genre = album.genre;
  song.albumId = album.id;
  song.artistId = album.artistId;
  song.artUrl = album.artUrl;
  song.track = unsigned(track + 1);
  song.disc = 1;
  song.year = album.year;
  return song;
}

// Two different words; the first 18 x 17 indices give different pairs, so
// albums have titles of their own (albums group by title).
std::string wordPair(std::size_t index) {
  std::size_t const words = count(kWords);
  std::size_t const first = index % words;
  // The offset from first runs from 1 to 17, so second never lands on first. Index 0 gives
  // "Morning Static"; index 18 has first 0 again but offset 2, which gives "Morning Paper".
  std::size_t const second = (first + 1 + (index / words) % (words - 1)) % words;
  return std::string(kWords[first]) + " " + kWords[second];
}

// FNV-1a over the bytes, relying on unsigned wrap-around. It picks genres and cover colours, so
// changing it changes both for the whole demo. Reading through unsigned char keeps bytes above
// 0x7f from being sign-extended.
std::uint32_t hash(std::string const& text) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

// The CRC that PNG puts after each chunk, computed bit by bit without a table.
std::uint32_t crc32(std::string const& bytes) {
  std::uint32_t crc = 0xffffffffu;
  for (unsigned char c : bytes) {
    crc ^= c;
    // The term 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
    // polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xffffffffu;
}

// Most significant byte first, as PNG and the zlib trailer need: 200 becomes 00 00 00 c8.
void put32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((value >> shift) & 0xff));
}

// Appends one PNG chunk. The length counts the data alone while the CRC covers type and data,
// which is why both are joined in body first. type must point to at least four characters.
void chunk(std::string& png, char const* type, std::string const& data) {
  put32(png, std::uint32_t(data.size()));
  std::string body = std::string(type, 4) + data;
  png += body;
  put32(png, crc32(body));
}

// zlib data with the image rows in stored (uncompressed) blocks.
std::string zlibStored(std::string const& raw) {
  std::string out("\x78\x01", 2);
  std::size_t at = 0;
  // Testing at the end lets empty input still produce one block marked as last, which a deflate
  // stream needs. A stored block holds at most 65535 bytes, so the 120200 bytes of a 200 pixel
  // cover become blocks of 65535 and 54665.
  do {
    std::size_t const n = std::min<std::size_t>(65535, raw.size() - at);
    bool const last = at + n == raw.size();
    out.push_back(last ? 1 : 0);
    // The block's length and then its complement, both low byte first, unlike the big-endian
    // numbers elsewhere in the PNG.
    out.push_back(char(n & 0xff));
    out.push_back(char(n >> 8));
    out.push_back(char(~n & 0xff));
    out.push_back(char((~n >> 8) & 0xff));
    out.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  // Adler-32 of the uncompressed bytes, which closes the zlib data. Reducing at every step keeps
  // both sums below 65521, so neither can overflow.
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put32(out, (b << 16) | a);
  return out;
}

}  // namespace

std::string coverPng(std::string const& album, int size) {
  std::uint32_t const h = hash(album);
  // Each channel takes seven different bits of the hash and lies between 40 and 167.
  int const r1 = 40 + int(h & 0x7f), g1 = 40 + int((h >> 7) & 0x7f), b1 = 40 + int((h >> 14) & 0x7f);
  // The second colour lies between 172 and 235, so it is lighter than the first in each channel:
  // 40 gives 235 and 167 gives 172.
  int const r2 = 255 - r1 / 2, g2 = 255 - g1 / 2, b2 = 255 - b1 / 2;
  int const rings = 3 + int((h >> 21) % 5);
  std::string raw;
  // Each row is one filter byte followed by three bytes a pixel.
  raw.reserve(std::size_t(size) * (size * 3 + 1));
  for (int y = 0; y < size; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < size; ++x) {
      int const dx = x - size / 2, dy = y - size / 2;
      // Grows with the squared distance from the centre, so the rings get thinner outwards. With
      // size 200 and rings 3, the middle of the left edge has 10000 * 12 / 10001, which is ring
      // 11.
      int const ring = int((dx * dx + dy * dy) * rings * 4 / (size * size / 4 + 1));
      // Even rings are light. Beyond ring rings * 2, every second diagonal band of x + y flips
      // that choice, which breaks the outer rings into a pattern.
      bool const light = (ring % 2 == 0) != ((x + y) * 8 / size % 2 == 0 && ring > rings * 2);
      int const t = y * 255 / size;
      // Light pixels have the flat second colour. Dark ones fade down the image from the first
      // colour towards a third of the second: with r1 40 and r2 235, red goes from 40 in the top
      // row to 78 in the bottom row at size 200.
      raw.push_back(char(light ? r2 : (r1 * (255 - t) + r2 * t / 3) / 255));
      raw.push_back(char(light ? g2 : (g1 * (255 - t) + g2 * t / 3) / 255));
      raw.push_back(char(light ? b2 : (b1 * (255 - t) + b2 * t / 3) / 255));
    }
  }
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  put32(header, std::uint32_t(size));
  put32(header, std::uint32_t(size));
  // The explicit length is needed because the text contains zero bytes, at which a plain C string
  // would end.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", zlibStored(raw));
  chunk(png, "IEND", std::string());
  return png;
}

DemoAccount makeDemoAccount(std::string const& host, std::size_t clips, int artists,
                            int albumsPerArtist, int tracksPerAlbum) {
  DemoAccount account;
  // Albums were added over the last two years, a few in the last weeks, as
  // in a library people keep adding to ("creationDate" is in microseconds).
  std::int64_t const now = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  std::int64_t const day = std::int64_t(24) * 3600 * 1000000;
  std::size_t n = 0;
  for (int a = 0; a < artists; ++a) {
    // The a / 12 term shifts the second word each time the first words start over, so artist 0 is
    // "Amber Orchard" and artist 12 "Amber Signals". Names repeat only from artist 108 on.
    std::string const artist = std::string(kFirst[a % count(kFirst)]) + " " +
                               kSecond[(a / count(kFirst) + a) % count(kSecond)];
    // Chosen from the artist's name, so all albums of one artist share a genre.
    std::string const genre = kGenres[hash(artist) % count(kGenres)];
    for (int b = 0; b < albumsPerArtist; ++b) {
      std::string const albumId = "album-" + std::to_string(a) + "-" + std::to_string(b);
      std::string const cover = "/art/" + albumId + ".png";
      account.covers.push_back(std::make_pair(albumId, cover));
      DemoAlbum const album{artist, "artist-" + std::to_string(a), genre,
                            wordPair(std::size_t(a * albumsPerArtist + b)), albumId,
                            "//" + host + cover, unsigned(1968 + (a * 3 + b * 5) % 56)};
      // n runs on across albums and artists, which keeps song ids unique and equal to the song's
      // index in account.songs.
      for (int t = 0; t < tracksPerAlbum; ++t, ++n) {
        ServiceSong song = songOn(album, "demo-" + std::to_string(n),
                                  wordPair(n * 7 + 3) + (t % 3 == 2 ? " (Live)" : ""), t);
        // The test for 11 comes first, so song 407, a multiple of both 11 and 37, is rated 5 and
        // song 37 is rated 1.
        song.rating = n % 11 == 0 ? 5 : (n % 37 == 0 ? 1 : 0);
        std::int64_t const albumIndex = a * albumsPerArtist + b;
        // Album 0 was added 1 day ago, album 1 54 days ago, and none more than 700 days ago. Each
        // track is a second later than the one before, so an album's songs keep their order when
        // sorted by date.
        song.otherFields["creationDate"] =
            Json::Int64(now - (albumIndex * 53 % 700 + 1) * day + t * std::int64_t(1000000));
        account.songs.push_back(song);
        // Stays parallel to account.songs. With no clips the index is 0, which avoids a division
        // by zero; serveDemoAccount then never reads it.
        account.clipOfSong.push_back(clips ? n % clips : 0);
      }
    }
  }
  // Plays the part n has for the library: 8 artists with 3 albums of 10 tracks make c run from 0
  // to 239.
  std::size_t c = 0;
  for (std::size_t a = 0; a < count(kCatalogueArtists); ++a) {
    std::string const artist = kCatalogueArtists[a];
    std::string const genre = kGenres[hash(artist) % count(kGenres)];
    for (int b = 0; b < 3; ++b) {
      std::string const albumId = "Bcat" + std::to_string(a) + "x" + std::to_string(b);
      std::string const cover = "/art/" + albumId + ".png";
      account.covers.push_back(std::make_pair(albumId, cover));
      DemoAlbum const album{artist, "Acat" + std::to_string(a), genre,
                            std::string(kCatalogueWords[(a * 5 + b * 7) % count(kCatalogueWords)]) +
                                " " + kWords[(a * 3 + b * 13) % count(kWords)],
                            albumId, "//" + host + cover, unsigned(1975 + (a * 7 + b * 3) % 50)};
      for (int t = 0; t < 10; ++t, ++c) {
        ServiceSong const song =
            songOn(album, "Tcat" + std::to_string(c),
                   std::string(kCatalogueWords[(c * 7 + 3) % count(kCatalogueWords)]) + " " +
                       kWords[(c * 11 + t) % count(kWords)],
                   t);
        account.catalogue.push_back(song);
        account.clipOfCatalogueSong.push_back(clips ? (c * 3 + 1) % clips : 0);
        // Picks songs 5, 29, 53 and so on up to 221, ten in all.
        if (c % 24 == 5) account.thumbedUpCatalogueSongs.push_back(c);
      }
    }
  }
  char const* const lists[] = {"Morning Commute", "Focus", "Sunday Kitchen", "Road Trip",
                               "Late Night"};
  for (std::size_t p = 0; p < count(lists); ++p) {
    DemoAccount::Playlist playlist;
    playlist.id = "demo-playlist-" + std::to_string(p);
    playlist.name = lists[p];
    // Songs from all over the library in no library order, as people make
    // playlists (613 is prime: no song comes twice unless the library's size
    // is a multiple of it).
    std::size_t const size = account.songs.size();
    // The five playlists have 25 to 45 songs, or the whole library when it is smaller; an empty
    // library gives empty playlists. With 2400 songs the first list takes songs 0, 613, 1226, 1839
    // and then 52, as 2452 wraps round.
    for (std::size_t k = 0; size > 0 && k < std::min<std::size_t>(size, 25 + p * 5); ++k)
      playlist.songIds.push_back(account.songs[(p * 17 + k * 613) % size].id);
    account.playlists.push_back(playlist);
  }
  account.stations = {{"demo-station-0", "Jazz Radio"},
                      {"demo-station-1", "Amber Orchard Radio"},
                      {"demo-station-2", "Quiet Evening"}};
  return account;
}

void serveDemoAccount(DemoAccount const& account, std::vector<DemoClip> const& clips,
                      Server& server, MusicService& service, LastFm& lastFm) {
  // A copy, because the account is const and the durations still have to be filled in.
  std::vector<ServiceSong> songs = account.songs;
  for (std::size_t c = 0; c < clips.size(); ++c)
    service.addClip("demo-clip-" + std::to_string(c), clips[c].bytes, 2);
  // Durations must be set before setLibrary is given the songs. Without clips the loop is skipped,
  // so the indexes in clipOfSong are not followed into an empty list.
  for (std::size_t i = 0; i < songs.size() && !clips.empty(); ++i) {
    std::size_t const clip = account.clipOfSong[i];
    songs[i].durationMillis = clips[clip].durationMillis;
    service.useClip(songs[i].id, "demo-clip-" + std::to_string(clip));
  }
  service.setLibrary(songs, 1000);
  std::vector<ServiceSong> catalogue = account.catalogue;
  for (std::size_t i = 0; i < catalogue.size() && !clips.empty(); ++i) {
    std::size_t const clip = account.clipOfCatalogueSong[i];
    catalogue[i].durationMillis = clips[clip].durationMillis;
    service.useClip(catalogue[i].id, "demo-clip-" + std::to_string(clip));
  }
  service.setCatalogue(catalogue);
  // Without a list of its own the stand-in would answer with the whole
  // catalogue, unrated, as a station does.
  std::vector<ServiceSong> thumbedUp;
  for (std::size_t index : account.thumbedUpCatalogueSongs) {
    // Taken from the local catalogue rather than the account's, so these songs carry the durations
    // set above. The rating of 5 goes on the copy alone.
    thumbedUp.push_back(catalogue[index]);
    thumbedUp.back().rating = 5;
  }
  service.setThumbsUp(thumbedUp);
  for (DemoAccount::Playlist const& playlist : account.playlists)
    service.addPlaylist(playlist.id, playlist.name, playlist.songIds);
  for (auto const& station : account.stations) service.addStation(station.first, station.second);
  std::string const base = server.baseUrl();
  for (std::size_t i = 0; i < account.covers.size(); ++i) {
    // The colours come from the album id, not its title, so albums with the same title still get
    // covers of their own.
    std::string const png = coverPng(account.covers[i].first, 200);
    server.serveBytes(account.covers[i].second, png, "image/png");
  }
  // Last.fm's album images for the same albums.
  for (std::size_t i = 0; i < songs.size(); i += 10) {
    std::string const cover = base + "/art/" + songs[i].albumId + ".png";
    lastFm.addAlbum(songs[i].artist, songs[i].album, {{"large", cover}, {"extralarge", cover}});
  }
}

}  // namespace Standin
