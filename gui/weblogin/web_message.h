// The messages between the program and its sign-in window's process, over
// a pipe: each a kind and a list of fields (bytes; text is UTF-8), framed
// by its length so that a reader can cut a stream of them apart.
//
// Frame: a 32-bit big-endian length of the body, then the body: a 32-bit
// count of parts, then each part (the kind first) as a 32-bit length and
// its bytes.
//
// Thread safety: values; a reader is used by one thread at a time.
#ifndef TULK_GUI_WEBLOGIN_WEB_MESSAGE_H_
#define TULK_GUI_WEBLOGIN_WEB_MESSAGE_H_

#include <map>
#include <string>

#include <QByteArray>
#include <QList>
#include <QString>

namespace Tulk {

struct WebMessage {
  QByteArray kind;
  QList<QByteArray> fields;

  // Field i as text; empty when there is no such field.
  QString text(int i) const {
    return i < fields.size() ? QString::fromUtf8(fields[i]) : QString();
  }
  std::string string(int i) const { return i < fields.size() ? fields[i].toStdString() : std::string(); }

  // Whether the message has the fields its kind needs (a navigation its
  // address and decision, a cookie name and value pairs, ...). The other
  // side is a process of its own: a message without them is one neither
  // side sends, and is ignored rather than read as empty fields. Kinds
  // this side does not know count as well formed; their readers skip them.
  bool wellFormed() const;
};

// The frame of one message.
QByteArray encodeWebMessage(QByteArray const& kind, QList<QByteArray> const& fields = {});

// A string map (a cookie's properties) as fields: name, value, name, ...
QList<QByteArray> webMessageFields(std::map<std::string, std::string> const& map);
std::map<std::string, std::string> webMessageMap(QList<QByteArray> const& fields);

// Cuts messages out of the bytes read so far.
class WebMessageReader {
 public:
  // A frame larger than this means the stream is not ours (or broken).
  static constexpr quint32 kLargestFrame = 16u << 20;

  void append(QByteArray const& bytes) { _buffer.append(bytes); }
  // The next whole message, when one has arrived; false otherwise, and
  // always once the stream was found broken.
  bool take(WebMessage* message);
  bool broken() const { return _broken; }

 private:
  QByteArray _buffer;
  bool _broken = false;
};

}  // namespace Tulk

#endif  // TULK_GUI_WEBLOGIN_WEB_MESSAGE_H_
