// The song table's header in the theme's look: the theme's header gradient
// (or a light grey-to-white one), a separator at each section's right edge,
// a bottom line, the title in the theme's header colour and bold list font
// (the "#" title one point further left), and a sort indicator only in the
// column of the first sort key.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_LOOK_THEMED_HEADER_VIEW_H_
#define TULK_GUI_LOOK_THEMED_HEADER_VIEW_H_

#include <QHeaderView>

namespace Tulk {

class ThemedHeaderView : public QHeaderView {
  Q_OBJECT

 public:
  explicit ThemedHeaderView(QWidget* parent = nullptr);

  // Which section shows the sort indicator: only the first sort key's
  // (priority 0); -1 for none. The same as the header's sort indicator.
  void setPrimarySort(int section, Qt::SortOrder order) { setSortIndicator(section, order); }
  int primarySortSection() const { return sortIndicatorSection(); }

 protected:
  void paintSection(QPainter* painter, QRect const& rect, int logicalIndex) const override;
};

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_THEMED_HEADER_VIEW_H_
