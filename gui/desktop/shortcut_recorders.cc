#include "gui/desktop/shortcut_recorders.h"

#include <QFormLayout>
#include <QKeySequenceEdit>
#include <QSignalBlocker>

#include "core/contracts/settings_keys.h"
#include "gui/desktop/shortcuts_controller.h"

namespace Tulk {

ShortcutRecorders::ShortcutRecorders(ShortcutsController* controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
  QFormLayout* const form = new QFormLayout(this);
  for (auto const& entry : ShortcutsController::defaults()) {
    std::string const key = entry.first;
    QKeySequenceEdit* const edit = new QKeySequenceEdit(this);
    edit->setObjectName(QString::fromStdString(key));
    edit->setClearButtonEnabled(true);
    _recorders[key] = edit;
    form->addRow(titleForKey(key), edit);
    show(key);
    connect(edit, &QKeySequenceEdit::editingFinished, this, [this, key, edit]() {
      QKeySequence const sequence = edit->keySequence();
      std::optional<QKeyCombination> shortcut;
      if (!sequence.isEmpty()) shortcut = sequence[0];
      _controller->setShortcut(key, shortcut);
    });
    // The clear button empties the edit without finishing an edit.
    connect(edit, &QKeySequenceEdit::keySequenceChanged, this,
            [this, key](QKeySequence const& sequence) {
              if (sequence.isEmpty() && _controller->shortcut(key)) {
                _controller->setShortcut(key, std::nullopt);
              }
            });
  }
  connect(_controller, &ShortcutsController::shortcutChanged, this,
          [this](QString const& key) { show(key.toStdString()); });
  // The preferences window fits itself to the pane's widgets as they are
  // laid out: the recorders keep the height they need to be usable.
  setMinimumHeight(form->sizeHint().height());
}

QKeySequenceEdit* ShortcutRecorders::recorder(std::string const& key) const {
  auto const found = _recorders.find(key);
  return found == _recorders.end() ? nullptr : found->second;
}

QString ShortcutRecorders::titleForKey(std::string const& key) {
  if (key == kShortcutThumbsUpKey) return tr("Thumbs up:");
  if (key == kShortcutThumbsDownKey) return tr("Thumbs down:");
  if (key == kShortcutPlayPauseKey) return tr("Play/Pause:");
  if (key == kShortcutNextKey) return tr("Next song:");
  if (key == kShortcutPreviousKey) return tr("Previous song:");
  return tr("Show current song:");
}

void ShortcutRecorders::show(std::string const& key) {
  QKeySequenceEdit* const edit = recorder(key);
  if (!edit) return;
  std::optional<QKeyCombination> const shortcut = _controller->shortcut(key);
  QSignalBlocker const blocker(edit);
  edit->setKeySequence(shortcut ? QKeySequence(*shortcut) : QKeySequence());
}

}  // namespace Tulk
