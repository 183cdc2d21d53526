// A bar edged by two one-point lines in the theme's frame colour (LightView),
// one along its top and one along its bottom, that follow its width. Under
// them it draws a one-point frame of grey 0.6 around its lowest 5 points.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_LOOK_LIGHT_TOP_BOTTOM_VIEW_H_
#define TULK_GUI_LOOK_LIGHT_TOP_BOTTOM_VIEW_H_

#include <QWidget>

namespace Tulk {

class LightView;

class LightTopBottomView : public QWidget {
  Q_OBJECT

 public:
  explicit LightTopBottomView(QWidget* parent = nullptr);

  LightView* topLine() const { return _top; }
  LightView* bottomLine() const { return _bottom; }
  // The grey frame's rectangle for a bar of that size.
  static QRectF greyFrame(QSizeF const& size);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  LightView* _top;
  LightView* _bottom;
};

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_LIGHT_TOP_BOTTOM_VIEW_H_
