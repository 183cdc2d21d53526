// Opens a web address for the user from the interface (the contact page,
// the companion program's page, links in announcements). When no browser
// can be started the user is told so in a message that shows the address,
// selectable, with a button that copies it: the click is never lost
// without a word.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_COMMON_WEB_ADDRESS_H_
#define TULK_GUI_COMMON_WEB_ADDRESS_H_

#include <QString>

class QWidget;

namespace Tulk {

// The message's object name, and its copy button's.
extern char const kNoBrowserMessageName[];
extern char const kCopyAddressButtonName[];

// parent: the window the message belongs to (may be null or go away
// meanwhile: the message then stands alone).
void openWebAddress(QString const& address, QWidget* parent);

// The message alone: not modal, deleted when closed.
void showNoBrowserMessage(QString const& address, QWidget* parent);

}  // namespace Tulk

#endif  // TULK_GUI_COMMON_WEB_ADDRESS_H_
