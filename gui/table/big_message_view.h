// The message over an empty song list (the list's empty-list text): one
// line, centred, fading from left to right. With n the text's length in
// UTF-16 units, character i is drawn at opacity 1 - i / (n + 5). The colour
// is the theme's big text colour, taken again at every theme change.
//
// GUI thread only.
#ifndef TULK_GUI_TABLE_BIG_MESSAGE_VIEW_H_
#define TULK_GUI_TABLE_BIG_MESSAGE_VIEW_H_

#include <QColor>
#include <QString>
#include <QWidget>

namespace Tulk {

// The opacity of character index of a text of length characters.
float bigMessageAlpha(int index, int length);

class BigMessageView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 40;

  explicit BigMessageView(QWidget* parent = nullptr);

  void setText(QString const& text);
  QString text() const { return _text; }
  void setColor(QColor const& color);
  QColor color() const { return _color; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _text;
  QColor _color;
};

}  // namespace Tulk

#endif  // TULK_GUI_TABLE_BIG_MESSAGE_VIEW_H_
