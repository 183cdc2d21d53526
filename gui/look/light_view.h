// A thin line view: fills itself with the theme's frame colour.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_LOOK_LIGHT_VIEW_H_
#define TULK_GUI_LOOK_LIGHT_VIEW_H_

#include <QWidget>

namespace Tulk {

class LightView : public QWidget {
  Q_OBJECT

 public:
  explicit LightView(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_LIGHT_VIEW_H_
