/*
 * Sends start-up notification data over Qt's own X11 connection: a property on the window before
 * it is shown, and a message to the root window, cut into pieces, afterwards. Both return early
 * when the connection, the window or the id is missing.
 */
#include "gui/desktop/startup_notification.h"

#include <cstdlib>
#include <cstring>

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

namespace Tulk {
namespace {

// Equals the size of data8 in an xcb client message, which completeStartup fills whole.
constexpr std::size_t kPieceSize = 20;

// The interface is null when Qt runs on another platform. The connection belongs to Qt and must
// not be closed here.
xcb_connection_t* x11Connection() {
  auto* const x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                            : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, char const* name) {
  // Waits for the server's answer. The 0 asks for the atom to be created if it does not exist; a
  // failed request yields XCB_ATOM_NONE.
  xcb_intern_atom_reply_t* const reply = xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  xcb_atom_t const result = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return result;
}

}  // namespace

std::vector<std::string> startupRemovePieces(std::string const& startupId) {
  std::string message = "remove: ID=";
  for (char c : startupId) {
    if (c == ' ' || c == '"' || c == '\\') message += '\\';
    message += c;
  }
  // Added before cutting, so it may need a piece of its own: a plain id of 9 characters makes 11 +
  // 9 + 1 = 21 bytes, hence two pieces.
  message += '\0';
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < message.size(); at += kPieceSize) {
    std::string piece = message.substr(at, kPieceSize);
    piece.resize(kPieceSize, '\0');
    pieces.push_back(piece);
  }
  return pieces;
}

void markWindowForStartup(QWidget* window, std::string const& startupId) {
  xcb_connection_t* const connection = x11Connection();
  if (!connection || !window || startupId.empty()) return;
  // winId creates the native window if there is none, so the property can be set before the first
  // show.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                      atom(connection, "_NET_STARTUP_ID"), atom(connection, "UTF8_STRING"), 8,
                      static_cast<std::uint32_t>(startupId.size()), startupId.data());
  xcb_flush(connection);
}

void completeStartup(QWidget* window, std::string const& startupId) {
  xcb_connection_t* const connection = x11Connection();
  if (!connection || !window || startupId.empty()) return;
  xcb_window_t const root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_atom_t const begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
  xcb_atom_t const more = atom(connection, "_NET_STARTUP_INFO");
  bool first = true;
  for (std::string const& piece : startupRemovePieces(startupId)) {
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 8;
    event.window = static_cast<xcb_window_t>(window->winId());
    event.type = first ? begin : more;
    std::memcpy(event.data.data8, piece.data(), kPieceSize);
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                   reinterpret_cast<char const*>(&event));
    first = false;
  }
  // xcb buffers requests; without the flush the messages could sit unsent.
  xcb_flush(connection);
}

}  // namespace Tulk
