/*
 * Decides by a file lock which process is the running program, and passes later launches on to it
 * through a local socket. claim() either takes the lock and starts listening, or sends one line to
 * the holder and returns false. The descriptor in _lock marks ownership and is kept open, since
 * closing it releases the lock.
 */
#include "gui/desktop/lock_file_single_instance.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

namespace Tulk {

namespace {

// Applies to each of the three waits in claim(), so a hand-over can take up to 4.5 seconds.
constexpr int kHandOverTimeoutMs = 1500;

}  // namespace

LockFileSingleInstance::LockFileSingleInstance(QString const& folder, std::string const& startupId,
                                               QObject* parent)
    : QObject(parent), _folder(folder), _startupId(startupId) {}

LockFileSingleInstance::~LockFileSingleInstance() {
  if (_lock >= 0) ::close(_lock);
}

QString LockFileSingleInstance::defaultFolder() {
  QString const runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty()) return runtime;
  QString const own = QDir::tempPath() + QStringLiteral("/tulk-%1").arg(::getuid());
  QDir().mkpath(own);
  ::chmod(QFile::encodeName(own).constData(), 0700);
  return own;
}

bool LockFileSingleInstance::claim() {
  if (_lock >= 0) return true;
  QByteArray const lockPath = QFile::encodeName(_folder + QStringLiteral("/tulk.lock"));
  // Close-on-exec keeps programs started from here from inheriting the descriptor and holding the
  // lock after this process ends.
  int const fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // nowhere to keep a lock: run alone
  QString const socketPath = _folder + QStringLiteral("/tulk.socket");
  // Does not wait for the lock. Only its holder may remove the socket file below; anyone else
  // would cut off a listening process.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    _lock = fd;
    // A socket left by a process that ended goes first.
    QLocalServer::removeServer(socketPath);
    _server = new QLocalServer(this);
    _server->listen(socketPath);
    connect(_server, &QLocalServer::newConnection, this, [this]() {
      while (QLocalSocket* const client = _server->nextPendingConnection()) {
        connect(client, &QLocalSocket::readyRead, this, [this, client]() {
          // The request may arrive in pieces; nothing is read until its newline is there.
          if (!client->canReadLine()) return;
          QByteArray const line = client->readLine().trimmed();
          client->disconnectFromServer();
          client->deleteLater();
          if (!_handler) return;
          if (line == "activate") _handler(std::string());
          // The prefix with its space is 9 characters, so "activate abc" gives "abc".
          if (line.startsWith("activate ")) _handler(line.mid(9).toStdString());
        });
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
      }
    });
    return true;
  }
  ::close(fd);
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  if (socket.waitForConnected(kHandOverTimeoutMs)) {
    QByteArray request = "activate";
    // A newline inside the id would end the request early, so such an id is left out.
    if (!_startupId.empty() && _startupId.find('\n') == std::string::npos)
      request += ' ' + QByteArray::fromStdString(_startupId);
    socket.write(request + '\n');
    socket.waitForBytesWritten(kHandOverTimeoutMs);
    // The holder disconnects once it has read the line, so this wait lets the request arrive
    // before the launch ends.
    socket.waitForDisconnected(kHandOverTimeoutMs);
  }
  return false;
}


}  // namespace Tulk
