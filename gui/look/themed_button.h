// The themed buttons of the main window. Each asks the visual theme when it
// paints, so a theme switch shows at the next repaint.
//
// Round: the theme's round bezel (none without a theme prefix) and the
// button's image, scaled as the theme needs. Rectangular: the theme's
// stretched bezel, the image tinted (white on a themed bezel, black or the
// pressed blue without one), the title in the theme's button colour; in the
// mixed state (the repeat button repeating one song) a small "1". A
// corrected rectangular button draws its image and title 2 points taller
// than its frame (see ThemedGeometry::correctedInterior).
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_LOOK_THEMED_BUTTON_H_
#define TULK_GUI_LOOK_THEMED_BUTTON_H_

#include <QAbstractButton>
#include <QImage>
#include <QString>

namespace Tulk {

class ThemedButton : public QAbstractButton {
  Q_OBJECT

 public:
  enum Shape { Round, Rect };
  // The pressed colour of rectangular buttons without a themed bezel.
  static QColor pressedColor();

  ThemedButton(Shape shape, QWidget* parent = nullptr);

  // The named image shown on the button, at its size in points.
  void setImageName(QString const& name);
  QString imageName() const { return _imageName; }
  void setXOffset(int offset) { _xOffset = offset; update(); }
  void setSystemSupplied(bool system) { _systemSupplied = system; update(); }
  // The third state of a rectangular button.
  void setMixed(bool mixed) { _mixed = mixed; update(); }
  void setCorrected(bool corrected) { _corrected = corrected; update(); }
  bool isCorrected() const { return _corrected; }
  // Where a rectangular button's image and title are laid out.
  QRectF interiorFrame() const;
  bool isMixed() const { return _mixed; }
  // Down: checked for buttons that show their state, pressed otherwise.
  bool isShownDown() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void paintRound(QPainter& painter);
  void paintRect(QPainter& painter);

  Shape _shape;
  QString _imageName;
  QImage _image;
  int _xOffset = 0;
  bool _systemSupplied = false;
  bool _mixed = false;
  bool _corrected = false;
};

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_THEMED_BUTTON_H_
