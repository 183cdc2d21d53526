// The program's web links on a desktop where no browser can be started:
// the platform's own opener runs (xdg-open, found on the PATH), and the
// user is shown the address to copy instead of nothing at all.
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/linux/settings_file_preferences.h"
#include "gui/common/web_address.h"
#include "gui/desktop/session_events.h"
#include "gui/shell/app.h"
#include "gui/shell/app_delegate.h"
#include "gui/shell/main_menu.h"
#include "gui/shell/main_window.h"
#include "gui/shell/whats_new_window.h"
#include "tests/gui/shell/gui_test_util.h"
#include "tests/support/fake_keychain.h"

namespace Tulk {
namespace {

// Drives the program's web links while PATH names only a scratch folder, so the opener found is a
// stub script or nothing, then checks the message box and the clipboard. SetUp saves PATH and
// builds the App over settings in that same folder; a test calls onlyXdgOpen before it clicks a
// link. The environment belongs to the whole process, so TearDown puts PATH back for the tests
// that follow.
class NoBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char const* const path = std::getenv("PATH");
    // Copied because a later setenv may invalidate the pointer getenv returned; an unset PATH is
    // kept as an empty string.
    _path = path ? path : "";
    settingsFile = boost::make_shared<SettingsFilePreferences>(folder.path("settings.json"));
    app.reset(new App(settingsFile, boost::make_shared<FakeKeychain>()));
    settingsFile->registerDefaults(AppDelegate::interfaceDefaults());
  }
  void TearDown() override { setenv("PATH", _path.c_str(), 1); }

  // The programs found are those of folder alone: an xdg-open that answers
  // with status, or none at all (status < 0).
  void onlyXdgOpen(std::string const& folderName, int status) {
    std::string const bin = folder.path(folderName);
    // mkdir fails on an existing folder, so each call within a test needs a new folderName.
    ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
    if (status >= 0) {
      std::string const script = bin + "/xdg-open";
      // The temporary stream closes at the end of this statement, so the script is complete before
      // it can be run. A status of 3 writes "exit 3" under the shell line, whose absolute path
      // needs no PATH.
      std::ofstream(script) << "#!/bin/sh\nexit " << status << "\n";
      ASSERT_EQ(chmod(script.c_str(), 0700), 0);
    }
    setenv("PATH", bin.c_str(), 1);
  }

  QMessageBox* shownMessage(QWidget* owner) {
    // A closed box can remain a child of its owner, so only a visible one counts.
    for (QMessageBox* box : owner->findChildren<QMessageBox*>(kNoBrowserMessageName))
      if (box->isVisible()) return box;
    return nullptr;
  }

  // Declared before settingsFile and app, so it is destroyed after them.
  ScratchFolder folder;
  boost::shared_ptr<SettingsFilePreferences> settingsFile;
  boost::shared_ptr<App> app;

 private:
  std::string _path;
};

TEST_F(NoBrowserTest, FeedbackAndTheCompanionLinkShowTheAddressToCopy) {
  AppDelegate delegate(app, new SessionEvents());
  MainWindow* const window = delegate.mainWindow();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  std::string const contact = "https://corvel.example.com/contact";
  std::string const store = "https://corvel.example.com/pellum/store";
  struct Link {
    char const* name;
    std::function<void()> click;
    std::string address;
  };
  Link const links[] = {
      {"the Feedback button",
       [&] { QTest::mouseClick(window->feedbackButton(), Qt::LeftButton); }, contact},
      {"Help, Send Feedback", [&] { delegate.menu().feedback->trigger(); }, contact},
      {"What's New, Get Pellum",
       [&] {
         delegate.menu().whatsNew->trigger();
         QTest::mouseClick(delegate.whatsNewWindow()->pellumButton(), Qt::LeftButton);
       },
       store},
  };
  struct Desktop {
    char const* name;
    int xdgOpenStatus;
  };
  // xdg-open answers 3 when it finds no browser.
  Desktop const desktops[] = {{"without xdg-open", -1}, {"without a browser", 3}};
  // Numbers the folders bin0 and bin1, one for each desktop.
  int folders = 0;
  for (Desktop const& desktop : desktops) {
    ASSERT_NO_FATAL_FAILURE(onlyXdgOpen("bin" + std::to_string(folders++), desktop.xdgOpenStatus));
    for (Link const& link : links) {
      SCOPED_TRACE(std::string(desktop.name) + ", " + link.name);
      // Two links share the contact address: without clearing, the first one's copy could satisfy
      // the check for the second.
      QApplication::clipboard()->clear();
      link.click();
      QMessageBox* box = nullptr;
      // The condition also stores the box it finds, for the checks below.
      ASSERT_TRUE(QTest::qWaitFor([&] { return (box = shownMessage(window)) != nullptr; }, 10000));
      EXPECT_TRUE(box->text().contains(QString::fromStdString(link.address))) << box->text().toStdString();
      EXPECT_TRUE(box->textInteractionFlags() & Qt::TextSelectableByMouse);
      QPushButton* const copy = box->findChild<QPushButton*>(kCopyAddressButtonName);
      ASSERT_NE(copy, nullptr);
      QTest::mouseClick(copy, Qt::LeftButton);
      EXPECT_EQ(QApplication::clipboard()->text().toStdString(), link.address);
      // The next link's wait would otherwise find this box still showing and take it for its own.
      ASSERT_TRUE(QTest::qWaitFor([&] { return shownMessage(window) == nullptr; }, 20000));
    }
  }
}

}  // namespace
}  // namespace Tulk
