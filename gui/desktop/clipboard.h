// The desktop clipboard as sharing uses it: one put of a text with an
// optional image.
//
// Thread safety: main thread only.
#ifndef TULK_GUI_DESKTOP_CLIPBOARD_H_
#define TULK_GUI_DESKTOP_CLIPBOARD_H_

#include <string>

#include <QImage>

namespace Tulk {

class IClipboard {
 public:
  virtual ~IClipboard() {}
  // A null image puts the text alone.
  virtual void put(std::string const& text, QImage const& image) = 0;
};

// The application's QClipboard: text and image as one set of formats.
class QtClipboard : public IClipboard {
 public:
  void put(std::string const& text, QImage const& image) override;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_CLIPBOARD_H_
