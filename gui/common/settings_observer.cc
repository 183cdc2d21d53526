#include "gui/common/settings_observer.h"

#include <algorithm>

#include "core/linux/settings_file_preferences.h"
#include "gui/common/gui_connection.h"

namespace Tulk {

SettingsObserver::SettingsObserver(boost::shared_ptr<SettingsFilePreferences> const& settings,
                                   QObject* parent)
    : QObject(parent), _settings(settings) {
  // The change reaches the GUI thread, whichever thread stored it; a late
  // delivery after this object died does nothing.
  _connection =
      connectOnGuiThread(_settings->changedConnector(), this, [this] { settingsChanged(); });
}

SettingsObserver::~SettingsObserver() {}

bool SettingsObserver::boolForKey(std::string const& key) const {
  return _settings->boolForKey(key);
}

long SettingsObserver::integerForKey(std::string const& key) const {
  return _settings->integerForKey(key);
}

boost::optional<std::uint64_t> SettingsObserver::unsignedForKey(std::string const& key) const {
  return _settings->unsignedForKey(key);
}

boost::optional<double> SettingsObserver::numberForKey(std::string const& key) const {
  return _settings->numberForKey(key);
}

boost::optional<std::string> SettingsObserver::stringForKey(std::string const& key) const {
  return _settings->stringForKey(key);
}

Json::Value SettingsObserver::listForKey(std::string const& key) const {
  return _settings->listForKey(key);
}

Json::Value SettingsObserver::valueForKey(std::string const& key) const {
  return _settings->valueForKey(key);
}

void SettingsObserver::setBool(std::string const& key, bool value) {
  _settings->setValueForKey(key, Json::Value(value));
}

void SettingsObserver::setIntegerForKey(std::string const& key, long value) {
  _settings->setIntegerForKey(key, value);
}

void SettingsObserver::setUnsigned(std::string const& key, std::uint64_t value) {
  _settings->setValueForKey(key, Json::Value(static_cast<Json::UInt64>(value)));
}

void SettingsObserver::setNumber(std::string const& key, double value) {
  _settings->setValueForKey(key, Json::Value(value));
}

void SettingsObserver::setValue(std::string const& key, Json::Value const& value) {
  _settings->setValueForKey(key, value);
}

Base::Connector<Base::EventSignal> SettingsObserver::changedConnector() {
  return _settings->changedConnector();
}

void SettingsObserver::observe(std::string const& key, QObject* context,
                               std::function<void()> const& observer) {
  dropObserversWithoutContext();
  Observer entry;
  entry.key = key;
  entry.context = context;
  entry.hasContext = context != nullptr;
  entry.rawContext = context;
  entry.function = observer;
  entry.last = _settings->valueForKey(key);
  _observers.push_back(entry);
  if (context) {
    // What the observer holds (widgets, shared objects) goes with its
    // context at once, not at the next change of some setting.
    connect(context, &QObject::destroyed, this, [this](QObject* gone) { contextDestroyed(gone); });
  }
  observer();
}

void SettingsObserver::contextDestroyed(QObject* gone) {
  // A widget's guards may still hold it while it says it is destroyed: go
  // by its address, which no other living object has yet.
  for (Observer& entry : _observers) {
    if (entry.hasContext && entry.rawContext == gone) entry.gone = true;
  }
  dropObserversWithoutContext();
}

void SettingsObserver::dropObserversWithoutContext() {
  for (Observer& entry : _observers) {
    if (entry.hasContext && !entry.context) entry.gone = true;
    if (entry.gone) entry.function = nullptr;
  }
  // While observers run, an observer's place must not move: the entries
  // are erased once the last run has ended.
  if (_running > 0) return;
  _observers.erase(std::remove_if(_observers.begin(), _observers.end(),
                                  [](Observer const& entry) { return entry.gone; }),
                   _observers.end());
}

void SettingsObserver::settingsChanged() {
  // Observers may add observers, or end a context (an alert's own event
  // loop may even deliver another change): walk by index over a snapshot's
  // size, and erase nothing until the outermost walk is done.
  ++_running;
  std::size_t const count = _observers.size();
  for (std::size_t i = 0; i < count && i < _observers.size(); ++i) {
    if (_observers[i].gone || (_observers[i].hasContext && !_observers[i].context)) continue;
    Json::Value const now = _settings->valueForKey(_observers[i].key);
    if (now == _observers[i].last) continue;
    _observers[i].last = now;
    std::function<void()> const function = _observers[i].function;
    if (function) function();
  }
  --_running;
  dropObserversWithoutContext();
}

}  // namespace Tulk
