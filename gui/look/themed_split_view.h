// A split view whose dividers are drawn in the theme's playlists background
// colour.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_LOOK_THEMED_SPLIT_VIEW_H_
#define TULK_GUI_LOOK_THEMED_SPLIT_VIEW_H_

#include <QColor>
#include <QSplitter>

namespace Tulk {

class ThemedSplitView : public QSplitter {
  Q_OBJECT

 public:
  explicit ThemedSplitView(Qt::Orientation orientation, QWidget* parent = nullptr);

  // The colour the dividers are drawn in, asked of the theme in use.
  static QColor dividerColor();

 protected:
  QSplitterHandle* createHandle() override;
};

}  // namespace Tulk

#endif  // TULK_GUI_LOOK_THEMED_SPLIT_VIEW_H_
