// Hot keys through X11 key grabs on the root window, over Qt's own xcb
// connection. Each combination is grabbed four times, with and without
// Caps Lock and Num Lock, so that the locks do not stop it; a grab that the
// server refuses (another program holds the combination) is undone and
// reported as a refusal. Key presses reach the service through a native
// event filter of the application, before Qt's own handling.
//
// Without an X11 display (a Wayland session) nothing can be grabbed: the
// service says so once in the log and refuses every registration.
//
// Thread safety: main thread only.
#ifndef TULK_GUI_DESKTOP_XCB_HOT_KEY_SERVICE_H_
#define TULK_GUI_DESKTOP_XCB_HOT_KEY_SERVICE_H_

#include <cstdint>
#include <map>
#include <utility>

#include <QAbstractNativeEventFilter>

#include "gui/desktop/hot_key_service.h"

struct xcb_connection_t;
struct _XCBKeySymbols;

namespace Tulk {

class XcbHotKeyService : public IHotKeyService, public QAbstractNativeEventFilter {
 public:
  XcbHotKeyService();
  ~XcbHotKeyService() override;

  bool isAvailable() const override { return _connection != nullptr; }
  bool registerHotKey(int id, QKeyCombination combination) override;
  void unregisterAll() override;
  void setHandler(Handler const& handler) override { _handler = handler; }

  bool nativeEventFilter(QByteArray const& eventType, void* message, qintptr* result) override;

  // The X keysym of a Qt key (letters as lower case), or 0 when there is none.
  static std::uint32_t keysymForKey(int key);
  // The X modifier mask of Qt's Shift, Control, Alt and Meta (Super).
  static std::uint16_t modifierMask(Qt::KeyboardModifiers modifiers);

 private:
  typedef std::pair<std::uint8_t, std::uint16_t> Grab;  // keycode, modifiers
  bool grab(Grab const& grab);
  void ungrab(Grab const& grab);

  xcb_connection_t* _connection = nullptr;
  std::uint32_t _root = 0;
  _XCBKeySymbols* _symbols = nullptr;
  std::map<Grab, int> _grabs;
  Handler _handler;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_XCB_HOT_KEY_SERVICE_H_
