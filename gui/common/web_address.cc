#include "gui/common/web_address.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "core/contracts/url_opener.h"
#include "gui/common/gui_thread.h"

namespace Tulk {

char const kNoBrowserMessageName[] = "noBrowserMessage";
char const kCopyAddressButtonName[] = "copyAddressButton";

void openWebAddress(QString const& address, QWidget* parent) {
  QPointer<QWidget> const owner(parent);
  // The failure may be told from another thread, after the browser's
  // starter has ended.
  openUrl(address.toStdString(), [owner, address] {
    runOnGuiThread([owner, address] { showNoBrowserMessage(address, owner.data()); });
  });
}

void showNoBrowserMessage(QString const& address, QWidget* parent) {
  QMessageBox* const box = new QMessageBox(
      QMessageBox::Information, QStringLiteral("Tulk"),
      QStringLiteral("No web browser could be started. To open the page, copy its address "
                     "into a browser:\n\n%1")
          .arg(address),
      QMessageBox::Ok, parent);
  box->setObjectName(QLatin1String(kNoBrowserMessageName));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setTextFormat(Qt::PlainText);
  box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  QPushButton* const copy = box->addButton(QStringLiteral("Copy Address"), QMessageBox::ActionRole);
  copy->setObjectName(QLatin1String(kCopyAddressButtonName));
  // The box closes on any of its buttons; the address is copied all the
  // same.
  QObject::connect(copy, &QPushButton::clicked, qApp,
                   [address] { QApplication::clipboard()->setText(address); });
  box->setDefaultButton(QMessageBox::Ok);
  box->show();
}

}  // namespace Tulk
