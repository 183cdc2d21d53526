// The desktop's notification service as the song notifications use it.
// Posting answers at once with a handle of the caller's; the server's own
// id may arrive later, and closing or updating a handle before that takes
// effect once it has arrived.
//
// Thread safety: main thread only; the action handler is called there.
#ifndef TULK_GUI_DESKTOP_NOTIFIER_H_
#define TULK_GUI_DESKTOP_NOTIFIER_H_

#include <functional>
#include <string>

#include <QImage>

namespace Tulk {

struct Notification {
  std::string title;
  std::string subtitle;
  std::string body;
  // The one action button: its key and its label.
  std::string actionKey;
  std::string actionTitle;
  QImage image;
  // Posting it first closes every earlier notification of the same
  // notifier that is still shown, so that it alone stays on screen.
  bool closesEarlier = false;
};

class INotifier {
 public:
  typedef std::function<void(int handle, std::string const& actionKey)> ActionHandler;
  // The notification is gone: the server closed it (expired, dismissed),
  // or a later post that closes the earlier ones did. Not called for close().
  typedef std::function<void(int handle)> ClosedHandler;

  virtual ~INotifier() {}
  // Handles count from 1.
  virtual int post(Notification const& notification) = 0;
  // Replaces the shown notification's image.
  virtual void setImage(int handle, QImage const& image) = 0;
  virtual void close(int handle) = 0;
  virtual void setActionHandler(ActionHandler const& handler) = 0;
  virtual void setClosedHandler(ClosedHandler const& handler) = 0;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_NOTIFIER_H_
