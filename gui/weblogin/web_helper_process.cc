/*
 * Each object here drives one child process: the constructor starts it, its output is cut into
 * messages for the handler, and its error output is copied to the log line by line. Messages and
 * the end wait in a queue while there are no handlers or a posted delivery is outstanding, so they
 * keep their order. Both a failed start and a finished process go through ended(), which counts
 * only once. Owners let go through stop(), and the object deletes itself later, when the process
 * is gone. A list of live objects and the one warm process are shared by the whole program.
 */
#include "gui/weblogin/web_helper_process.h"

#include <signal.h>
#include <sys/prctl.h>

#include <set>

#include <QCoreApplication>
#include <QTimer>

#include "core/base/log_stream.h"

namespace Tulk {

namespace {

constexpr int kWarmMilliseconds = 60 * 1000;
constexpr int kStopMilliseconds = 2000;

QString& programOverride() {
  static QString program;
  return program;
}

// Objects enter in the constructor and leave in the destructor, so the pointers in the set stay
// valid.
std::set<WebHelperProcess*>& everyProcess() {
  static std::set<WebHelperProcess*> processes;
  return processes;
}

WebHelperProcess* warmProcess = nullptr;

}  // namespace

QString WebHelperProcess::defaultProgram() {
  if (!programOverride().isEmpty()) return programOverride();
  return QCoreApplication::applicationDirPath() + "/tulk-web-login";
}

void WebHelperProcess::setDefaultProgram(QString const& program) { programOverride() = program; }

WebHelperProcess::Handle WebHelperProcess::start(QString const& program, bool privateCookies) {
  return Handle(new WebHelperProcess(program, privateCookies));
}

void WebHelperProcess::prestart() {
  if (warmProcess) return;
  warmProcess = new WebHelperProcess(defaultProgram(), true);
  QTimer* const expiry = new QTimer(warmProcess);
  expiry->setObjectName("warmExpiry");
  expiry->setSingleShot(true);
  // The callback stops whatever warmProcess points to when it fires, not the process the timer was
  // made for.
  QObject::connect(expiry, &QTimer::timeout, warmProcess, [] {
    // Nobody asked for a sign-in: the engine's memory goes back.
    WebHelperProcess* const unused = warmProcess;
    warmProcess = nullptr;
    if (unused) unused->stop();
  });
  expiry->start(kWarmMilliseconds);
}

WebHelperProcess::Handle WebHelperProcess::takeWarm(QString const& program) {
  WebHelperProcess* const warm = warmProcess;
  warmProcess = nullptr;
  if (!warm) return Handle();
  // Left running, the timer could later stop a newer warm process before its minute is up.
  delete warm->findChild<QTimer*>("warmExpiry");
  if (warm->_ended || warm->_program != program) {
    warm->stop();
    return Handle();
  }
  return Handle(warm);
}

int WebHelperProcess::running() {
  int count = 0;
  for (WebHelperProcess* process : everyProcess())
    if (process->_process.state() != QProcess::NotRunning) ++count;
  return count;
}

WebHelperProcess::WebHelperProcess(QString const& program, bool privateCookies)
    : _program(program) {
  everyProcess().insert(this);
  _process.setProgram(program);
  if (!privateCookies) _process.setArguments({"--shared-cookies"});
  // The process goes with the program, however the program ends.
  _process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  QObject::connect(&_process, &QProcess::readyReadStandardOutput, this, [this] { readMessages(); });
  QObject::connect(&_process, &QProcess::readyReadStandardError, this, [this] { readLog(); });
  QObject::connect(&_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    // A crash is also signalled by finished, which reports it; after a failed start finished never
    // comes, so it is handled here.
    if (error != QProcess::FailedToStart) return;
    ended(QString("The sign-in window could not be started (%1: %2).")
              .arg(_program, _process.errorString()));
  });
  QObject::connect(&_process, &QProcess::finished, this,
                   [this](int status, QProcess::ExitStatus how) {
                     // Output still unread is taken first, so the last messages come before the
                     // end. The added newline flushes a last log line that had none; if there was
                     // none left, the empty line is skipped.
                     readMessages();
                     _logLine.append('\n');
                     readLog();
                     ended(how == QProcess::CrashExit
                               ? QString("The sign-in window stopped unexpectedly.")
                               : QString("The sign-in window ended (status %1).").arg(status));
                   });
  // The signals are connected before this, so a failure reported from within start() is caught too
  // and waits in _endPending for the handlers.
  _process.start();
  // Kept because QProcess gives 0 once the process has ended.
  _processId = _process.processId();
}

