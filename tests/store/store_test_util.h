// Helpers shared by the object-store tests: the two-entity schema the
// application stores, scratch database directories, raw LevelDB access and
// log capture.

#ifndef TULK_TESTS_STORE_STORE_TEST_UTIL_H_
#define TULK_TESTS_STORE_STORE_TEST_UTIL_H_

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "core/base/log_stream.h"
#include "core/store/document.h"
#include "core/store/entity_description.h"
#include "core/store/managed_object_model.h"

namespace StoreTest {

// "Song": key "id", to-one "playlist" -> "Playlist".
Base::EntityDescription songEntity();
// "Playlist": key "id", to-many "songs" -> "Song".
Base::EntityDescription playlistEntity();
Base::ManagedObjectModel songModel();

// A fresh directory under the system's temporary folder, removed with the
// object.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  std::string const& path() const { return _path; }
  std::string db(std::string const& name = "store.db") const;

 private:
  std::string _path;
};

// Every entry of a closed database, key to value, read with LevelDB itself.
std::map<std::string, std::string> rawEntries(std::string const& path);
// Writes entries straight into a closed database (created when missing).
void putRawEntries(std::string const& path,
                   std::map<std::string, std::string> const& entries);

// Drops the caller's reference and waits until the document has gone and its
// database is closed (a queued sweep may hold the last reference briefly).
void releaseDocument(boost::shared_ptr<Base::Document>& document,
                     std::string const& path);

// Polls the condition every 10 ms until it holds or the timeout passes.
bool eventually(boost::function<bool()> const& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Collects log lines while alive.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<std::string> lines() const;
  int count(std::string const& fragment) const;

 private:
  mutable std::mutex _mutex;
  std::vector<std::string> _lines;
  Base::LogStream::Sink _previous;
};

// A LevelDB environment whose file writes fail while failing() is set;
// installed for the stores opened during its life.
class FailingEnv {
 public:
  FailingEnv();
  ~FailingEnv();
  void setFailing(bool failing);

 private:
  class Env;
  std::unique_ptr<Env> _env;
};

// A live owner for fetch and insert.
boost::shared_ptr<void const> makeOwner();

}  // namespace StoreTest

#endif  // TULK_TESTS_STORE_STORE_TEST_UTIL_H_
