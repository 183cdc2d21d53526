// Draws the sidebar's rows: category headers in small bold capitals,
// spacers empty and lower, playlist names bold and indented; the editor of
// a playlist's name is a line edit over the indented text.
#ifndef TULK_GUI_SIDEBAR_SIDEBAR_DELEGATE_H_
#define TULK_GUI_SIDEBAR_SIDEBAR_DELEGATE_H_

#include <QStyledItemDelegate>

namespace Tulk {

// Row heights from the playlist rows' height: headers 3 less, spacers 8
// less. kind is a SidebarTree::Kind.
int sidebarRowHeight(int kind, int playlistRowHeight);

class SidebarDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kPlaylistRowHeight = 24;
  static constexpr int kIndent = 10;

  explicit SidebarDelegate(QObject* parent = nullptr);

  void paint(QPainter* painter, QStyleOptionViewItem const& option,
             QModelIndex const& index) const override;
  QSize sizeHint(QStyleOptionViewItem const& option, QModelIndex const& index) const override;
  void updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                            QModelIndex const& index) const override;
};

}  // namespace Tulk

#endif  // TULK_GUI_SIDEBAR_SIDEBAR_DELEGATE_H_
