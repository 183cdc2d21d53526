#include "gui/scrobbling/last_fm_pane.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "gui/scrobbling/last_fm_controller.h"

namespace Tulk {

LastFmPane::LastFmPane(LastFmController* controller, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("lastFmPane"));
  auto* layout = new QVBoxLayout(this);
  _enabled = new QCheckBox(QStringLiteral("Scrobble played songs to Last.fm"), this);
  _message = new QLabel(this);
  _message->setWordWrap(true);
  _message->setTextFormat(Qt::PlainText);
  _message->setMinimumHeight(_message->fontMetrics().lineSpacing() * 2);
  layout->addWidget(_enabled);
  layout->addWidget(_message);
  layout->addStretch();

  _enabled->setChecked(controller->enabled());
  // Without a key of the program's own the switch stays off.
  _enabled->setEnabled(LastFmController::isSetUp());
  _message->setText(controller->message());
  // A click asks the controller; the box then shows what the controller
  // says, so it can never disagree with it.
  connect(_enabled, &QCheckBox::clicked, controller, &LastFmController::setEnabled);
  connect(controller, &LastFmController::enabledChanged, _enabled, &QCheckBox::setChecked);
  connect(controller, &LastFmController::messageChanged, _message, &QLabel::setText);
}

}  // namespace Tulk
