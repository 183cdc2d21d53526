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

 signals:
  void pellumLinkClicked();

 private:
  ScaledDocumentView* _document;
  QPushButton* _pellumButton;
};

}  // namespace Tulk

#endif  // TULK_GUI_SHELL_WHATS_NEW_WINDOW_H_
