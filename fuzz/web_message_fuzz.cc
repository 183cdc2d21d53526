// Feeds arbitrary bytes, cut into pieces, to the reader of the messages
// between the program and its sign-in browser process, as either side
// reads them from its pipe, and reads every message the way the receivers
// do. None may crash; a message read and written again reads back the same.

#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "gui/weblogin/web_message.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte says how the stream arrives: in pieces of that many bytes.
  std::size_t const piece = std::size_t(data[0]) + 1;
  char const* const bytes = reinterpret_cast<char const*>(data + 1);
  std::size_t const length = size - 1;

  Tulk::WebMessageReader reader;
  for (std::size_t at = 0; at < length && !reader.broken(); at += piece) {
    std::size_t const count = length - at < piece ? length - at : piece;
    reader.append(QByteArray(bytes + at, qsizetype(count)));
    Tulk::WebMessage message;
    while (reader.take(&message)) {
      message.wellFormed();
      for (int i = 0; i < 3; ++i) {
        message.text(i);
        message.string(i);
      }
      Tulk::webMessageMap(message.fields);

      Tulk::WebMessageReader again;
      again.append(Tulk::encodeWebMessage(message.kind, message.fields));
      Tulk::WebMessage copy;
      if (!again.take(&copy) || copy.kind != message.kind || copy.fields != message.fields)
        __builtin_trap();
    }
  }
  return 0;
}
