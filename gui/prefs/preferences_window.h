// The preferences window: a floating window with a toolbar of four panes
// (accounts, general, Last.fm, shortcuts). It fades in and out instead of
// appearing and closing at once, and fits its height to the pane shown.
//
// The accounts pane holds the sign-in button, which shows what the sign-in
// controller says and hands it the press. The general pane's check boxes
// edit settings keys directly (showing a stored value writes nothing); it
// also holds what Recently Added shows, and the theme choice, which offers
// ThemeHelper's themes. The Last.fm and shortcuts panes are containers
// that the Last.fm controls and the shortcut recorders fill.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_PREFS_PREFERENCES_WINDOW_H_
#define TULK_GUI_PREFS_PREFERENCES_WINDOW_H_

#include <QPointer>
#include <QWidget>

#include "gui/prefs/window_fader.h"

class QAction;
class QActionGroup;
class QComboBox;
class QCheckBox;
class QPropertyAnimation;
class QPushButton;
class QStackedWidget;
class QToolBar;

namespace Tulk {

class RecentlyAddedChoice;
class SettingsObserver;
class SignInController;

class PreferencesWindow : public QWidget {
  Q_OBJECT

 public:
  enum Pane { Accounts = 0, General = 1, LastFm = 2, Shortcuts = 3 };
  static constexpr int kFadeMillis = WindowFader::kFadeMilliseconds;

  explicit PreferencesWindow(SettingsObserver* settings, QWidget* parent = nullptr);
  ~PreferencesWindow() override;

  // One-time set-up once launching has finished: the accounts pane, the
  // floating level, closing fades out.
  void viewDidLoad();

  void selectAccounts() { selectPane(Accounts); }
  void selectGeneral() { selectPane(General); }
  void selectLastfm() { selectPane(LastFm); }
  void selectShortcuts() { selectPane(Shortcuts); }
  // Shows the pane and fits the window to it (animated after the first
  // switch of the process).
  void selectTabViewItemAtIndex(int index);
  int selectedPane() const;
  QString selectedToolbarItem() const;

  // Fades in (from nothing unless already fully shown) and comes to front.
  void showWindow();
  // Fades out and leaves the screen a quarter second later, unless shown
  // again meanwhile.
  void hideWindow();
  bool windowVisible() const { return _fader->visible(); }
  // True shows the window as showWindow does, false hides it.
  void setWindowVisible(bool visible);

  // The accounts pane's sign-in button.
  QPushButton* connectButton() const { return _connectButton; }
  // The sign-in button shows the controller's title and enabled state from
  // now on, and a click is its press. Precondition: called once.
  void bindSignIn(SignInController* controller);
  // The containers the Last.fm controls and the shortcut recorders go in.
  QWidget* lastFmPane() const { return _lastFmPane; }
  QWidget* shortcutsPane() const { return _shortcutsPane; }
  void setLastFmWidget(QWidget* widget);
  void setShortcutsWidget(QWidget* widget);
  QWidget* paneWidget(int index) const;
  QStackedWidget* tabView() const { return _tabView; }
  // The general pane's check box of a settings key; null when none.
  QCheckBox* checkBoxForKey(QString const& key) const;
  QComboBox* themeChooser() const { return _themeChooser; }
  // The choice of what Recently Added holds; null without settings.
  RecentlyAddedChoice* recentlyAddedChoice() const { return _recentlyAdded; }
  bool isAnimatingResize() const;

 signals:
  // The window became meant to be visible, or stopped being so (hidden
  // from the program or closed by its close button).
  void windowVisibleChanged(bool visible);
  // The user chose another visual theme (already stored).
  void themeChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* makeAccountsPane();
  QWidget* makeGeneralPane();
  void selectPane(int index);

  SettingsObserver* _settings;
  QToolBar* _toolbar;
  QActionGroup* _toolbarItems;
  QStackedWidget* _tabView;
  QPushButton* _connectButton = nullptr;
  QComboBox* _themeChooser = nullptr;
  RecentlyAddedChoice* _recentlyAdded = nullptr;
  QWidget* _lastFmPane;
  QWidget* _shortcutsPane;
  WindowFader* _fader;
  QPropertyAnimation* _resize;
  bool _setUp = false;
  // Whether a pane switch has resized a preferences window yet, in this
  // process: only the very first switch of the program resizes at once.
  static bool _resizedOnce;
};

}  // namespace Tulk

#endif  // TULK_GUI_PREFS_PREFERENCES_WINDOW_H_
