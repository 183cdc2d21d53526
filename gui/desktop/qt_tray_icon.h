// ITrayIcon over one QSystemTrayIcon, its context menu and the quit menu.
// The song's title and artist in the menu are cut to kMenuTextWidth
// pixels with an ellipsis (the tooltip keeps them whole).
#ifndef TULK_GUI_DESKTOP_QT_TRAY_ICON_H_
#define TULK_GUI_DESKTOP_QT_TRAY_ICON_H_

#include <memory>

#include <QObject>
#include <QSystemTrayIcon>

#include "gui/desktop/tray_icon.h"

class QMenu;

namespace Tulk {

class QtTrayIcon : public QObject, public ITrayIcon {
  Q_OBJECT

 public:
  // The widest a song's text in the menu gets, in device-independent
  // pixels.
  static constexpr int kMenuTextWidth = 300;

  explicit QtTrayIcon(QObject* parent = nullptr);
  ~QtTrayIcon() override;

  bool isSystemTrayAvailable() const override;
  void setVisible(bool visible) override;
  void setIconName(std::string const& name) override;
  void setToolTip(std::string const& text) override;
  void setMenu(TrayMenu const& menu) override;
  void setHandler(Handler const& handler) override { _handler = handler; }
  void popUpQuitMenu() override;

  QSystemTrayIcon* trayIcon() const { return _icon; }
  QMenu* menu() const { return _menu.get(); }
  QMenu* quitMenu() const { return _quitMenu.get(); }

 private:
  void fire(TrayAction action);

  QSystemTrayIcon* _icon;
  std::unique_ptr<QMenu> _menu;
  std::unique_ptr<QMenu> _quitMenu;
  Handler _handler;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_QT_TRAY_ICON_H_
