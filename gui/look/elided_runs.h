// A line of text in runs of their own font and colour (a now-playing line:
// the title, or the artist and the album in two colours), and the same
// line cut to a width with an ellipsis, so that a long line shows its
// start and says that more follows instead of being cut at both ends.
//
// Thread safety: pure functions (the fonts' metrics are read-only).
#ifndef TULK_GUI_LOOK_ELIDED_RUNS_H_
#define TULK_GUI_LOOK_ELIDED_RUNS_H_

#include <vector>

#include <QColor>
#include <QFont>
#include <QString>

namespace Tulk {

struct TextRun {
  QString text;
  QFont font;
  // Invalid: the colour of whoever draws the line.
  QColor color;
};

// The width of the runs side by side.
double runsWidth(std::vector<TextRun> const& runs);

// The runs as they fit in width: all of them unchanged when they fit;
// otherwise the runs that fit whole, then the first one that does not, cut
// and ending in an ellipsis ("…"), and nothing after it. A run that fits
// whole but leaves no room for the ellipsis is the one cut. A width too
// small for the ellipsis leaves no run.
std::vector<TextRun> elideRuns(std::vector<TextRun> const& runs, double width);

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_ELIDED_RUNS_H_
