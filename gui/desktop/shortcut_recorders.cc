#include "gui/desktop/shortcut_recorders.h"

#include <QEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QSignalBlocker>

#include "core/contracts/settings_keys.h"
#include "gui/desktop/shortcuts_controller.h"

namespace Tulk {

namespace {

// Modifier keys the edit would record as keys of their own: pressing Super
// before the letter would record Super itself.
bool isUnknownModifierKey(int key) {
  return key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_Hyper_L ||
         key == Qt::Key_Hyper_R || key == Qt::Key_AltGr;
}

bool isModifierKey(int key) {
  return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Meta ||
         key == Qt::Key_Alt || key == Qt::Key_unknown || isUnknownModifierKey(key);
}

bool isClearingKey(int key) { return key == Qt::Key_Backspace || key == Qt::Key_Delete; }

}  // namespace

ShortcutRecorders::ShortcutRecorders(ShortcutsController* controller, QWidget* parent)
    : QWidget(parent), _controller(controller), _message(new QLabel(this)) {
  QFormLayout* const form = new QFormLayout(this);
  for (auto const& entry : ShortcutsController::defaults()) {
    std::string const key = entry.first;
    QKeySequenceEdit* const edit = new QKeySequenceEdit(this);
    edit->setObjectName(QString::fromStdString(key));
    edit->setClearButtonEnabled(true);
    edit->installEventFilter(this);
    _recorders[key] = edit;
    form->addRow(titleForKey(key), edit);
    show(key);
    connect(edit, &QKeySequenceEdit::editingFinished, this, [this, key]() { finished(key); });
    // The edit empties itself at the first key of a recording too; only
    // outside a recording does an empty sequence come from the clear
    // button.
    connect(edit, &QKeySequenceEdit::keySequenceChanged, this,
            [this, key](QKeySequence const& sequence) {
              if (!sequence.isEmpty() || _recordings[key].active || !_controller) return;
              if (_controller->shortcut(key)) _controller->setShortcut(key, std::nullopt);
              _message->clear();
            });
  }
  _message->setObjectName(QStringLiteral("shortcutMessage"));
  _message->setWordWrap(true);
  form->addRow(QString(), _message);
  connect(_controller, &ShortcutsController::shortcutChanged, this,
          [this](QString const& key) { show(key.toStdString()); });
  // The program may end the controller before this pane: the recorders
  // then have nothing to record for.
  connect(_controller, &QObject::destroyed, this, [this] {
    _suspended = false;
    for (auto const& entry : _recorders) entry.second->setEnabled(false);
  });
  // The preferences window fits itself to the pane's widgets as they are
  // laid out: the recorders keep the height they need to be usable.
  setMinimumHeight(form->sizeHint().height());
}

ShortcutRecorders::~ShortcutRecorders() { setRecording(false); }

QKeySequenceEdit* ShortcutRecorders::recorder(std::string const& key) const {
  auto const found = _recorders.find(key);
  return found == _recorders.end() ? nullptr : found->second;
}

QString ShortcutRecorders::titleForKey(std::string const& key) {
  return ShortcutsController::actionName(key) + QLatin1Char(':');
}

bool ShortcutRecorders::eventFilter(QObject* watched, QEvent* event) {
  for (auto const& entry : _recorders) {
    if (entry.second != watched) continue;
    switch (event->type()) {
      case QEvent::FocusIn:
        setRecording(true);
        break;
      case QEvent::FocusOut:
        setRecording(false);
        break;
      case QEvent::KeyPress: {
        int const pressed = static_cast<QKeyEvent*>(event)->key();
        if (isUnknownModifierKey(pressed)) return true;
        Recording& recording = _recordings[entry.first];
        if (!recording.active) {
          recording.active = true;
          recording.lastKey = 0;
        }
        if (!isModifierKey(pressed)) recording.lastKey = pressed;
        break;
      }
      default:
        break;
    }
    break;
  }
  return QWidget::eventFilter(watched, event);
}

void ShortcutRecorders::setRecording(bool on) {
  if (on == _suspended || !_controller) return;
  _suspended = on;
  if (on) {
    _controller->suspendHotKeys();
  } else {
    _controller->resumeHotKeys();
  }
}

void ShortcutRecorders::finished(std::string const& key) {
  QKeySequenceEdit* const edit = recorder(key);
  if (!edit || !_controller) return;
  Recording const recording = _recordings[key];
  _recordings[key] = Recording();
  QKeySequence const sequence = edit->keySequence();
  // Backspace or Delete alone clears (the edit may have taken it as the
  // key recorded, or as emptying its selected text); modifiers alone
  // change nothing.
  bool const clears =
      sequence.isEmpty()
          ? isClearingKey(recording.lastKey)
          : sequence[0].keyboardModifiers() == Qt::NoModifier && isClearingKey(sequence[0].key());
  if (clears) {
    _controller->setShortcut(key, std::nullopt);
    _message->clear();
  } else if (!sequence.isEmpty()) {
    _message->setText(_controller->setShortcut(key, sequence[0]));
  }
  show(key);
}

void ShortcutRecorders::show(std::string const& key) {
  QKeySequenceEdit* const edit = recorder(key);
  if (!edit || !_controller) return;
  std::optional<QKeyCombination> const shortcut = _controller->shortcut(key);
  QSignalBlocker const blocker(edit);
  edit->setKeySequence(shortcut ? QKeySequence(*shortcut) : QKeySequence());
}

}  // namespace Tulk
