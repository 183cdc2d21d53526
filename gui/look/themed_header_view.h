// The song table's header in the theme's look: the theme's header gradient
// (or a white-to-light-grey one painted from the core's gradient), a
// separator at each section's right edge, a bottom line, the title in the
// theme's header colour and the bold variant of the core theme's list text
// font (the "#" title one point further left), and a sort indicator only in
// the column of the first sort key, with the title ending before it.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_LOOK_THEMED_HEADER_VIEW_H_
#define TULK_GUI_LOOK_THEMED_HEADER_VIEW_H_

#include <QHeaderView>

#include <boost/shared_ptr.hpp>

namespace Gui {
class ITheme;
}

namespace Tulk {

class ThemedHeaderView : public QHeaderView {
  Q_OBJECT

 public:
  explicit ThemedHeaderView(QWidget* parent = nullptr);

  // Which section shows the sort indicator: only the first sort key's
  // (priority 0); -1 for none.
  void setPrimarySort(int section, Qt::SortOrder order) { setSortIndicator(section, order); }

  // The core theme whose list text style gives the titles' font (none: the
  // header's own font).
  void setCoreTheme(boost::shared_ptr<Gui::ITheme> const& theme);
  // The font the titles are drawn in.
  QFont titleFont() const;
  // The narrowest width at which the section's title shows whole beside
  // the sort arrow; also the header's own size hint for the section.
  int widthShowingTitle(int logicalIndex) const;

 protected:
  void paintSection(QPainter* painter, QRect const& rect, int logicalIndex) const override;
  QSize sectionSizeFromContents(int logicalIndex) const override;

 private:
  QString sectionTitle(int logicalIndex) const;

  boost::shared_ptr<Gui::ITheme> _coreTheme;
};

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_THEMED_HEADER_VIEW_H_
