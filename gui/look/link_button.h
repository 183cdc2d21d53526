// A push button that reads as a link: the pointing-hand cursor over the
// whole of it.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_LOOK_LINK_BUTTON_H_
#define TULK_GUI_LOOK_LINK_BUTTON_H_

#include <QPushButton>

namespace Tulk {

class LinkButton : public QPushButton {
  Q_OBJECT

 public:
  explicit LinkButton(QString const& text = QString(), QWidget* parent = nullptr);
  explicit LinkButton(QWidget* parent) : LinkButton(QString(), parent) {}
};

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_LINK_BUTTON_H_
