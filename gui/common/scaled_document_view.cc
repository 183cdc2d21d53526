/*
 * Routes wheel and key zooming through requestScale, which lets the delegate answer before
 * applyScale sets the font. Steps start from the scale last applied, not the one last asked for,
 * so a limit set by the delegate holds.
 */
#include "gui/common/scaled_document_view.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QWheelEvent>

namespace Tulk {

namespace {

// One zoom step, as a factor.
double const kZoomStep = 1.1;

}  // namespace

ScaledDocumentView::ScaledDocumentView(QWidget* parent)
    : QTextBrowser(parent), _baseFont(font()) {
  setReadOnly(true);
  setOpenLinks(false);
}

void ScaledDocumentView::setScaleDelegate(ScaleDelegate delegate) {
  _delegate = std::move(delegate);
  requestScale(_scale);
}

void ScaledDocumentView::requestScale(double requested) {
  applyScale(_delegate ? _delegate(requested) : requested);
}

void ScaledDocumentView::applyScale(double scale) {
  // Written this way round so that NaN is refused along with 0 and negatives; the old scale then
  // stays.
  if (!(scale > 0)) return;
  _scale = scale;
  // Scaling starts from the base font, so changes don't compound: a 10 pt base at 1.5 and then 2
  // gives 20 pt, not 30.
  QFont scaled = _baseFont;
  scaled.setPointSizeF(_baseFont.pointSizeF() * scale);
  setFont(scaled);
}

void ScaledDocumentView::wheelEvent(QWheelEvent* event) {
  // The text view would zoom by itself on Ctrl+wheel: ask instead.
  if (event->modifiers() & Qt::ControlModifier) {
    int const delta = event->angleDelta().y();
    if (delta != 0) requestScale(delta > 0 ? _scale * kZoomStep : _scale / kZoomStep);
    event->accept();
    return;
  }
  QTextBrowser::wheelEvent(event);
}

void ScaledDocumentView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::ZoomIn)) {
    requestScale(_scale * kZoomStep);
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::ZoomOut)) {
    requestScale(_scale / kZoomStep);
    event->accept();
    return;
  }
  QTextBrowser::keyPressEvent(event);
}

}  // namespace Tulk
