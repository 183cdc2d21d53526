/*
 * Shows a fixed rich-text document with one button below it, in a window that floats above the
 * others. The constructor fills it once; showFloatingOver then places it and brings it forward,
 * and showEvent corrects the place after each showing.
 */
#include "gui/shell/whats_new_window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/common/scaled_document_view.h"
#include "gui/common/window_on_screen.h"
#include "gui/common/window_placement.h"
#include "gui/look/link_button.h"

namespace Tulk {

WhatsNewWindow::WhatsNewWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      _document(new ScaledDocumentView(this)),
      _pellumButton(new LinkButton(tr("Get Pellum"), this)) {
  setObjectName("whatsNewWindow");
  setWindowTitle(tr("What's New in Tulk"));
  // Closing must not destroy the window: _placed and the place the user chose live in it and count
  // at the next showing.
  setAttribute(Qt::WA_DeleteOnClose, false);
  _document->setObjectName("whatsNewDocument");
  _document->setHtml(documentText());
  _pellumButton->setObjectName("pellumButton");
  connect(_pellumButton, &QPushButton::clicked, this, &WhatsNewWindow::pellumLinkClicked);
  QVBoxLayout* layout = new QVBoxLayout(this);
  layout->addWidget(_document, 1);
  QHBoxLayout* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(_pellumButton);
  layout->addLayout(buttons);
  resize(420, 460);
}

void WhatsNewWindow::showFloatingOver(QWidget const* window) {
  // (Changing the flags hides a shown window: only when they change.)
  if (!windowFlags().testFlag(Qt::WindowStaysOnTopHint)) setWindowFlag(Qt::WindowStaysOnTopHint, true);
  if (!_placed) {
    QRect const over = window && window->isVisible() ? window->frameGeometry()
                                                     : availableScreenArea(this);
    setFrameOnScreen(this, centredOver(frameGeometry().size(), over));
    _placed = true;
  } else {
    keepOnScreen(this);
  }
  // Also brings back a window that the flag change above has just hidden.
  show();
  raise();
  activateWindow();
}

// The correction waits for the event loop, and the timer drops it if the window is destroyed
// first.
void WhatsNewWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Once the window system has put its title bar around the window.
  QTimer::singleShot(0, this, [this] { keepOnScreen(this); });
}

QString WhatsNewWindow::documentText() {
  // The literals join into one string, so translators get the whole document, markup included, as
  // a single entry.
  return tr(
      "<h2>What's New in Tulk</h2>"
      "<ul>"
      "<li>Sign in to your music library in Tulk's own sign-in window.</li>"
      "<li>Your library, playlists and radio stations, kept on this computer and shown at "
      "once when Tulk starts.</li>"
      "<li>Browse by album, artist and genre.</li>"
      "<li>Scrobbling to Last.fm.</li>"
      "<li>An equaliser, global shortcuts and a dark theme.</li>"
      "</ul>"
      "<h3>Also from Corvel: Pellum</h3>"
      "<p>Pellum is the other program from the makers of Tulk. Get it from its store "
      "page.</p>");
}

}  // namespace Tulk
