// The program starts its sign-in browser as a child process through
// QProcess. Starting one must leave the rest of the program as it was: in
// a ThreadSanitizer build the start used to leave the sanitizer unable to
// see the order a mutex gives two threads, so every later hand-over looked
// like a race (and halted the test run).
#include <QProcess>
#include <QStandardPaths>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A value made on one thread, passed on by the thread that started the
// child (as the GUI thread passes the core's results on) to a third; each
// step goes through a mutex, the way the program's executors hand over
// their tasks.
template <typename T>
class Mailbox {
 public:
  void put(std::unique_ptr<T> value) {
    std::lock_guard<std::mutex> const lock(_mutex);
    _value = std::move(value);
    _arrived.notify_one();
  }
  std::unique_ptr<T> take() {
    std::unique_lock<std::mutex> lock(_mutex);
    _arrived.wait(lock, [this] { return _value != nullptr; });
    return std::move(_value);
  }

 private:
  std::mutex _mutex;
  std::condition_variable _arrived;
  std::unique_ptr<T> _value;
};

void relayThroughThisThread() {
  typedef std::vector<std::string> Words;
  Mailbox<Words> toThisThread, onwards;
  std::thread producer([&] { toThisThread.put(std::unique_ptr<Words>(new Words{"one", "two"})); });
  Words received;
  std::thread consumer([&] { received = *onwards.take(); });
  onwards.put(toThisThread.take());
  producer.join();
  consumer.join();
  EXPECT_EQ(received, (Words{"one", "two"}));
}

TEST(ProcessStartTest, ThreadsStillHandOverUnderAMutexAfterAChildProcessRan) {
  QString const program = QStandardPaths::findExecutable("true");
  ASSERT_FALSE(program.isEmpty());
  for (int run = 0; run < 2; ++run) {
    QProcess child;
    child.start(program, {});
    ASSERT_TRUE(child.waitForFinished(10000)) << child.errorString().toStdString();
    EXPECT_EQ(child.exitCode(), 0);
    relayThroughThisThread();
  }
}

}  // namespace
