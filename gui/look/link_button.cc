/*
 * Sets the hand cursor at construction; the rest is plain QPushButton.
 */
#include "gui/look/link_button.h"

namespace Tulk {

LinkButton::LinkButton(QString const& text, QWidget* parent) : QPushButton(text, parent) {
  setCursor(Qt::PointingHandCursor);
}

}  // namespace Tulk
