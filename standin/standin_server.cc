#include "standin/standin_server.h"

#include <httplib.h>
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace Standin {

namespace {

// The fault that hits the request being handled on this thread.
thread_local Fault currentFault;

bool parseRange(std::string const& value, std::size_t size, std::size_t* begin,
                std::size_t* end) {
  // Only the single-range forms "bytes=N-" and "bytes=N-M".
  static char const kPrefix[] = "bytes=";
  if (value.compare(0, sizeof(kPrefix) - 1, kPrefix) != 0) return false;
  std::string range = value.substr(sizeof(kPrefix) - 1);
  std::size_t dash = range.find('-');
  if (dash == std::string::npos || dash == 0) return false;
  std::string first = range.substr(0, dash);
  std::string last = range.substr(dash + 1);
  if (first.find_first_not_of("0123456789") != std::string::npos) return false;
  if (last.find_first_not_of("0123456789") != std::string::npos) return false;
  *begin = std::strtoull(first.c_str(), nullptr, 10);
  *end = last.empty() ? size : std::strtoull(last.c_str(), nullptr, 10) + 1;
  *end = std::min(*end, size);
  return *begin < *end;
}

// The library's workers notice a stop only when a connection's wait for
// its next request ends, up to the keep-alive time later. Shutting down
// the server's side of every connection still open ends those waits at
// once. The library does not hand out its connections, so they are found
// among the process's descriptors: connected sockets whose own port is the
// server's (a client's socket has a port of its own, the server's only as
// its peer).
void endOpenConnections(int port) {
  DIR* const descriptors = ::opendir("/proc/self/fd");
  if (!descriptors) return;
  while (dirent const* entry = ::readdir(descriptors)) {
    char* end = nullptr;
    long const fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == ::dirfd(descriptors)) continue;
    sockaddr_in own{};
    socklen_t length = sizeof own;
    if (::getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&own), &length) != 0 ||
        own.sin_family != AF_INET || ntohs(own.sin_port) != port) {
      continue;
    }
    sockaddr_in peer{};
    length = sizeof peer;
    if (::getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &length) != 0) continue;
    ::shutdown(static_cast<int>(fd), SHUT_RDWR);
  }
  ::closedir(descriptors);
}

}  // namespace

std::string RecordedRequest::header(std::string const& name) const {
  for (auto const& entry : headers) {
    if (strcasecmp(entry.first.c_str(), name.c_str()) == 0) return entry.second;
  }
  return std::string();
}

bool RecordedRequest::hasHeader(std::string const& name) const {
  for (auto const& entry : headers) {
    if (strcasecmp(entry.first.c_str(), name.c_str()) == 0) return true;
  }
  return false;
}

Server::Server(std::size_t threads)
    : _server(new httplib::Server),
      _port(0),
      _tls(false),
      _stopping(false),
      _releaseGeneration(0) {
  listen(threads);
}

Server::Server(std::string const& certFile, std::string const& keyFile,
               std::size_t threads)
    : _server(new httplib::SSLServer(certFile.c_str(), keyFile.c_str())),
      _port(0),
      _tls(true),
      _stopping(false),
      _releaseGeneration(0) {
  if (!_server->is_valid()) {
    throw std::runtime_error("stand-in server: unusable certificate or key");
  }
  listen(threads);
}

void Server::listen(std::size_t threads) {
  _server->new_task_queue = [threads] {
    return new httplib::ThreadPool(threads);
  };
  // Slow clients in the tests must not be cut off by the server's own
  // time-outs; the tests decide when a transfer is too slow.
  _server->set_read_timeout(30, 0);
  _server->set_write_timeout(30, 0);
  // The library gives a new connection's first request as long to arrive
  // as an idle connection's next one: on a loaded machine a client may
  // take over a second to send it. (Stopping does not wait this long: see
  // endOpenConnections.)
  _server->set_keep_alive_timeout(5);
  // Answers go out as written: a client waiting on the server's delayed
  // acknowledgement of the head would otherwise wait some 40 ms for the
  // body, on every request.
  _server->set_tcp_nodelay(true);
  Handler handler = [this](httplib::Request const& request,
                           httplib::Response& response) {
    dispatch(request, response);
  };
  // The library refuses a url-encoded body over 8,192 bytes (413, before
  // any handler) unless the handler reads the body itself; the service
  // takes far longer ones (songs added by the thousand). Read here, its
  // fields are parsed as the library would.
  httplib::Server::HandlerWithContentReader const reading =
      [this](httplib::Request const& request, httplib::Response& response,
             httplib::ContentReader const& content) {
        httplib::Request whole = request;
        if (request.is_multipart_form_data()) {
          httplib::MultipartFormDataMap::iterator part = whole.files.end();
          content(
              [&whole, &part](httplib::MultipartFormData const& file) {
                part = whole.files.emplace(file.name, file);
                return true;
              },
              [&part](char const* data, std::size_t length) {
                part->second.content.append(data, length);
                return true;
              });
        } else {
          content([&whole](char const* data, std::size_t length) {
            whole.body.append(data, length);
            return true;
          });
          if (whole.get_header_value("Content-Type")
                  .rfind("application/x-www-form-urlencoded", 0) == 0)
            httplib::detail::parse_query_text(whole.body, whole.params);
        }
        dispatch(whole, response);
      };
  _server->Get(".*", handler);
  _server->Post(".*", reading);
  _server->Put(".*", reading);
  _server->Delete(".*", handler);
  _server->Patch(".*", reading);
  _server->Options(".*", handler);
  int listening = -1;
  _server->set_socket_options([&listening](int socket) {
    httplib::default_socket_options(socket);
    listening = socket;
  });
  _port = _server->bind_to_any_port("127.0.0.1");
  if (_port <= 0) {
    throw std::runtime_error("stand-in server: cannot bind 127.0.0.1");
  }
  // The library listens with a tiny backlog; a burst of connections would
  // then wait for SYN retries, seconds each. Listening again raises it.
  if (listening >= 0) ::listen(listening, 1024);
  _thread = std::thread([this] { _server->listen_after_bind(); });
  // Connections are accepted once the loop runs; wait for it so that a
  // test's first request does not race the start.
  while (!_server->is_running()) std::this_thread::yield();
}

