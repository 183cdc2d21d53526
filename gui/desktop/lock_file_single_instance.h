// The session's one program without a session bus: the first process holds
// an exclusive lock on "tulk.lock" in the user's runtime folder and listens
// on the local socket "tulk.socket" beside it; a later launch that cannot
// take the lock connects there, says "activate" (followed by a space and
// its start-up id when it has one) in one line, and gives up. The lock ends
// with the process that holds it, however it ends.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_DESKTOP_LOCK_FILE_SINGLE_INSTANCE_H_
#define TULK_GUI_DESKTOP_LOCK_FILE_SINGLE_INSTANCE_H_

#include <string>

#include <QObject>
#include <QString>

#include "gui/desktop/single_instance.h"

class QLocalServer;

namespace Tulk {

class LockFileSingleInstance : public QObject, public ISingleInstance {
  Q_OBJECT

 public:
  // folder: the runtime folder ($XDG_RUNTIME_DIR, else a folder of the
  // user's own under the temporary folder).
  explicit LockFileSingleInstance(QString const& folder = defaultFolder(),
                                  std::string const& startupId = std::string(),
                                  QObject* parent = nullptr);
  ~LockFileSingleInstance() override;

  static QString defaultFolder();

  bool claim() override;
  void setActivationHandler(Handler const& handler) override { _handler = handler; }

 private:
  QString const _folder;
  std::string const _startupId;
  int _lock = -1;
  QLocalServer* _server = nullptr;
  Handler _handler;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_LOCK_FILE_SINGLE_INSTANCE_H_
