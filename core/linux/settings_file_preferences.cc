/*
 * Keeps stored values and registered defaults as two in-memory JSON objects behind one mutex, and
 * leaves rewriting the file to a thread of its own. A typed read goes through lookup, which tests
 * the stored value and then the default with a predicate and returns a reference that holds only
 * while the mutex does. A store changes the values, counts up _changes and wakes writeLoop, which
 * copies the values, writes the copy unlocked and raises _written to the count it had copied at.
 * flush compares the same two counters, while the destructor lets the loop drain and joins it.
 */
#include "core/linux/settings_file_preferences.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <ctime>
#include <limits>
#include <sstream>

#include <boost/thread/lock_guard.hpp>
#include <json/writer.h>

#include "core/base/json_parser.h"
#include "core/base/json_read.h"
#include "core/base/log_stream.h"
#include "core/linux/xdg_folders.h"

namespace Tulk {

namespace {

// 2^64: no setting holds a number this large, and the conversions to the
// program's integers are undefined beyond it.
double const kNumberBound = 18446744073709551616.0;

// The value must be numeric, as JsonCpp's asDouble throws for text, lists and objects; isNumber
// and describe see to that before they call.
bool numberInRange(Json::Value const& value) {
  // Integers skip the bound: the largest unsigned one, 18446744073709551615, rounds up to 2^64 as
  // a double and would fail the strict comparison.
  if (value.isIntegral()) return true;
  double const real = value.asDouble();
  // The comparison also turns NaN and the infinities away.
  return std::fabs(real) < kNumberBound;
}

bool isNumber(Json::Value const& value) {
  return Base::jsonDouble(value) && numberInRange(value);
}

// The test behind the typed reads. It has to let through what the reads convert themselves, such
// as a boolean that integerForKey turns into 0 or 1.
bool fits(Json::Value const& value, SettingKind kind) {
  switch (kind) {
    case SettingKind::kBoolean:
      return value.isBool() || isNumber(value);
    case SettingKind::kInteger:
      return value.isBool() || Base::jsonInt64(value);
    case SettingKind::kUnsigned:
      return bool(Base::jsonUint64(value));
    case SettingKind::kNumber:
      return isNumber(value);
    case SettingKind::kText:
      return value.isString();
    case SettingKind::kList:
      return value.isArray();
    case SettingKind::kObject:
      return value.isObject();
  }
  return false;
}

// The kind a registered default stands for; none for null.
boost::optional<SettingKind> kindOf(Json::Value const& value) {
  switch (value.type()) {
    case Json::booleanValue:
      return SettingKind::kBoolean;
    case Json::intValue:
    case Json::uintValue:
      // The value decides, not the JSON type: a default of 5 counts as an integer even when held
      // as unsigned, and only one above 2^63 - 1 becomes kUnsigned.
      return value.isInt64() ? SettingKind::kInteger : SettingKind::kUnsigned;
    case Json::realValue:
      return SettingKind::kNumber;
    case Json::stringValue:
      return SettingKind::kText;
    case Json::arrayValue:
      return SettingKind::kList;
    case Json::objectValue:
      return SettingKind::kObject;
    default:
      return boost::none;
  }
}

// Whether stored may stand where registered stands: booleans and numbers
// stand for each other, as the typed reads take them.
bool sameKind(Json::Value const& stored, Json::Value const& registered) {
  boost::optional<SettingKind> const kind = kindOf(registered);
  if (!kind) return stored.type() == registered.type();
  // Looser than fits: with a default of 3, a stored 2.5 passes and valueForKey returns it
  // unrounded. An unsigned default gets no such exchange and goes on to the strict test.
  if (*kind == SettingKind::kBoolean || *kind == SettingKind::kInteger ||
      *kind == SettingKind::kNumber)
    return stored.isBool() || isNumber(stored);
  return fits(stored, *kind);
}

std::string expectedText(SettingKind kind) {
  switch (kind) {
    case SettingKind::kBoolean:
      return "a boolean";
    case SettingKind::kInteger:
      return "an integer";
    case SettingKind::kUnsigned:
      return "an unsigned integer";
    case SettingKind::kNumber:
      return "a number";
    case SettingKind::kText:
      return "a text";
    case SettingKind::kList:
      return "a list";
    case SettingKind::kObject:
      return "an object";
  }
  return "another value";
}

std::string describe(Json::Value const& value) {
  switch (value.type()) {
    case Json::nullValue:
      return "null";
    case Json::booleanValue:
      return "a boolean";
    case Json::stringValue:
      return "a text";
    case Json::arrayValue:
      return "a list";
    case Json::objectValue:
      return "an object";
    default:
      return numberInRange(value) ? "the number " + Base::jsonText(value)
                                  : "a number beyond the 64-bit range";
  }
}

// Gives "/a" for "/a/s.json", "/" for "/s.json" and "." for a bare "s.json", so the result is
// never empty.
std::string folderOf(std::string const& path) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes all of text to fd; false on any failure.
bool writeAll(int fd, std::string const& text) {
  char const* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// A name beside path that no earlier damaged file holds:
// "settings.json.damaged-20260101T120000", with "-2", "-3"... when taken.
std::string damagedName(std::string const& path) {
  std::time_t const now = std::time(nullptr);
  std::tm parts;
  ::gmtime_r(&now, &parts);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &parts);
  std::string const base = path + ".damaged-" + stamp;
  std::string name = base;
  // Suffixes go on base, not on the last name tried, so the third file of one second ends in "-3"
  // and not in "-2-3".
  for (int n = 2; ::access(name.c_str(), F_OK) == 0; ++n)
    name = base + "-" + std::to_string(n);
  return name;
}

std::string firstLine(std::string const& text) {
  std::string::size_type const end = text.find('\n');
  return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace

SettingsFilePreferences::SettingsFilePreferences(std::string const& path,
                                                 FileWriter const& writer)
    : _path(path),
      _writer(writer ? writer : FileWriter(&SettingsFilePreferences::writeFileAtomically)),
      _values(Json::objectValue),
      _defaults(Json::objectValue) {
  // No lock is needed here, as no other thread has the object yet. The writer must start after
  // load, because it reads _values and the counters.
  load();
  _writerThread = boost::thread([this] { writeLoop(); });
}

SettingsFilePreferences::~SettingsFilePreferences() {
  {
    // Set under the mutex, or writeLoop could test _stopping, miss the notification and then sleep
    // for good, leaving join waiting.
    boost::lock_guard<boost::mutex> lock(_mutex);
    _stopping = true;
  }
  _writeWanted.notify_all();
  _writerThread.join();
}

void SettingsFilePreferences::flush() {
  boost::unique_lock<boost::mutex> lock(_mutex);
  // Fixed on entry, so later changes do not prolong the wait: with 5 changes asked for and 3
  // written, it ends at 5 even if _changes has reached 9. The FileWriter must not call this, since
  // it runs on the thread that would have to end the wait.
  std::uint64_t const target = _changes;
  while (_written < target) _writeDone.wait(lock);
}

std::string SettingsFilePreferences::damagedCopy() const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _damagedCopy;
}

std::string SettingsFilePreferences::defaultPath() {
  return XdgFolders::configDirectory() + "/settings.json";
}

bool SettingsFilePreferences::boolForKey(std::string const& key) const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  // The reference points into _values or _defaults, or at a shared null, so it must be used up or
  // copied before the guard lets go.
  Json::Value const& value = lookup(key, SettingKind::kBoolean);
  if (value.isBool()) return value.asBool();
  return value.isNumeric() && value.asDouble() != 0.0;
}

long SettingsFilePreferences::integerForKey(std::string const& key) const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  Json::Value const& value = lookup(key, SettingKind::kInteger);
  if (value.isBool()) return value.asBool() ? 1 : 0;
  return static_cast<long>(Base::jsonInt64(value).value_or(0));
}

