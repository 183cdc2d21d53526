/*
 * Collects a message in a string stream and hands it over in one piece from the destructor. One
 * mutex covers both the sink and the writing, so a sink is not replaced while it is running.
 */
#include "core/base/log_stream.h"

#include <cstdio>
#include <mutex>

namespace Base {

namespace {

std::mutex& sinkMutex() {
  // Allocated and never freed, as is the sink below, so objects that log during process exit still
  // find both alive.
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

LogStream::Sink& currentSink() {
  static LogStream::Sink* sink = new LogStream::Sink;
  return *sink;
}

}  // namespace

LogStream::LogStream() : _stream(std::ios::in | std::ios::out) {}

LogStream::~LogStream() {
  std::string const text = _stream.str();
  if (text.empty()) return;
  std::lock_guard<std::mutex> lock(sinkMutex());
  Sink const& sink = currentSink();
  if (sink) {
    // The mutex is held during this call, so a sink must not log or call setSink() itself.
    sink(text);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

LogStream::Sink LogStream::setSink(Sink const& sink) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  Sink previous = currentSink();
  currentSink() = sink;
  return previous;
}

}  // namespace Base
