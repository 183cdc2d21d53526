/*
 * Puts a byte budget between the store and its files: each file opened for writing is wrapped in a
 * LimitedFile, which asks the environment's shared budget before every append. Construction
 * installs the environment for the store and destruction uninstalls it. One mutex guards the
 * budget, the flags and the list of opened names, and is released before the wrapped environment
 * is called.
 */
#include "tests/support/limited_space_env.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "core/store/persistent_store_leveldb.h"
#include "core/store/pread_env.h"

namespace Tulk {

namespace {

// Owns the wrapped file but only refers to the environment, which must therefore outlive every
// file it handed out.
class LimitedFile : public leveldb::WritableFile {
 public:
  LimitedFile(LimitedSpaceEnv& env, std::string const& name, leveldb::WritableFile* file)
      : _env(env), _name(name), _file(file) {}

  leveldb::Status Append(leveldb::Slice const& data) override {
    // With 10 bytes left, a 16-byte append writes 10 and fails; the next one writes nothing and
    // fails. An empty append succeeds even with no room.
    std::size_t const fits = _env.take(data.size());
    if (fits > 0) {
      leveldb::Status const status = _file->Append(leveldb::Slice(data.data(), fits));
      if (!status.ok()) return status;
    }
    if (fits == data.size()) return leveldb::Status::OK();
    // What fitted reaches the file, as a write cut short by a full disk.
    _file->Flush();
    return leveldb::Status::IOError(_name, std::strerror(ENOSPC));
  }
  // Closing, flushing and syncing cost no room, so a full disk does not make them fail here.
  leveldb::Status Close() override { return _file->Close(); }
  leveldb::Status Flush() override { return _file->Flush(); }
  leveldb::Status Sync() override { return _file->Sync(); }

 private:
  LimitedSpaceEnv& _env;
  std::string const _name;
  std::unique_ptr<leveldb::WritableFile> _file;
};

}  // namespace

LimitedSpaceEnv::LimitedSpaceEnv() : leveldb::EnvWrapper(Base::PreadEnv::instance()) {
  Base::PersistentStoreLeveldb::setEnvForTesting(this);
}

LimitedSpaceEnv::~LimitedSpaceEnv() { Base::PersistentStoreLeveldb::setEnvForTesting(nullptr); }

void LimitedSpaceEnv::leaveRoom(std::uint64_t bytes) {
  std::lock_guard<std::mutex> lock(_mutex);
  _limited = true;
  _room = bytes;
}

void LimitedSpaceEnv::giveRoomBack() {
  std::lock_guard<std::mutex> lock(_mutex);
  // The leftover _room is ignored while _limited is false, and leaveRoom sets it afresh.
  _limited = false;
}

void LimitedSpaceEnv::setReadOnly(bool readOnly) {
  std::lock_guard<std::mutex> lock(_mutex);
  _readOnly = readOnly;
}

leveldb::Status LimitedSpaceEnv::refusal(std::string const& name) const {
  std::lock_guard<std::mutex> lock(_mutex);
  if (!_readOnly) return leveldb::Status::OK();
  return leveldb::Status::IOError(name, std::strerror(EACCES));
}

// Counts openings, not distinct files: a name opened twice counts twice. Openings refused as
// read-only are not counted, because they never reach wrap.
int LimitedSpaceEnv::filesOpened(std::string const& suffix) const {
  std::lock_guard<std::mutex> lock(_mutex);
  int count = 0;
  for (std::string const& name : _opened)
    if (name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      ++count;
  return count;
}

// Checking and deducting under one lock keeps two files from spending the same bytes. The cast
// loses nothing, as _room is at most n there.
std::size_t LimitedSpaceEnv::take(std::size_t n) {
  std::lock_guard<std::mutex> lock(_mutex);
  if (!_limited) return n;
  std::size_t const fits = n < _room ? n : static_cast<std::size_t>(_room);
  _room -= fits;
  return fits;
}

// On success the raw file passes into the LimitedFile, which the caller then owns in its place. On
// failure *result is left as the target left it.
leveldb::Status LimitedSpaceEnv::wrap(std::string const& name, leveldb::Status status,
                                      leveldb::WritableFile** result) {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _opened.push_back(name);
  }
  if (status.ok()) *result = new LimitedFile(*this, name, *result);
  return status;
}

leveldb::Status LimitedSpaceEnv::NewWritableFile(std::string const& name,
                                                 leveldb::WritableFile** result) {
  leveldb::Status const refused = refusal(name);
  if (!refused.ok()) return refused;
  // The inner call is an argument, so it has filled *result before wrap's body reads it.
  return wrap(name, target()->NewWritableFile(name, result), result);
}

leveldb::Status LimitedSpaceEnv::NewAppendableFile(std::string const& name,
                                                   leveldb::WritableFile** result) {
  leveldb::Status const refused = refusal(name);
  if (!refused.ok()) return refused;
  return wrap(name, target()->NewAppendableFile(name, result), result);
}

leveldb::Status LimitedSpaceEnv::LockFile(std::string const& name, leveldb::FileLock** lock) {
  leveldb::Status const refused = refusal(name);
  if (!refused.ok()) return refused;
  return target()->LockFile(name, lock);
}

}  // namespace Tulk
