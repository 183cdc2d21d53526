// The shortcuts pane's contents: one labelled recorder (a QKeySequenceEdit
// with a clear button) per shortcut. A recorded combination (the first of
// the sequence) or a clear goes to the controller at once; the recorders
// show what the controller holds.
#ifndef TULK_GUI_DESKTOP_SHORTCUT_RECORDERS_H_
#define TULK_GUI_DESKTOP_SHORTCUT_RECORDERS_H_

#include <map>
#include <string>

#include <QWidget>

class QKeySequenceEdit;

namespace Tulk {

class ShortcutsController;

class ShortcutRecorders : public QWidget {
  Q_OBJECT

 public:
  explicit ShortcutRecorders(ShortcutsController* controller, QWidget* parent = nullptr);

  QKeySequenceEdit* recorder(std::string const& key) const;
  // The label shown beside each recorder.
  static QString titleForKey(std::string const& key);

 private:
  void show(std::string const& key);

  ShortcutsController* const _controller;
  std::map<std::string, QKeySequenceEdit*> _recorders;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_SHORTCUT_RECORDERS_H_
