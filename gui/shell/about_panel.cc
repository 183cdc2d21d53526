#include "gui/shell/about_panel.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

namespace Tulk {

QString programVersion() { return QStringLiteral(TULK_VERSION); }

QMessageBox* showAboutPanel(QWidget* parent) {
  auto* panel = new QMessageBox(parent);
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setWindowTitle(QObject::tr("About Tulk"));
  QIcon const icon = QApplication::windowIcon().isNull() ? QIcon(QStringLiteral(":/images/miniicon.svg"))
                                                         : QApplication::windowIcon();
  panel->setIconPixmap(icon.pixmap(64, 64));
  panel->setTextFormat(Qt::RichText);
  panel->setText(QStringLiteral("<b>Tulk</b>"));
  panel->setInformativeText(QObject::tr("Version %1").arg(programVersion()));
  panel->setStandardButtons(QMessageBox::Ok);
  panel->open();
  return panel;
}

}  // namespace Tulk
