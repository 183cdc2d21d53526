// The six system-wide shortcuts: rate the playing song up or down, play or
// pause, next, previous, and show the playing song in the table. Each is
// stored in the preferences as one integer, the key and its modifiers
// combined (QKeyCombination::toCombined), 0 when cleared; a missing entry
// takes the registered default (Super+Shift with T, G, P, N, B, C).
//
// Every change stores the shortcut at once and registers all of them again,
// ids counting from 1000 in the keys' alphabetical order; a combination the
// hot-key service refuses (held by another program) is left out, its id
// used up.
//
// A global shortcut takes its keys from every program, so it needs Ctrl,
// Alt or Super: a bare key or Shift with a key is refused, and reads as no
// shortcut when found stored. A combination another of the six holds is
// refused too, with the name of the action that holds it; a refused change
// keeps the shortcut as it was and stores nothing.
//
// While a recorder records, the hot keys are let go (suspendHotKeys), so
// that the combination pressed reaches the recorder instead of running an
// action; resumeHotKeys registers them again.
//
// Pressing "show the current song" brings the window forward first: its
// table is scrolled where the user sees it.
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
#include <QString>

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
  // Whether the combination holds Ctrl, Alt or Super.
  static bool hasGlobalModifier(QKeyCombination combination);
  // What the key's shortcut does, as the shortcuts pane names it
  // ("Play/Pause").
  static QString actionName(std::string const& key);

  // rate: gives the playing song that rating and saves it (nothing when
  // nothing has been played). showWindow: brings the main window forward
  // (may be empty).
  ShortcutsController(IHotKeyService& service, IPreferences& preferences,
                      IPlaybackActions& actions, std::function<void(int)> const& rate,
                      std::function<void()> const& showWindow = nullptr,
                      QObject* parent = nullptr);
  ~ShortcutsController() override;

  // Reads the six shortcuts and registers them.
  void start();

  std::optional<QKeyCombination> shortcut(std::string const& key) const;
  // Why the combination cannot be the key's shortcut, in a few words for
  // the pane; empty when it can.
  QString refusal(std::string const& key, QKeyCombination combination) const;
  // Stores it (none: 0) and registers all shortcuts again, unless it is
  // refused: then nothing changes and the refusal is returned (empty when
  // stored).
  QString setShortcut(std::string const& key, std::optional<QKeyCombination> const& shortcut);

  // Lets every hot key go until as many resumeHotKeys as suspendHotKeys
  // have come; changes made meanwhile are registered then.
  void suspendHotKeys();
  void resumeHotKeys();
  bool hotKeysSuspended() const { return _suspensions > 0; }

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
  std::function<void()> const _showWindow;
  int _suspensions = 0;
  std::map<std::string, std::optional<QKeyCombination>> _shortcuts;
  std::map<int, std::string> _shortcutIdsToKeys;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_SHORTCUTS_CONTROLLER_H_
