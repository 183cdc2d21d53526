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

namespace {

// The fields the mouse is over; a field may be listed more than once.
std::vector<HighlightingTextField*>& hoverList() {
  static std::vector<HighlightingTextField*> fields;
  return fields;
}

void removeAll(HighlightingTextField* field) {
  std::vector<HighlightingTextField*>& list = hoverList();
  list.erase(std::remove(list.begin(), list.end(), field), list.end());
}

// Announces a change of the hover list to every field.
class HoverAnnouncer : public QObject {
  Q_OBJECT

 public:
  static HoverAnnouncer& instance() {
    static HoverAnnouncer* announcer = new HoverAnnouncer;
    return *announcer;
  }
  void announce() { emit topTextHighlighted(); }

 signals:
  void topTextHighlighted();
};

// The alpha factor of hovered text (ThemedGeometry::highlightColorFrom).
constexpr double kHighlightOpacity = 0.6;

}  // namespace

HighlightingTextField::HighlightingTextField(QWidget* parent) : QLabel(parent) {
  setMouseTracking(true);
  setTextInteractionFlags(Qt::NoTextInteraction);
  connect(&HoverAnnouncer::instance(), &HoverAnnouncer::topTextHighlighted, this,
          &HighlightingTextField::followHoverList);
  // Every field starts not hovered.
  QTimer::singleShot(0, this, &HighlightingTextField::mouseGone);
}

HighlightingTextField::~HighlightingTextField() {
  std::size_t const before = hoverList().size();
  removeAll(this);
  if (hoverList().size() != before) HoverAnnouncer::instance().announce();
}

QRectF HighlightingTextField::textRect() const {
  QString plain = text();
  if (Qt::mightBeRichText(plain) && textFormat() != Qt::PlainText) {
    QTextDocument document;
    document.setHtml(plain);
    plain = document.toPlainText();
  }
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
  removeAll(this);
  if (!text().isEmpty() && textRect().contains(point)) hoverList().push_back(this);
  HoverAnnouncer::instance().announce();
}

void HighlightingTextField::mouseGone() {
  removeAll(this);
  HoverAnnouncer::instance().announce();
}

void HighlightingTextField::followHoverList() {
  bool const highlight = !hoverList().empty();
  if (highlight == _highlighted) return;
  _highlighted = highlight;
  if (highlight) {
    // Text only, so drawing it at 0.6 opacity is each colour at 0.6 of its
    // alpha; the text itself is left as it is.
    QGraphicsOpacityEffect* const effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(kHighlightOpacity);
    setGraphicsEffect(effect);
  } else {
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
  event->accept();
  if (!text().isEmpty()) emit clicked();
}

}  // namespace Tulk

#include "highlighting_text_field.moc"
