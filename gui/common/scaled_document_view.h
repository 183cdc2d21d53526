// A read-only document view whose zoom its owner decides: every scale
// asked for (Ctrl+wheel, the zoom keys, requestScale) is passed to the
// scale delegate, and the view takes the scale the delegate answers.
// Without a delegate the view takes the scale asked for.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_COMMON_SCALED_DOCUMENT_VIEW_H_
#define TULK_GUI_COMMON_SCALED_DOCUMENT_VIEW_H_

#include <functional>

#include <QFont>
#include <QTextBrowser>

namespace Tulk {

class ScaledDocumentView : public QTextBrowser {
  Q_OBJECT

 public:
  // Answers the scale to use for the scale asked for.
  using ScaleDelegate = std::function<double(double requested)>;

  explicit ScaledDocumentView(QWidget* parent = nullptr);

  // The delegate is asked at once for the current scale.
  void setScaleDelegate(ScaleDelegate delegate);
  void requestScale(double requested);
  double scaleFactor() const { return _scale; }
  // The text size at scale 1.
  double baseFontPointSize() const { return _baseFont.pointSizeF(); }

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void applyScale(double scale);

  ScaleDelegate _delegate;
  QFont _baseFont;
  double _scale = 1.0;
};

}  // namespace Tulk

#endif  // TULK_GUI_COMMON_SCALED_DOCUMENT_VIEW_H_
