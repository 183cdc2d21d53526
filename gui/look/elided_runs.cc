#include "gui/look/elided_runs.h"

#include <QFontMetricsF>

namespace Tulk {

namespace {

QString const kEllipsis(QChar(0x2026));

double widthOf(QString const& text, QFont const& font) {
  return QFontMetricsF(font).horizontalAdvance(text);
}

// The longest start of text that fits in width followed by the ellipsis
// (never half a surrogate pair, no spaces before the ellipsis), with the
// ellipsis; empty when not even the ellipsis fits.
QString cutWithEllipsis(QString const& text, QFont const& font, double width) {
  QFontMetricsF const metrics(font);
  if (metrics.horizontalAdvance(kEllipsis) > width) return QString();
  // The widths of the starts grow with their length: search for the last
  // one that fits.
  int fits = 0;
  int tooLong = text.size() + 1;
  while (tooLong - fits > 1) {
    int const middle = (fits + tooLong) / 2;
    if (metrics.horizontalAdvance(text.left(middle) + kEllipsis) <= width)
      fits = middle;
    else
      tooLong = middle;
  }
  if (fits > 0 && text.at(fits - 1).isHighSurrogate()) --fits;
  while (fits > 0 && text.at(fits - 1).isSpace()) --fits;
  return text.left(fits) + kEllipsis;
}

}  // namespace

double runsWidth(std::vector<TextRun> const& runs) {
  double width = 0;
  for (TextRun const& run : runs) width += widthOf(run.text, run.font);
  return width;
}

std::vector<TextRun> elideRuns(std::vector<TextRun> const& runs, double width) {
  if (runsWidth(runs) <= width) return runs;
  std::vector<TextRun> shown;
  double left = width;
  for (TextRun const& run : runs) {
    double const whole = widthOf(run.text, run.font);
    if (whole + widthOf(kEllipsis, run.font) <= left) {
      shown.push_back(run);
      left -= whole;
      continue;
    }
    TextRun cut = run;
    cut.text = cutWithEllipsis(run.text, run.font, left);
    if (!cut.text.isEmpty()) shown.push_back(cut);
    break;
  }
  return shown;
}

}  // namespace Tulk
