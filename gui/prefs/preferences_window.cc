#include "gui/prefs/preferences_window.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <json/value.h>

#include "core/contracts/settings_keys.h"
#include "gui/prefs/preferences_geometry.h"
#include "gui/prefs/recently_added_choice.h"
#include "gui/common/pane_container.h"
#include "gui/common/window_on_screen.h"
#include "gui/common/settings_observer.h"
#include "gui/look/theme_helper.h"
#include "gui/prefs/sign_in_controller.h"

namespace Tulk {

namespace {

struct ToolbarItem {
  char const* identifier;
  char const* title;
};

ToolbarItem const kToolbarItems[] = {
    {"accounts", "Accounts"},
    {"general", "General"},
    {"lastfm", "Last.fm"},
    {"shortcuts", "Shortcuts"},
};

struct GeneralOption {
  char const* key;
  char const* title;
};

// The general pane's check boxes, each editing one settings key.
GeneralOption const kGeneralOptions[] = {
    {kPostSongsToNotificationCenterKey, "Show the playing song in a notification"},
    {kPostSongsToNotificationCenterOnlyLastKey, "Keep only the latest song notification"},
    {kShowShareButtonKey, "Show the share button"},
    {kShowVolumeKey, "Show the volume control"},
    {kShowIconsInStatusBarKey, "Show playback buttons in the tray menu"},
    {kShowSongInfoInStatusBarKey, "Show the playing song in the tray menu"},
    {kPressingBackRewindsSongKey, "Previous first rewinds the playing song"},
    {kPausePlaybackOnLockKey, "Pause when the screen locks"},
    {kSingleSongLoopPossibleKey, "Offer repeating one song"},
    {kStatusBarModeKey, "Run from the tray only, without a taskbar entry"},
};

}  // namespace

bool PreferencesWindow::_resizedOnce = false;

PreferencesWindow::PreferencesWindow(SettingsObserver* settings, QWidget* parent)
    : QWidget(parent, Qt::Window),
      _settings(settings),
      _toolbar(new QToolBar(this)),
      _toolbarItems(new QActionGroup(this)),
      _tabView(new QStackedWidget(this)),
      _lastFmPane(makeContainer(nullptr, "lastFmPane")),
      _shortcutsPane(makeContainer(nullptr, "shortcutsPane")),
      _fader(new WindowFader(this)),
      _resize(new QPropertyAnimation(this, "geometry", this)) {
  setObjectName("preferencesWindow");
  setWindowTitle(tr("Preferences"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  _toolbar->setObjectName("preferencesToolbar");
  _toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  _toolbarItems->setExclusive(true);
  for (int i = 0; i < 4; ++i) {
    QAction* item = _toolbar->addAction(tr(kToolbarItems[i].title));
    item->setObjectName(kToolbarItems[i].identifier);
    item->setCheckable(true);
    _toolbarItems->addAction(item);
    connect(item, &QAction::triggered, this, [this, i] { selectPane(i); });
    // A tool bar's buttons never take the keyboard: without this Tab would
    // stay inside the pane shown and the other panes be out of reach.
    if (QWidget* const button = _toolbar->widgetForAction(item)) button->setFocusPolicy(Qt::TabFocus);
  }
  _tabView->setObjectName("tabView");
  _tabView->addWidget(makeAccountsPane());
  _tabView->addWidget(makeGeneralPane());
  _tabView->addWidget(_lastFmPane);
  _tabView->addWidget(_shortcutsPane);
  QVBoxLayout* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(_toolbar);
  layout->addWidget(_tabView, 1);
  // The window's height follows the pane shown, not the tallest pane.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  _tabView->setMinimumSize(1, 1);
  _resize->setDuration(200);
  connect(_fader, &WindowFader::visibleChanged, this, &PreferencesWindow::windowVisibleChanged);
  resize(440, 320);
  // The keyboard starts on Log In, as the first run opens this window to
  // sign in with Return; the pane buttons come before it in the Tab order.
  _connectButton->setFocus(Qt::OtherFocusReason);
}

PreferencesWindow::~PreferencesWindow() {}

QWidget* PreferencesWindow::makeAccountsPane() {
  QWidget* pane = new QWidget();
  pane->setObjectName("accountsPane");
  QVBoxLayout* layout = new QVBoxLayout(pane);
  QLabel* label = new QLabel(tr("Google Play Music"), pane);
  label->setObjectName("accountsTitle");
  _connectButton = new QPushButton(tr("Log In"), pane);
  _connectButton->setObjectName("connectButton");
  _connectButton->setAutoDefault(true);
  _connectButton->setDefault(true);
  layout->addWidget(label);
  layout->addWidget(_connectButton, 0, Qt::AlignLeft);
  layout->addStretch(1);
  return pane;
}

QWidget* PreferencesWindow::makeGeneralPane() {
  QWidget* pane = new QWidget();
  pane->setObjectName("generalPane");
  QVBoxLayout* layout = new QVBoxLayout(pane);
  for (GeneralOption const& option : kGeneralOptions) {
    QCheckBox* box = new QCheckBox(tr(option.title), pane);
    box->setObjectName(option.key);
    layout->addWidget(box);
    if (!_settings) continue;
    std::string const key = option.key;
    QPointer<QCheckBox> guarded(box);
    _settings->observe(key, box, [this, key, guarded] {
      if (!guarded) return;
      // Showing another writer's value is no edit of the user's.
      QSignalBlocker const blocker(guarded.data());
      guarded->setChecked(_settings->boolForKey(key));
    });
    connect(box, &QCheckBox::toggled, this, [this, key](bool on) {
      if (_settings->boolForKey(key) != on) _settings->setBool(key, on);
    });
  }
  if (_settings) {
    _recentlyAdded = new RecentlyAddedChoice(*_settings, pane);
    layout->addWidget(_recentlyAdded);
  }
  QWidget* themeRow = new QWidget(pane);
  QFormLayout* form = new QFormLayout(themeRow);
  form->setContentsMargins(0, 0, 0, 0);
  _themeChooser = new QComboBox(themeRow);
  _themeChooser->setObjectName("themeChooser");
  // Shown by their display names, stored by their class names.
  QStringList const themes = ThemeHelper::availableThemes();
  QStringList const titles = ThemeHelper::themeNames();
  for (int i = 0; i < themes.size() && i < titles.size(); ++i) {
    _themeChooser->addItem(titles[i], themes[i]);
  }
  form->addRow(tr("Theme:"), _themeChooser);
  layout->addWidget(themeRow);
  layout->addStretch(1);
  if (_settings) {
    _settings->observe(kVisualThemeKey, _themeChooser, [this] {
      QString const name =
          QString::fromStdString(_settings->stringForKey(kVisualThemeKey).value_or(std::string()));
      int const index = _themeChooser->findData(name);
      if (index >= 0) _themeChooser->setCurrentIndex(index);
    });
    connect(_themeChooser, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
      std::string const name = _themeChooser->itemData(index).toString().toStdString();
      if (_settings->stringForKey(kVisualThemeKey) == name) return;
      _settings->setValue(kVisualThemeKey, Json::Value(name));
      emit themeChanged();
    });
  }
  return pane;
}

void PreferencesWindow::bindSignIn(SignInController* controller) {
  _connectButton->setText(controller->buttonTitle());
  _connectButton->setEnabled(controller->buttonEnabled());
  connect(controller, &SignInController::buttonTitleChanged, _connectButton,
          &QPushButton::setText);
  connect(controller, &SignInController::buttonEnabledChanged, _connectButton,
          &QPushButton::setEnabled);
  connect(_connectButton, &QPushButton::clicked, controller, &SignInController::press);
}

void PreferencesWindow::setLastFmWidget(QWidget* widget) { fillContainer(_lastFmPane, widget); }

void PreferencesWindow::setShortcutsWidget(QWidget* widget) {
  fillContainer(_shortcutsPane, widget);
}

QWidget* PreferencesWindow::paneWidget(int index) const { return _tabView->widget(index); }

QCheckBox* PreferencesWindow::checkBoxForKey(QString const& key) const {
  return findChild<QCheckBox*>(key);
}

void PreferencesWindow::viewDidLoad() {
  selectAccounts();
  bool const shown = isVisible();
  // Floating: above the main window.
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  if (shown) QWidget::show();
  _setUp = true;
}

void PreferencesWindow::selectPane(int index) {
  QList<QAction*> const items = _toolbarItems->actions();
  if (index >= 0 && index < items.size()) items[index]->setChecked(true);
  selectTabViewItemAtIndex(index);
}

int PreferencesWindow::selectedPane() const { return _tabView->currentIndex(); }

QString PreferencesWindow::selectedToolbarItem() const {
  QAction* checked = _toolbarItems->checkedAction();
  return checked ? checked->objectName() : QString();
}

bool PreferencesWindow::isAnimatingResize() const {
  return _resize->state() == QAbstractAnimation::Running;
}

void PreferencesWindow::selectTabViewItemAtIndex(int index) {
  if (index < 0 || index >= _tabView->count()) return;
  _tabView->setCurrentIndex(index);
  QWidget* pane = _tabView->currentWidget();
  // Before the window was first shown its widgets are neither styled nor
  // laid out: the toolbar and the pane area would be measured at made-up
  // sizes, and the window given a height that does not fit the pane.
  ensurePolished();
  if (layout()) layout()->activate();
  // The pane's layout fits its widgets into whatever height the window has
  // now; measure them where they sit at the pane's natural height instead,
  // or a short window would squeeze a tall pane and never grow for it.
  if (QLayout* layout = pane->layout()) {
    layout->activate();
    int const natural = layout->hasHeightForWidth() ? layout->totalHeightForWidth(pane->width())
                                                    : layout->totalSizeHint().height();
    layout->setGeometry(QRect(0, 0, pane->width(), natural));
  }
  std::vector<PaneChild> children;
  for (QWidget* child : pane->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (child->isWindow()) continue;
    QRect const frame = child->geometry();
    children.push_back(PaneChild{frame.y(), frame.height(), child->isHidden()});
  }
  // A window near the bottom of the screen grows upwards.
  QRect const target = geometryOnScreen(
      this, resizedPreferencesFrame(geometry(), _tabView->height(), neededPaneHeight(children)));
  _resize->stop();
  if (!_resizedOnce) {
    setGeometry(target);
  } else {
    _resize->setStartValue(geometry());
    _resize->setEndValue(target);
    _resize->start();
  }
  _resizedOnce = true;
}

void PreferencesWindow::showWindow() {
  keepOnScreen(this);
  _fader->fadeIn();
}

void PreferencesWindow::hideWindow() { _fader->fadeOut(); }

void PreferencesWindow::setWindowVisible(bool visible) {
  if (visible)
    showWindow();
  else
    hideWindow();
}

void PreferencesWindow::keyPressEvent(QKeyEvent* event) {
  // Escape that no control used closes the window as its close button does.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PreferencesWindow::closeEvent(QCloseEvent* event) {
  if (!_setUp) {
    // Before set-up the close button closes at once.
    QWidget::closeEvent(event);
    _fader->closedAtOnce();
    return;
  }
  event->ignore();
  hideWindow();
}

}  // namespace Tulk
