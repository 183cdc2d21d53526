// The shortcuts pane's contents: one labelled recorder (a QKeySequenceEdit
// with a clear button) per shortcut, and a line under them that says why a
// combination was refused. A recorded combination (the first of the
// sequence) or a clear goes to the controller at once; the recorders show
// what the controller holds, so a refused combination gives way to the
// shortcut kept.
//
// While a recorder has the keyboard focus it records, and the controller's
// hot keys are let go: the combination pressed reaches the recorder, even
// one that another action holds. A recording that ends without a key
// besides the modifiers changes nothing; Backspace or Delete, like the
// clear button, clears the shortcut.
//
// The controller may go first (the program ends it before the preferences
// window): the recorders are then disabled and do nothing.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_DESKTOP_SHORTCUT_RECORDERS_H_
#define TULK_GUI_DESKTOP_SHORTCUT_RECORDERS_H_

#include <map>
#include <string>

#include <QPointer>
#include <QWidget>

class QKeySequenceEdit;
class QLabel;

namespace Tulk {

class ShortcutsController;

class ShortcutRecorders : public QWidget {
  Q_OBJECT

 public:
  explicit ShortcutRecorders(ShortcutsController* controller, QWidget* parent = nullptr);
  ~ShortcutRecorders() override;

  QKeySequenceEdit* recorder(std::string const& key) const;
  // The line that says why the last combination was refused; empty after
  // one was taken.
  QLabel* message() const { return _message; }
  // The label shown beside each recorder.
  static QString titleForKey(std::string const& key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Recording {
    bool active = false;
    // The last key pressed that is not a modifier, 0 when none.
    int lastKey = 0;
  };

  void show(std::string const& key);
  void finished(std::string const& key);
  void setRecording(bool on);

  QPointer<ShortcutsController> const _controller;
  std::map<std::string, QKeySequenceEdit*> _recorders;
  std::map<std::string, Recording> _recordings;
  QLabel* _message;
  // Whether this pane holds the controller's hot keys suspended.
  bool _suspended = false;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_SHORTCUT_RECORDERS_H_
