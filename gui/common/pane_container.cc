/*
 * Builds empty container widgets and swaps the one widget shown in each through the container's
 * layout.
 */
#include "gui/common/pane_container.h"

#include <QVBoxLayout>
#include <QWidget>

namespace Tulk {

QWidget* makeContainer(QWidget* parent, char const* objectName) {
  QWidget* container = new QWidget(parent);
  container->setObjectName(objectName);
  QVBoxLayout* layout = new QVBoxLayout(container);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return container;
}

void fillContainer(QWidget* container, QWidget* widget) {
  QLayout* layout = container->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (item->widget() && item->widget() != widget) item->widget()->hide();
    // takeAt hands over the item, so it is deleted here; the widget it wrapped lives on as the
    // container's child.
    delete item;
  }
  if (widget) {
    layout->addWidget(widget);
    widget->show();
  }
}

}  // namespace Tulk
