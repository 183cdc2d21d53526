// The song table as the playback controller needs it: the selection, the
// vertical scroll position, the rows' geometry and a reload that marks the
// playing row. The table's rows are the entries of the application
// object's current playlist, in order.
#ifndef TULK_APP_CONTROLS_PLAYING_TABLE_H_
#define TULK_APP_CONTROLS_PLAYING_TABLE_H_

#include <cstdint>

namespace Tulk {

class IPlayingTable {
 public:
  virtual ~IPlayingTable() {}
  // The first selected row, or -1.
  virtual std::int64_t selectedRow() const = 0;
  virtual double scrollOrigin() const = 0;
  virtual void scrollTo(double y, bool animate) = 0;
  virtual double rowTop(std::int64_t row) const = 0;
  virtual double rowHeight(std::int64_t row) const = 0;
  virtual double viewportHeight() const = 0;
  virtual void reload() = 0;
};

// The scroll origin that centres a row vertically when possible.
inline double centredScrollOrigin(double rowTop, double rowHeight, double viewportHeight) {
  double const y = rowTop + (rowHeight - viewportHeight) / 2.0;
  return y < 0.0 ? 0.0 : y;
}

}  // namespace Tulk

#endif  // TULK_APP_CONTROLS_PLAYING_TABLE_H_
