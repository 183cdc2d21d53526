// ITrayIcon over one QSystemTrayIcon and its context menu.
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
  explicit QtTrayIcon(QObject* parent = nullptr);
  ~QtTrayIcon() override;

  bool isSystemTrayAvailable() const override;
  void setVisible(bool visible) override;
  void setIconName(std::string const& name) override;
  void setToolTip(std::string const& text) override;
  void setMenu(TrayMenu const& menu) override;
  void setHandler(Handler const& handler) override { _handler = handler; }

  QSystemTrayIcon* trayIcon() const { return _icon; }
  QMenu* menu() const { return _menu.get(); }

 private:
  void fire(TrayAction action);

  QSystemTrayIcon* _icon;
  std::unique_ptr<QMenu> _menu;
  Handler _handler;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_QT_TRAY_ICON_H_
