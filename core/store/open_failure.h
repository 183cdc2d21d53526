// Why a store did not open. The first three may pass by themselves (the
// other copy quits, room is made, the folder is made writable): such a
// store is never repaired, and its document tries again. Only an unreadable
// database is repaired.
//
// Thread safety: a plain value.

#ifndef TULK_CORE_STORE_OPEN_FAILURE_H_
#define TULK_CORE_STORE_OPEN_FAILURE_H_

namespace Base {

enum class OpenFailure {
  kNone,         // open, or not tried yet
  kHeld,         // another process (or opener) holds the database's lock
  kDiskFull,     // no space left for the database's files
  kNotWritable,  // its folder refuses writes (permissions, read-only)
  kUnreadable,   // damaged beyond repair, or another error
};

// Whether the cause may go away while the program runs.
inline bool mayPass(OpenFailure failure) {
  return failure == OpenFailure::kHeld || failure == OpenFailure::kDiskFull ||
         failure == OpenFailure::kNotWritable;
}

}  // namespace Base

#endif  // TULK_CORE_STORE_OPEN_FAILURE_H_
