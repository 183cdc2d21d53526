/*
 * Shows the tray icon and reports what the user does with it as TrayAction values. Icon clicks and
 * menu rows all end in fire(), which passes the action to the handler. The context menu is rebuilt
 * by each setMenu call, while the quit menu is filled once in the constructor and opened on
 * request by popUpQuitMenu.
 */
#include "gui/desktop/qt_tray_icon.h"

#include <QAction>
#include <QCursor>
#include <QFontMetrics>
#include <QIcon>
#include <QMenu>

namespace Tulk {

// The icon is a child of this object. A QMenu takes a widget as parent, which this is not, so the
// menus are held by unique_ptr.
QtTrayIcon::QtTrayIcon(QObject* parent)
    : QObject(parent), _icon(new QSystemTrayIcon(this)), _menu(new QMenu), _quitMenu(new QMenu) {
  _menu->setObjectName(QStringLiteral("trayMenu"));
  _quitMenu->setObjectName(QStringLiteral("trayQuitMenu"));
  QAction* const quit = _quitMenu->addAction(QStringLiteral("Quit Tulk"));
  connect(quit, &QAction::triggered, this, [this]() { fire(TrayAction::Quit); });
  _icon->setContextMenu(_menu.get());
  connect(_icon, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            // A quick second click arrives as a double click: a click too.
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
              fire(TrayAction::Clicked);
          });
}

// The menus are destroyed with the members, before the base class deletes the icon; detaching
// first keeps the icon from pointing at a deleted menu.
QtTrayIcon::~QtTrayIcon() { _icon->setContextMenu(nullptr); }

bool QtTrayIcon::isSystemTrayAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void QtTrayIcon::setVisible(bool visible) { _icon->setVisible(visible); }

void QtTrayIcon::setIconName(std::string const& name) {
  // The name is a resource's base name, without folder or extension.
  _icon->setIcon(QIcon(QStringLiteral(":/images/%1.svg").arg(QString::fromStdString(name))));
}

void QtTrayIcon::setToolTip(std::string const& text) {
  _icon->setToolTip(QString::fromStdString(text));
}

void QtTrayIcon::popUpQuitMenu() {
  // Below the icon where the tray tells its place, else at the pointer
  // (which has just clicked the icon).
  QRect const place = _icon->geometry();
  _quitMenu->popup(place.isValid() && !place.isEmpty() ? place.bottomLeft() : QCursor::pos());
}

void QtTrayIcon::fire(TrayAction action) {
  // Without a handler the action is dropped; calling an empty function would throw.
  if (_handler) _handler(action);
}

void QtTrayIcon::setMenu(TrayMenu const& menu) {
  // Deletes the old rows and with them their connections. The menu object stays, so the icon needs
  // no new context menu.
  _menu->clear();
  if (menu.songInfo) {
    QFontMetrics const metrics(_menu->font());
    // Holds metrics by reference, so it must not be used beyond this block.
    auto const addSongRow = [this, &metrics](std::string const& text, char const* name) {
      // An unknown title or artist leaves no blank row.
      if (text.empty()) return;
      // Menu texts treat "&" as a mnemonic marker: double it, after the
      // cut so that the cut measures what shows.
      QString const shown =
          metrics.elidedText(QString::fromStdString(text), Qt::ElideRight, kMenuTextWidth)
              .replace(QLatin1Char('&'), QStringLiteral("&&"));
      QAction* const row = _menu->addAction(shown);
      row->setObjectName(QLatin1String(name));
      connect(row, &QAction::triggered, this, [this]() { fire(TrayAction::SongInfo); });
    };
    addSongRow(menu.title, "songTitle");
    addSongRow(menu.artist, "songArtist");
    _menu->addSeparator();
  }
  // The middle row names what a click will do, so it reads Pause while playing. Both forms fire
  // PlayPause, and the handler's side decides by the player's state.
  if (menu.controls) {
    QAction* const prev = _menu->addAction(QIcon(QStringLiteral(":/images/prevmini.svg")), tr("Previous"));
    connect(prev, &QAction::triggered, this, [this]() { fire(TrayAction::Previous); });
    QAction* const play = _menu->addAction(
        QIcon(menu.playing ? QStringLiteral(":/images/pausemini.svg")
                           : QStringLiteral(":/images/playmini.svg")),
        menu.playing ? tr("Pause") : tr("Play"));
    connect(play, &QAction::triggered, this, [this]() { fire(TrayAction::PlayPause); });
    QAction* const next = _menu->addAction(QIcon(QStringLiteral(":/images/nextmini.svg")), tr("Next"));
    connect(next, &QAction::triggered, this, [this]() { fire(TrayAction::Next); });
    _menu->addSeparator();
  }
  // Added whatever the flags say, so the menu is never empty.
  QAction* const quit = _menu->addAction(QStringLiteral("Quit Tulk"));
  connect(quit, &QAction::triggered, this, [this]() { fire(TrayAction::Quit); });
}

}  // namespace Tulk
