#include "core/linux/settings_file_preferences.h"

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
#include "core/base/log_stream.h"
#include "core/linux/xdg_folders.h"

namespace Tulk {

namespace {

long integerFromValue(Json::Value const& value) {
  if (value.isBool()) return value.asBool() ? 1 : 0;
  if (value.isInt64()) return static_cast<long>(value.asInt64());
  if (value.isUInt64()) return std::numeric_limits<long>::max();
  if (value.isDouble()) {
    // asInt64 throws outside its range; clamp first.
    double number = value.asDouble();
    if (std::isnan(number)) return 0;
    if (number >= static_cast<double>(std::numeric_limits<long>::max()))
      return std::numeric_limits<long>::max();
    if (number <= static_cast<double>(std::numeric_limits<long>::min()))
      return std::numeric_limits<long>::min();
    return static_cast<long>(number);
  }
  return 0;
}

bool boolFromValue(Json::Value const& value) {
  if (value.isBool()) return value.asBool();
  if (value.isIntegral()) return value.isInt64() ? value.asInt64() != 0 : true;
  if (value.isDouble()) return value.asDouble() != 0.0;
  return false;
}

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
  for (int n = 2; ::access(name.c_str(), F_OK) == 0; ++n)
    name = base + "-" + std::to_string(n);
  return name;
}

std::string firstLine(std::string const& text) {
  std::string::size_type const end = text.find('\n');
  return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace

SettingsFilePreferences::SettingsFilePreferences(std::string const& path)
    : _path(path),
      _values(Json::objectValue),
      _defaults(Json::objectValue) {
  load();
}

SettingsFilePreferences::~SettingsFilePreferences() {}

std::string SettingsFilePreferences::defaultPath() {
  return XdgFolders::configDirectory() + "/settings.json";
}

bool SettingsFilePreferences::boolForKey(std::string const& key) const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return boolFromValue(lookup(key));
}

long SettingsFilePreferences::integerForKey(std::string const& key) const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return integerFromValue(lookup(key));
}

void SettingsFilePreferences::setIntegerForKey(std::string const& key,
                                               long value) {
  setValueForKey(key, Json::Value(static_cast<Json::Int64>(value)));
}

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
  return lookup(key);
}

void SettingsFilePreferences::setValueForKey(std::string const& key,
                                             Json::Value const& value) {
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    Json::Value const* stored = _values.find(key.data(), key.data() + key.size());
    bool const unchanged = value.isNull() ? !stored : stored && *stored == value;
    if (value.isNull()) {
      _values.removeMember(key);
    } else {
      _values[key] = value;
    }
    // Each write is a synced file replaced on disk, on the caller's thread.
    if (!unchanged) save();
  }
  // Observers run without the lock, so they may read the preferences.
  _changed.signal();
}

Json::Value const& SettingsFilePreferences::lookup(
    std::string const& key) const {
  // find() leaves the objects untouched, unlike operator[].
  if (Json::Value const* stored = _values.find(key.data(),
                                               key.data() + key.size())) {
    return *stored;
  }
  if (Json::Value const* registered =
          _defaults.find(key.data(), key.data() + key.size())) {
    return *registered;
  }
  return Json::Value::nullSingleton();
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
  if (errors.empty()) errors = "not a JSON object";
  // The next change would write over it: keep it for the user to look at.
  std::string const aside = damagedName(_path);
  if (::rename(_path.c_str(), aside.c_str()) == 0) {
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
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "  ";
  std::string text = Json::writeString(builder, _values) + "\n";

  std::string folder = folderOf(_path);
  XdgFolders::makeDirectories(folder);
  std::string temporary = _path + ".XXXXXX";
  int fd = ::mkstemp(&temporary[0]);
  if (fd < 0) {
    Base::LogStream() << "error writing settings file " << _path << ": "
                      << std::strerror(errno);
    return;
  }
  // The data must be on disk before the rename makes it the settings file,
  // or a crash could leave an empty file in its place.
  bool written = writeAll(fd, text) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && ::rename(temporary.c_str(), _path.c_str()) != 0) {
    written = false;
    error = errno;
  }
  if (!written) {
    ::unlink(temporary.c_str());
    Base::LogStream() << "error writing settings file " << _path << ": "
                      << std::strerror(error);
  }
}

}  // namespace Tulk
