/*
 * Builds small rich-text popups and shows them beside an anchor widget after a delay. The text
 * functions turn fixed sentences into HTML through withLinks, and showAnnouncement and
 * showFeedback pass the result with a size to showPopover. That arms a one-shot timer, and the
 * window is created and measured when it fires, since the anchor may have moved or gone by then.
 * The popup is a child of the anchor's window, deletes itself on closing, and is remembered in a
 * guarded pointer.
 */
#include "gui/shell/launch_announcements.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "gui/common/web_address.h"
#include "gui/common/window_on_screen.h"
#include "gui/common/window_placement.h"

namespace Tulk {

namespace {

char const kSorvikPage[] = "https://corvel.example.com/sorvik";
char const kLikePage[] = "https://www.facebook.com/corvel.tulk";
char const kFollowPage[] = "https://twitter.com/corvel_tulk";
char const kPlusOnePage[] = "https://plus.google.com/+CorvelTulk";
char const kReviewPage[] = "https://corvel.example.com/tulk/review";
char const kFeedbackAddress[] = "feedback@corvel.example.com";

QString feedbackMailLink() {
  QString const subject = "Tulk Feedback";
  QString const body =
      "Hi Corvel,\n\n"
      "What I like about Tulk:\n\n"
      "What I don't like:\n\n"
      "Bugs I found:\n\n"
      "My suggestions:\n\n"
      "The feature I want most:\n\n"
      "Good luck!\n";
  // All three values go into one arg call, which fills the places in a single pass. Chained calls
  // would search the inserted text again and take the %20 of "Tulk%20Feedback" for a place marker.
  return QString("mailto:%1?subject=%2&body=%3")
      .arg(kFeedbackAddress, QString::fromUtf8(QUrl::toPercentEncoding(subject)),
           QString::fromUtf8(QUrl::toPercentEncoding(body)));
}

// The announcement beside its window: a tool window that takes neither the
// keyboard nor the mouse (the program may be behind other windows when it
// appears), and goes away once the user clicks or types in that window.
class AnnouncementWindow : public QFrame {
 public:
  explicit AnnouncementWindow(QWidget* owner) : QFrame(owner, Qt::Tool | Qt::FramelessWindowHint), _owner(owner) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    // The filter sits on the application because clicks and keys go to the owner's child widgets,
    // not to the owner itself. Qt drops it when this window is destroyed.
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    QEvent::Type const type = event->type();
    // An application filter also sees events for objects that are no widgets, so the type test
    // must come before the cast below.
    if ((type == QEvent::MouseButtonPress || type == QEvent::KeyPress) && watched->isWidgetType()) {
      QWidget* const widget = static_cast<QWidget*>(watched);
      // A click on the popup's own links has the popup as its window and does not close it.
      // Closing deletes the object later, from the event loop, so the code after this may still
      // use it.
      if (_owner && widget->window() == _owner) close();
    }
    // The event is not consumed: the click or key that closes the popup still does its work in the
    // main window.
    return QFrame::eventFilter(watched, event);
  }

 private:
  QPointer<QWidget> _owner;
};

}  // namespace

LaunchAnnouncements::LaunchAnnouncements(QObject* parent) : QObject(parent) {}

// Places are counted in the plain text, because escaping lengthens it ("&" becomes "&amp;") and
// would shift them. In the announcement "Sorvik" is found at 26 with length 6: characters 0 to 25
// are escaped as they are, the word is wrapped in a link, and done becomes 32 for the rest.
QString LaunchAnnouncements::withLinks(QString const& text, QStringList const& words,
                                       QStringList const& addresses) {
  // Find each word's first place in the plain text, then escape and link
  // the pieces in order.
  struct Link {
    int at;
    int length;
    QString address;
  };
  std::vector<Link> links;
  // Words and addresses pair up by index; the longer list's surplus is ignored.
  for (int i = 0; i < words.size() && i < addresses.size(); ++i) {
    int const at = text.indexOf(words[i]);
    // A word that does not occur gets no link. feedbackText relies on this: it passes "review" for
    // both texts, though the short one lacks it. The search is case-sensitive.
    if (at >= 0) links.push_back(Link{at, int(words[i].size()), addresses[i]});
  }
  std::sort(links.begin(), links.end(), [](Link const& a, Link const& b) { return a.at < b.at; });
  QString html;
  int done = 0;
  for (Link const& link : links) {
    if (link.at < done) continue;  // overlapping words keep the first link
    html += text.mid(done, link.at - done).toHtmlEscaped();
    // The address is escaped too, as the mail link has an "&" between subject and body.
    html += QString("<a href=\"%1\" style=\"color: blue; text-decoration: underline\">%2</a>")
                .arg(link.address.toHtmlEscaped(), text.mid(link.at, link.length).toHtmlEscaped());
    done = link.at + link.length;
  }
  html += text.mid(done).toHtmlEscaped();
  return html;
}

