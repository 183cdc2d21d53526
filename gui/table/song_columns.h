// The columns of the song table: each is identified by the song key whose
// value it shows, with its header title, starting width, alignment and the
// kind of cell that draws it.
//
// Constant data; thread safety: read from any thread.
#ifndef TULK_GUI_TABLE_SONG_COLUMNS_H_
#define TULK_GUI_TABLE_SONG_COLUMNS_H_

#include <string>
#include <vector>

#include <Qt>

namespace Tulk {

struct SongColumn {
  enum Kind {
    kText,      // the cell's value as text
    kLink,      // text that highlights under the pointer and offers a search
    kPlaying,   // the speaker image on the playing row ("#")
    kRating,    // the thumbs icon, clicked to change the rating
    kInstant,   // the faint instant-mix icon
  };
  std::string identifier;
  char const* title;
  int width;
  Qt::Alignment alignment;
  Kind kind;
};

// Every column in its starting order; the "#" column first.
std::vector<SongColumn> const& songColumns();

// The index of the column with this identifier, -1 when none.
int songColumnIndex(std::string const& identifier);

// Whether a click on a cell of this key may open the "Search for" menu.
bool isLinkKey(std::string const& key);

}  // namespace Tulk

#endif  // TULK_GUI_TABLE_SONG_COLUMNS_H_
