// The columns of the song table: each is identified by the song key whose
// value it shows, with its header title, starting width, alignment and the
// kind of cell that draws it.
//
// Constant data; thread safety: read from any thread.
#ifndef TULK_GUI_TABLE_SONG_COLUMNS_H_
#define TULK_GUI_TABLE_SONG_COLUMNS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>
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

// Whether cells of this key show a whole number ("year", "track", "disc",
// "playCount"; empty for 0).
bool isNumberKey(std::string const& key);

// The largest number an edit of this key's cell may give: 9999 for "year",
// 999 for "track" and "disc"; 0 for a key that is not edited as a number.
std::uint64_t numberEditMaximum(std::string const& key);

// The number an edit of a number cell means: a whole number from 0 to the
// key's maximum (an empty text is 0, as a 0 shows empty); nothing for any
// other text or a key that is not edited as a number.
std::optional<std::uint64_t> numberFromEditText(std::string const& key, QString const& text);

// Whether an edit of a text cell may store this text: every song keeps a
// title, so an empty or all-blank "title" is refused (the other text
// fields may be emptied).
bool isAcceptedTextEdit(std::string const& key, QString const& text);

}  // namespace Tulk

#endif  // TULK_GUI_TABLE_SONG_COLUMNS_H_
