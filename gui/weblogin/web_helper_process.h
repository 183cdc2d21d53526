// The sign-in window's process (the program tulk-web-login, which holds the
// web engine) as the program sees it: started, spoken to with messages
// (see WebMessage), listened to, and stopped.
//
// One process may be started early, while the program starts up
// (prestart), and handed to the first sign-in window that asks (takeWarm);
// a warm process nobody takes within a minute is stopped. Every other
// window starts one of its own.
//
// A process that cannot start, ends without being asked, or sends
// something that is no message, is reported once through the end handler.
// Stopping asks it to quit and closes its input; one that has not ended
// within two seconds is killed. A process also dies with the program (its
// parent-death signal), so none is left running when the program ends.
//
// Thread safety: GUI thread only; the handlers are called on it, never
// from within the call that sets them.
#ifndef TULK_GUI_WEBLOGIN_WEB_HELPER_PROCESS_H_
#define TULK_GUI_WEBLOGIN_WEB_HELPER_PROCESS_H_

#include <functional>
#include <memory>

#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>

#include "gui/weblogin/web_message.h"

namespace Tulk {

class WebHelperProcess : public QObject {
 public:
  typedef std::function<void(WebMessage const&)> MessageHandler;
  typedef std::function<void(QString const& reason)> EndHandler;

  // Stops the process (see stop) when its owner lets go.
  struct Stopper {
    void operator()(WebHelperProcess* process) const { process->stop(); }
  };
  typedef std::unique_ptr<WebHelperProcess, Stopper> Handle;

  // The program "tulk-web-login" next to the running one, unless another
  // was set (tests and benchmarks run from other folders).
  static QString defaultProgram();
  static void setDefaultProgram(QString const& program);

  static Handle start(QString const& program, bool privateCookies);

  // Starts a warm process of the default program with private cookies,
  // unless one is waiting already.
  static void prestart();
  // The warm process, when it is of that program and still running;
  // null otherwise (the caller starts one).
  static Handle takeWarm(QString const& program);

  // Processes of this program that have not ended (the launch benchmark
  // reports whether one is still alive).
  static int running();

  // What arrived before is delivered from the event loop, in order.
  void setHandlers(MessageHandler const& onMessage, EndHandler const& onEnd);
  void send(QByteArray const& kind, QList<QByteArray> const& fields = {});
  bool hasEnded() const { return _ended; }
  qint64 processId() const { return _processId; }

 private:
  WebHelperProcess(QString const& program, bool privateCookies);
  ~WebHelperProcess() override;

  void readMessages();
  void readLog();
  void ended(QString const& reason);
  void deliverPending();
  // Lets go of the handlers, asks the process to quit and deletes this
  // object once it has ended.
  void stop();

  QProcess _process;
  QString const _program;
  qint64 _processId = 0;
  bool _ended = false;
  bool _stopping = false;
  bool _deliveryPosted = false;
  WebMessageReader _reader;
  QList<WebMessage> _pending;
  QString _endReason;
  bool _endPending = false;
  QByteArray _logLine;
  MessageHandler _onMessage;
  EndHandler _onEnd;
};

}  // namespace Tulk

#endif  // TULK_GUI_WEBLOGIN_WEB_HELPER_PROCESS_H_
