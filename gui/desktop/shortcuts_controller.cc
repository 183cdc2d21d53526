/*
 * Keeps a map from settings key to optional combination and mirrors it to the preferences and the
 * hot-key service. start fills the map and setShortcut changes one entry; both end in
 * setupHandlers, which drops every registration and rebuilds the id table from the map. A press
 * comes back from the service as an id, which hotkeyPressed turns into a key through that table
 * and then into a playback action or a callback.
 */
#include "gui/desktop/shortcuts_controller.h"

#include <limits>

#include "core/contracts/settings_keys.h"
#include "gui/controls/playback_actions.h"
#include "core/contracts/i_preferences.h"

namespace Tulk {

// Built on the first call and kept until the program ends, so the reference stays valid. start
// takes just the keys from this table; a key added here also needs its branches in actionName and
// hotkeyPressed.
std::vector<std::pair<std::string, QKeyCombination>> const& ShortcutsController::defaults() {
  // Super+Shift: Ctrl+Shift with these letters belongs to common programs.
  static std::vector<std::pair<std::string, QKeyCombination>> const table = {
      {kShortcutThumbsUpKey, QKeyCombination(Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_T)},
      {kShortcutThumbsDownKey, QKeyCombination(Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_G)},
      {kShortcutPlayPauseKey, QKeyCombination(Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_P)},
      {kShortcutNextKey, QKeyCombination(Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_N)},
      {kShortcutPreviousKey, QKeyCombination(Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_B)},
      {kShortcutJumpToCurrentKey, QKeyCombination(Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_C)},
  };
  return table;
}

// Super+Shift+T is 0x10000000 + 0x02000000 + 0x54, stored as 301989972.
long ShortcutsController::storedForm(std::optional<QKeyCombination> const& shortcut) {
  return shortcut ? static_cast<long>(shortcut->toCombined()) : 0;
}

std::optional<QKeyCombination> ShortcutsController::fromStoredForm(long value) {
  // The file is the user's to edit: a number that is no combination of
  // Qt's (beyond its int) is taken as no shortcut.
  if (value <= 0 || value > std::numeric_limits<int>::max()) return std::nullopt;
  // The range check above makes this narrowing lossless. 301989972 comes back as Super+Shift+T,
  // while 84, a bare T, fails the modifier test below.
  QKeyCombination const combination = QKeyCombination::fromCombined(static_cast<int>(value));
  int const key = combination.key();
  if (key == 0 || key == Qt::Key_unknown) return std::nullopt;
  // Stored before such combinations were refused: grabbing it would take
  // the key from every program.
  if (!hasGlobalModifier(combination)) return std::nullopt;
  return combination;
}

// Shift does not count: Shift+F5 gives false, Ctrl+Shift+F5 gives true.
bool ShortcutsController::hasGlobalModifier(QKeyCombination combination) {
  return (combination.keyboardModifiers() &
          (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != Qt::NoModifier;
}

QString ShortcutsController::actionName(std::string const& key) {
  if (key == kShortcutThumbsUpKey) return tr("Thumbs up");
  if (key == kShortcutThumbsDownKey) return tr("Thumbs down");
  if (key == kShortcutPlayPauseKey) return tr("Play/Pause");
  if (key == kShortcutNextKey) return tr("Next song");
  if (key == kShortcutPreviousKey) return tr("Previous song");
  if (key == kShortcutJumpToCurrentKey) return tr("Show current song");
  return QString::fromStdString(key);
}

// Registers nothing yet; that waits for start. The service, preferences and actions are held by
// reference and must outlive this object, whose destructor still calls the service.
ShortcutsController::ShortcutsController(IHotKeyService& service, IPreferences& preferences,
                                         IPlaybackActions& actions,
                                         std::function<void(int)> const& rate,
                                         std::function<void()> const& showWindow, QObject* parent)
    : QObject(parent),
      _service(service),
      _preferences(preferences),
      _actions(actions),
      _rate(rate),
      _showWindow(showWindow) {
  _service.setHandler([this](int id) { hotkeyPressed(id); });
}

// The handler captured this, so it is replaced before the object goes.
ShortcutsController::~ShortcutsController() {
  _service.setHandler(IHotKeyService::Handler());
  _service.unregisterAll();
}

void ShortcutsController::start() {
  for (auto const& entry : defaults()) {
    _shortcuts[entry.first] = fromStoredForm(_preferences.integerForKey(entry.first));
  }
  setupHandlers();
}

// A cleared shortcut and an unknown key both give none.
std::optional<QKeyCombination> ShortcutsController::shortcut(std::string const& key) const {
  auto const found = _shortcuts.find(key);
  return found == _shortcuts.end() ? std::nullopt : found->second;
}

QString ShortcutsController::refusal(std::string const& key, QKeyCombination combination) const {
  if (!hasGlobalModifier(combination)) return tr("Needs Ctrl, Alt or Super");
  for (auto const& entry : _shortcuts) {
    // The key's own entry is passed over, so recording the same combination again is accepted. A
    // cleared entry equals no combination and blocks nothing.
    if (entry.first != key && entry.second == combination)
      return tr("Already used by %1").arg(actionName(entry.first));
  }
  return QString();
}

QString ShortcutsController::setShortcut(std::string const& key,
                                         std::optional<QKeyCombination> const& shortcut) {
  if (shortcut) {
    QString const refused = refusal(key, *shortcut);
    if (!refused.isEmpty()) return refused;
  }
  // A cleared shortcut stores 0, so that the registered default stays away.
  _shortcuts[key] = shortcut;
  // The map, the preferences and the registrations are all up to date before the signal goes out,
  // so a slot that asks shortcut or registered sees the new state. An empty result means stored,
  // not registered: the service may still have turned the combination down.
  _preferences.setIntegerForKey(key, storedForm(shortcut));
  setupHandlers();
  emit shortcutChanged(QString::fromStdString(key));
  return QString();
}

// Calls nest: the first lets the keys go, further ones just count.
void ShortcutsController::suspendHotKeys() {
  if (_suspensions++ == 0) setupHandlers();
}

void ShortcutsController::resumeHotKeys() {
  // A resume without a matching suspend is ignored, which keeps the count from going below zero.
  if (_suspensions == 0) return;
  if (--_suspensions == 0) setupHandlers();
}

void ShortcutsController::setupHandlers() {
  _service.unregisterAll();
  _shortcutIdsToKeys.clear();
  // The old registrations are already gone here, so a change made during a suspension leaves
  // nothing registered until the last resume calls this again.
  if (_suspensions > 0) return;
  int id = kFirstId;
  for (auto const& entry : _shortcuts) {
    if (entry.second && _service.registerHotKey(id, *entry.second)) {
      _shortcutIdsToKeys[id] = entry.first;
    }
    // Counts cleared and refused entries too: with the second of three cleared, the ids in use are
    // 1000 and 1002.
    ++id;
  }
}

void ShortcutsController::hotkeyPressed(int id) {
  auto const found = _shortcutIdsToKeys.find(id);
  if (found == _shortcutIdsToKeys.end()) return;
  // Refers into the id table, which setupHandlers clears; it must not be read after an action has
  // run, since that action could change the shortcuts.
  std::string const& key = found->second;
  if (key == kShortcutThumbsUpKey) {
    if (_rate) _rate(5);
  } else if (key == kShortcutThumbsDownKey) {
    if (_rate) _rate(1);
  } else if (key == kShortcutPlayPauseKey) {
    _actions.togglePlay();
  } else if (key == kShortcutNextKey) {
    _actions.next();
  } else if (key == kShortcutPreviousKey) {
    _actions.prev();
  } else if (key == kShortcutJumpToCurrentKey) {
    // A hidden window's table would scroll where nobody sees it.
    if (_showWindow) _showWindow();
    _actions.jumpToSong();
  }
}

}  // namespace Tulk
