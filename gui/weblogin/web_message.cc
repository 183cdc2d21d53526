/*
 * Messages are turned into length-prefixed frames here and cut out of the byte stream again by
 * take(). The reader checks only the framing, and a violation stops it for good; whether a message
 * has the fields its kind needs is a separate question, answered by wellFormed().
 */
#include "gui/weblogin/web_message.h"

#include <QtEndian>

namespace Tulk {

namespace {

void appendLength(QByteArray& out, quint32 length) {
  char bytes[4];
  qToBigEndian(length, bytes);
  out.append(bytes, 4);
}

// The caller makes sure that four bytes are there.
quint32 lengthAt(QByteArray const& in, qsizetype at) {
  return qFromBigEndian<quint32>(in.constData() + at);
}

}  // namespace

bool WebMessage::wellFormed() const {
  // Name and value pairs: a cookie's properties.
  if (kind == "cookie" || kind == "cookie+" || kind == "cookie-")
    return !fields.isEmpty() && fields.size() % 2 == 0;
  int needed = 0;
  if (kind == "navigate" || kind == "field")
    needed = 2;
  else if (kind == "failed" || kind == "title" || kind == "agent" || kind == "load" ||
           kind == "show" || kind == "script")
    needed = 1;
  // Extra fields are accepted; only missing ones count against a message.
  return fields.size() >= needed;
}

// For example, "quit" without fields has a body of 12 bytes (count 1, length 4, the four letters)
// and a frame of 16.
QByteArray encodeWebMessage(QByteArray const& kind, QList<QByteArray> const& fields) {
  QByteArray body;
  appendLength(body, quint32(fields.size() + 1));
  appendLength(body, quint32(kind.size()));
  body.append(kind);
  for (QByteArray const& field : fields) {
    appendLength(body, quint32(field.size()));
    body.append(field);
  }
  QByteArray frame;
  appendLength(frame, quint32(body.size()));
  frame.append(body);
  return frame;
}

QList<QByteArray> webMessageFields(std::map<std::string, std::string> const& map) {
  QList<QByteArray> fields;
  for (auto const& entry : map) {
    fields.append(QByteArray::fromStdString(entry.first));
    fields.append(QByteArray::fromStdString(entry.second));
  }
  return fields;
}

std::map<std::string, std::string> webMessageMap(QList<QByteArray> const& fields) {
  std::map<std::string, std::string> map;
  // A last name without a value is left out, and of two equal names the later value stays.
  for (qsizetype i = 0; i + 1 < fields.size(); i += 2)
    map[fields[i].toStdString()] = fields[i + 1].toStdString();
  return map;
}

bool WebMessageReader::take(WebMessage* message) {
  if (_broken || _buffer.size() < 4) return false;
  quint32 const length = lengthAt(_buffer, 0);
  // A body shorter than 4 bytes could not even hold its count of parts.
  if (length > kLargestFrame || length < 4) {
    _broken = true;
    return false;
  }
  // The rest has not arrived: the buffer stays as it is and the next call starts again from the
  // length.
  if (quint64(_buffer.size()) < 4 + quint64(length)) return false;
  QByteArray const body = _buffer.mid(4, length);
  _buffer.remove(0, 4 + length);
  quint32 const parts = lengthAt(body, 0);
  QList<QByteArray> read;
  qsizetype at = 4;
  // The count comes from the stream, so each part is checked against the bytes left; too large a
  // count fails when the body runs out.
  for (quint32 i = 0; i < parts; ++i) {
    if (body.size() - at < 4) {
      _broken = true;
      return false;
    }
    quint32 const size = lengthAt(body, at);
    at += 4;
    if (quint64(body.size() - at) < size) {
      _broken = true;
      return false;
    }
    read.append(body.mid(at, size));
    at += size;
  }
  // The kind is the first part, so there must be one, and the parts must fill the body exactly.
  // The caller's message is written only after this check.
  if (read.isEmpty() || at != body.size()) {
    _broken = true;
    return false;
  }
  message->kind = read.takeFirst();
  message->fields = read;
  return true;
}

}  // namespace Tulk
