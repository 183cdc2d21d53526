// An image view that reports a press of the primary mouse button as
// clicked(); the press goes no further.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_LOOK_CLICKABLE_IMAGE_VIEW_H_
#define TULK_GUI_LOOK_CLICKABLE_IMAGE_VIEW_H_

#include <QLabel>

namespace Tulk {

class ClickableImageView : public QLabel {
  Q_OBJECT

 public:
  explicit ClickableImageView(QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_CLICKABLE_IMAGE_VIEW_H_
