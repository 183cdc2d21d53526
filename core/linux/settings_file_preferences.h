// The user's preferences kept in a JSON settings file, by default
// $XDG_CONFIG_HOME/Tulk/"settings.json": one object whose members are the
// stored values.
//
// Reads give the stored value, else the registered default, else false / 0
// (none, an empty list or null for the other reads). The registered
// defaults table lives in memory only: the program registers it at every
// start, and a stored value always wins over it.
//
// The file is the user's to edit: a stored value of another kind than the
// read expects (an object or a number where a text belongs, a number beyond
// the 64-bit range, null ...) counts as unset. The registered default
// applies, the log names the key and what it holds (once per key per run),
// and the value stays in the file until the program stores another under
// its key.
//
// Changes reach the file off the caller's thread: a writer thread of this
// object rewrites the whole file from the values as they are then (changes
// made while it writes are coalesced into its next write), through a
// temporary file in the same folder that is synced and then renamed over
// it, so a reader (or the next start after a crash) sees either the earlier
// file or the new one; once a write has returned, a crash keeps it. A
// caller never waits for the disk, and reads never wait for a write. flush
// waits until every change made so far is on disk; the destructor flushes.
// A file
// that cannot be read counts as empty (one log line); one that does not
// parse as a JSON object (too deeply nested included) is renamed to
// "settings.json.damaged-<UTC time>" beside it, so that the next change does
// not write over it, and counts as empty (one log line). A failed write
// keeps the value in memory for this run (one log line).
//
// The file is read once, by the constructor: changes that another process
// makes to it later are not seen, and are overwritten by the next change.
// One instance per file is meant to exist in a process.
//
// Thread safety: every operation may be called from any thread.
#ifndef TULK_CORE_LINUX_SETTINGS_FILE_PREFERENCES_H_
#define TULK_CORE_LINUX_SETTINGS_FILE_PREFERENCES_H_

#include <cstdint>
#include <set>
#include <string>

#include <boost/function.hpp>
#include <boost/optional.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>
#include <json/value.h>

#include "core/contracts/i_preferences.h"
#include "core/contracts/settings_keys.h"
#include "core/base/connector.h"
#include "core/base/event_signal.h"

namespace Tulk {

class SettingsFilePreferences : public IPreferences {
 public:
  // Writes text as the settings file at path; false when it failed (after
  // its one log line). The default writes a temporary file beside it,
  // syncs it, renames it over the file and syncs the folder.
  typedef boost::function<bool(std::string const& path, std::string const& text)> FileWriter;

  // Reads the settings file at path when there is one; the file and its
  // folder are made by the first change's write.
  explicit SettingsFilePreferences(std::string const& path = defaultPath(),
                                   FileWriter const& writer = FileWriter());
  // Flushes: whatever was changed is on disk when it returns.
  ~SettingsFilePreferences() override;

  // Returns once every change made before the call is written (or its
  // write has failed). For the end of the program and for tests.
  void flush();

  // Where the settings file found damaged at this start was set aside
  // ("settings.json.damaged-<time>"); empty when it was not.
  std::string damagedCopy() const;

  static bool writeFileAtomically(std::string const& path, std::string const& text);

  SettingsFilePreferences(SettingsFilePreferences const&) = delete;
  SettingsFilePreferences& operator=(SettingsFilePreferences const&) = delete;

  // $XDG_CONFIG_HOME/Tulk/settings.json (the folder is created).
  static std::string defaultPath();

  // Typed reads (the kinds of core/contracts/settings_keys.h).
  // A boolean; a number reads as true unless it is 0.
  bool boolForKey(std::string const& key) const override;
  // An integer within the range of long, fractions truncated toward zero;
  // booleans read as 0 and 1.
  long integerForKey(std::string const& key) const override;
  // A non-negative integer within 64 bits, fractions truncated; none when
  // unset.
  boost::optional<std::uint64_t> unsignedForKey(std::string const& key) const;
  // Any number; none when unset.
  boost::optional<double> numberForKey(std::string const& key) const;
  // A string; none when unset.
  boost::optional<std::string> stringForKey(std::string const& key) const;
  // An array (its elements unchecked); an empty array when unset.
  Json::Value listForKey(std::string const& key) const;
  void setIntegerForKey(std::string const& key, long value) override;

  // Adds the members of table (a JSON object; anything else is ignored) to
  // the registered defaults, replacing earlier ones of the same key.
  void registerDefaults(Json::Value const& table);

  // Any stored value, as it is, for a key without a registered default; for
  // one with a default, the stored value when it is of the default's kind
  // (booleans and numbers stand for each other), else the default. Null
  // when neither is there. For readers that check the value's type
  // themselves, and for telling changes apart.
  Json::Value valueForKey(std::string const& key) const;
  // Stores value; null removes the stored value, so that the registered
  // default applies again. The file is written only when what it holds
  // changes: a value equal to the stored one (the program sets several
  // of them again at every start) leaves it as it is.
  void setValueForKey(std::string const& key, Json::Value const& value);

  // Fires after every change of a stored value, on the executor given when
  // connecting.
  Base::Connector<Base::EventSignal> changedConnector() {
    return Base::connector(_changed);
  }

 private:
  // The stored value when it is of the kind asked for (accepts it), else
  // the registered default when it is, else null. A stored value of
  // another kind is reported; expected says what would have fitted.
  // _mutex held.
  Json::Value const& lookup(std::string const& key, SettingKind kind) const;
  Json::Value const& lookup(std::string const& key,
                            boost::function<bool(Json::Value const&)> const& accepts,
                            std::string const& expected) const;
  // One log line per key and run for a stored value of the wrong kind.
  void reportMisfit(std::string const& key, Json::Value const& stored,
                    std::string const& expected) const;
  void load();
  // Asks the writer for a write of the values as they are now; _mutex held.
  void save();
  // The writer thread: writes until stopped with nothing left to write.
  void writeLoop();

  std::string const _path;
  FileWriter const _writer;
  std::string _damagedCopy;
  mutable boost::mutex _mutex;
  // Changes asked for, and those the file holds (or whose write failed);
  // _mutex guards both and _stopping.
  std::uint64_t _changes = 0;
  std::uint64_t _written = 0;
  bool _stopping = false;
  boost::condition_variable _writeWanted;
  boost::condition_variable _writeDone;
  Json::Value _values;
  Json::Value _defaults;
  // Keys whose wrong-kind value the log has named this run.
  mutable std::set<std::string> _reported;
  Base::EventSignal _changed;
  // Last: starts once everything it reads is made.
  boost::thread _writerThread;
};

}  // namespace Tulk

#endif  // TULK_CORE_LINUX_SETTINGS_FILE_PREFERENCES_H_
