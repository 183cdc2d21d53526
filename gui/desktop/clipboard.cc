/*
 * Puts a text and, unless it is null, an image into one QMimeData object, which the clipboard then
 * owns.
 */
#include "gui/desktop/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace Tulk {

void QtClipboard::put(std::string const& text, QImage const& image) {
  QMimeData* const data = new QMimeData;
  data->setText(QString::fromStdString(text));
  if (!image.isNull()) data->setImageData(image);
  QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace Tulk