void Server::stop() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _stopping = true;
  }
  _wake.notify_all();
  if (!_thread.joinable()) return;
  _server->stop();
  endOpenConnections(_port);
  _thread.join();
}

Server::~Server() { stop(); }

std::string Server::baseUrl() const {
  return (_tls ? "https://127.0.0.1:" : "http://127.0.0.1:") +
         std::to_string(_port);
}

std::string Server::url(std::string const& path) const {
  return baseUrl() + path;
}

void Server::route(std::string const& method, std::string const& path,
                   Handler const& handler) {
  std::lock_guard<std::mutex> lock(_mutex);
  _routes[std::make_pair(method, path)] = handler;
}

void Server::serveBytes(std::string const& path, std::string const& bytes,
                        std::string const& contentType) {
  ServedBytes served{std::make_shared<std::string const>(bytes), contentType};
  Handler handler = [this, served](httplib::Request const& request,
                                   httplib::Response& response) {
    answerBytes(served, currentFault, request, response);
  };
  route("GET", path, handler);
}

bool Server::serveFile(std::string const& path, std::string const& filename,
                       std::string const& contentType) {
  std::ifstream in(filename, std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)),
                    std::istreambuf_iterator<char>());
  serveBytes(path, bytes, contentType);
  return true;
}

void Server::setFault(std::string const& path, Fault const& fault) {
  std::lock_guard<std::mutex> lock(_mutex);
  _faults[path] = fault;
  _faultsAnswered[path] = 0;
}

void Server::clearFault(std::string const& path) {
  std::lock_guard<std::mutex> lock(_mutex);
  _faults.erase(path);
  _faultsAnswered.erase(path);
}

void Server::releaseStalls() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    ++_releaseGeneration;
  }
  _wake.notify_all();
}

std::vector<RecordedRequest> Server::requests() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _log;
}

std::vector<RecordedRequest> Server::requestsTo(std::string const& path) const {
  std::lock_guard<std::mutex> lock(_mutex);
  std::vector<RecordedRequest> found;
  for (auto const& request : _log) {
    if (request.path == path) found.push_back(request);
  }
  return found;
}

void Server::clearLog() {
  std::lock_guard<std::mutex> lock(_mutex);
  _log.clear();
}

std::string Server::patternBytes(std::size_t n, unsigned seed) {
  std::string bytes(n, '\0');
  std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  for (std::size_t i = 0; i < n; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    bytes[i] = static_cast<char>(state >> 24);
  }
  return bytes;
}

std::string rawQueryOf(httplib::Request const& request) {
  std::size_t const question = request.target.find('?');
  return question == std::string::npos ? std::string()
                                       : request.target.substr(question + 1);
}

std::multimap<std::string, std::string> headersOf(httplib::Request const& request) {
  return std::multimap<std::string, std::string>(request.headers.begin(),
                                                 request.headers.end());
}

