// The interface's view of the settings file: typed reads and writes, and
// observers of single keys that always run on the GUI thread, whatever
// thread changed the value (a playback or session thread may store a
// setting; its observers touch widgets).
//
// An observer runs once when it is added (with the current value), then
// after every change that gives its key a different value.
//
// Thread safety: reads and writes from any thread; observe and the
// observers on the GUI thread. The observer must outlive the widgets whose
// callbacks it holds, or be given a context object.
#ifndef TULK_GUI_COMMON_SETTINGS_OBSERVER_H_
#define TULK_GUI_COMMON_SETTINGS_OBSERVER_H_

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>

#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <json/value.h>

#include "core/base/signal_token.h"

namespace Tulk {

class SettingsFilePreferences;

class SettingsObserver : public QObject {
  Q_OBJECT

 public:
  explicit SettingsObserver(boost::shared_ptr<SettingsFilePreferences> const& settings,
                            QObject* parent = nullptr);
  ~SettingsObserver() override;

  SettingsFilePreferences& settings() const { return *_settings; }
  // The file's typed reads: a stored value of another kind reads as unset.
  bool boolForKey(std::string const& key) const;
  long integerForKey(std::string const& key) const;
  boost::optional<std::string> stringForKey(std::string const& key) const;
  Json::Value valueForKey(std::string const& key) const;
  void setBool(std::string const& key, bool value);
  void setInteger(std::string const& key, long value);
  void setValue(std::string const& key, Json::Value const& value);

  // Calls observer now and after each change of key's value, while context
  // lives (null context: while this object lives).
  void observe(std::string const& key, QObject* context, std::function<void()> const& observer);

 signals:
  // After any stored value changed; GUI thread.
  void changed();

 private:
  void settingsChanged();

  struct Observer {
    std::string key;
    QPointer<QObject> context;
    bool hasContext = false;
    std::function<void()> function;
    Json::Value last;
  };

  boost::shared_ptr<SettingsFilePreferences> _settings;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _connection;
  std::vector<Observer> _observers;
};

}  // namespace Tulk

#endif  // TULK_GUI_COMMON_SETTINGS_OBSERVER_H_
