// The plain-text file a broadcasting tool reads to show what plays: exactly
// three lines, "Title: ", "Artist: " and "Album: " with the playing song's
// values, each ended by a line feed, in UTF-8 without a byte-order mark.
//
// Every write goes to a temporary file in the same folder that is then
// renamed over the file, so a reader sees the earlier or the new content,
// never a truncated or half-written one. A line break inside a value would
// add a line: it becomes a space. A failed write is logged; the next call
// tries again.
//
// Thread safety: one instance per file, used from one thread.
#ifndef TULK_GUI_DESKTOP_NOW_PLAYING_FILE_H_
#define TULK_GUI_DESKTOP_NOW_PLAYING_FILE_H_

#include <string>

namespace Tulk {

class NowPlayingFile {
 public:
  explicit NowPlayingFile(std::string const& path);

  // "<data folder>/Nicecast/NowPlaying.txt".
  static std::string pathInDataFolder(std::string const& dataFolder);
  // The three lines for these values.
  static std::string contents(std::string const& title, std::string const& artist,
                              std::string const& album);

  // Creates the missing folders and replaces the file; false (and a log
  // line) when that failed.
  bool write(std::string const& title, std::string const& artist, std::string const& album);

  std::string const& path() const { return _path; }

 private:
  std::string const _path;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_NOW_PLAYING_FILE_H_
