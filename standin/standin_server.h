// An HTTP server inside the test process that stands in for the remote
// services. It listens on 127.0.0.1 on a free port from construction until
// destruction.
//
// Routes are registered by method and exact path, at any time, also while
// the server runs. Byte buffers are served with byte ranges ("Range:
// bytes=N-" and "bytes=N-M" answer 206 with "Content-Range"). Every request
// is logged. Faults can be injected per path: fail with a status, stall,
// drip the body slowly, drop the connection mid-body, ignore Range.
//
// Thread safety: every operation may be called from any thread; handlers run
// on the server's own threads, several at once. Under ThreadSanitizer a test
// program that uses it suppresses "race:libcpp-httplib.so" (see
// tests/playback/tsan_suppressions.cc): the prebuilt library is not
// instrumented.

#ifndef TULK_STANDIN_STANDIN_SERVER_H_
#define TULK_STANDIN_STANDIN_SERVER_H_

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace Standin {

// The raw text after '?' in the request's target, empty without one.
std::string rawQueryOf(httplib::Request const& request);
// The request's headers, names as sent.
std::multimap<std::string, std::string> headersOf(httplib::Request const& request);

struct RecordedRequest {
  std::string method;
  std::string path;
  std::string query;  // the raw text after '?', empty without one
  std::multimap<std::string, std::string> params;   // decoded query
  std::multimap<std::string, std::string> headers;  // names as sent
  std::string body;
  std::chrono::steady_clock::time_point time;

  // The first value of the header (case-insensitive name), or "".
  std::string header(std::string const& name) const;
  bool hasHeader(std::string const& name) const;
};

// What a route does wrong. Fields combine: a request first fails or stalls
// (if told to), then its body is sent in drips and cut off where told.
struct Fault {
  // How many requests to the path the fault hits; later ones are served
  // well. -1: all.
  int count = -1;
  // Answer with this status (and a short text body) instead of the route.
  int failStatus = 0;
  // Send nothing, not even the status line, until the server stops or
  // releaseStalls() is called.
  bool stallBeforeHeaders = false;
  // After this many body bytes, stop sending and hold the connection open
  // until the server stops or releaseStalls(). -1: never.
  long stallAfterBytes = -1;
  // Send the body this many bytes at a time, pausing in between. 0: at once.
  std::size_t dripBytes = 0;
  std::chrono::milliseconds dripInterval{0};
  // Close the connection after this many body bytes. -1: never.
  long dropAfterBytes = -1;
  // Answer 200 with the whole body even to a request with "Range".
  bool ignoreRange = false;
  // With stallBeforeHeaders: once released, the stalled requests are
  // handled one at a time in the order they came, as a service that wakes
  // works off its queue (also those whose clients have given up).
  bool inOrder = false;
};

class Server {
 public:
  typedef std::function<void(httplib::Request const&, httplib::Response&)>
      Handler;

  // Starts listening. threads is how many requests (connections, with
  // keep-alive) are served at once; the threads are made here.
  explicit Server(std::size_t threads = 16);
  // The same over TLS with the given PEM certificate and key; baseUrl() is
  // then "https://127.0.0.1:<port>".
  Server(std::string const& certFile, std::string const& keyFile,
         std::size_t threads = 16);
  // Releases stalled requests and stops; returns when every thread is done.
  // Call it before whatever the handlers use goes (a request in flight
  // still runs its handler); later calls, and the destructor, do nothing.
  void stop();
  ~Server();

  Server(Server const&) = delete;
  Server& operator=(Server const&) = delete;

  int port() const { return _port; }
  // "http://127.0.0.1:<port>" (or https)
  std::string baseUrl() const;
  // baseUrl() + path
  std::string url(std::string const& path) const;

  // Registers (or replaces) the handler for method and exact path. Requests
  // with no route answer 404.
  void route(std::string const& method, std::string const& path,
             Handler const& handler);
  // Serves the bytes for GET (and HEAD) at path, with byte ranges.
  void serveBytes(std::string const& path, std::string const& bytes,
                  std::string const& contentType = "application/octet-stream");
  // Serves the file's bytes as read now.
  bool serveFile(std::string const& path, std::string const& filename,
                 std::string const& contentType = "application/octet-stream");

  void setFault(std::string const& path, Fault const& fault);
  void clearFault(std::string const& path);
  // Lets every stalled request go on.
  void releaseStalls();

  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requestsTo(std::string const& path) const;
  void clearLog();

  // n bytes that differ from offset to offset (a position-dependent
  // pattern), so that a misplaced byte shows.
  static std::string patternBytes(std::size_t n, unsigned seed = 1);

 private:
  struct ServedBytes {
    std::shared_ptr<std::string const> bytes;
    std::string contentType;
  };

  void listen(std::size_t threads);
  void dispatch(httplib::Request const& request, httplib::Response& response);
  void answerBytes(ServedBytes const& served, Fault const& fault,
                   httplib::Request const& request,
                   httplib::Response& response);
  void setBody(std::shared_ptr<std::string const> const& bytes,
               std::size_t begin, std::size_t length, Fault const& fault,
               std::string const& contentType, httplib::Response& response);
  // Waits until released (after the release count seen, by default now)
  // or stopping; true when stopping.
  bool waitForRelease();
  bool waitForRelease(unsigned seen);
  // The same for a request stalled in order with its ticket: it goes on
  // once released after seen and every earlier ticket has been handled.
  bool waitForTurn(unsigned long ticket, unsigned seen);
  void ticketHandled();
  bool sleepUnlessStopping(std::chrono::milliseconds duration);

  std::unique_ptr<httplib::Server> _server;
  std::thread _thread;
  int _port;
  bool _tls;

  mutable std::mutex _mutex;
  std::condition_variable _wake;
  bool _stopping;
  unsigned _releaseGeneration;
  unsigned long _nextTicket = 0;
  unsigned long _handledTickets = 0;
  std::map<std::pair<std::string, std::string>, Handler> _routes;
  std::map<std::string, Fault> _faults;
  std::map<std::string, int> _faultsAnswered;
  std::vector<RecordedRequest> _log;
};

}  // namespace Standin

#endif  // TULK_STANDIN_STANDIN_SERVER_H_
