// The start of the sidebar controller's tests: two categories, "All" (A, B)
// and "Auto Playlists" (C), a controller on them with a clock the test
// moves and a confirmation that records what it was asked and over what.
#ifndef TULK_TESTS_GUI_SIDEBAR_PLAYLIST_MANAGER_FIXTURE_H_
#define TULK_TESTS_GUI_SIDEBAR_PLAYLIST_MANAGER_FIXTURE_H_

#include <memory>
#include <string>
#include <vector>

#include <QTest>

#include <gtest/gtest.h>

#include "gui/sidebar/playlist_manager.h"
#include "tests/gui/sidebar/sidebar_doubles.h"
#include "tests/support/fake_app.h"
#include "tests/gui/event_loop_wait.h"

namespace Tulk {

class PlaylistManagerFixture : public ::testing::Test {
 protected:
  typedef boost::shared_ptr<StubPlaylist> P;

  // Makes the application object, the categories and the controller.
  void makeManager() {
    app = FakeApp::install();
    session = boost::make_shared<StubSession>(app);
    all = {stubPlaylist("a", "A"), stubPlaylist("b", "B")};
    autos = {stubPlaylist("c", "C")};
    session->setCategories({category("All", all), category("Auto Playlists", autos)});
    manager.reset(new PlaylistManager(app, session));
    manager->setClock([this] { return now; });
    manager->setConfirmation([this](QWidget* parent, QString const& text) {
      confirmations.push_back(text.toStdString());
      confirmedOver.push_back(parent);
      return confirmAnswer;
    });
  }

  // Runs the event loop until the core's deliveries and the posted
  // selections are through, and deletes what was left for later deletion
  // (a closed editor).
  static void settle() {
    EXPECT_TRUE(deliverQueued());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  boost::shared_ptr<FakeApp> app;
  boost::shared_ptr<StubSession> session;
  std::vector<P> all;
  std::vector<P> autos;
  std::unique_ptr<PlaylistManager> manager;
  double now = 1000.0;
  bool confirmAnswer = true;
  std::vector<std::string> confirmations;
  std::vector<QWidget*> confirmedOver;
};

}  // namespace Tulk

#endif  // TULK_TESTS_GUI_SIDEBAR_PLAYLIST_MANAGER_FIXTURE_H_