void Server::dispatch(httplib::Request const& request,
                      httplib::Response& response) {
  // The library would cut the body to the requested range on its own, even
  // when a route answers 200; ranges are this server's business.
  const_cast<httplib::Request&>(request).ranges.clear();

  RecordedRequest record;
  record.method = request.method;
  record.path = request.path;
  record.query = rawQueryOf(request);
  record.params.insert(request.params.begin(), request.params.end());
  record.headers = headersOf(request);
  record.body = request.body;
  record.time = std::chrono::steady_clock::now();

  Handler handler;
  Fault fault;
  // A stall holds the request from the moment it is seen: a release that
  // comes before this thread reaches its wait lets it go too.
  unsigned releaseSeen = 0;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    releaseSeen = _releaseGeneration;
    _log.push_back(record);
    std::string method = request.method == "HEAD" ? "GET" : request.method;
    auto found = _routes.find(std::make_pair(method, request.path));
    if (found != _routes.end()) handler = found->second;
    auto faulty = _faults.find(request.path);
    if (faulty != _faults.end()) {
      int& hit = _faultsAnswered[request.path];
      if (faulty->second.count < 0 || hit < faulty->second.count) {
        fault = faulty->second;
        ++hit;
      }
    }
  }
  currentFault = fault;

  if (fault.stallBeforeHeaders && fault.inOrder) {
    unsigned long ticket;
    {
      std::lock_guard<std::mutex> lock(_mutex);
      ticket = _nextTicket++;
    }
    struct Handled {
      Server* server;
      ~Handled() { server->ticketHandled(); }
    } const handled{this};
    if (waitForTurn(ticket, releaseSeen)) {
      response.status = 503;
      return;
    }
    fault.stallBeforeHeaders = false;
    currentFault = fault;
    if (fault.failStatus != 0) {
      response.status = fault.failStatus;
      response.set_content("injected failure", "text/plain");
    } else if (handler) {
      handler(request, response);
    } else {
      response.status = 404;
    }
    return;
  }
  if (fault.stallBeforeHeaders && waitForRelease(releaseSeen)) {
    response.status = 503;
    return;
  }
  if (fault.failStatus != 0) {
    response.status = fault.failStatus;
    response.set_content("injected failure", "text/plain");
    return;
  }
  if (!handler) {
    response.status = 404;
    response.set_content("no route", "text/plain");
    return;
  }
  handler(request, response);
}

void Server::answerBytes(ServedBytes const& served, Fault const& fault,
                         httplib::Request const& request,
                         httplib::Response& response) {
  std::size_t size = served.bytes->size();
  std::size_t begin = 0;
  std::size_t end = size;
  response.set_header("Accept-Ranges", "bytes");
  if (request.has_header("Range") && !fault.ignoreRange) {
    if (!parseRange(request.get_header_value("Range"), size, &begin, &end)) {
      response.status = 416;
      response.set_header("Content-Range", "bytes */" + std::to_string(size));
      return;
    }
    response.status = 206;
    response.set_header("Content-Range", "bytes " + std::to_string(begin) +
                                             "-" + std::to_string(end - 1) +
                                             "/" + std::to_string(size));
  } else {
    response.status = 200;
  }
  setBody(served.bytes, begin, end - begin, fault, served.contentType,
          response);
}

void Server::setBody(std::shared_ptr<std::string const> const& bytes,
                     std::size_t begin, std::size_t length, Fault const& fault,
                     std::string const& contentType,
                     httplib::Response& response) {
  if (length == 0) {
    response.set_content("", contentType);
    return;
  }
  auto stalled = std::make_shared<bool>(false);
  response.set_content_provider(
      length, contentType,
      [this, bytes, begin, length, fault, stalled](
          std::size_t offset, std::size_t, httplib::DataSink& sink) {
        if (fault.dropAfterBytes >= 0 &&
            offset >= static_cast<std::size_t>(fault.dropAfterBytes)) {
          return false;  // the library closes the connection
        }
        if (fault.stallAfterBytes >= 0 && !*stalled &&
            offset >= static_cast<std::size_t>(fault.stallAfterBytes)) {
          *stalled = true;  // once per answer
          if (waitForRelease()) return false;
        }
        std::size_t chunk = length - offset;
        if (fault.dripBytes > 0) chunk = std::min(chunk, fault.dripBytes);
        chunk = std::min<std::size_t>(chunk, 64 * 1024);
        if (fault.dropAfterBytes >= 0) {
          chunk = std::min(
              chunk, static_cast<std::size_t>(fault.dropAfterBytes - offset));
        }
        if (fault.stallAfterBytes >= 0 &&
            offset < static_cast<std::size_t>(fault.stallAfterBytes)) {
          chunk = std::min(
              chunk, static_cast<std::size_t>(fault.stallAfterBytes - offset));
        }
        if (!sink.write(bytes->data() + begin + offset, chunk)) return false;
        if (fault.dripBytes > 0 && sleepUnlessStopping(fault.dripInterval)) {
          return false;
        }
        return true;
      });
}

bool Server::waitForRelease() {
  unsigned seen;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    seen = _releaseGeneration;
  }
  return waitForRelease(seen);
}

bool Server::waitForRelease(unsigned seen) {
  std::unique_lock<std::mutex> lock(_mutex);
  _wake.wait(lock, [&] { return _stopping || _releaseGeneration != seen; });
  return _stopping;
}

bool Server::waitForTurn(unsigned long ticket, unsigned seen) {
  std::unique_lock<std::mutex> lock(_mutex);
  _wake.wait(lock, [&] { return _stopping || _releaseGeneration != seen; });
  _wake.wait(lock, [&] { return _stopping || _handledTickets == ticket; });
  return _stopping;
}

void Server::ticketHandled() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    ++_handledTickets;
  }
  _wake.notify_all();
}

bool Server::sleepUnlessStopping(std::chrono::milliseconds duration) {
  std::unique_lock<std::mutex> lock(_mutex);
  _wake.wait_for(lock, duration, [&] { return _stopping; });
  return _stopping;
}

}  // namespace Standin
