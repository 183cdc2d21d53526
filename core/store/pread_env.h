// LevelDB's default environment, except that files opened for random reads
// (the tables) are read with pread instead of being mapped into memory.
// The default maps every table file it opens, and the pages a full scan
// touched stay in the process's resident memory for as long as the table
// stays open: the whole library's records, read once at start-up, counted
// twice (as records and as their parsed values). Read with pread, the
// pages stay in the system's file cache only.
//
// A table file keeps one descriptor open while LevelDB keeps the table
// open (its table cache holds up to the open files option's number).
//
// Thread safety: as leveldb::Env; instance() may be called from any thread.

#ifndef TULK_CORE_STORE_PREAD_ENV_H_
#define TULK_CORE_STORE_PREAD_ENV_H_

#include <string>

#include <leveldb/env.h>

namespace Base {

class PreadEnv : public leveldb::EnvWrapper {
 public:
  // Wraps the given environment (not owned; must outlive this one).
  explicit PreadEnv(leveldb::Env* target);

  // One process-wide environment over leveldb::Env::Default(), never
  // destroyed (LevelDB's background thread may use it until the end).
  static leveldb::Env* instance();

  leveldb::Status NewRandomAccessFile(std::string const& name,
                                      leveldb::RandomAccessFile** result) override;
};

}  // namespace Base

#endif  // TULK_CORE_STORE_PREAD_ENV_H_
