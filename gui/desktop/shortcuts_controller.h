// The six system-wide shortcuts: rate the playing song up or down, play or
// pause, next, previous, and show the playing song in the table. Each is
// stored in the preferences as one integer, the key and its modifiers
// combined (QKeyCombination::toCombined), 0 when cleared; a missing entry
// takes the registered default (Super+Shift with T, G, P, N, B, C).
//
// Every change stores the shortcut at once and registers all of them again,
// ids counting from 1000 in the keys' alphabetical order; a combination the
// hot-key service refuses (held by another shortcut or another program) is
// left out, its id used up.
//
// Thread safety: main thread only.
#ifndef TULK_GUI_DESKTOP_SHORTCUTS_CONTROLLER_H_
#define TULK_GUI_DESKTOP_SHORTCUTS_CONTROLLER_H_

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QKeyCombination>
#include <QObject>

#include "gui/desktop/hot_key_service.h"

namespace Tulk {

class IPlaybackActions;
class IPreferences;

class ShortcutsController : public QObject {
  Q_OBJECT

 public:
  static constexpr int kFirstId = 1000;

  // The six keys with their default combinations, in display order.
  static std::vector<std::pair<std::string, QKeyCombination>> const& defaults();
  // The stored form of a shortcut; 0 for none.
  static long storedForm(std::optional<QKeyCombination> const& shortcut);
  static std::optional<QKeyCombination> fromStoredForm(long value);

  // rate: gives the playing song that rating and saves it (nothing when
  // nothing has been played).
  ShortcutsController(IHotKeyService& service, IPreferences& preferences,
                      IPlaybackActions& actions, std::function<void(int)> const& rate,
                      QObject* parent = nullptr);
  ~ShortcutsController() override;

  // Reads the six shortcuts and registers them.
  void start();

  std::optional<QKeyCombination> shortcut(std::string const& key) const;
  // Stores it (none: 0) and registers all shortcuts again.
  void setShortcut(std::string const& key, std::optional<QKeyCombination> const& shortcut);

  // Registered ids and their keys.
  std::map<int, std::string> const& registered() const { return _shortcutIdsToKeys; }

  void hotkeyPressed(int id);

 signals:
  void shortcutChanged(QString const& key);

 private:
  void setupHandlers();

  IHotKeyService& _service;
  IPreferences& _preferences;
  IPlaybackActions& _actions;
  std::function<void(int)> const _rate;
  std::map<std::string, std::optional<QKeyCombination>> _shortcuts;
  std::map<int, std::string> _shortcutIdsToKeys;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_SHORTCUTS_CONTROLLER_H_
