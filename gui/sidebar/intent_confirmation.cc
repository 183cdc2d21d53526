#include "gui/sidebar/intent_confirmation.h"

#include <QMessageBox>
#include <QPushButton>

namespace Tulk {

bool confirmIntent(QWidget* parent, QString const& text) {
  QMessageBox box(parent);
  box.setWindowTitle(QStringLiteral("Alert"));
  box.setIcon(QMessageBox::Warning);
  // The text comes from the playlist (its name among others): never markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  QPushButton* sure = box.addButton(QStringLiteral("Sure"), QMessageBox::AcceptRole);
  box.addButton(QStringLiteral("No"), QMessageBox::RejectRole);
  box.setDefaultButton(sure);
  box.exec();
  return box.clickedButton() == sure;
}

}  // namespace Tulk
