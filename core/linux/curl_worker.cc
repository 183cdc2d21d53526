/*
 * Runs HTTP transfers on one detached thread around a single curl multi handle. add and cancel
 * queue a Command under _mutex and wake the poll; the loop in run takes the queued commands, lets
 * curl work and hands each finished transfer its result. _running holds a reference from start to
 * end or cancel, so the easy handle outlives curl's use of it.
 */
#include "core/linux/curl_worker.h"

#include <pthread.h>

#include <boost/thread/locks.hpp>
#include <iostream>

#include "core/linux/curl_transfer.h"

namespace Tulk {

CurlWorker& CurlWorker::instance() {
  // Never destroyed: transfers may still end while static objects go.
  static CurlWorker* worker = new CurlWorker;
  return *worker;
}

// The comma expression makes curl_global_init run before curl_multi_init, as libcurl requires.
CurlWorker::CurlWorker()
    : _multi((curl_global_init(CURL_GLOBAL_ALL), curl_multi_init())) {
  std::thread thread([this] { run(); });
  _threadId = thread.get_id();
  pthread_setname_np(thread.native_handle(), "tulk-http");
  thread.detach();
}

bool CurlWorker::isWorkerThread() const {
  return std::this_thread::get_id() == _threadId;
}

void CurlWorker::add(boost::shared_ptr<CurlTransfer> const& transfer) {
  post(Command{true, transfer});
}

void CurlWorker::cancel(boost::shared_ptr<CurlTransfer> const& transfer) {
  post(Command{false, transfer});
}

void CurlWorker::post(Command const& command) {
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    _commands.push_back(command);
  }
  // Sent after the push: a wakeup that arrives while the loop is busy makes its next
  // curl_multi_poll return at once.
  curl_multi_wakeup(_multi);
}

void CurlWorker::run() {
  try {
    for (;;) {
      runCommands();
      int running = 0;
      curl_multi_perform(_multi, &running);
      collectFinished();
      // Sleeps until a socket is ready, a curl timer is due or a command
      // wakes it.
      curl_multi_poll(_multi, nullptr, 0, 1000, nullptr);
    }
  } catch (std::exception const&) {
    std::cout << "catch21" << std::endl;
  } catch (...) {
    std::cout << "catch22" << std::endl;
  }
}

void CurlWorker::runCommands() {
  std::vector<Command> commands;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    // Swapping frees the lock before the curl calls and keeps the queued order, so an add followed
    // by a cancel ends stopped.
    commands.swap(_commands);
  }
  for (Command const& command : commands) {
    CURL* easy = command.transfer->easyHandle();
    if (command.add) {
      if (_running.count(easy) == 0 &&
          curl_multi_add_handle(_multi, easy) == CURLM_OK) {
        _running[easy] = command.transfer;
      }
    } else {
      auto found = _running.find(easy);
      if (found != _running.end()) {
        curl_multi_remove_handle(_multi, easy);
        _running.erase(found);
      }
    }
  }
}

void CurlWorker::collectFinished() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(_multi, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    CURLcode result = message->data.result;
    auto found = _running.find(easy);
    if (found == _running.end()) continue;
    // Keeps the transfer alive once erase drops the map's reference. The result was copied earlier
    // because curl_multi_remove_handle invalidates the message.
    boost::shared_ptr<CurlTransfer> transfer = found->second;
    curl_multi_remove_handle(_multi, easy);
    _running.erase(found);
    transfer->completed(result);
  }
}

}  // namespace Tulk
