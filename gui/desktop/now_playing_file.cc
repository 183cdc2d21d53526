/*
 * Writes the playing song's title, artist and album to a small text file, replacing the earlier
 * one in a single step. write() builds all the bytes with contents(), which passes each value
 * through field(), and commits them through QSaveFile if every byte was taken.
 */
#include "gui/desktop/now_playing_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <QtDebug>

namespace Tulk {
namespace {

// A field stays on its own line: CR, LF and the Unicode line separators
// become spaces. Invalid UTF-8 is dropped by the conversion.
QByteArray field(std::string const& value) {
  QString text = QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
  // Each character is replaced one for one, so CR LF becomes two spaces.
  for (QChar& c : text) {
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) ||
        c == QChar(0x2029) || c == QChar(0x0085) || c == QChar(0x000B) || c == QChar(0x000C)) {
      c = QLatin1Char(' ');
    }
  }
  return text.toUtf8();
}

}  // namespace

NowPlayingFile::NowPlayingFile(std::string const& path) : _path(path) {}

std::string NowPlayingFile::pathInDataFolder(std::string const& dataFolder) {
  return dataFolder + "/Nicecast/NowPlaying.txt";
}

std::string NowPlayingFile::contents(std::string const& title, std::string const& artist,
                                     std::string const& album) {
  QByteArray bytes;
  bytes += "Title: " + field(title) + "\n";
  bytes += "Artist: " + field(artist) + "\n";
  bytes += "Album: " + field(album) + "\n";
  return bytes.toStdString();
}

bool NowPlayingFile::write(std::string const& title, std::string const& artist,
                           std::string const& album) {
  QString const path = QString::fromStdString(_path);
  // QSaveFile does not create folders. The result is not looked at here, since a missing folder
  // makes open() fail below.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  std::string const bytes = contents(title, artist, album);
  bool ok = file.open(QIODevice::WriteOnly);
  // A short write counts as a failure too, so a partial text is never committed.
  if (ok) ok = file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                   static_cast<qint64>(bytes.size());
  if (ok) {
    ok = file.commit();
  } else {
    // Discards the temporary file and leaves the earlier content in place.
    file.cancelWriting();
  }
  if (!ok) qWarning().noquote() << "error writing now-playing file" << path << file.errorString();
  return ok;
}

}  // namespace Tulk
