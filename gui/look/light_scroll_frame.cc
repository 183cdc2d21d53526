/*
 * Overlays a view with a child widget that draws only an outline. The frame filters its parent's
 * events to follow its size and stay on top, and lets mouse events through so that the view
 * beneath still gets them.
 */
#include "gui/look/light_scroll_frame.h"

#include <QChildEvent>
#include <QPainter>

#include "gui/look/theme_manager.h"

namespace Tulk {

LightScrollFrame* LightScrollFrame::install(QWidget* view) {
  if (!view) return nullptr;
  return new LightScrollFrame(view);
}

LightScrollFrame::LightScrollFrame(QWidget* view) : QWidget(view) {
  setObjectName(QStringLiteral("lightScrollFrame"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setGeometry(view->rect());
  raise();
  view->installEventFilter(this);
}

bool LightScrollFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget()) {
    if (event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // Stays over the children the view adds later (scroll bars, widgets).
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::Resize) raise();
  }
  return QWidget::eventFilter(watched, event);
}

void LightScrollFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(QPen(ThemeManager::sharedManager().playlistsBackgroundColor(), 1));
  // The half-point inset centres the pen on the edge pixels; on the bare rectangle half of the
  // line would fall outside.
  painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace Tulk
