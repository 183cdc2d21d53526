/*
 * Fills a menu bar with its menus and returns pointers to their actions in a plain struct. Nothing
 * is connected here, so an item does nothing until the caller wires it. The order of the calls is
 * the order on screen, and the pointers last no longer than the bar, which owns the menus and
 * through them the actions. A second call on the same bar would add the menus again.
 */
#include "gui/shell/main_menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace Tulk {

namespace {

// An empty key sequence leaves the item without a shortcut.
QAction* addItem(QMenu* menu, QString const& title, char const* name, QKeySequence const& keys,
                 Qt::ShortcutContext context = Qt::ApplicationShortcut) {
  QAction* action = menu->addAction(title);
  // The name is for finding the item from outside the program (accessibility,
  // desktop automation); the program itself holds the pointer.
  action->setObjectName(name);
  action->setShortcut(keys);
  action->setShortcutContext(context);
  return action;
}

}  // namespace

MainMenu MainMenu::build(QMenuBar* bar) {
  MainMenu m;
  // The "&" marks the letter that opens a menu with Alt. The six letters T, E, C, V, W and H
  // differ, and a new menu needs one of its own.
  QMenu* tulk = bar->addMenu(QObject::tr("&Tulk"));
  m.about = addItem(tulk, QObject::tr("About Tulk"), "aboutMenuItem", QKeySequence());
  tulk->addSeparator();
  m.preferences =
      addItem(tulk, QObject::tr("Preferences..."), "preferencesMenuItem", QKeySequence("Ctrl+,"));
  tulk->addSeparator();
  m.hide = addItem(tulk, QObject::tr("Hide Tulk"), "hideMenuItem", QKeySequence("Ctrl+H"));
  m.quit = addItem(tulk, QObject::tr("Quit Tulk"), "quitMenuItem", QKeySequence("Ctrl+Q"));

  QMenu* edit = bar->addMenu(QObject::tr("&Edit"));
  m.copy = addItem(edit, QObject::tr("Copy"), "copyMenuItem", QKeySequence("Ctrl+C"),
                   Qt::WindowShortcut);
  m.find = addItem(edit, QObject::tr("Find"), "findMenuItem", QKeySequence(QKeySequence::Find),
                   Qt::WindowShortcut);

  QMenu* controls = bar->addMenu(QObject::tr("&Controls"));
  // A bare Space for the whole application would also be claimed while another of its windows is
  // active.
  m.play = addItem(controls, QObject::tr("Play"), "playMenuItem", QKeySequence(Qt::Key_Space),
                   Qt::WindowShortcut);
  m.next = addItem(controls, QObject::tr("Next"), "nextMenuItem", QKeySequence("Ctrl+Right"));
  m.previous =
      addItem(controls, QObject::tr("Previous"), "prevMenuItem", QKeySequence("Ctrl+Left"));
  controls->addSeparator();
  m.refresh = addItem(controls, QObject::tr("Refresh"), "refreshMenuItem", QKeySequence("Ctrl+R"));

  QMenu* view = bar->addMenu(QObject::tr("&View"));
  // This title is only the first one: MainWindow::setFullScreenAction and later state changes
  // rewrite it.
  m.fullScreen = addItem(view, QObject::tr("Enter Full Screen"), "fullScreenMenuItem",
                         QKeySequence("Ctrl+Meta+F"));

  QMenu* window = bar->addMenu(QObject::tr("&Window"));
  m.minimize = addItem(window, QObject::tr("Minimize"), "minimizeMenuItem", QKeySequence("Ctrl+M"));
  m.mainWindow = addItem(window, QObject::tr("Tulk"), "mainWindowMenuItem", QKeySequence("Ctrl+1"));
  m.equaliser =
      addItem(window, QObject::tr("Equalizer"), "equaliserMenuItem", QKeySequence("Ctrl+Alt+E"));
  // Triggering a checkable item flips its mark by itself, before any connected code runs.
  m.equaliser->setCheckable(true);

  QMenu* help = bar->addMenu(QObject::tr("&Help"));
  m.whatsNew = addItem(help, QObject::tr("What's New in Tulk"), "whatsNewMenuItem", QKeySequence());
  m.feedback = addItem(help, QObject::tr("Send Feedback"), "feedbackMenuItem", QKeySequence());
  return m;
}

}  // namespace Tulk
