// The interface's one way into the user's settings: typed reads and writes,
// and observers of single keys that always run on the GUI thread, whatever
// thread changed the value (a playback or session thread may store a
// setting; its observers touch widgets). Every feature of the interface is
// handed this object; only the program's assembly sees the settings file
// underneath. Key names: core/contracts/settings_keys.h.
//
// Reads follow the file's rule: a stored value of another kind than the
// read expects (the file is the user's to edit) counts as unset, so the
// registered default applies, then false, 0 or none.
//
// It is also the core's IPreferences, for the core-facing classes of the
// desktop services that take that contract.
//
// An observer runs once when it is added (with the current value), then
// after every change that gives its key a different value. Observers never
// write: a control that shows a value sets itself with its signals blocked,
// so showing another writer's value stores nothing.
//
// Thread safety: reads and writes from any thread; observe and the
// observers on the GUI thread. The observer must outlive the widgets whose
// callbacks it holds, or be given a context object.
#ifndef TULK_GUI_COMMON_SETTINGS_OBSERVER_H_
#define TULK_GUI_COMMON_SETTINGS_OBSERVER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>

#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "core/base/connector.h"
#include "core/base/event_signal.h"
#include "core/base/signal_token.h"
#include "core/contracts/i_preferences.h"

namespace Tulk {

class SettingsFilePreferences;

class SettingsObserver : public QObject, public IPreferences {
  Q_OBJECT

 public:
  explicit SettingsObserver(boost::shared_ptr<SettingsFilePreferences> const& settings,
                            QObject* parent = nullptr);
  ~SettingsObserver() override;

  // A boolean; a number reads as true unless it is 0.
  bool boolForKey(std::string const& key) const override;
  // An integer within long's range, fractions truncated; booleans read as 0
  // and 1.
  long integerForKey(std::string const& key) const override;
  // A non-negative integer within 64 bits; none when unset.
  boost::optional<std::uint64_t> unsignedForKey(std::string const& key) const;
  // Any number; none when unset.
  boost::optional<double> numberForKey(std::string const& key) const;
  // A string; none when unset.
  boost::optional<std::string> stringForKey(std::string const& key) const;
  // An array (its elements unchecked); an empty array when unset.
  Json::Value listForKey(std::string const& key) const;
  // The value as stored (or registered), for readers that check its type
  // themselves; null when there is none.
  Json::Value valueForKey(std::string const& key) const;

  void setBool(std::string const& key, bool value);
  void setIntegerForKey(std::string const& key, long value) override;
  void setUnsigned(std::string const& key, std::uint64_t value);
  void setNumber(std::string const& key, double value);
  // Null removes the stored value: the registered default applies again.
  void setValue(std::string const& key, Json::Value const& value);

  // Calls observer now and after each change of key's value, while context
  // lives (null context: while this object lives). The observer is let go
  // (with what it captured) when its context is destroyed.
  void observe(std::string const& key, QObject* context, std::function<void()> const& observer);

  // Fires after every change of a stored value, on the executor given when
  // connecting; for core-facing classes that follow every change. A
  // connection made through connectOnGuiThread after this object was made
  // runs after the observers of the same change.
  Base::Connector<Base::EventSignal> changedConnector();

 private:
  void settingsChanged();
  void contextDestroyed(QObject* gone);
  // Lets go of the observers whose context has gone.
  void dropObserversWithoutContext();

  struct Observer {
    std::string key;
    QPointer<QObject> context;
    bool hasContext = false;
    // Only compared, never used: the context's address.
    QObject const* rawContext = nullptr;
    bool gone = false;
    std::function<void()> function;
    Json::Value last;
  };

  boost::shared_ptr<SettingsFilePreferences> _settings;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _connection;
  std::vector<Observer> _observers;
  // How deep the walks over the observers are nested now.
  int _running = 0;
};

}  // namespace Tulk

#endif  // TULK_GUI_COMMON_SETTINGS_OBSERVER_H_
