/*
 * Shows a label whose text dims while the mouse is over the text of any field, and which ends in
 * an ellipsis when too long. Mouse events pass through mouseAt or mouseGone to the shared
 * _hoverGroup, which answers by calling setHighlighted on every joined field. Painting splits the
 * text into runs and leaves it to QLabel when they fit, else draws the elided runs itself. Fields
 * join the group on construction and must leave it on destruction, since it holds bare pointers.
 */
#include "gui/look/highlighting_text_field.h"

#include <algorithm>
#include <vector>

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTimer>

namespace Tulk {

// The fields of the program, and which of them the mouse is over.
class HighlightingTextField::HoverGroup {
 public:
  void join(HighlightingTextField* field) { _fields.push_back(field); }
  // Also unhovers the field, telling the others when that changes anything.
  void leave(HighlightingTextField* field) {
    // The field leaves _fields before the announcement, which therefore never calls a field under
    // destruction.
    _fields.erase(std::remove(_fields.begin(), _fields.end(), field), _fields.end());
    if (unhover(field)) announce();
  }
  void setHovered(HighlightingTextField* field, bool hovered) {
    // Mouse moves repeat this call; removing the field first keeps it in _hovered at most once.
    unhover(field);
    if (hovered) _hovered.push_back(field);
    announce();
  }

 private:
  bool unhover(HighlightingTextField* field) {
    auto const end = std::remove(_hovered.begin(), _hovered.end(), field);
    bool const was = end != _hovered.end();
    _hovered.erase(end, _hovered.end());
    return was;
  }
  // Every field, in the order they were made, hears whether any is hovered.
  void announce() const {
    bool const any = !_hovered.empty();
    // A copy is walked, so a field that joins or leaves meanwhile does not invalidate the loop.
    std::vector<HighlightingTextField*> const fields = _fields;
    for (HighlightingTextField* field : fields) field->setHighlighted(any);
  }

  std::vector<HighlightingTextField*> _fields;
  std::vector<HighlightingTextField*> _hovered;
};

HighlightingTextField::HoverGroup HighlightingTextField::_hoverGroup;

namespace {

// The alpha factor of hovered text (ThemedGeometry::highlightColorFrom).
constexpr double kHighlightOpacity = 0.6;

}  // namespace

HighlightingTextField::HighlightingTextField(QWidget* parent) : QLabel(parent) {
  // Without tracking, moves arrive only while a button is held, and hovering could not follow the
  // text's edges.
  setMouseTracking(true);
  setTextInteractionFlags(Qt::NoTextInteraction);
  _hoverGroup.join(this);
  // Every field starts not hovered.
  QTimer::singleShot(0, this, &HighlightingTextField::mouseGone);
}

HighlightingTextField::~HighlightingTextField() { _hoverGroup.leave(this); }

QRectF HighlightingTextField::textRect() const {
  QString plain = text();
  if (Qt::mightBeRichText(plain) && textFormat() != Qt::PlainText) {
    QTextDocument document;
    document.setHtml(plain);
    plain = document.toPlainText();
  }
  // Capped at the field's width and then centred: 80 pixels of text in a field of 200 cover 60 to
  // 140.
  double const width = std::min<double>(QFontMetricsF(font()).horizontalAdvance(plain), this->width());
  return QRectF((this->width() - width) / 2, 0, width, height());
}

std::vector<TextRun> HighlightingTextField::runs() const {
  QString const content = text();
  if (textFormat() == Qt::PlainText ||
      (textFormat() == Qt::AutoText && !Qt::mightBeRichText(content))) {
    return {TextRun{content, font(), QColor()}};
  }
  QTextDocument document;
  document.setDefaultFont(font());
  document.setHtml(content);
  std::vector<TextRun> found;
  // Blocks are joined without a separator, since the runs are measured and drawn as one line.
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
      QTextFragment const fragment = it.fragment();
      if (!fragment.isValid()) continue;
      QTextCharFormat const format = fragment.charFormat();
      QColor const color = format.hasProperty(QTextFormat::ForegroundBrush)
                               ? format.foreground().color()
                               : QColor();
      // Rich text writes a no-break space for "&nbsp;".
      QString words = fragment.text();
      words.replace(QChar::Nbsp, QLatin1Char(' '));
      // The fragment's own font properties over the field's font.
      found.push_back(TextRun{words, format.font().resolve(font()), color});
    }
  }
  return found;
}

std::vector<TextRun> HighlightingTextField::shownRuns() const {
  return elideRuns(runs(), contentsRect().width());
}

void HighlightingTextField::paintEvent(QPaintEvent* event) {
  std::vector<TextRun> const whole = runs();
  QRect const area = contentsRect();
  // Text that fits keeps QLabel's own drawing, with its alignment; the code below starts at the
  // left edge.
  if (runsWidth(whole) <= area.width()) {
    QLabel::paintEvent(event);
    return;
  }
  // Too wide: from the start, as far as it goes, then the ellipsis.
  std::vector<TextRun> const shown = elideRuns(whole, area.width());
  QPainter painter(this);
  double ascent = 0;
  double descent = 0;
  for (TextRun const& run : shown) {
    QFontMetricsF const metrics(run.font);
    ascent = std::max(ascent, metrics.ascent());
    descent = std::max(descent, metrics.descent());
  }
  // The largest ascent and descent give all runs one baseline: height 20, ascent 11 and descent 3
  // put it 14 below the top.
  double const baseline = area.top() + (area.height() - ascent - descent) / 2 + ascent;
  double x = area.left();
  QColor const standard = palette().color(foregroundRole());
  for (TextRun const& run : shown) {
    painter.setFont(run.font);
    painter.setPen(run.color.isValid() ? run.color : standard);
    painter.drawText(QPointF(x, baseline), run.text);
    x += QFontMetricsF(run.font).horizontalAdvance(run.text);
  }
}

void HighlightingTextField::mouseAt(QPointF const& point) {
  // Being inside the label is not enough: beside the text, or with empty text, the field counts as
  // not hovered.
  _hoverGroup.setHovered(this, !text().isEmpty() && textRect().contains(point));
}

void HighlightingTextField::mouseGone() { _hoverGroup.setHovered(this, false); }

void HighlightingTextField::setHighlighted(bool highlight) {
  // The group announces on every mouse move, so an unchanged state returns here before a new
  // effect is made.
  if (highlight == _highlighted) return;
  _highlighted = highlight;
  if (highlight) {
    // Text only, so drawing it at 0.6 opacity is each colour at 0.6 of its
    // alpha; the text itself is left as it is.
    QGraphicsOpacityEffect* const effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(kHighlightOpacity);
    setGraphicsEffect(effect);
  } else {
    // The label owns its effect; setting null deletes it.
    setGraphicsEffect(nullptr);
  }
}

void HighlightingTextField::enterEvent(QEnterEvent* event) {
  QLabel::enterEvent(event);
  mouseAt(event->position());
}

void HighlightingTextField::mouseMoveEvent(QMouseEvent* event) {
  QLabel::mouseMoveEvent(event);
  mouseAt(event->position());
}

void HighlightingTextField::leaveEvent(QEvent* event) {
  QLabel::leaveEvent(event);
  mouseGone();
}

void HighlightingTextField::mousePressEvent(QMouseEvent* event) {
  // Any button counts, anywhere in the field; the press is accepted even with no text, so it does
  // not reach the parent.
  event->accept();
  if (!text().isEmpty()) emit clicked();
}

}  // namespace Tulk
