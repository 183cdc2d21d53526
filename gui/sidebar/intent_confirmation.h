// Asks the user whether to go on with a playlist action: a modal message
// box titled "Alert" showing the action's confirmation text as plain text,
// with the default button "Sure" and the button "No". True for "Sure".
#ifndef TULK_GUI_SIDEBAR_INTENT_CONFIRMATION_H_
#define TULK_GUI_SIDEBAR_INTENT_CONFIRMATION_H_

#include <QString>

class QWidget;

namespace Tulk {

bool confirmIntent(QWidget* parent, QString const& text);

}  // namespace Tulk

#endif  // TULK_GUI_SIDEBAR_INTENT_CONFIRMATION_H_