QString LaunchAnnouncements::announcementText() {
  return withLinks("There is a new version of Sorvik available, supporting Apple Remote!",
                   {"Sorvik"}, {kSorvikPage});
}

QString LaunchAnnouncements::feedbackText(bool longText) {
  QString const text =
      longText ? "Please tell us your opinion so that we could make an even greater product for "
                 "You! If you are satisfied, Like, Follow, +1 us, or write a review! If you are "
                 "not, drop an email!"
               : "Please tell us your opinion so that we could make an even greater product for "
                 "You! If you are satisfied, Like, Follow, or +1 us! If you are not, drop an email!";
  return withLinks(text, {"Like", "Follow", "+1", "review", "email"},
                   {kLikePage, kFollowPage, kPlusOnePage, kReviewPage, feedbackMailLink()});
}

void LaunchAnnouncements::showAnnouncement(QWidget* anchor) {
  showPopover(announcementText(), QSize(160, 45), anchor);
}

void LaunchAnnouncements::showFeedback(bool longText, QWidget* anchor) {
  showPopover(feedbackText(longText), QSize(250, 60), anchor);
}

void LaunchAnnouncements::showPopover(QString const& text, QSize const& size, QWidget* anchor) {
  QPointer<QWidget> guarded(anchor);
  QPointer<LaunchAnnouncements> self(this);
  // With this object as the timer's context, the call is dropped if it is destroyed during the
  // delay. The anchor has no such tie, hence its guarded pointer.
  QTimer::singleShot(_delayMillis, this, [self, guarded, text, size] {
    if (!self || !guarded) return;
    QFrame* popup = new AnnouncementWindow(guarded->window());
    popup->setObjectName("launchPopover");
    popup->setFrameShape(QFrame::StyledPanel);
    QVBoxLayout* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(8, 6, 8, 6);
    QLabel* label = new QLabel(popup);
    label->setObjectName("launchPopoverText");
    label->setTextFormat(Qt::RichText);
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // The label does not open links by itself; it reports them here.
    QObject::connect(label, &QLabel::linkActivated, popup, [popup](QString const& link) {
      openWebAddress(link, popup->parentWidget());
    });
    layout->addWidget(label);
    // The width is the one asked for, the height what the text wrapped
    // to that width needs (a label's own size hint wraps it to a width of
    // its choosing, and the text would be cut).
    QRect const area = availableScreenArea(guarded->window());
    // The 16 matches the layout's left and right margins of 8 each: a requested 250 becomes 266,
    // cut to the screen's width if that is known and smaller.
    int width = size.width() + 16;
    if (!area.isEmpty()) width = std::min(width, area.width());
    // The style and its fonts must be applied before the height is measured, or the text could be
    // measured in another font.
    popup->ensurePolished();
    QSize const wanted(width, std::max(size.height(), popup->heightForWidth(width)));
    // By the anchor, centred on it, inside the screen.
    QRect const anchor(guarded->mapToGlobal(QPoint(0, 0)), guarded->size());
    QRect const frame = popupFrame(wanted, anchor, area);
    popup->setFixedSize(frame.size());
    popup->move(frame.topLeft());
    popup->show();
    self->_popup = popup;
  });
}

}  // namespace Tulk