WebHelperProcess::~WebHelperProcess() {
  everyProcess().erase(this);
  if (warmProcess == this) warmProcess = nullptr;
}

void WebHelperProcess::setHandlers(MessageHandler const& onMessage, EndHandler const& onEnd) {
  _onMessage = onMessage;
  _onEnd = onEnd;
  // The posted flag keeps a second call from posting twice, and makes messages that arrive
  // meanwhile queue behind the older ones.
  if ((!_pending.isEmpty() || _endPending) && !_deliveryPosted) {
    _deliveryPosted = true;
    QTimer::singleShot(0, this, [this] { deliverPending(); });
  }
}

void WebHelperProcess::send(QByteArray const& kind, QList<QByteArray> const& fields) {
  if (_ended || _stopping) return;
  _process.write(encodeWebMessage(kind, fields));
}

void WebHelperProcess::readMessages() {
  _reader.append(_process.readAllStandardOutput());
  WebMessage message;
  while (!_stopping && _reader.take(&message)) {
    if (_onMessage && !_deliveryPosted && _pending.isEmpty())
      _onMessage(message);
    else
      _pending.append(message);
  }
  // Killing leads to finished and so to ended(): the owner hears of a broken stream as an
  // unexpected stop. When called from finished, the process is already down and there is nothing
  // to kill.
  if (_reader.broken() && _process.state() != QProcess::NotRunning) {
    Base::LogStream() << "the sign-in window's process sent something that is no message";
    _process.kill();
  }
}

void WebHelperProcess::readLog() {
  _logLine.append(_process.readAllStandardError());
  qsizetype end;
  // An unfinished line stays for the next read: "ab\ncd" logs "ab" and keeps "cd".
  while ((end = _logLine.indexOf('\n')) >= 0) {
    QByteArray const line = _logLine.left(end);
    _logLine.remove(0, end + 1);
    if (!line.isEmpty()) Base::LogStream() << line.toStdString();
  }
}

void WebHelperProcess::ended(QString const& reason) {
  if (_ended) return;
  _ended = true;
  // After stop() nobody is told; the end only means that the object can go.
  if (_stopping) {
    deleteLater();
    return;
  }
  Base::LogStream() << reason.toStdString();
  if (_onEnd && !_deliveryPosted && _pending.isEmpty()) {
    _onEnd(reason);
  } else {
    _endPending = true;
    _endReason = reason;
  }
}

void WebHelperProcess::deliverPending() {
  _deliveryPosted = false;
  while (!_pending.isEmpty() && _onMessage && !_stopping) _onMessage(_pending.takeFirst());
  if (_endPending && _onEnd && !_stopping) {
    _endPending = false;
    _onEnd(_endReason);
  }
}

void WebHelperProcess::stop() {
  if (warmProcess == this) warmProcess = nullptr;
  _stopping = true;
  _onMessage = nullptr;
  _onEnd = nullptr;
  _pending.clear();
  // With no process left no finished signal will follow, so the deletion is arranged here instead
  // of in ended().
  if (_ended || _process.state() == QProcess::NotRunning) {
    _ended = true;
    deleteLater();
    return;
  }
  // Written directly, because send() drops everything once _stopping is set.
  _process.write(encodeWebMessage("quit"));
  _process.closeWriteChannel();
  // With this object as context, the timer lapses if the process ends and the object is deleted
  // sooner.
  QTimer::singleShot(kStopMilliseconds, this, [this] {
    if (!_ended) _process.kill();
  });
}

}  // namespace Tulk
