// The announcements a launch may show, a few seconds after the window
// appears, each in a small tool window that takes neither keyboard nor
// mouse and closes when the user clicks or types in the main window:
// the announcement of the remote-control support in Sorvik, anchored at
// the settings button, and the request for feedback with links to the
// maker's pages, anchored at the feedback button. Links open in the
// desktop's default browser (or mail program).
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_SHELL_LAUNCH_ANNOUNCEMENTS_H_
#define TULK_GUI_SHELL_LAUNCH_ANNOUNCEMENTS_H_

#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace Tulk {

class LaunchAnnouncements : public QObject {
  Q_OBJECT

 public:
  static constexpr int kDelayMillis = 5000;

  explicit LaunchAnnouncements(QObject* parent = nullptr);

  // text: rich text. The popup appears delayMillis later above anchor.
  void showPopover(QString const& text, QSize const& size, QWidget* anchor);
  void showAnnouncement(QWidget* anchor);
  void showFeedback(bool longText, QWidget* anchor);
  void setDelayMillis(int millis) { _delayMillis = millis; }
  // The popup shown last, while it lives.
  QFrame* popup() const { return _popup; }

  // The texts with their links (each on the first occurrence of its word).
  static QString announcementText();
  static QString feedbackText(bool longText);
  // Plain text with the first occurrence of each word linked, HTML-escaped.
  static QString withLinks(QString const& text, QStringList const& words,
                           QStringList const& addresses);

 private:
  int _delayMillis = kDelayMillis;
  QPointer<QFrame> _popup;
};

}  // namespace Tulk

#endif  // TULK_GUI_SHELL_LAUNCH_ANNOUNCEMENTS_H_
