// A LevelDB environment over the store's own whose disk holds only so many
// more bytes once limited: past the limit a file takes what still fits of
// a write and refuses the rest as a full disk does ("No space left on
// device"), so a log may be left torn in the middle of a record. With room
// given back it takes writes again. Made read-only, it refuses to create,
// open for writing or lock any file as a folder without write permission
// does ("Permission denied"), also for a process whose user may write
// anywhere. Installed for the stores opened while it lives (it must
// outlive them).
//
// Thread safety: as leveldb::Env; the room may be changed from any thread.

#ifndef TULK_TESTS_SUPPORT_LIMITED_SPACE_ENV_H_
#define TULK_TESTS_SUPPORT_LIMITED_SPACE_ENV_H_

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <leveldb/env.h>

namespace Tulk {

class LimitedSpaceEnv : public leveldb::EnvWrapper {
 public:
  LimitedSpaceEnv();
  ~LimitedSpaceEnv() override;

  // From now on no more than bytes more are written.
  void leaveRoom(std::uint64_t bytes);
  // No limit any more.
  void giveRoomBack();
  // Whether files may be written (and locked) at all.
  void setReadOnly(bool readOnly);
  // Files opened for writing under a name ending with suffix so far.
  int filesOpened(std::string const& suffix) const;

  leveldb::Status NewWritableFile(std::string const& name, leveldb::WritableFile** result) override;
  leveldb::Status NewAppendableFile(std::string const& name,
                                    leveldb::WritableFile** result) override;
  leveldb::Status LockFile(std::string const& name, leveldb::FileLock** lock) override;

  // How many of n bytes fit; takes them.
  std::size_t take(std::size_t n);

 private:
  leveldb::Status wrap(std::string const& name, leveldb::Status status,
                       leveldb::WritableFile** result);
  // The refusal of a read-only folder, or OK.
  leveldb::Status refusal(std::string const& name) const;

  mutable std::mutex _mutex;
  bool _limited = false;
  bool _readOnly = false;
  std::uint64_t _room = 0;
  std::vector<std::string> _opened;
};

}  // namespace Tulk

#endif  // TULK_TESTS_SUPPORT_LIMITED_SPACE_ENV_H_
