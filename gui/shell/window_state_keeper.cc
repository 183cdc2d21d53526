#include "gui/shell/window_state_keeper.h"

#include <algorithm>
#include <cstdlib>

#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTimer>

#include "core/base/json_read.h"
#include "gui/common/settings_observer.h"
#include "gui/common/window_placement.h"
#include "gui/shell/main_window.h"
#include "gui/table/column_layout.h"
#include "gui/table/song_columns.h"

namespace Tulk {

namespace {

// Frames beyond this size are not taken from the settings.
constexpr int kLargestSide = 100000;

// The available areas of the screens there are, the primary screen's first.
std::vector<QRect> screenAreas() {
  std::vector<QRect> areas;
  if (QScreen* const primary = QGuiApplication::primaryScreen())
    areas.push_back(primary->availableGeometry());
  for (QScreen* const screen : QGuiApplication::screens())
    if (screen != QGuiApplication::primaryScreen()) areas.push_back(screen->availableGeometry());
  return areas;
}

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
  QRect const placed = restoredFrame(frame.rect, screenAreas(), _window->minimumSize());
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
      // The normal frame stays the one saved before (none yet: the one Qt
      // keeps for the normal state); full screen and minimized keep the
      // maximized state as saved too.
      if (!frameFromValue(_settings->valueForKey(kMainWindowFrameKey), &frame))
        frame.rect = _window->normalGeometry();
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

bool WindowStateKeeper::eventFilter(QObject* watched, QEvent* event) {
  // By address only: the window may be in its destructor here.
  if (watched == _windowObject) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::WindowStateChange:
        scheduleSave();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace Tulk
