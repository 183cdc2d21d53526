#include "gui/shell/window_state_keeper.h"

#include <algorithm>
#include <cstdlib>

#include <QEvent>
#include <QHeaderView>
#include <QTimer>

#include "core/base/json_read.h"
#include "gui/common/settings_observer.h"
#include "gui/common/window_on_screen.h"
#include "gui/common/window_placement.h"
#include "gui/shell/main_window.h"
#include "gui/table/column_layout.h"
#include "gui/table/song_columns.h"

namespace Tulk {

namespace {

// Frames beyond this size are not taken from the settings.
constexpr int kLargestSide = 100000;

}  // namespace

WindowStateKeeper::WindowStateKeeper(SettingsObserver* settings, MainWindow* window,
                                     QHeaderView* header, QObject* parent)
    : QObject(parent),
      _settings(settings),
      _window(window),
      _windowObject(window),
      _header(header),
      _saveTimer(new QTimer(this)) {
  for (SongColumn const& column : songColumns()) _identifiers.push_back(column.identifier);
  _saveTimer->setSingleShot(true);
  _saveTimer->setInterval(kSaveDelayMs);
  connect(_saveTimer, &QTimer::timeout, this, &WindowStateKeeper::saveNow);
  if (_window) _window->installEventFilter(this);
  if (_header) {
    for (int logical = 0; logical < _header->count(); ++logical)
      if (!_header->isSectionHidden(logical)) _widths[logical] = _header->sectionSize(logical);
    connect(_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
      // Hiding a section resizes it to 0: the width before stays known.
      if (size > 0) _widths[logical] = size;
      scheduleSave();
    });
    connect(_header, &QHeaderView::sectionMoved, this, &WindowStateKeeper::scheduleSave);
  }
}

WindowStateKeeper::~WindowStateKeeper() {}

bool WindowStateKeeper::frameFromValue(Json::Value const& value, Frame* frame) {
  boost::optional<int> const x = Base::jsonInt(Base::jsonMember(value, "x"));
  boost::optional<int> const y = Base::jsonInt(Base::jsonMember(value, "y"));
  boost::optional<int> const width = Base::jsonInt(Base::jsonMember(value, "width"));
  boost::optional<int> const height = Base::jsonInt(Base::jsonMember(value, "height"));
  if (!x || !y || !width || !height) return false;
  if (*width <= 0 || *height <= 0 || *width > kLargestSide || *height > kLargestSide) return false;
  if (std::abs(*x) > kLargestSide || std::abs(*y) > kLargestSide) return false;
  frame->rect = QRect(*x, *y, *width, *height);
  frame->maximized = Base::jsonBool(Base::jsonMember(value, "maximized")).value_or(false);
  return true;
}

Json::Value WindowStateKeeper::valueFromFrame(Frame const& frame) {
  Json::Value value(Json::objectValue);
  value["x"] = frame.rect.x();
  value["y"] = frame.rect.y();
  value["width"] = frame.rect.width();
  value["height"] = frame.rect.height();
  value["maximized"] = frame.maximized;
  return value;
}

void WindowStateKeeper::restore() {
  restoreFrame();
  restoreColumns();
  _restored = true;
}

void WindowStateKeeper::restoreFrame() {
  if (!_window || !_settings) return;
  Frame frame;
  if (!frameFromValue(_settings->valueForKey(kMainWindowFrameKey), &frame)) return;
  QRect const placed = restoredFrame(frame.rect, screenAreas(), _window->minimumSize(),
                                     windowDecorations(_window));
  _window->restoreFrame(placed, frame.maximized);
}

void WindowStateKeeper::restoreColumns() {
  if (!_header || !_settings) return;
  std::vector<SavedColumn> const saved =
      savedColumnsFromValue(_settings->valueForKey(kSongTableColumnsKey), _identifiers);
  restoreColumnLayout(*_header, saved, _identifiers);
  for (SavedColumn const& column : saved) {
    auto const found = std::find(_identifiers.begin(), _identifiers.end(), column.identifier);
    if (column.width > 0) _widths[static_cast<int>(found - _identifiers.begin())] = column.width;
  }
}

void WindowStateKeeper::scheduleSave() {
  // What restore() itself changes is the saved state already.
  if (_restored) _saveTimer->start();
}

void WindowStateKeeper::saveNow() {
  _saveTimer->stop();
  if (!_settings) return;
  if (_window) {
    Frame frame;
    if (_window->isFullScreen() || _window->isMaximized() || _window->isMinimized()) {
      // The normal frame stays the last one the window had; full screen
      // and minimized keep the maximized state as saved too.
      Frame stored;
      bool const hasStored = frameFromValue(_settings->valueForKey(kMainWindowFrameKey), &stored);
      frame.rect = normalFrameToSave(_normalFrame, hasStored ? &stored.rect : nullptr,
                                     _window->normalGeometry(), windowDecorations(_window));
      if (_window->isFullScreen() || _window->isMinimized()) frame.maximized = stored.maximized;
      if (!_window->isFullScreen() && !_window->isMinimized()) frame.maximized = true;
    } else {
      frame.rect = QRect(_window->pos(), _window->size());
    }
    if (frame.rect.isValid()) _settings->setValue(kMainWindowFrameKey, valueFromFrame(frame));
  }
  if (_header) {
    std::map<int, int> const widths = _widths;
    std::vector<SavedColumn> const columns =
        captureColumnLayout(*_header, _identifiers, [widths](int logical) {
          auto const found = widths.find(logical);
          return found == widths.end() ? 0 : found->second;
        });
    _settings->setValue(kSongTableColumnsKey, valueFromSavedColumns(columns));
  }
}

QRect WindowStateKeeper::normalFrameToSave(QRect const& seen, QRect const* stored,
                                           QRect const& normalGeometry,
                                           QMargins const& decorations) {
  if (seen.isValid()) return seen;
  if (stored) return *stored;
  // Qt keeps the own area's corner: the frame's is the decorations above
  // and left of it.
  return QRect(normalGeometry.topLeft() - QPoint(decorations.left(), decorations.top()),
               normalGeometry.size());
}

void WindowStateKeeper::windowMovedOrResized() {
  if (!_window || !_window->isVisible() || _window->windowState() != Qt::WindowNoState) return;
  // Kept as it happens: a move just before maximizing, saved only once the
  // window is maximized, is not lost.
  _normalFrame = QRect(_window->pos(), _window->size());
  placeWithDecorations();
}

void WindowStateKeeper::placeWithDecorations() {
  // The window system tells its title bar and borders only once the window
  // shows: a frame placed without them may reach past the screen's edge
  // by as much; it is placed again, once, when they are known.
  if (_placedWithDecorations || !_window || !_window->isVisible() ||
      _window->windowState() != Qt::WindowNoState)
    return;
  if (!windowDecorations(_window).isNull()) {
    _placedWithDecorations = true;
    QPointer<MainWindow> const window = _window;
    QTimer::singleShot(0, this, [window] {
      if (window && window->windowState() == Qt::WindowNoState) keepOnScreen(window);
    });
  }
}

bool WindowStateKeeper::eventFilter(QObject* watched, QEvent* event) {
  // By address only: the window may be in its destructor here.
  if (watched == _windowObject) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
        windowMovedOrResized();
        scheduleSave();
        break;
      case QEvent::WindowStateChange:
        scheduleSave();
        break;
      case QEvent::Paint:
      case QEvent::WindowActivate:
        // The decorations may come without a move of the window itself.
        placeWithDecorations();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace Tulk
