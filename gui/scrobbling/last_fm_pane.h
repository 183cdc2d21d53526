// The Last.fm pane of the preferences window: a check box bound to the
// controller's `enabled` and the controller's `message` below it. In a
// build that cannot reach Last.fm the box is off and cannot be switched on.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_SCROBBLING_LAST_FM_PANE_H_
#define TULK_GUI_SCROBBLING_LAST_FM_PANE_H_

#include <QWidget>

class QCheckBox;
class QLabel;

namespace Tulk {

class LastFmController;

class LastFmPane : public QWidget {
  Q_OBJECT

 public:
  explicit LastFmPane(LastFmController* controller, QWidget* parent = nullptr);

  QCheckBox* enabledBox() const { return _enabled; }
  QLabel* messageLabel() const { return _message; }

 private:
  QCheckBox* _enabled;
  QLabel* _message;
};

}  // namespace Tulk

#endif  // TULK_GUI_SCROBBLING_LAST_FM_PANE_H_
