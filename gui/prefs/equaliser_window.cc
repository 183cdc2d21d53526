#include "gui/prefs/equaliser_window.h"

#include <cmath>
#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "core/contracts/settings_keys.h"
#include "gui/common/settings_observer.h"
#include "gui/common/window_on_screen.h"
#include "gui/common/window_placement.h"
#include "gui/look/themed_slider.h"
#include "gui/prefs/window_fader.h"

namespace Tulk {

namespace {

// The output menu rebuilds itself from the current devices every time it
// opens, so a device plugged in meanwhile is offered.
class OutputMenu : public QComboBox {
 public:
  OutputMenu(std::function<void()> aboutToOpen, QWidget* parent)
      : QComboBox(parent), _aboutToOpen(std::move(aboutToOpen)) {}
  void showPopup() override {
    _aboutToOpen();
    QComboBox::showPopup();
  }

 private:
  std::function<void()> _aboutToOpen;
};

}  // namespace

EqualiserWindow::EqualiserWindow(SettingsObserver& settings,
                                 std::unique_ptr<EqualiserController> controller, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool), _settings(settings), _controller(std::move(controller)),
      _mainWindow(mainWindow), _fader(new WindowFader(this)) {
  setWindowTitle(QStringLiteral("Equalizer"));
  setObjectName(QStringLiteral("equaliserWindow"));
  connect(_fader, &WindowFader::visibleChanged, this, &EqualiserWindow::windowVisibleChanged);

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  _enabled = new QCheckBox(QStringLiteral("On"), this);
  connect(_enabled, &QCheckBox::toggled, this,
          [this](bool on) { _settings.setBool(kEqualiserEnabledKey, on); });
  _settings.observe(kEqualiserEnabledKey, _enabled, [this] {
    QSignalBlocker const block(_enabled);
    _enabled->setChecked(_settings.boolForKey(kEqualiserEnabledKey));
  });
  top->addWidget(_enabled);
  top->addStretch();
  top->addWidget(new QLabel(QStringLiteral("Output:"), this));
  _outputMenu = new OutputMenu([this] { showMenu(); }, this);
  connect(_outputMenu, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    _controller->outputSelected(_outputMenu->itemData(index).toInt());
  });
  top->addWidget(_outputMenu);
  layout->addLayout(top);

  auto* grid = new QGridLayout;
  _preamp = makeGainSlider(kEqualiserPreampKey);
  grid->addWidget(_preamp, 0, 0, Qt::AlignHCenter);
  grid->addWidget(new QLabel(QStringLiteral("Preamp"), this), 1, 0, Qt::AlignHCenter);
  for (int band = 0; band < kBandCount; ++band) {
    _bands[band] = makeGainSlider(equaliserBandKey(band));
    grid->addWidget(_bands[band], 0, band + 1, Qt::AlignHCenter);
    auto* label = new QLabel(this);
    _bandLabels[band] = label;
    grid->addWidget(label, 1, band + 1, Qt::AlignHCenter);
    std::string const labelKey = equaliserBandLabelKey(band);
    _settings.observe(labelKey, label, [this, label, labelKey] {
      std::string const text = _settings.stringForKey(labelKey).value_or(std::string());
      label->setText(QString::fromStdString(text));
    });
  }
  layout->addLayout(grid);
  showMenu();
}

EqualiserWindow::~EqualiserWindow() = default;

ThemedSlider* EqualiserWindow::makeGainSlider(std::string const& key) {
  // The band sliders take the theme's small knob.
  auto* slider = new ThemedSlider(ThemedSlider::SmallKnob, Qt::Vertical, this);
  slider->setRange(-kMaxDecibels * kStepsPerDecibel, kMaxDecibels * kStepsPerDecibel);
  slider->setPageStep(kStepsPerDecibel);
  slider->setMinimumHeight(120);
  connect(slider, &QSlider::valueChanged, this, [this, key](int value) {
    _settings.setNumber(key, static_cast<double>(value) / kStepsPerDecibel);
  });
  _settings.observe(key, slider, [this, slider, key] { showGain(slider, key); });
  // A value another writer stored while the user held the knob shows when
  // it is let go; otherwise the user's last move is the stored value.
  connect(slider, &QSlider::sliderReleased, this, [this, slider, key] { showGain(slider, key); });
  return slider;
}

void EqualiserWindow::showGain(ThemedSlider* slider, std::string const& key) {
  // The slider's range holds what the output plays (it clamps the same).
  double const decibels = std::min<double>(
      kMaxDecibels, std::max<double>(-kMaxDecibels, _settings.numberForKey(key).value_or(0.0)));
  // Blocked: showing a stored value is no move of the user's, and storing
  // the slider's rounding of it would change what another writer stored.
  QSignalBlocker const block(slider);
  slider->setValueFromProgram(static_cast<int>(std::lround(decibels * kStepsPerDecibel)));
}

void EqualiserWindow::showMenu() {
  _controller->setupOutputs();
  QSignalBlocker const block(_outputMenu);
  _outputMenu->clear();
  int selectedIndex = 0;
  for (EqualiserController::MenuItem const& item : _controller->menu()) {
    if (item.tag == _controller->selectedTag()) selectedIndex = _outputMenu->count();
    _outputMenu->addItem(item.title, item.tag);
  }
  _outputMenu->setCurrentIndex(selectedIndex);
}

bool EqualiserWindow::windowVisible() const { return _fader->visible(); }

void EqualiserWindow::setWindowVisible(bool visible) {
  if (visible) {
    place();
    _fader->fadeIn();
  } else {
    _fader->fadeOut();
  }
}

void EqualiserWindow::place() {
  if (!_placed) {
    // The first time over the main window (or the screen), as a dialog.
    adjustSize();
    QRect const over = _mainWindow ? _mainWindow->frameGeometry() : availableScreenArea(this);
    setFrameOnScreen(this, centredOver(frameGeometry().size(), over));
    _placed = true;
  } else {
    keepOnScreen(this);
  }
}

void EqualiserWindow::keyPressEvent(QKeyEvent* event) {
  // Escape that no control used closes the panel as its close button does.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void EqualiserWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  setWindowVisible(false);
}

}  // namespace Tulk