boost::optional<std::uint64_t> SettingsFilePreferences::unsignedForKey(
    std::string const& key) const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return Base::jsonUint64(lookup(key, SettingKind::kUnsigned));
}

boost::optional<double> SettingsFilePreferences::numberForKey(std::string const& key) const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return Base::jsonDouble(lookup(key, SettingKind::kNumber));
}

boost::optional<std::string> SettingsFilePreferences::stringForKey(
    std::string const& key) const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return Base::jsonString(lookup(key, SettingKind::kText));
}

Json::Value SettingsFilePreferences::listForKey(std::string const& key) const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  Json::Value const& value = lookup(key, SettingKind::kList);
  return value.isArray() ? value : Json::Value(Json::arrayValue);
}

void SettingsFilePreferences::setIntegerForKey(std::string const& key,
                                               long value) {
  setValueForKey(key, Json::Value(static_cast<Json::Int64>(value)));
}

// Defaults neither ask for a write nor fire _changed, and writeLoop copies only _values, so they
// stay out of the file.
void SettingsFilePreferences::registerDefaults(Json::Value const& table) {
  if (!table.isObject()) return;
  boost::lock_guard<boost::mutex> lock(_mutex);
  for (Json::Value::const_iterator it = table.begin(); it != table.end();
       ++it) {
    _defaults[it.name()] = *it;
  }
}

