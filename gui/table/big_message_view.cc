/*
 * Paints one centred line of enlarged bold text that grows fainter towards its end. Setting the
 * text or colour only stores it and schedules a repaint; paintEvent() then builds the text layout
 * anew, taking each character's opacity from bigMessageAlpha().
 */
#include "gui/table/big_message_view.h"

#include <QPainter>
#include <QTextLayout>

#include "gui/look/theme_change.h"
#include "gui/look/theme_manager.h"

namespace Tulk {

// The 5 added to the length keeps the last character visible and the divisor above zero: with 5
// characters the opacity falls from 1 to 0.6.
float bigMessageAlpha(int index, int length) {
  return 1.0f - static_cast<float>(index) / static_cast<float>(length + 5);
}

BigMessageView::BigMessageView(QWidget* parent)
    : QWidget(parent), _color(palette().color(QPalette::WindowText)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont big = font();
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  setFont(big);
  resize(width(), kHeight);
  applyThemeNowAndOnChange(this, [this] { setColor(ThemeManager::sharedManager().bigTextColor()); });
}

void BigMessageView::setText(QString const& text) {
  _text = text;
  update();
}

void BigMessageView::setColor(QColor const& color) {
  _color = color;
  update();
}

void BigMessageView::paintEvent(QPaintEvent*) {
  if (_text.isEmpty()) return;
  QTextLayout layout(_text, font());
  QList<QTextLayout::FormatRange> formats;
  int const length = _text.size();
  for (int i = 0; i < length; ++i) {
    QColor faded = _color;
    // The fade multiplies the colour's own alpha, so a translucent colour stays translucent from
    // the first character on.
    faded.setAlphaF(_color.alphaF() * bigMessageAlpha(i, length));
    QTextLayout::FormatRange range;
    range.start = i;
    range.length = 1;
    range.format.setForeground(faded);
    formats.append(range);
  }
  layout.setFormats(formats);
  layout.beginLayout();
  // Only one line is created, so the text is never wrapped onto a second.
  QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid()) return;
  QPointF const origin((width() - line.naturalTextWidth()) / 2.0,
                       (height() - line.height()) / 2.0);
  QPainter painter(this);
  layout.draw(&painter, origin);
}

}  // namespace Tulk
