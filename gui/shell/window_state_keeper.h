// Keeps the main window's size and place and the song table's column widths
// and order from one run to the next, in the settings file:
//   "MainWindowFrame"   {"x", "y": the frame's top left corner, "width",
//                        "height": the window's own area, "maximized"}
//   "SongTableColumns"  see column_layout.h
//
// restore() runs once at start, before the window first shows: the frame
// comes back on the screens there are now (restoredFrame: a screen that is
// gone or became smaller moves or shrinks it, the title bar included once
// the window system has told it), maximized if it was; the
// columns take their saved order and widths. A value of the wrong shape is
// ignored: the window keeps its first-run place, the columns their own.
//
// Every move or resize of the window and every column resized or moved is
// saved once things have been still for kSaveDelayMs; saveNow() writes at
// once (the quit sequence asks for it). A maximized or full-screen window
// saves whether it is maximized and the last frame it had before (the
// frame's corner, as every save keeps it).
// Which columns are hidden is not saved here ("HiddenColumns" says that);
// a hidden column keeps the width it had.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_SHELL_WINDOW_STATE_KEEPER_H_
#define TULK_GUI_SHELL_WINDOW_STATE_KEEPER_H_

#include <map>
#include <string>
#include <vector>

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <json/value.h>

#include "core/contracts/settings_keys.h"

class QHeaderView;
class QTimer;

namespace Tulk {

class MainWindow;
class SettingsObserver;

class WindowStateKeeper : public QObject {
  Q_OBJECT

 public:
  static constexpr int kSaveDelayMs = 500;

  // header: the song table's (its columns by logical index are
  // songColumns()); may be null.
  WindowStateKeeper(SettingsObserver* settings, MainWindow* window, QHeaderView* header,
                    QObject* parent = nullptr);
  ~WindowStateKeeper() override;

  void restore();
  void saveNow();

  // The stored frame (corner and own size) and whether the window was
  // maximized; none for a value of the wrong shape.
  struct Frame {
    QRect rect;
    bool maximized = false;
  };
  static bool frameFromValue(Json::Value const& value, Frame* frame);
  static Json::Value valueFromFrame(Frame const& frame);

  // The normal frame (corner of the frame, own size) a window that is
  // maximized, full screen or minimized saves: the last one seen this run,
  // else the one stored (null: none), else Qt's normal geometry, whose
  // corner is the own area's, moved out by the decorations.
  static QRect normalFrameToSave(QRect const& seen, QRect const* stored,
                                 QRect const& normalGeometry, QMargins const& decorations);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void scheduleSave();
  void restoreFrame();
  void restoreColumns();
  void windowMovedOrResized();
  void placeWithDecorations();

  SettingsObserver* const _settings;
  QPointer<MainWindow> _window;
  QObject const* const _windowObject;
  QPointer<QHeaderView> _header;
  QTimer* const _saveTimer;
  std::vector<std::string> _identifiers;
  // The last width each column showed with, by logical index: a hidden
  // column is saved with it.
  std::map<int, int> _widths;
  bool _restored = false;
  // The window's last frame in the normal state (none yet: invalid).
  QRect _normalFrame;
  bool _placedWithDecorations = false;
};

}  // namespace Tulk

#endif  // TULK_GUI_SHELL_WINDOW_STATE_KEEPER_H_
