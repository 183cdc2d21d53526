// The one thread that runs every HTTP transfer of the process: a libcurl
// multi loop that sleeps in curl_multi_poll and is woken for transfers to
// add or cancel. No thread per transfer.
//
// Made on first use and kept (thread included) until the process ends.
//
// Thread safety: add and cancel may be called from any thread, also from
// the worker's own callbacks; they only queue a command.

#ifndef TULK_CORE_LINUX_CURL_WORKER_H_
#define TULK_CORE_LINUX_CURL_WORKER_H_

#include <curl/curl.h>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>
#include <map>
#include <thread>
#include <vector>

namespace Tulk {

class CurlTransfer;

class CurlWorker {
 public:
  static CurlWorker& instance();

  // Hands the transfer to the worker, which starts it.
  void add(boost::shared_ptr<CurlTransfer> const& transfer);
  // Stops the transfer if it runs; it reports nothing afterwards.
  void cancel(boost::shared_ptr<CurlTransfer> const& transfer);

  bool isWorkerThread() const;

 private:
  CurlWorker();
  ~CurlWorker() = delete;  // lives as long as the process

  struct Command {
    bool add;
    boost::shared_ptr<CurlTransfer> transfer;
  };

  void post(Command const& command);
  void run();
  void runCommands();
  void collectFinished();

  CURLM* const _multi;
  boost::mutex _mutex;  // guards _commands
  std::vector<Command> _commands;
  // Running transfers, touched only on the worker thread.
  std::map<CURL*, boost::shared_ptr<CurlTransfer>> _running;
  std::thread::id _threadId;
};

}  // namespace Tulk

#endif  // TULK_CORE_LINUX_CURL_WORKER_H_
