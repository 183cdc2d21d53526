// The one main window: the top bar over the main split view (the sidebar
// pane on the left; on the right the album split view with the album
// browser beside the song table), and a bottom bar with the settings and
// refresh buttons, the activity spinner and the song count.
//
// The window only lays out and forwards. Each area of the program puts its
// widgets into the named containers through the setters below (the top bar
// lays itself out in its own); the window gives the top bar its height and
// tells it of full screen, moves the album split view's divider as the
// collection is arranged, shows a message in place of the song table, and
// hides instead of closing.
//
// Thread safety: GUI thread only. Core values reach it through the default
// executor, which posts into the Qt event loop.
#ifndef TULK_GUI_SHELL_MAIN_WINDOW_H_
#define TULK_GUI_SHELL_MAIN_WINDOW_H_

#include <utility>

#include <QMainWindow>
#include <QPointer>

#include "gui/controls/top_bar_layout.h"
#include "gui/shell/collection_layout.h"
#include "gui/shell/focus_ring.h"

class QAction;
class QBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTableView;
class QFrame;
class QLabel;
class QTextBrowser;

namespace Tulk {

class AlbumSplitView;
class SidebarPane;
class SteadyRows;
class TopBar;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // --- Containers the areas fill (one widget each, filling it). ---
  // The top bar across the window's top; full screen reaches it too.
  void setTopBar(TopBar* bar);
  void setSidebarWidget(QWidget* widget);
  void setAlbumArtWidget(QWidget* widget);
  void setAlbumArtTitleWidget(QWidget* widget);
  void setAlbumBrowserWidget(QWidget* widget);
  void setSongTableWidget(QWidget* widget);
  void setSongCountWidget(QWidget* widget);

  // The shuffle and repeat buttons sit in the bottom bar, after the
  // refresh button.
  void setShuffleAndRepeatButtons(QWidget* shuffle, QWidget* repeat);

  QWidget* topContainer() const { return _topContainer; }
  SidebarPane* sidebarPane() const { return _sidebarPane; }
  AlbumSplitView* albumSplitView() const { return _albumSplitView; }
  QSplitter* mainSplitView() const { return _mainSplit; }
  QPushButton* settingsButton() const { return _settingsButton; }
  QPushButton* refreshButton() const { return _refreshButton; }
  QPushButton* feedbackButton() const { return _feedbackButton; }
  QProgressBar* progressIndicator() const { return _spinner; }

  // Starts with the song list alone.
  void viewDidLoad();

  // The text replaces the song table as a centred message (and the
  // activity spinner stops); showSongTable brings the table back.
  void showErrorMessage(QString const& text);
  void showSongTable();
  // A note above the song table, which stays in view and never moves the
  // rows under the pointer (steady_rows.h); an empty text (or
  // the note's close button, which also says noticeClosed) hides it.
  // notice: the note shown, or empty (one waiting for the pointer to leave
  // the rows is not shown yet).
  void showNotice(QString const& text);
  QString notice() const;
  bool isShowingErrorMessage() const;
  QString errorMessage() const;
  // The playback line of the same note (playback that stopped, no sound),
  // shown below the core's note; an empty text takes it away.
  void showPlaybackNotice(QString const& text);
  QString playbackNotice() const;

  void startProgress();
  void endProgress();

  // Shows the album browser or only the song list, as arranged (see
  // collection_layout.h).
  void arrangeCollection(CollectionArrangement const& arrangement);
  bool albumViewVisible() const { return _albumViewVisible; }

  // The top bar's height and the area below it; see top_bar_layout.h.
  void setTopHeight(int height);
  // The full-screen height, and the top bar's full-screen places.
  void enterFullScreenLayout();
  void exitFullScreenLayout();
  bool fullscreened() const { return _fullscreened; }

  // Brings the window back in front (the tray's title item, reopening).
  void bringToFront();

  // The frame a former run left (its top left corner and the window's own
  // size, already placed on the screens there are), before the first show:
  // the window shows there instead of centred on the screen.
  void restoreFrame(QRect const& frame, bool maximized);

  // --- Full screen. ---
  // The View menu's item: it enters or leaves full screen, and its title
  // says which it will do.
  void setFullScreenAction(QAction* action);
  void toggleFullScreen();

  // --- The keyboard. ---
  // Tab and Shift+Tab go round the sidebar, the album browser (while it
  // shows), the song table and the search field (see focus_ring.h). The
  // Edit menu's Find item puts the keyboard in the search field.
  void setFindAction(QAction* action);
  void focusSearchField();
  static QString fullScreenActionTitle(bool fullScreen);
  // A window without a taskbar entry (a tool window, "statusbarMode")
  // gets one; going full screen asks for it, so that the window can be
  // found again. Nothing for a window that has one. It is not taken away
  // again.
  void showInTaskbar();

 signals:
  void settingsToggled(bool on);
  void refreshRequested();
  // The user closed the note: the notes shown stay away until they change.
  void noticeClosed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void updateNotice();
  FocusRing const& focusRing();
  // The top bar's height, the split view and the bottom bar.
  void layoutFrame();
  QTableView* songTableView() const;
  void frameResized();
  // Puts the window back where it was before the window manager framed it
  // a title bar higher, unless it has moved since.
  void putBackCorner();

  QWidget* _frame;
  QWidget* _topContainer;
  QSplitter* _mainSplit;
  SidebarPane* _sidebarPane;
  AlbumSplitView* _albumSplitView;
  QStackedWidget* _tableArea;
  QWidget* _tablePane;
  QTextBrowser* _errorView;
  QFrame* _noticeBar;
  QLabel* _noticeText;
  SteadyRows* _steadyRows;
  QString _coreNotice;
  QString _playbackNotice;
  // The service's and playback's notes the bar shows now.
  std::pair<QString, QString> _shownNotices;
  QWidget* _bottomBar;
  QBoxLayout* _bottomLayout;
  QPushButton* _settingsButton;
  QPushButton* _refreshButton;
  QPushButton* _feedbackButton;
  QProgressBar* _spinner;
  QWidget* _songCountContainer;

  QPointer<TopBar> _topBar;
  QPointer<QWidget> _sidebar;
  QPointer<QWidget> _albumBrowser;
  QPointer<QWidget> _songTable;
  QPointer<QAction> _fullScreenAction;
  FocusRing _focusRing;

  int _topHeight = TopBarMetrics::kNormalHeight;
  bool _fullscreened = false;
  // The first show places the window on the screen.
  bool _placed = false;
  bool _frameRestored = false;
  // Where the frame and the window's own area stood when the window got
  // its taskbar entry, while the window manager frames the new native
  // window: should it put the own area at the frame's corner, the window
  // is put back, once.
  QPoint _cornerToKeep;
  QPoint _areaToKeep;
  bool _keepCorner = false;
  bool _putBackQueued = false;
  bool _albumViewVisible = false;
};

}  // namespace Tulk

#endif  // TULK_GUI_SHELL_MAIN_WINDOW_H_