Json::Value SettingsFilePreferences::valueForKey(std::string const& key) const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  Json::Value const* registered = _defaults.find(key.data(), key.data() + key.size());
  if (!registered) {
    Json::Value const* stored = _values.find(key.data(), key.data() + key.size());
    return stored ? *stored : Json::Value::nullSingleton();
  }
  boost::optional<SettingKind> const kind = kindOf(*registered);
  Json::Value const copy = *registered;
  // With true registered, a stored 1 comes back as 1, not as true; with a text registered, the
  // same 1 is reported and the default returned.
  return lookup(
      key, [copy](Json::Value const& value) { return sameKind(value, copy); },
      kind ? expectedText(*kind) : "an object");
}

void SettingsFilePreferences::setValueForKey(std::string const& key,
                                             Json::Value const& value) {
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    Json::Value const* stored = _values.find(key.data(), key.data() + key.size());
    // Worked out before the assignment, since stored points into _values. JsonCpp compares types
    // as well, so putting 1 over true is a change; a null from the file counts as stored, so
    // removing it is one too.
    bool const unchanged = value.isNull() ? !stored : stored && *stored == value;
    if (value.isNull()) {
      _values.removeMember(key);
    } else {
      _values[key] = value;
    }
    // The writer thread puts it on disk; the caller does not wait.
    if (!unchanged) save();
  }
  // Observers run without the lock, so they may read the preferences.
  _changed.signal();
}

Json::Value const& SettingsFilePreferences::lookup(std::string const& key,
                                                   SettingKind kind) const {
  return lookup(
      key, [kind](Json::Value const& value) { return fits(value, kind); }, expectedText(kind));
}

Json::Value const& SettingsFilePreferences::lookup(
    std::string const& key, boost::function<bool(Json::Value const&)> const& accepts,
    std::string const& expected) const {
  // find() leaves the objects untouched, unlike operator[].
  if (Json::Value const* stored = _values.find(key.data(), key.data() + key.size())) {
    if (accepts(*stored)) return *stored;
    reportMisfit(key, *stored, expected);
  }
  if (Json::Value const* registered = _defaults.find(key.data(), key.data() + key.size())) {
    // A default of the wrong kind is passed over without a log line, and the read ends at null.
    if (accepts(*registered)) return *registered;
  }
  return Json::Value::nullSingleton();
}

