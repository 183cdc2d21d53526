/*
 * Checks that a log message reaches the sink as one unaltered entry, and that lowercasing handles
 * UTF-8 letters and broken bytes.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/global_locale.h"
#include "core/base/log_stream.h"

namespace {

class LogCapture {
 public:
  LogCapture() {
    // The sink refers to this object, so the destructor has to put the previous one back before
    // lines goes away.
    _previous = Base::LogStream::setSink([this](std::string const& line) { lines.push_back(line); });
  }
  ~LogCapture() { Base::LogStream::setSink(_previous); }
  std::vector<std::string> lines;

 private:
  Base::LogStream::Sink _previous;
};

TEST(LogStream, OneEntryPerMessageAndNoneForAnEmptyOne) {
  LogCapture capture;
  { Base::LogStream(); }
  { Base::LogStream() << "error opening db: " << 42 << " 100% %s %n"; }
  ASSERT_EQ(capture.lines.size(), 1u);
  EXPECT_EQ(capture.lines[0], "error opening db: 42 100% %s %n");
}

TEST(GlobalLocale, LowerCasesLettersOutsideAscii) {
  Base::initGlobalLocale();
  // The literal is split because B and C are hex digits and would otherwise extend the escape.
  EXPECT_EQ(Base::lowercase("\xC3\x84" "BC"), "\xC3\xA4" "bc");
  EXPECT_EQ(Base::lowercase("\xC3\x89MILE Zola \xC5\x92UVRE"), "\xC3\xA9mile zola \xC5\x93uvre");
  EXPECT_EQ(Base::lowercase(""), "");
}

TEST(GlobalLocale, IllFormedUtf8DoesNotThrow) {
  Base::initGlobalLocale();
  // The explicit length counts six bytes, ending in a lead byte with no continuation.
  EXPECT_NO_THROW(Base::lowercase(std::string("AB\xff\xfe" "C\xC3", 6)));
}

}  // namespace
