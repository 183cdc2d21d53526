// The song table as the playback controller needs it: the selection, the
// vertical scroll position, the rows' geometry, a repaint that marks the
// playing row and the list the rows show.
#ifndef TULK_GUI_CONTROLS_PLAYING_TABLE_H_
#define TULK_GUI_CONTROLS_PLAYING_TABLE_H_

#include <cstdint>
#include <optional>

#include <boost/shared_ptr.hpp>

namespace Tulk {

class ISongArray;

class IPlayingTable {
 public:
  virtual ~IPlayingTable() {}
  // The first selected row in table order, or -1: the row Play and
  // Return start.
  virtual std::int64_t firstSelectedRow() const = 0;
  virtual double scrollOrigin() const = 0;
  virtual void scrollTo(double y, bool animate) = 0;
  virtual double rowTop(std::int64_t row) const = 0;
  virtual double rowHeight(std::int64_t row) const = 0;
  virtual double viewportHeight() const = 0;
  // Repaints the rows (the playing row's mark moved).
  virtual void repaintRows() = 0;
  // The list whose entries are the rows, when the table knows it (it may
  // still show the previous playlist's list for a moment after the current
  // playlist changed); nothing: the current playlist's list.
  virtual std::optional<boost::shared_ptr<ISongArray>> shownList() const { return std::nullopt; }
};

// The scroll origin that centres a row vertically when possible.
inline double centredScrollOrigin(double rowTop, double rowHeight, double viewportHeight) {
  double const y = rowTop + (rowHeight - viewportHeight) / 2.0;
  return y < 0.0 ? 0.0 : y;
}

}  // namespace Tulk

#endif  // TULK_GUI_CONTROLS_PLAYING_TABLE_H_
