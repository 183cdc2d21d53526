/*
 * Fills just the exposed part with a colour read at each paint, and lets mouse events through to
 * what lies beneath.
 */
#include "gui/look/light_view.h"

#include <QPaintEvent>
#include <QPainter>

#include "gui/look/theme_manager.h"

namespace Tulk {

LightView::LightView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void LightView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), ThemeManager::sharedManager().frameColor());
}

}  // namespace Tulk
