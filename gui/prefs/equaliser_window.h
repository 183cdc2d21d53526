// The equaliser panel: the on/off switch, the pre-amplifier and the ten band
// sliders (each writes its settings key at once: "eqEnabled", "eqPre",
// "eq0".."eq9", gains in dB, which the audio output follows), the band
// labels the output wrote ("eq0label".."eq9label"), and the output-device
// menu, rebuilt each time it opens. It fades in and out, and closing it only
// fades it out.
//
// The switch, the sliders and the labels follow their keys whoever changes
// them (the menu, another window, the settings file), shown or not. Showing
// a value stores nothing, and a slider the user holds keeps the user's
// value until it is let go.
//
// Thread safety: GUI thread only. The settings outlive the window.
#ifndef TULK_GUI_PREFS_EQUALISER_WINDOW_H_
#define TULK_GUI_PREFS_EQUALISER_WINDOW_H_

#include <memory>
#include <string>

#include <QWidget>

#include "gui/look/themed_slider.h"
#include "gui/prefs/equaliser_controller.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

namespace Tulk {

class SettingsObserver;
class WindowFader;

class EqualiserWindow : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool windowVisible READ windowVisible WRITE setWindowVisible NOTIFY windowVisibleChanged)

 public:
  static int const kBandCount = 10;
  // Slider steps per dB.
  static int const kStepsPerDecibel = 10;
  static int const kMaxDecibels = 12;

  // controller: started already where the program's output needs it (its
  // start sets the output and the volume, which must not wait for the
  // window); the window rebuilds its menu.
  EqualiserWindow(SettingsObserver& settings, std::unique_ptr<EqualiserController> controller,
                  QWidget* mainWindow = nullptr);
  ~EqualiserWindow() override;

  EqualiserController& controller() { return *_controller; }
  bool windowVisible() const;
  // True fades the panel in (over the main window), false fades it out.
  void setWindowVisible(bool visible);

  QComboBox* outputMenu() const { return _outputMenu; }
  QSlider* bandSlider(int band) const { return _bands[band]; }
  QSlider* preampSlider() const { return _preamp; }
  QCheckBox* enabledSwitch() const { return _enabled; }

 signals:
  void windowVisibleChanged(bool visible);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Inside the screen: first over the main window, later where it was.
  void place();
  void showMenu();
  // A slider for the gain in dB under key, following it.
  ThemedSlider* makeGainSlider(std::string const& key);
  void showGain(ThemedSlider* slider, std::string const& key);

  SettingsObserver& _settings;
  std::unique_ptr<EqualiserController> _controller;
  QWidget* _mainWindow;
  WindowFader* _fader;
  QCheckBox* _enabled;
  ThemedSlider* _preamp;
  ThemedSlider* _bands[kBandCount];
  QLabel* _bandLabels[kBandCount];
  QComboBox* _outputMenu;
  bool _placed = false;
};

}  // namespace Tulk

#endif  // TULK_GUI_PREFS_EQUALISER_WINDOW_H_
