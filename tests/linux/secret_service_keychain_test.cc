#include "core/linux/secret_service_keychain.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/linux/test_helpers.h"

namespace Tulk {
namespace {

// Runs a shell command and gives its standard output.
std::string run(std::string const& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    output.append(buffer, got);
  }
  ::pclose(pipe);
  return output;
}

std::size_t count(std::string const& text, std::string const& part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1)) {
    ++found;
  }
  return found;
}

// What secret-tool finds for the service name: every item with its
// attributes (secret-tool prints them to standard error).
std::string secretToolSearch(std::string const& service) {
  return run("secret-tool search --all --unlock service '" + service + "' 2>&1");
}

// The keychain tests talk to the private keyring that
// scripts/with-test-services.sh starts; outside it they would write to the
// developer's own keyring, so they do not run there.
class SecretServiceKeychainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("TULK_TEST_SCRATCH")) {
      GTEST_SKIP() << "needs the private keyring of scripts/with-test-services.sh";
    }
    // Tests of one program run in parallel processes: one name each.
    _service = std::string("com.corvel.tulk.test.") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() +
               "." + std::to_string(::getpid());
  }
  void TearDown() override {
    if (!_service.empty()) _keychain.forget(_service);
  }

  SecretServiceKeychain _keychain;
  std::string _service;
};

TEST_F(SecretServiceKeychainTest, MissingItemReadsEmptyAndForgetDoesNothing) {
  Testing::LogCapture log;
  EXPECT_EQ(_keychain.userName(_service), "");
  EXPECT_EQ(_keychain.password(_service), "");
  _keychain.forget(_service);
  EXPECT_EQ(_keychain.password(_service), "");
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SecretServiceKeychainTest, SavedItemReadsBackAndIsVisibleToSecretTool) {
  std::string cookies =
      "[{\"Name\":\"xt\",\"Value\":\"a=b;c\",\"Domain\":\"play.example\"}]";
  std::string account = "J\xC3\xBCrgen@example.com";
  _keychain.save(_service, account, cookies);
  EXPECT_EQ(_keychain.userName(_service), account);
  EXPECT_EQ(_keychain.password(_service), cookies);
  // A new instance sees the same item: nothing is kept in the object.
  EXPECT_EQ(SecretServiceKeychain().password(_service), cookies);

  EXPECT_EQ(run("secret-tool lookup service '" + _service + "'"), cookies);
  std::string found = secretToolSearch(_service);
  EXPECT_EQ(count(found, "attribute.service = " + _service + "\n"), 1u) << found;
  EXPECT_EQ(count(found, "attribute.account = " + account + "\n"), 1u) << found;
  EXPECT_EQ(count(found, "label = " + _service + "\n"), 1u) << found;
}

TEST_F(SecretServiceKeychainTest, SavingTwiceLeavesOneItemWithTheSecondValues) {
  // Same account and another account: both must end with a single item.
  for (char const* secondAccount : {"first", "second"}) {
    SCOPED_TRACE(secondAccount);
    _keychain.save(_service, "first", "data one");
    _keychain.save(_service, secondAccount, "data two");
    EXPECT_EQ(_keychain.userName(_service), secondAccount);
    EXPECT_EQ(_keychain.password(_service), "data two");
    std::string found = secretToolSearch(_service);
    EXPECT_EQ(count(found, "attribute.service = "), 1u) << found;
  }
}

TEST_F(SecretServiceKeychainTest, ForgetRemovesTheItem) {
  _keychain.save(_service, "user", "session key");
  _keychain.forget(_service);
  EXPECT_EQ(_keychain.userName(_service), "");
  EXPECT_EQ(_keychain.password(_service), "");
  EXPECT_EQ(count(secretToolSearch(_service), "attribute.service = "), 0u);
}

TEST_F(SecretServiceKeychainTest, ServiceNamesDoNotMix) {
  std::string other = _service + ".other";
  _keychain.save(_service, "a", "one");
  _keychain.save(other, "b", "two");
  _keychain.forget(other);
  EXPECT_EQ(_keychain.password(_service), "one");
  EXPECT_EQ(_keychain.password(other), "");
}

TEST_F(SecretServiceKeychainTest, TextIsStoredUpToItsFirstZeroByte) {
  _keychain.save(_service, std::string("us\0er", 5), std::string("ab\0cd", 5));
  EXPECT_EQ(_keychain.userName(_service), "us");
  EXPECT_EQ(_keychain.password(_service), "ab");
}

TEST_F(SecretServiceKeychainTest, AnItemWithoutAccountNameReadsAsMissing) {
  // Stored by another tool, with the data but no account attribute.
  run("printf 'secret data' | secret-tool store --label=x service '" + _service +
      "'");
  ASSERT_EQ(run("secret-tool lookup service '" + _service + "'"), "secret data");
  EXPECT_EQ(_keychain.password(_service), "");
  EXPECT_EQ(_keychain.userName(_service), "");
  // Saving over it still leaves one item, ours.
  _keychain.save(_service, "user", "ours");
  EXPECT_EQ(_keychain.password(_service), "ours");
  EXPECT_EQ(count(secretToolSearch(_service), "attribute.service = "), 1u);
}

TEST_F(SecretServiceKeychainTest, AFailedSaveKeepsTheEarlierItem) {
  _keychain.save(_service, "user", "old cookies");
  Testing::LogCapture log;
  // No keyring under that alias, so adding the new item fails.
  SecretServiceKeychain(std::string("tulk-no-such-keyring"))
      .save(_service, "user", "new cookies");
  EXPECT_EQ(_keychain.password(_service), "old cookies");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].find("error saving " + _service + " key: "), 0u)
      << log.lines()[0];

  // Text the Secret Service cannot take as an attribute fails the same way,
  // before anything reaches it.
  _keychain.save(_service, "bad \xff name", "new cookies");
  EXPECT_EQ(_keychain.password(_service), "old cookies");
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(SecretServiceKeychainTest, ConcurrentSavesLeaveOneItem) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, t] {
      SecretServiceKeychain keychain;
      for (int round = 0; round < 3; ++round) {
        keychain.save(_service, "user" + std::to_string(t),
                      "data" + std::to_string(t));
        keychain.password(_service);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::string found = secretToolSearch(_service);
  EXPECT_EQ(count(found, "attribute.service = "), 1u) << found;
  std::string user = _keychain.userName(_service);
  ASSERT_EQ(user.size(), 5u);
  EXPECT_EQ(_keychain.password(_service), "data" + user.substr(4));
}

// Without a reachable Secret Service nothing is stored anywhere else: every
// call fails with one log line. Run in a child process, whose session bus
// address points nowhere from the start.
TEST(SecretServiceKeychainUnavailableTest, CallsFailWithOneLogLineEach) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tulk-bus", 1);
        setenv("XDG_RUNTIME_DIR", "/nonexistent/tulk-run", 1);
        Testing::LogCapture log;
        SecretServiceKeychain keychain;
        std::string service = "com.corvel.tulk.test.unavailable";
        keychain.save(service, "user", "data");
        bool empty = keychain.userName(service).empty() &&
                     keychain.password(service).empty();
        keychain.forget(service);
        std::vector<std::string> lines = log.lines();
        bool logged = lines.size() == 4 &&
                      std::all_of(lines.begin(), lines.end(),
                                  [](std::string const& line) {
                                    return line.find("keychain unavailable") == 0;
                                  });
        for (std::string const& line : lines) std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
        std::_Exit(empty && logged ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace Tulk
