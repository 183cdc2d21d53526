/*
 * Gives a splitter handles that fill themselves with a colour asked of the theme manager at every
 * paint, so a repaint is enough to pick up another theme.
 */
#include "gui/look/themed_split_view.h"

#include <QPaintEvent>
#include <QPainter>

#include "gui/look/theme_manager.h"

namespace Tulk {

namespace {

class ThemedHandle : public QSplitterHandle {
 public:
  ThemedHandle(Qt::Orientation orientation, QSplitter* parent) : QSplitterHandle(orientation, parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.fillRect(event->rect(), ThemedSplitView::dividerColor());
  }
};

}  // namespace

ThemedSplitView::ThemedSplitView(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {}

QColor ThemedSplitView::dividerColor() { return ThemeManager::sharedManager().playlistsBackgroundColor(); }

// QSplitter calls this when it needs a handle; the handle is the splitter's child and is deleted
// with it.
QSplitterHandle* ThemedSplitView::createHandle() { return new ThemedHandle(orientation(), this); }

}  // namespace Tulk
