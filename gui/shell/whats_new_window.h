// The What's New window: what this version of Tulk brings, in a document
// view, and a word about Pellum, the maker's other program, with a button
// to its store page. The application delegate shows it on request (Help
// menu), decides the document view's scale and handles the button.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_SHELL_WHATS_NEW_WINDOW_H_
#define TULK_GUI_SHELL_WHATS_NEW_WINDOW_H_

#include <QWidget>

class QPushButton;

namespace Tulk {

class ScaledDocumentView;

class WhatsNewWindow : public QWidget {
  Q_OBJECT

 public:
  explicit WhatsNewWindow(QWidget* parent = nullptr);

  ScaledDocumentView* documentView() const { return _document; }
  QPushButton* pellumButton() const { return _pellumButton; }

  // The document shown, as rich text.
  static QString documentText();

  // Shows the window floating above the others, in front and active: the
  // first time centred over window (over the screen when that is hidden or
  // null), later where the user left it; always inside the screen's
  // available area, shrunk to it on a small screen.
  void showFloatingOver(QWidget const* window);

 signals:
  void pellumLinkClicked();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  ScaledDocumentView* _document;
  QPushButton* _pellumButton;
  bool _placed = false;
};

}  // namespace Tulk

#endif  // TULK_GUI_SHELL_WHATS_NEW_WINDOW_H_
