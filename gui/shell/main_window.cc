#include "gui/shell/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QTimer>

#include <json/value.h>

#include "core/contracts/settings_keys.h"
#include "gui/look/theme_manager.h"
#include "gui/look/theme_change.h"
#include "gui/look/light_scroll_frame.h"
#include "gui/look/light_top_bottom_view.h"
#include "gui/look/link_button.h"
#include "gui/look/themed_backgrounds.h"
#include "gui/look/themed_palettes.h"
#include "gui/look/themed_split_view.h"
#include "gui/albums/album_split_view.h"
#include "gui/common/pane_container.h"
#include "gui/common/window_on_screen.h"
#include "gui/common/window_placement.h"
#include "gui/common/settings_observer.h"
#include "gui/sidebar/sidebar_pane.h"
#include "gui/sidebar/sidebar_pane_layout.h"

namespace Tulk {

namespace {

constexpr int kBottomBarHeight = 26;
constexpr int kButtonSize = 30;
constexpr int kSearchFieldWidth = 170;
// The search field ends this far before the top bar's right end (the share
// button sits beyond that end).
constexpr int kSearchFieldRightMargin = 4;
constexpr int kShareButtonSize = 24;
constexpr int kTimeLabelWidth = 42;

// The volume control right after the next button of the standard layout.
int volumeHolderHomeX() { return 46 + 34 + 38 + kButtonSize + TopBarMetrics::kVolumeHolderGap; }

void moveBy(QWidget* widget, int dy) {
  if (widget) widget->move(widget->x(), widget->y() + dy);
}

}  // namespace

MainWindow::MainWindow(SettingsObserver* settings, QWidget* parent)
    : QMainWindow(parent),
      _settings(settings),
      _frame(new QWidget(this)),
      _topContainer(new QWidget(_frame)),
      _mainSplit(new ThemedSplitView(Qt::Horizontal, _frame)),
      _sidebarPane(new SidebarPane(_mainSplit)),
      _albumSplitView(new AlbumSplitView(_mainSplit)),
      _tableArea(new QStackedWidget()),
      _tablePane(makeContainer(nullptr, "songTablePane")),
      _errorView(new QTextBrowser()),
      _bottomBar(new LightTopBottomView(_frame)),
      _bottomLayout(new QHBoxLayout(_bottomBar)),
      _settingsButton(new QPushButton(_bottomBar)),
      _refreshButton(new QPushButton(_bottomBar)),
      _feedbackButton(new LinkButton(_bottomBar)),
      _spinner(new QProgressBar(_bottomBar)),
      _songCountContainer(makeContainer(_bottomBar, "songCountPane")) {
  setObjectName("mainWindow");
  setWindowTitle("Tulk");
  setCentralWidget(_frame);
  _frame->setObjectName("frameView");
  _topContainer->setObjectName("topContainer");
  // The window's themed background shows behind the top and bottom bars.
  new WindowGradientBackground([this] { return _topContainer->height(); }, _frame);
  _mainSplit->setObjectName("mainSplitView");
  _mainSplit->setChildrenCollapsible(false);
  _mainSplit->setHandleWidth(1);
  _sidebarPane->setMaximumWidth(int(kSidebarMaximumWidth));
  // The sidebar keeps its width when the window is resized.
  _mainSplit->setStretchFactor(0, 0);
  _mainSplit->setStretchFactor(1, 1);
  _mainSplit->setSizes({180, 820});

  _tableArea->setObjectName("tableArea");
  _tableArea->addWidget(_tablePane);
  _errorView->setObjectName("errorView");
  _errorView->setReadOnly(true);
  _errorView->setFrameShape(QFrame::NoFrame);
  _tableArea->addWidget(_errorView);
  _albumSplitView->setRightWidget(_tableArea);
  // Frame lines around the scroll views.
  LightScrollFrame::install(_tableArea);
  LightScrollFrame::install(_sidebarPane->albumArtHolder());

  _bottomBar->setObjectName("bottomBar");
  _settingsButton->setObjectName("settingsButton");
  _settingsButton->setText(tr("Settings"));
  _settingsButton->setCheckable(true);
  _refreshButton->setObjectName("refreshButton");
  _refreshButton->setText(tr("Refresh"));
  _feedbackButton->setObjectName("feedbackButton");
  _feedbackButton->setText(tr("Feedback"));
  _spinner->setObjectName("progressIndicator");
  _spinner->setRange(0, 0);
  _spinner->setTextVisible(false);
  _spinner->setFixedSize(40, 12);
  _spinner->hide();
  QBoxLayout* const bottom = _bottomLayout;
  bottom->setContentsMargins(6, 2, 6, 2);
  bottom->addWidget(_settingsButton);
  bottom->addWidget(_refreshButton);
  bottom->addWidget(_spinner);
  bottom->addStretch(1);
  bottom->addWidget(_songCountContainer);
  bottom->addStretch(1);
  bottom->addWidget(_feedbackButton);
  connect(_settingsButton, &QPushButton::toggled, this, &MainWindow::settingsToggled);
  connect(_refreshButton, &QPushButton::clicked, this, &MainWindow::refreshRequested);

  _frame->installEventFilter(this);
  resize(1000, 640);
  setMinimumSize(720, 400);
  setTopHeight(TopBarMetrics::kNormalHeight);
  applyThemeNowAndOnChange(this, [this] {
    ThemeManager const& theme = ThemeManager::sharedManager();
    setDarkTheme(theme.isDark());
    if (QWidget* art = _sidebarPane->findChild<QWidget*>("albumArtHolder")) {
      QPalette palette = art->palette();
      palette.setColor(QPalette::Window, albumArtPaneColor(theme));
      art->setPalette(palette);
    }
    QPalette count = _songCountContainer->palette();
    count.setColor(QPalette::WindowText, theme.buttonContentColorLight());
    _songCountContainer->setPalette(count);
  });
}

MainWindow::~MainWindow() {}

void MainWindow::setSidebarWidget(QWidget* widget) {
  _sidebarPane->setSidebarWidget(widget);
  LightScrollFrame::install(widget);
}

void MainWindow::setAlbumArtWidget(QWidget* widget) { _sidebarPane->setAlbumArtWidget(widget); }

void MainWindow::setAlbumArtTitleWidget(QWidget* widget) {
  _sidebarPane->setTitleStripWidget(widget);
}

void MainWindow::setAlbumBrowserWidget(QWidget* widget) {
  _albumBrowser = widget;
  _albumSplitView->setLeftWidget(widget);
}

void MainWindow::setSongTableWidget(QWidget* widget) {
  _songTable = widget;
  fillContainer(_tablePane, widget);
  layoutFrame();
}

void MainWindow::setSongCountWidget(QWidget* widget) { fillContainer(_songCountContainer, widget); }

// The transport buttons and the title line lie on the frame, the rest of
// the top bar's widgets in the top container: full screen moves the two
// groups differently.
void MainWindow::setTransportButtons(QWidget* previous, QWidget* play, QWidget* next) {
  _previousButton = previous;
  _playButton = play;
  _nextButton = next;
  for (QWidget* button : {previous, play, next}) {
    if (button) button->setParent(_frame);
  }
  placeDefaultTopItems();
}

void MainWindow::setNowPlayingLines(QLabel* title, QLabel* artistAlbum) {
  _songTitle = title;
  _songAlbumArtist = artistAlbum;
  if (title) title->setParent(_frame);
  if (artistAlbum) artistAlbum->setParent(_topContainer);
  placeDefaultTopItems();
}

void MainWindow::setTimeControls(QWidget* elapsed, QWidget* positionSlider, QWidget* remaining) {
  _songElapsed = elapsed;
  _positionSlider = positionSlider;
  _songRemaining = remaining;
  for (QWidget* widget : {elapsed, positionSlider, remaining}) {
    if (widget) widget->setParent(_topContainer);
  }
  placeDefaultTopItems();
}

void MainWindow::setVolumeHolder(QWidget* holder) {
  _volumeHolder = holder;
  if (holder) holder->setParent(_topContainer);
  placeDefaultTopItems();
  // The control may come after the setting was read: it shows as the
  // setting says, and the top bar is laid out for that.
  applyShowVolume();
}

void MainWindow::setSearchField(QWidget* field) {
  _searchField = field;
  if (field) field->setParent(_topContainer);
  placeDefaultTopItems();
}

void MainWindow::setShareButton(QWidget* button) {
  _shareButton = button;
  if (button) {
    button->setParent(_frame);
    button->setVisible(_showShareButton);
  }
  placeDefaultTopItems();
}

void MainWindow::setShuffleAndRepeatButtons(QWidget* shuffle, QWidget* repeat) {
  int const at = _bottomLayout->indexOf(_refreshButton) + 1;
  if (repeat) _bottomLayout->insertWidget(at, repeat);
  if (shuffle) _bottomLayout->insertWidget(at, shuffle);
}

// The places the computed layout leaves alone: heights, vertical places,
// the volume control after the next button, the search field at the right.
void MainWindow::placeDefaultTopItems() {
  int const shift = _fullscreened ? TopBarMetrics::kFullScreenShift : 0;
  for (QWidget* button : {_previousButton.data(), _playButton.data(), _nextButton.data()}) {
    if (!button) continue;
    button->resize(kButtonSize, kButtonSize);
    button->move(button->x(), 3 + shift);
    button->show();
  }
  if (_songTitle) {
    _songTitle->resize(_songTitle->width(), 16);
    _songTitle->move(_songTitle->x(), 2 + shift);
    _songTitle->show();
  }
  if (_songAlbumArtist) {
    _songAlbumArtist->resize(_songAlbumArtist->width(), 16);
    _songAlbumArtist->move(_songAlbumArtist->x(), 19 + shift);
    _songAlbumArtist->show();
  }
  for (QWidget* label : {_songElapsed.data(), _songRemaining.data()}) {
    if (!label) continue;
    label->resize(kTimeLabelWidth, 16);
    label->move(label->x(), 10 + shift);
    label->show();
  }
  if (_positionSlider) {
    _positionSlider->resize(_positionSlider->width(), 20);
    _positionSlider->move(_positionSlider->x(), 8 + shift);
    _positionSlider->show();
  }
  if (_volumeHolder) {
    // Tall enough for the light theme's big knob, on the same middle line.
    QSize const holder = _volumeHolder->sizeHint().expandedTo(_volumeHolder->minimumSize());
    _volumeHolder->setGeometry(volumeHolderHomeX(), 2 + shift, std::max(90, holder.width()),
                               std::max(30, holder.height()));
  }
  if (_searchField) {
    _searchField->setGeometry(searchFieldX(), 6 + shift, kSearchFieldWidth, 24);
    _searchField->show();
  }
  if (_shareButton) _shareButton->resize(kShareButtonSize, kShareButtonSize);
  layoutFrame();
}

void MainWindow::viewDidLoad() {
  _albumSplitView->setPositionOfDivider(0, false);
  if (_settings) {
    _settings->observe(kShowVolumeKey, this, [this] { applyShowVolume(); });
    _settings->observe(kShowShareButtonKey, this, [this] {
      _showShareButton = _settings->boolForKey(kShowShareButtonKey);
      if (_shareButton) _shareButton->setVisible(_showShareButton);
      // Hidden, the button leaves its room to the top bar.
      layoutFrame();
    });
  }
}

bool MainWindow::showVolume() const {
  return _settings ? _settings->boolForKey(kShowVolumeKey) : true;
}

void MainWindow::applyShowVolume() {
  if (_volumeHolder) _volumeHolder->setVisible(showVolume());
  resizeTopViews();
}

void MainWindow::showSongTable() { _tableArea->setCurrentWidget(_tablePane); }

void MainWindow::showErrorMessage(QString const& text) {
  endProgress();
  _errorView->setHtml(QString("<div align=\"center\">%1</div>").arg(text.toHtmlEscaped()));
  _tableArea->setCurrentWidget(_errorView);
}

bool MainWindow::isShowingErrorMessage() const { return _tableArea->currentWidget() == _errorView; }

QString MainWindow::errorMessage() const {
  return isShowingErrorMessage() ? _errorView->toPlainText() : QString();
}

void MainWindow::startProgress() { _spinner->show(); }

void MainWindow::endProgress() { _spinner->hide(); }

void MainWindow::arrangeCollection(CollectionArrangement const& arrangement) {
  _albumViewVisible = arrangement.albumViewVisible;
  if (arrangement.focus == CollectionArrangement::FocusAlbumBrowser && _albumBrowser) {
    _albumBrowser->setFocus();
  } else if (arrangement.focus == CollectionArrangement::FocusSongTable && _songTable) {
    _songTable->setFocus();
  }
  _albumSplitView->setPositionOfDivider(arrangement.divider, true);
}

void MainWindow::setTopHeight(int height) {
  _topHeight = height;
  layoutFrame();
}

void MainWindow::layoutFrame() {
  TopHeightPlaces const places = layoutTopHeight(_topHeight, _frame->height(), kBottomBarHeight);
  ShareInputs share;
  share.windowWidth = _frame->width();
  share.containerY = places.topY;
  share.containerHeight = places.topHeight;
  share.buttonWidth = _shareButton ? _shareButton->width() : kShareButtonSize;
  share.buttonHeight = _shareButton ? _shareButton->height() : kShareButtonSize;
  share.showShare = _shareButton && _showShareButton;
  share.darkTheme = _darkTheme;
  SharePlaces const room = layoutShareButton(share);
  _topContainer->setGeometry(0, int(places.topY), int(room.containerWidth), int(places.topHeight));
  if (_shareButton) _shareButton->move(int(room.buttonX), int(room.buttonY));
  if (_searchField) _searchField->move(searchFieldX(), _searchField->y());
  _mainSplit->setGeometry(0, int(places.splitY), _frame->width(), int(places.splitHeight));
  _bottomBar->setGeometry(0, _frame->height() - kBottomBarHeight, _frame->width(), kBottomBarHeight);
  if (QTableView* const table = songTableView()) table->horizontalHeader()->setFixedHeight(int(places.tableHeaderHeight));
  resizeTopViews();
}

int MainWindow::searchFieldX() const {
  return _topContainer->width() - kSearchFieldWidth - kSearchFieldRightMargin;
}

QTableView* MainWindow::songTableView() const {
  if (!_songTable) return nullptr;
  if (QTableView* const table = qobject_cast<QTableView*>(_songTable.data())) return table;
  return _songTable->findChild<QTableView*>();
}

double MainWindow::textWidth(QLabel* label, QLabel* fontOf) const {
  if (!label) return 0;
  // The words shown, not the markup of a rich text.
  QString text = label->text();
  if (label->textFormat() == Qt::RichText ||
      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
    text = QTextDocumentFragment::fromHtml(text).toPlainText();
  }
  return QFontMetricsF(fontOf->font()).horizontalAdvance(text);
}

void MainWindow::resizeTopViews() {
  TopBarInputs in;
  in.darkTheme = _darkTheme;
  in.fullscreened = _fullscreened;
  in.showVolume = showVolume();
  QLabel* const font = _songTitle ? _songTitle.data() : _songAlbumArtist.data();
  in.titleTextWidth = textWidth(_songTitle, font);
  in.artistTextWidth = textWidth(_songAlbumArtist, font);
  in.volumeHolderX = volumeHolderHomeX();
  in.volumeHolderWidth = _volumeHolder ? _volumeHolder->width() : 0;
  in.nextButtonWidth = _nextButton ? _nextButton->width() : kButtonSize;
  in.searchFieldX = _searchField ? _searchField->x() : searchFieldX();
  in.elapsedWidth = _songElapsed ? _songElapsed->width() : kTimeLabelWidth;
  TopBarPlaces const out = layoutTopBar(in);
  if (_previousButton) _previousButton->move(int(out.previousX), _previousButton->y());
  if (_playButton) _playButton->move(int(out.playX), _playButton->y());
  if (_nextButton) _nextButton->move(int(out.nextX), _nextButton->y());
  if (_volumeHolder) _volumeHolder->move(int(out.volumeHolderX), _volumeHolder->y());
  int const textWidth = std::max(0, int(out.textWidth));
  if (_songTitle) _songTitle->setGeometry(int(out.titleX), _songTitle->y(), textWidth, _songTitle->height());
  if (_songAlbumArtist) {
    _songAlbumArtist->setGeometry(int(out.artistX), _songAlbumArtist->y(), textWidth,
                                  _songAlbumArtist->height());
  }
  if (_songElapsed) _songElapsed->move(int(out.elapsedX), _songElapsed->y());
  if (_positionSlider) {
    _positionSlider->setGeometry(int(out.sliderX), _positionSlider->y(), int(out.sliderWidth),
                                 _positionSlider->height());
  }
  if (_songRemaining) _songRemaining->move(int(out.remainingX), _songRemaining->y());
}

void MainWindow::enterFullScreenLayout() {
  setTopHeight(TopBarMetrics::kFullScreenHeight);
  if (!_fullscreened) {
    _fullscreened = true;
    shiftTopItems(TopBarMetrics::kFullScreenShift);
  }
  resizeTopViews();
}

void MainWindow::exitFullScreenLayout() {
  if (_fullscreened) {
    _fullscreened = false;
    shiftTopItems(-TopBarMetrics::kFullScreenShift);
  }
  resizeTopViews();
  setTopHeight(TopBarMetrics::kNormalHeight);
}

void MainWindow::shiftTopItems(int dy) {
  for (QWidget* item :
       {_previousButton.data(), _playButton.data(), _nextButton.data(),
        static_cast<QWidget*>(_songTitle.data()), static_cast<QWidget*>(_songAlbumArtist.data()),
        _songElapsed.data(), _positionSlider.data(), _songRemaining.data(), _volumeHolder.data(),
        _searchField.data()}) {
    moveBy(item, dy);
  }
}

void MainWindow::setDarkTheme(bool dark) {
  _darkTheme = dark;
  layoutFrame();
}

void MainWindow::bringToFront() {
  show();
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  raise();
  activateWindow();
}

void MainWindow::restoreFrame(QRect const& frame, bool maximized) {
  _frameRestored = true;
  resize(frame.size());
  // The corner of the frame, title bar included, as it was saved.
  move(frame.topLeft());
  if (maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

QString MainWindow::fullScreenActionTitle(bool fullScreen) {
  return fullScreen ? tr("Exit Full Screen") : tr("Enter Full Screen");
}

void MainWindow::setFullScreenAction(QAction* action) {
  _fullScreenAction = action;
  if (!action) return;
  action->setText(fullScreenActionTitle(isFullScreen()));
  connect(action, &QAction::triggered, this, &MainWindow::toggleFullScreen);
}

void MainWindow::toggleFullScreen() {
  if (isFullScreen()) {
    showNormal();
    return;
  }
  // With a taskbar entry first: the full-screen window must be reachable
  // from the taskbar (and the window system makes the new window anew).
  showInTaskbar();
  showFullScreen();
}

void MainWindow::showInTaskbar() {
  if (windowType() != Qt::Tool) return;
  bool const visible = isVisible();
  // Changing the flags hides the window; it comes back in the same state.
  setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
  if (visible) show();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Escape leaves full screen, unless the widget with the keyboard used it
  // (an edit it cancels).
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && isFullScreen()) {
    showNormal();
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Closing only hides the window; the program keeps running.
  event->ignore();
  hide();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _frame && event->type() == QEvent::Resize) frameResized();
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::frameResized() { layoutFrame(); }

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (_placed || isFullScreen() || isMaximized()) return;
  _placed = true;
  // Centred, unless it comes back where a former run left it.
  if (!_frameRestored)
    setFrameOnScreen(this, firstRunFrame(frameGeometry().size(), availableScreenArea(this)));
  // Once the window system has put its title bar around the window.
  QTimer::singleShot(0, this, [this] {
    if (!isFullScreen() && !isMaximized()) keepOnScreen(this);
  });
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    // The keyboard goes to the album browser when it shows, else to the
    // song list (Space plays), whenever the window becomes active.
    QWidget* const list =
        _albumSplitView->positionOfDivider() > 1 ? _albumBrowser.data() : _songTable.data();
    if (list && list->isVisible()) list->setFocus(Qt::ActiveWindowFocusReason);
  }
  if (event->type() != QEvent::WindowStateChange) return;
  if (_fullScreenAction) _fullScreenAction->setText(fullScreenActionTitle(isFullScreen()));
  if (isFullScreen()) {
    enterFullScreenLayout();
    // Full screen by the window system's own command: the taskbar entry
    // comes once this state change is over (changing the flags makes the
    // window anew).
    if (windowType() == Qt::Tool) QTimer::singleShot(0, this, &MainWindow::showInTaskbar);
  } else {
    exitFullScreenLayout();
  }
}

}  // namespace Tulk
