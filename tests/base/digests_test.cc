/*
 * Compares digests, encodings and random strings with published vectors, with OpenSSL's results
 * and with simple properties. Small adapters turn the byte-oriented interfaces into strings, so
 * each case is one comparison. To show that random strings differ between launches, the program
 * runs itself again: an environment variable makes the child print one string during static
 * initialisation and exit before any test starts.
 */
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/hmac.h>

#include "core/base/encoding.h"
#include "core/base/hmac_sha1.h"
#include "core/base/md5.h"
#include "core/base/random.h"

namespace {

// Writes the high four bits first, so the byte 0x0b becomes "0b". Unsigned bytes keep the table
// index between 0 and 15.
std::string hex(unsigned char const* bytes, size_t n) {
  static char const digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
  return out;
}

// Takes the text before the key, the reverse of OpenSSL's HMAC(). Lengths are passed explicitly,
// so zero bytes in either are allowed.
std::string hmac(std::string const& text, std::string const& key) {
  unsigned char digest[20];
  Tulk::HmacSha1().compute(reinterpret_cast<unsigned char const*>(text.data()),
                           static_cast<int>(text.size()),
                           reinterpret_cast<unsigned char const*>(key.data()),
                           static_cast<int>(key.size()), digest);
  return hex(digest, 20);
}

std::string base64(std::string const& bytes) {
  // The starting value is deliberately wrong: for empty input the encoder must set the length to 0
  // itself, or the result would be 99 characters long.
  size_t length = 99;
  char* out = Tulk::base64Encode(reinterpret_cast<unsigned char const*>(bytes.data()),
                                 bytes.size(), &length);
  std::string result(out, length);
  // The encoder's buffer belongs to the caller and is released with free(), not delete, after the
  // string has copied it.
  std::free(out);
  return result;
}

TEST(Md5, MatchesTheRfc1321TestSuite) {
  struct { char const* in; char const* out; } const cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (auto const& c : cases) EXPECT_EQ(Tulk::md5Hex(c.in), c.out) << '"' << c.in << '"';
}

// Padding takes one byte and the length field eight. So 55 + 1 + 8 = 64 just fills a block, while
// 56 bytes need a second one.
TEST(Md5, LengthsAroundTheBlockBoundaryAgreeWithKnownDigests) {
  // 55, 56 and 64 bytes put the length field in the same or the next block.
  EXPECT_EQ(Tulk::md5Hex(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
  EXPECT_EQ(Tulk::md5Hex(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
  EXPECT_EQ(Tulk::md5Hex(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
}

TEST(HmacSha1, MatchesTheRfc2202TestCases) {
  struct { std::string key, text; char const* digest; } const cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19", 25),
       std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
      {std::string(20, '\x0c'), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {std::string(80, '\xaa'),
       "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
       "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
  };
  for (auto const& c : cases) EXPECT_EQ(hmac(c.text, c.key), c.digest) << c.text;
}

TEST(HmacSha1, KeysAndTextsOfAnyLengthAgreeWithOpenSsl) {
  // 64-byte keys are used as they are, 65-byte keys are hashed; texts far
  // beyond a few kilobytes are streamed through the digest.
  for (size_t keyLength : {0u, 1u, 63u, 64u, 65u, 200u}) {
    for (size_t textLength : {0u, 55u, 64u, 4032u, 4033u, 10000u, 1u << 20}) {
      std::string key(keyLength, 'k'), text(textLength, 't');
      // The factor 31 is odd, so the pattern repeats only every 256 bytes, or four blocks.
      // Neighbouring blocks differ, and one skipped or swapped with its neighbour would change the
      // digest.
      for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 31 + 7);
      unsigned char expected[20];
      unsigned int expectedLength = 0;
      HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
           reinterpret_cast<unsigned char const*>(text.data()), text.size(), expected,
           &expectedLength);
      ASSERT_EQ(hmac(text, key), hex(expected, expectedLength))
          << "key " << keyLength << " text " << textLength;
    }
  }
}

TEST(Base64, MatchesRfc4648Vectors) {
  struct { char const* in; char const* out; } const cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (auto const& c : cases) EXPECT_EQ(base64(c.in), c.out) << c.in;
  // These bytes split into the values 63, 63, 59 and 61, which covers the slash of the standard
  // alphabet and bytes above 127.
  EXPECT_EQ(base64(std::string("\xff\xfe\xfd", 3)), "//79");
}

TEST(UrlEncode, KeepsOnlyAsciiLettersAndDigits) {
  // The input is a std::string with an explicit length because the last case starts with a zero
  // byte. Hyphen, dot, underscore and tilde are escaped too, and a two-byte character gives two
  // escapes.
  struct { std::string in; char const* out; } const cases[] = {
      {"a b", "a%20b"},
      {"x-y.z", "x%2Dy%2Ez"},
      {"\xC3\xA9", "%C3%A9"},
      {"", ""},
      {"AZaz09", "AZaz09"},
      {"_~\n", "%5F%7E%0A"},
      {std::string("\0\xff", 2), "%00%FF"},
  };
  for (auto const& c : cases) EXPECT_EQ(Tulk::urlEncode(c.in), c.out);
}

TEST(RandomAlphanumeric, GivesTheCountOfLettersAndDigitsAndVaries) {
  EXPECT_EQ(Tulk::randomAlphanumeric(0), "");
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    std::string const s = Tulk::randomAlphanumeric(12);
    ASSERT_EQ(s.size(), 12u);
    for (char c : s) ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << s;
    seen.insert(s);
  }
  // The set drops duplicates, so a full count means that no string came twice.
  EXPECT_EQ(seen.size(), 100u);
}

// A child run of this program prints one random string when asked to,
// before any test starts.
bool printRandomWhenAsked() {
  // Only the variable's presence counts, not its value.
  if (std::getenv("TULK_PRINT_RANDOM")) {
    std::printf("%s\n", Tulk::randomAlphanumeric(24).c_str());
    // Needed because _Exit() does not promise to flush the streams, and the line could be lost in
    // the pipe's buffer.
    std::fflush(stdout);
    std::_Exit(0);
  }
  return false;
}
// Exists for its initialiser, which runs the check before main(). In an ordinary run it is simply
// false.
bool const kPrintedRandom = printRandomWhenAsked();

std::string randomOfAFreshProcess() {
  char self[4096] = {0};
  // readlink() adds no terminator. The zeroed buffer and the one byte held back provide it.
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return "";
  // The child's standard error stays ours, so a sanitizer's report from it
  // is seen; a child that fails gives no string.
  std::string const command = std::string("TULK_PRINT_RANDOM=1 '") + self + "'";
  FILE* child = popen(command.c_str(), "r");
  if (!child) return "";
  char line[64] = {0};
  // fgets() keeps the line feed, so a good answer has 25 characters. If nothing was read, the line
  // is emptied.
  if (!std::fgets(line, sizeof line, child)) line[0] = 0;
  // Closing also waits for the child and yields its exit status, so it must come before the line
  // is trusted.
  if (pclose(child) != 0) return "";
  return line;
}

TEST(RandomAlphanumeric, EveryLaunchDrawsDifferentStrings) {
  std::string const first = randomOfAFreshProcess(), second = randomOfAFreshProcess();
  // Rules out an empty answer from a failed launch, which would differ from a good one and let the
  // next check pass.
  ASSERT_EQ(first.size(), 25u);  // 24 characters and the line feed
  EXPECT_NE(first, second);
}

}  // namespace
