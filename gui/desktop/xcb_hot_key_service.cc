/*
 * Grabs key combinations on the root window and turns their presses into calls of the handler with
 * the registered id. A registration maps the Qt key to a keysym, then to a keycode, and records
 * keycode and modifiers in _grabs; the event filter looks up incoming key events in that same map.
 * _connection doubles as the on/off switch: it stays null without X11, and registering and
 * clearing then do nothing.
 */
#include "gui/desktop/xcb_hot_key_service.h"

#include <cstdlib>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtDebug>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace Tulk {
namespace {

// Caps Lock and Num Lock (Mod2 on X servers' usual maps).
std::uint16_t const kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                       XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// The two locks are left out, so a press with Control and both locks, state 0x16, is looked up as
// 0x04, the form registerHotKey stored.
std::uint16_t const kRelevantModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL |
                                         XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

}  // namespace

XcbHotKeyService::XcbHotKeyService() {
  auto* const x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                            : nullptr;
  if (!x11 || !x11->connection()) {
    qWarning() << "global shortcuts need an X11 display; they are off in this session";
    return;
  }
  _connection = x11->connection();
  xcb_screen_t const* const screen = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data;
  _root = screen->root;
  _symbols = xcb_key_symbols_alloc(_connection);
  QCoreApplication::instance()->installNativeEventFilter(this);
}

XcbHotKeyService::~XcbHotKeyService() {
  if (!_connection) return;
  // The filter goes first, so no event reaches the object while it is torn down; the connection
  // belongs to Qt and is left open.
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
  unregisterAll();
  xcb_key_symbols_free(_symbols);
}

std::uint32_t XcbHotKeyService::keysymForKey(int key) {
  // Letters must be caught before the printable range below, which would return the upper-case
  // keysym: Key_C becomes 'c', 0x63, not 0x43.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<std::uint32_t>('a' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<std::uint32_t>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0xffbe + static_cast<std::uint32_t>(key - Qt::Key_F1);
  // Printable Latin-1 keys share their codes with the keysyms.
  if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) return static_cast<std::uint32_t>(key);
  switch (key) {
    case Qt::Key_Escape: return 0xff1b;
    case Qt::Key_Tab: return 0xff09;
    case Qt::Key_Backspace: return 0xff08;
    case Qt::Key_Return: return 0xff0d;
    case Qt::Key_Enter: return 0xff8d;
    case Qt::Key_Insert: return 0xff63;
    case Qt::Key_Delete: return 0xffff;
    case Qt::Key_Pause: return 0xff13;
    case Qt::Key_Home: return 0xff50;
    case Qt::Key_End: return 0xff57;
    case Qt::Key_Left: return 0xff51;
    case Qt::Key_Up: return 0xff52;
    case Qt::Key_Right: return 0xff53;
    case Qt::Key_Down: return 0xff54;
    case Qt::Key_PageUp: return 0xff55;
    case Qt::Key_PageDown: return 0xff56;
    case Qt::Key_MediaPlay: return 0x1008ff14;
    case Qt::Key_MediaStop: return 0x1008ff15;
    case Qt::Key_MediaPrevious: return 0x1008ff16;
    case Qt::Key_MediaNext: return 0x1008ff17;
    default: return 0;
  }
}

std::uint16_t XcbHotKeyService::modifierMask(Qt::KeyboardModifiers modifiers) {
  std::uint16_t mask = 0;
  if (modifiers & Qt::ShiftModifier) mask |= XCB_MOD_MASK_SHIFT;
  if (modifiers & Qt::ControlModifier) mask |= XCB_MOD_MASK_CONTROL;
  if (modifiers & Qt::AltModifier) mask |= XCB_MOD_MASK_1;
  if (modifiers & Qt::MetaModifier) mask |= XCB_MOD_MASK_4;
  return mask;
}

bool XcbHotKeyService::registerHotKey(int id, QKeyCombination combination) {
  if (!_connection) return false;
  std::uint32_t const keysym = keysymForKey(combination.key());
  if (keysym == 0) return false;
  xcb_keycode_t* const codes = xcb_key_symbols_get_keycode(_symbols, keysym);
  if (!codes) return false;
  // A keysym may sit on several keys; the first keycode alone is grabbed. The list is the caller's
  // to free.
  xcb_keycode_t const keycode = codes[0];
  std::free(codes);
  if (keycode == XCB_NO_SYMBOL) return false;
  Grab const key(keycode, modifierMask(combination.keyboardModifiers()));
  // The server lets one client grab the same keys again, so this map has to tell a duplicate; the
  // first id stays.
  if (_grabs.count(key)) return false;  // held by another of our shortcuts
  if (!grab(key)) return false;
  _grabs[key] = id;
  return true;
}

bool XcbHotKeyService::grab(Grab const& key) {
  xcb_void_cookie_t cookies[4];
  for (int i = 0; i < 4; ++i) {
    // The four requests go out before any answer is awaited; the loop below checks each cookie
    // even after a refusal, so that every error is collected and freed.
    cookies[i] = xcb_grab_key_checked(_connection, 1, _root, key.second | kLockVariants[i],
                                      key.first, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  }
  bool refused = false;
  for (xcb_void_cookie_t const& cookie : cookies) {
    if (xcb_generic_error_t* const error = xcb_request_check(_connection, cookie)) {
      refused = true;
      std::free(error);
    }
  }
  // One refused variant gives up the others as well, so a shortcut never works with some lock
  // states only.
  if (refused) ungrab(key);
  return !refused;
}

void XcbHotKeyService::ungrab(Grab const& key) {
  for (std::uint16_t const variant : kLockVariants) {
    xcb_ungrab_key(_connection, key.first, _root, key.second | variant);
  }
  // Nothing waits for an answer to the ungrab requests, so without the flush they could linger in
  // the output buffer.
  xcb_flush(_connection);
}

void XcbHotKeyService::unregisterAll() {
  if (!_connection) return;
  for (auto const& entry : _grabs) ungrab(entry.first);
  _grabs.clear();
}

bool XcbHotKeyService::nativeEventFilter(QByteArray const& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  auto* const event = static_cast<xcb_generic_event_t*>(message);
  // The top bit marks events that a client sent through SendEvent; the low seven bits hold the
  // type.
  std::uint8_t const type = event->response_type & 0x7f;
  if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
  auto* const key = reinterpret_cast<xcb_key_press_event_t*>(event);
  auto const found = _grabs.find(Grab(key->detail, key->state & kRelevantModifiers));
  if (found == _grabs.end()) return false;
  // The action runs after the event has been handled, not inside Qt's
  // event dispatch.
  if (type == XCB_KEY_PRESS && _handler) {
    // Copies let the queued call run as it was meant at the press, even if the handler is replaced
    // or the grabs are cleared first.
    Handler const handler = _handler;
    int const id = found->second;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [handler, id]() { handler(id); },
                              Qt::QueuedConnection);
  }
  // Releases of a grabbed combination are swallowed too, so Qt does not see half of a key stroke.
  return true;
}

}  // namespace Tulk
