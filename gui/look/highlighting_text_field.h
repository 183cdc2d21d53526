// A text field (the now-playing lines) that highlights while the mouse is
// over its text, together with every other such field: while the mouse is
// over the text of any of them, all show their text at 0.6 of its colours'
// alpha (highlightColorFrom); when it leaves, all show it as before. The
// text counts as centred in the field. A press on a field with text reports
// clicked() and goes no further, so the text is never selected.
//
// Text wider than the field shows from its start, cut with an ellipsis
// (elided_runs.h), each run in its own font and colour; text that fits is
// centred as a label draws it.
//
// The fields belong to one hover group, a static member of the class that
// lives from before main() to after it: every field joins it when made and
// leaves it when destroyed, the group keeps which of them the mouse is over,
// and every change of that is told to all fields, each of which then
// highlights or not.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_LOOK_HIGHLIGHTING_TEXT_FIELD_H_
#define TULK_GUI_LOOK_HIGHLIGHTING_TEXT_FIELD_H_

#include <vector>

#include <QLabel>

#include "gui/look/elided_runs.h"

namespace Tulk {

class HighlightingTextField : public QLabel {
  Q_OBJECT

 public:
  explicit HighlightingTextField(QWidget* parent = nullptr);
  ~HighlightingTextField() override;

  bool isHighlighted() const { return _highlighted; }
  // Where the text counts as being, in the field's coordinates.
  QRectF textRect() const;
  // The text in runs of one font and colour each (a rich text's fragments,
  // a plain text as one run), whole.
  std::vector<TextRun> runs() const;
  // The runs as the field shows them: cut to its width when too wide.
  std::vector<TextRun> shownRuns() const;

 signals:
  void clicked();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The mouse at point (field coordinates): over the text or not.
  void mouseAt(QPointF const& point);
  void mouseGone();
  void setHighlighted(bool highlight);

  class HoverGroup;
  static HoverGroup _hoverGroup;

  bool _highlighted = false;
};

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_HIGHLIGHTING_TEXT_FIELD_H_
