#include "gui/table/song_table_pane.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "gui/table/big_message_view.h"
#include "gui/table/song_table_view.h"

namespace Tulk {

SongTablePane::SongTablePane(QWidget* parent)
    : QWidget(parent),
      _table(new SongTableView(this)),
      _bigMessage(new BigMessageView(_table)),
      _countLabel(new QLabel(this)) {
  QVBoxLayout* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(_table, 1);
  _countLabel->setAlignment(Qt::AlignCenter);
  QFont small = _countLabel->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  _countLabel->setFont(small);
  layout->addWidget(_countLabel);
  // The message sits a third of the way down the table.
  _bigMessage->move(0, 80);
  _bigMessage->hide();
  _table->installEventFilter(this);
  centerBigMessage();
}

void SongTablePane::centerBigMessage() {
  _bigMessage->setGeometry(0, _bigMessage->y(), _table->width(), _bigMessage->height());
}

bool SongTablePane::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _table && event->type() == QEvent::Resize) centerBigMessage();
  return QWidget::eventFilter(watched, event);
}

}  // namespace Tulk