void SettingsFilePreferences::reportMisfit(std::string const& key, Json::Value const& stored,
                                           std::string const& expected) const {
  // Reads are const but still add keys here, hence the mutable set, which relies on the mutex the
  // caller holds.
  if (!_reported.insert(key).second) return;
  Base::LogStream() << "settings file " << _path << ": \"" << key << "\" holds "
                    << describe(stored) << " where " << expected
                    << " belongs; read as unset until it is set again";
}

void SettingsFilePreferences::load() {
  std::ifstream in(_path, std::ios::binary);
  if (!in) return;  // nothing stored yet
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    Base::LogStream() << "settings file " << _path
                      << " is unreadable, starting from defaults";
    return;
  }
  Json::Value root;
  std::string errors;
  if (Base::parseJson(text.str(), &root, &errors) && root.isObject()) {
    _values = root;
    return;
  }
  // A text such as [1] parses without an error but is no object, so the log needs a reason of its
  // own.
  if (errors.empty()) errors = "not a JSON object";
  // The next change would write over it: keep it for the user to look at.
  std::string const aside = damagedName(_path);
  if (::rename(_path.c_str(), aside.c_str()) == 0) {
    _damagedCopy = aside;
    Base::LogStream() << "settings file " << _path << " is damaged ("
                      << firstLine(errors) << "), kept as " << aside
                      << ", starting from defaults";
  } else {
    Base::LogStream() << "settings file " << _path << " is damaged ("
                      << firstLine(errors) << ") and cannot be kept aside ("
                      << std::strerror(errno) << "), starting from defaults";
  }
}

void SettingsFilePreferences::save() {
  // The count, not the notification, carries the request: a writer busy with the disk misses the
  // wake-up but finds _changes ahead of _written when it comes back.
  ++_changes;
  _writeWanted.notify_one();
}

void SettingsFilePreferences::writeLoop() {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "  ";
  boost::unique_lock<boost::mutex> lock(_mutex);
  for (;;) {
    while (_written == _changes && !_stopping) _writeWanted.wait(lock);
    if (_written == _changes) return;  // stopping, nothing left
    // The values as they are now stand for every change made so far.
    std::uint64_t const upTo = _changes;
    // A copy, because callers may change _values once the lock is released for the slow part.
    Json::Value const snapshot = _values;
    lock.unlock();
    _writer(_path, Json::writeString(builder, snapshot) + "\n");
    lock.lock();
    // Not _changes, which may have grown meanwhile: copied at 1 and now at 4, it leaves the other
    // three changes to one more write. A failed write counts too, so flush cannot hang on it; the
    // values go out again in full with the next change.
    _written = upTo;
    _writeDone.notify_all();
  }
}

bool SettingsFilePreferences::writeFileAtomically(std::string const& path,
                                                  std::string const& text) {
  std::string const folder = folderOf(path);
  XdgFolders::makeDirectories(folder);
  std::string temporary = path + ".XXXXXX";
  // mkstemp fills in the six X in place and creates the file for the user alone (0600), which the
  // rename carries over to the settings file. Sharing the folder with path keeps the rename within
  // one file system.
  int fd = ::mkstemp(&temporary[0]);
  if (fd < 0) {
    Base::LogStream() << "error writing settings file " << path << ": "
                      << std::strerror(errno);
    return false;
  }
  // The data must be on disk before the rename makes it the settings file,
  // or a crash could leave an empty file in its place.
  bool written = writeAll(fd, text) && ::fsync(fd) == 0;
  // Kept at once, because close and unlink may overwrite errno.
  int error = errno;
  // close can report a write error late, so it counts as a failure; an earlier error stays the one
  // to log.
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
    written = false;
    error = errno;
  }
  if (!written) {
    ::unlink(temporary.c_str());
    Base::LogStream() << "error writing settings file " << path << ": "
                      << std::strerror(error);
    return false;
  }
  // The rename itself lasts a crash only once the folder is synced.
  int const folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file is already in place, so a folder that cannot be opened or synced does not turn
  // the result into a failure.
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return true;
}

}  // namespace Tulk
