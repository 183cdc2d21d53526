// How every kind of song stores text: spaces trimmed at both ends (tabs
// kept), and names given a lower-cased companion for sorting and searching.
#ifndef TULK_TESTS_MODEL_SONG_TEXT_CASES_H_
#define TULK_TESTS_MODEL_SONG_TEXT_CASES_H_

namespace Tulk {

struct SongTextCase {
  char const* key;
  char const* value;
  char const* stored;
  char const* companionKey;  // empty: the key has none
  char const* companion;
};

inline SongTextCase const kSongTextCases[] = {
    {"artist", "  The Example Band  ", "The Example Band", "artistNorm", "the example band"},
    {"title", "\tIntro ", "\tIntro", "titleNorm", "\tintro"},
    {"albumArtist", "Various", "Various", "albumArtistNorm", "various"},
    {"album", "   ", "", "albumNorm", ""},
    {"album", "\xc3\x89T\xc3\x89", "\xc3\x89T\xc3\x89", "albumNorm", "\xc3\xa9t\xc3\xa9"},
    {"genre", " Rock ", "Rock", "", ""},
};

}  // namespace Tulk

#endif  // TULK_TESTS_MODEL_SONG_TEXT_CASES_H_
