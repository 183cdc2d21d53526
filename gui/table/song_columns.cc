/*
 * Holds the song table's column list and the rules keyed by the same identifiers: which cells link
 * to a search, which show numbers and what an edit may store. Callers turn an identifier into a
 * place in the list with songColumnIndex. The key tests compare with literals of their own, so a
 * new or renamed column has to be considered in each of them too.
 */
#include "gui/table/song_columns.h"

namespace Tulk {

std::vector<SongColumn> const& songColumns() {
  Qt::Alignment const left = Qt::AlignLeft | Qt::AlignVCenter;
  Qt::Alignment const right = Qt::AlignRight | Qt::AlignVCenter;
  Qt::Alignment const centre = Qt::AlignCenter;
  // Built on the first call and shared by later ones, so the returned reference stays valid
  // afterwards.
  static std::vector<SongColumn> const columns = {
      {"position", "#", 24, centre, SongColumn::kPlaying},
      {"title", "Title", 240, left, SongColumn::kText},
      {"durationMillis", "Time", 58, right, SongColumn::kText},
      {"artist", "Artist", 170, left, SongColumn::kLink},
      {"album", "Album", 190, left, SongColumn::kLink},
      {"albumArtist", "Album Artist", 150, left, SongColumn::kLink},
      {"genre", "Genre", 110, left, SongColumn::kText},
      {"year", "Year", 46, right, SongColumn::kText},
      {"track", "Track", 46, right, SongColumn::kText},
      {"disc", "Disc", 40, right, SongColumn::kText},
      {"rating", "Rating", 48, left, SongColumn::kRating},
      {"playCount", "Plays", 46, right, SongColumn::kText},
      {"creationDate", "Date Added", 130, left, SongColumn::kText},
      {"lastPlayed", "Last Played", 130, left, SongColumn::kText},
      {"currentInstant", "Mix", 34, left, SongColumn::kInstant},
  };
  return columns;
}

int songColumnIndex(std::string const& identifier) {
  std::vector<SongColumn> const& columns = songColumns();
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].identifier == identifier) return static_cast<int>(i);
  return -1;
}

bool isLinkKey(std::string const& key) {
  return key == "artist" || key == "album" || key == "albumArtist";
}

bool isNumberKey(std::string const& key) {
  return key == "year" || key == "playCount" || key == "track" || key == "disc";
}

// "playCount" passes isNumberKey but gets 0 here, so play counts show as numbers while
// numberFromEditText refuses every edit of them.
std::uint64_t numberEditMaximum(std::string const& key) {
  if (key == "year") return 9999;
  if (key == "track" || key == "disc") return 999;
  return 0;
}

std::optional<std::uint64_t> numberFromEditText(std::string const& key, QString const& text) {
  std::uint64_t const maximum = numberEditMaximum(key);
  if (maximum == 0) return std::nullopt;
  QString const trimmed = text.trimmed();
  if (trimmed.isEmpty()) return 0;
  // Digits only: no sign, no spaces inside, no other notation.
  for (QChar c : trimmed)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  bool ok = false;
  // Digits alone can still overflow 64 bits, which ok reports. For "track", "0012" gives 12 and
  // "1000" gives nothing.
  qulonglong const number = trimmed.toULongLong(&ok);
  if (!ok || number > maximum) return std::nullopt;
  return number;
}

bool isAcceptedTextEdit(std::string const& key, QString const& text) {
  return key != "title" || !text.trimmed().isEmpty();
}

}  // namespace Tulk
