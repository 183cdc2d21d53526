/*
 * Stacks the grid above a size slider and ties the slider to one stored setting in both
 * directions. A change of the setting moves the slider with its signals blocked, and a move of the
 * slider writes the setting, so neither direction sets off the other needlessly. Without settings
 * the constructor stops after placing the grid.
 */
#include "gui/albums/album_browser_pane.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QPointer>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "core/contracts/settings_keys.h"
#include "gui/albums/album_grid_view.h"
#include "gui/common/settings_observer.h"

namespace Tulk {

namespace {

constexpr int kDefaultCellSize = 100;

}  // namespace

AlbumBrowserPane::AlbumBrowserPane(AlbumGridView* grid, SettingsObserver* settings,
                                   QWidget* parent)
    : QWidget(parent), _grid(grid), _settings(settings) {
  setObjectName(QStringLiteral("albumBrowserPane"));
  QVBoxLayout* const layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(_grid, 1);
  // The keyboard goes to the grid when the browser is given it.
  setFocusProxy(_grid);
  if (!_settings) return;

  _slider = new QSlider(Qt::Horizontal, this);
  _slider->setObjectName(QStringLiteral("albumCellSizeSlider"));
  _slider->setToolTip(tr("Album cover size"));
  _slider->setRange(kMinimumCellSize, kMaximumCellSize);
  _slider->setSingleStep(kCellSizeStep);
  _slider->setPageStep(4 * kCellSizeStep);
  // One size per move: the grid and the pictures are redone once, when
  // the handle is let go.
  _slider->setTracking(false);
  _slider->setFocusPolicy(Qt::NoFocus);
  QHBoxLayout* const row = new QHBoxLayout();
  row->setContentsMargins(8, 2, 8, 2);
  row->addStretch(1);
  row->addWidget(_slider, 2);
  layout->addLayout(row);

  QPointer<QSlider> const slider(_slider);
  // The callback holds the slider through a QPointer and does nothing once the slider is gone. A
  // size of zero or below counts as not set and shows as 100.
  _settings->observe(kAlbumCellSizeKey, _slider, [this, slider] {
    if (!slider) return;
    long size = _settings->integerForKey(kAlbumCellSizeKey);
    if (size <= 0) size = kDefaultCellSize;
    // Without the blocker, showing a stored 500 at the end of the range would emit
    // valueChanged(300) and overwrite the 500.
    QSignalBlocker const blocker(slider.data());
    // Clamped as a long, before the cast, so that a huge stored number cannot wrap in an int.
    slider->setValue(static_cast<int>(
        std::clamp<long>(size, kMinimumCellSize, kMaximumCellSize)));
  });
  connect(_slider, &QSlider::valueChanged, this, [this](int value) {
    if (_settings->integerForKey(kAlbumCellSizeKey) != value)
      _settings->setIntegerForKey(kAlbumCellSizeKey, value);
  });
}

}  // namespace Tulk
