#include "gui/sidebar/sidebar_delegate.h"

#include <QPainter>

#include "gui/look/theme_manager.h"
#include "gui/look/sidebar_row_painter.h"
#include "gui/sidebar/sidebar_model.h"

namespace Tulk {

int sidebarRowHeight(int kind, int playlistRowHeight) {
  switch (kind) {
    case SidebarTree::Header:
      return playlistRowHeight - 3;
    case SidebarTree::Spacer:
      return playlistRowHeight - 8;
    default:
      return playlistRowHeight;
  }
}

namespace {

QFont rowFont(QFont font, int kind) {
  font.setBold(true);
  font.setPointSizeF(kind == SidebarTree::Header ? 10.46 : 10.77);
  return font;
}

}  // namespace

SidebarDelegate::SidebarDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void SidebarDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option,
                            QModelIndex const& index) const {
  int const kind = index.data(SidebarModel::KindRole).toInt();
  if (kind == SidebarTree::Spacer) return;
  bool const selected = option.state & QStyle::State_Selected;
  SidebarRowKind const rowKind = kind == SidebarTree::Header ? SidebarRowKind::Header : SidebarRowKind::Playlist;
  ThemeManager const& theme = ThemeManager::sharedManager();
  paintSidebarRow(*painter, theme, option.rect, option.rect, rowKind, selected);
  QRect text = option.rect.adjusted(4, 0, -2, 0);
  if (kind == SidebarTree::Playlist) {
    // Playlist names sit 10 points in, never narrower than nothing.
    text.setLeft(text.left() + std::min(kIndent, text.width()));
  }
  QFont const font = rowFont(option.font, kind);
  painter->save();
  painter->setFont(font);
  painter->setPen(sidebarTextColor(theme, rowKind, selected));
  QString const name = index.data(Qt::DisplayRole).toString();
  painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(font).elidedText(name, Qt::ElideRight, text.width()));
  if (option.state & QStyle::State_HasFocus) {
    // Where the keyboard is, when the sidebar has it: a ring in the text's
    // colour, which stands out on a chosen row and on a plain one alike.
    painter->setPen(QPen(sidebarTextColor(theme, rowKind, selected), 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
  }
  painter->restore();
}

QSize SidebarDelegate::sizeHint(QStyleOptionViewItem const&, QModelIndex const& index) const {
  int const kind = index.data(SidebarModel::KindRole).toInt();
  // No width of its own: the list makes every row as wide as the sidebar
  // and names cut short. The width the list had when it laid the rows out
  // would outlast a narrower sidebar as a sideways scroll bar.
  return QSize(0, sidebarRowHeight(kind, kPlaylistRowHeight));
}

void SidebarDelegate::updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                                           QModelIndex const&) const {
  editor->setGeometry(option.rect.adjusted(kIndent, 0, 0, 0));
}

}  // namespace Tulk
