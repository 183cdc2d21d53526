// The clipboard type of songs dragged from the song table onto playlists:
// the entry ids of the dragged rows, one per line, UTF-8.
#ifndef TULK_GUI_COMMON_SONG_MIME_H_
#define TULK_GUI_COMMON_SONG_MIME_H_

namespace Tulk {

inline constexpr char kSongMimeType[] = "application/x-com.corvel.tulk.song";

}  // namespace Tulk

#endif  // TULK_GUI_COMMON_SONG_MIME_H_
