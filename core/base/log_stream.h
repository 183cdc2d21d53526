// The core's debug log. A message is composed with stream insertions and
// written as one line when the stream goes out of scope; an empty message
// writes nothing. Lines go to standard error unless a sink is installed.
//
// Thread safety: each LogStream is a local of one thread; lines from
// different threads never interleave.

#ifndef TULK_CORE_BASE_LOG_STREAM_H_
#define TULK_CORE_BASE_LOG_STREAM_H_

#include <sstream>
#include <string>

#include <boost/function.hpp>

namespace Base {

class LogStream {
 public:
  typedef boost::function<void(std::string const&)> Sink;

  LogStream();
  ~LogStream();

  LogStream(LogStream const&) = delete;
  LogStream& operator=(LogStream const&) = delete;

  template <typename T>
  LogStream& operator<<(T const& value) {
    _stream << value;
    return *this;
  }

  // Replaces where lines go (tests capture them); an empty sink restores
  // standard error. Returns the previous sink.
  static Sink setSink(Sink const& sink);

 private:
  std::stringstream _stream;
};

}  // namespace Base

#endif  // TULK_CORE_BASE_LOG_STREAM_H_
