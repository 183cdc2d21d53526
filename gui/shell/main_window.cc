#include "gui/shell/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QFrame>
#include <QMoveEvent>
#include <QWindow>
#include <QLineEdit>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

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
#include "gui/controls/top_bar.h"
#include "gui/sidebar/sidebar_pane.h"
#include "gui/sidebar/sidebar_pane_layout.h"
#include "gui/shell/steady_rows.h"

namespace Tulk {

namespace {

constexpr int kBottomBarHeight = 26;
// How long after getting its taskbar entry the window's frame is put back
// where it stood, should the window manager frame it a title bar higher.
constexpr int kFrameSettleMs = 2000;

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      _frame(new QWidget(this)),
      _topContainer(makeContainer(_frame, "topContainer")),
      _mainSplit(new ThemedSplitView(Qt::Horizontal, _frame)),
      _sidebarPane(new SidebarPane(_mainSplit)),
      _albumSplitView(new AlbumSplitView(_mainSplit)),
      _tableArea(new QStackedWidget()),
      _tablePane(makeContainer(nullptr, "songTablePane")),
      _errorView(new QTextBrowser()),
      _noticeBar(new QFrame()),
      _noticeText(new QLabel(_noticeBar)),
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
  // A note above the table that leaves the table in view; closed by the
  // user or taken away by the core.
  QWidget* const tableColumn = new QWidget();
  tableColumn->setObjectName("tableColumn");
  QVBoxLayout* const column = new QVBoxLayout(tableColumn);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _noticeBar->setObjectName("noticeBar");
  _noticeBar->setFrameShape(QFrame::StyledPanel);
  QHBoxLayout* const noticeLayout = new QHBoxLayout(_noticeBar);
  noticeLayout->setContentsMargins(8, 4, 4, 4);
  _noticeText->setObjectName("noticeText");
  _noticeText->setWordWrap(true);
  _noticeText->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QToolButton* const close = new QToolButton(_noticeBar);
  close->setObjectName("noticeClose");
  close->setText(QStringLiteral("\u00d7"));
  close->setAutoRaise(true);
  close->setToolTip(tr("Close"));
  connect(close, &QToolButton::clicked, this, [this] {
    _coreNotice.clear();
    _playbackNotice.clear();
    updateNotice();
    emit noticeClosed();
  });
  noticeLayout->addWidget(_noticeText, 1);
  noticeLayout->addWidget(close, 0, Qt::AlignTop);
  _noticeBar->hide();
  column->addWidget(_noticeBar);
  column->addWidget(_tableArea, 1);
  // The note comes and goes without moving the rows under the pointer.
  _steadyRows = new SteadyRows([this] { return songTableView(); }, column,
                               [this] { updateNotice(); }, this);
  _albumSplitView->setRightWidget(tableColumn);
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

void MainWindow::setTopBar(TopBar* bar) {
  _topBar = bar;
  fillContainer(_topContainer, bar);
  // A bar that comes while the window is in full screen takes its
  // full-screen places at once.
  if (bar && _fullscreened) bar->enterFullScreenLayout();
}

void MainWindow::setSidebarWidget(QWidget* widget) {
  _sidebar = widget;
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
  _steadyRows->followTable();
}

void MainWindow::setSongCountWidget(QWidget* widget) { fillContainer(_songCountContainer, widget); }

void MainWindow::setShuffleAndRepeatButtons(QWidget* shuffle, QWidget* repeat) {
  int const at = _bottomLayout->indexOf(_refreshButton) + 1;
  if (repeat) _bottomLayout->insertWidget(at, repeat);
  if (shuffle) _bottomLayout->insertWidget(at, shuffle);
}

void MainWindow::viewDidLoad() { _albumSplitView->setPositionOfDivider(0, false); }

void MainWindow::showSongTable() { _tableArea->setCurrentWidget(_tablePane); }

void MainWindow::showErrorMessage(QString const& text) {
  endProgress();
  // A message of several lines (edits named one per line) keeps its lines.
  _errorView->setHtml(QString("<div align=\"center\">%1</div>")
                          .arg(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
  _tableArea->setCurrentWidget(_errorView);
}

void MainWindow::showNotice(QString const& text) {
  _coreNotice = text;
  updateNotice();
}

QString MainWindow::notice() const {
  return _noticeBar->isVisibleTo(const_cast<MainWindow*>(this)) ? _shownNotices.first : QString();
}

void MainWindow::showPlaybackNotice(QString const& text) {
  _playbackNotice = text;
  updateNotice();
}

QString MainWindow::playbackNotice() const {
  return _noticeBar->isVisibleTo(const_cast<MainWindow*>(this)) ? _shownNotices.second
                                                                 : QString();
}

// One bar for both sources: the service's note first, then playback's.
void MainWindow::updateNotice() {
  QStringList lines;
  if (!_coreNotice.isEmpty()) lines << _coreNotice;
  if (!_playbackNotice.isEmpty()) lines << _playbackNotice;
  QString const text = lines.join(QLatin1Char('\n'));
  QString const shown = _noticeBar->isHidden() ? QString() : _noticeText->text();
  if (text == shown && !_steadyRows->waiting()) {
    _shownNotices = {_coreNotice, _playbackNotice};
    return;
  }
  auto const show = [this](QString const& note) {
    if (!note.isEmpty()) _noticeText->setText(note);
    _noticeBar->setVisible(!note.isEmpty());
  };
  if (_steadyRows->change([&] { show(text); }, [&] { show(shown); }))
    _shownNotices = {_coreNotice, _playbackNotice};
}

bool MainWindow::isShowingErrorMessage() const { return _tableArea->currentWidget() == _errorView; }

QString MainWindow::errorMessage() const {
  return isShowingErrorMessage() ? _errorView->toPlainText() : QString();
}

void MainWindow::startProgress() { _spinner->show(); }

void MainWindow::endProgress() { _spinner->hide(); }

void MainWindow::arrangeCollection(CollectionArrangement const& arrangement) {
  _albumViewVisible = arrangement.albumViewVisible;
  // A playlist chosen in the sidebar (a click, the arrows) leaves the
  // keyboard there, to go on choosing.
  QWidget* const focused = focusWidget();
  bool const inSidebar = _sidebar && focused && (focused == _sidebar || _sidebar->isAncestorOf(focused));
  if (!inSidebar) {
    if (arrangement.focus == CollectionArrangement::FocusAlbumBrowser && _albumBrowser) {
      _albumBrowser->setFocus();
    } else if (arrangement.focus == CollectionArrangement::FocusSongTable && _songTable) {
      _songTable->setFocus();
    }
  }
  _albumSplitView->setPositionOfDivider(arrangement.divider, true);
}

void MainWindow::setTopHeight(int height) {
  _topHeight = height;
  layoutFrame();
}

void MainWindow::layoutFrame() {
  TopHeightPlaces const places = layoutTopHeight(_topHeight, _frame->height(), kBottomBarHeight);
  _topContainer->setGeometry(0, int(places.topY), _frame->width(), int(places.topHeight));
  _mainSplit->setGeometry(0, int(places.splitY), _frame->width(), int(places.splitHeight));
  _bottomBar->setGeometry(0, _frame->height() - kBottomBarHeight, _frame->width(), kBottomBarHeight);
  if (QTableView* const table = songTableView()) table->horizontalHeader()->setFixedHeight(int(places.tableHeaderHeight));
}

QTableView* MainWindow::songTableView() const {
  if (!_songTable) return nullptr;
  if (QTableView* const table = qobject_cast<QTableView*>(_songTable.data())) return table;
  return _songTable->findChild<QTableView*>();
}

void MainWindow::enterFullScreenLayout() {
  setTopHeight(TopBarMetrics::kFullScreenHeight);
  _fullscreened = true;
  if (_topBar) _topBar->enterFullScreenLayout();
}

void MainWindow::exitFullScreenLayout() {
  _fullscreened = false;
  if (_topBar) _topBar->exitFullScreenLayout();
  setTopHeight(TopBarMetrics::kNormalHeight);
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
  // Changing the flags hides the window and gives it a native window whose
  // frame the window manager has not drawn yet: Qt may put the window's own
  // area where the frame's corner was, a title bar higher. Placed by its
  // own area, and the frame put back once known (moveEvent), it comes back
  // where it was.
  QRect const area = geometry();
  QPoint const corner = pos();
  setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
  setGeometry(area);
  if (!visible) return;
  _cornerToKeep = corner;
  _areaToKeep = area.topLeft();
  _keepCorner = area.topLeft() != corner;
  // After a while a move is the user's own.
  QTimer::singleShot(kFrameSettleMs, this, [this] { _keepCorner = false; });
  show();
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  if (!_keepCorner) return;
  if (windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized)) {
    _keepCorner = false;
    return;
  }
  QPoint const area = geometry().topLeft();
  if (area == _cornerToKeep) {
    // The window manager's misplacement, maybe reported more than once:
    // put back once, after the reports already come in, so that a report
    // older than the put-back never puts back a move made after it.
    if (!_putBackQueued) {
      _putBackQueued = true;
      QTimer::singleShot(0, this, &MainWindow::putBackCorner);
    }
    return;
  }
  // Until the window manager has framed it, the window moves on its own
  // (no one can drag it yet); once framed, any other move is the user's.
  bool const framed = windowHandle() && !windowHandle()->frameMargins().isNull();
  if (area != _areaToKeep && framed) _keepCorner = false;
}

void MainWindow::putBackCorner() {
  _putBackQueued = false;
  if (!_keepCorner || geometry().topLeft() != _cornerToKeep) return;
  _keepCorner = false;
  if (windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized)) return;
  // By the frame's corner once the frame is known, as it was first placed.
  if (windowHandle() && !windowHandle()->frameMargins().isNull())
    move(_cornerToKeep);
  else
    setGeometry(QRect(_areaToKeep, size()));
}

void MainWindow::setFindAction(QAction* action) {
  if (action) connect(action, &QAction::triggered, this, &MainWindow::focusSearchField);
}

void MainWindow::focusSearchField() {
  QWidget* const field = _topBar ? _topBar->searchField() : nullptr;
  if (!field || !field->isVisible()) return;
  field->setFocus(Qt::ShortcutFocusReason);
  // Typing replaces the last search.
  if (QLineEdit* const edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
}

FocusRing const& MainWindow::focusRing() {
  _focusRing.setAreas({_sidebar, _albumBrowser, _songTable,
                       _topBar ? _topBar->searchField() : nullptr});
  return _focusRing;
}

bool MainWindow::focusNextPrevChild(bool next) {
  return focusRing().move(focusWidget(), next) || QMainWindow::focusNextPrevChild(next);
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
