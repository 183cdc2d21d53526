// The whole program against the stand-in serving its demo account, for a
// returning user who signed in earlier: the account's cookies wait in the
// keychain, so the program signs in without its web window. Last.fm points
// nowhere, so everything the program shows comes from the music service.
// The sound goes to a capturing output at the pace of real playback.
#ifndef TULK_TESTS_GUI_SHELL_DEMO_PROGRAM_FIXTURE_H_
#define TULK_TESTS_GUI_SHELL_DEMO_PROGRAM_FIXTURE_H_

#include <cstdint>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "core/linux/settings_file_preferences.h"
#include "standin/standin_lastfm.h"
#include "standin/standin_music_service.h"
#include "standin/standin_server.h"
#include "tests/gui/shell/gui_test_util.h"
#include "tests/gui/shell/program_run.h"
#include "tests/support/fake_keychain.h"

namespace Tulk {

class DemoProgramTest : public ::testing::Test {
 protected:
  // The demo account's shape, and the one clip that stands for every song:
  // sox's synth effect (e.g. "sine 220") for that many seconds.
  struct Demo {
    std::string synth;
    unsigned seconds;
    int artists;
    int albumsPerArtist;
    int tracksPerAlbum;
  };

  // The size the window is given at launch.
  static constexpr int kWindowWidth = 1000;
  static constexpr int kWindowHeight = 640;

  explicit DemoProgramTest(Demo const& demo) : _demo(demo) {}

  void SetUp() override;
  void TearDown() override;

  // Settings of a returning user (no first-run window, no announcement or
  // feedback) whose music service is the stand-in.
  boost::shared_ptr<SettingsFilePreferences> returningUserSettings();
  // Launches the program over settings and waits until its window is
  // exposed and the library holds songs.
  void launch(boost::shared_ptr<SettingsFilePreferences> const& settings, SilentApp::Keep keep,
              std::uint64_t songs);

  MainWindow* window() const { return program.window(); }

  ScratchFolder folder;
  // Stopped in TearDown before the services it serves go.
  std::unique_ptr<Standin::Server> ownedServer{new Standin::Server()};
  Standin::Server& server = *ownedServer;
  std::string host;
  std::unique_ptr<Standin::MusicService> service;
  std::unique_ptr<Standin::LastFm> lastFm;
  boost::shared_ptr<IKeychain> keychain = boost::make_shared<FakeKeychain>();
  ProgramRun program;

 private:
  void serveDemoAccount();
  void signInEarlier();

  Demo const _demo;
};

}  // namespace Tulk

#endif  // TULK_TESTS_GUI_SHELL_DEMO_PROGRAM_FIXTURE_H_
