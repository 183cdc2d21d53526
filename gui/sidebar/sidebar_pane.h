// The left pane of the main window: the playlists sidebar above the
// album-art area (a title strip over a square as wide as the pane). Both
// are containers that the sidebar and the playback display fill.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_SIDEBAR_SIDEBAR_PANE_H_
#define TULK_GUI_SIDEBAR_SIDEBAR_PANE_H_

#include <QWidget>

namespace Tulk {

class SidebarPane : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTitleStripHeight = 18;

  explicit SidebarPane(QWidget* parent = nullptr);

  QWidget* sidebarContainer() const { return _sidebar; }
  QWidget* albumArtHolder() const { return _artHolder; }
  QWidget* titleStripContainer() const { return _titleStrip; }
  QWidget* albumArtContainer() const { return _artImage; }

  void setSidebarWidget(QWidget* widget);
  void setTitleStripWidget(QWidget* widget);
  void setAlbumArtWidget(QWidget* widget);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();

  QWidget* _sidebar;
  QWidget* _artHolder;
  QWidget* _titleStrip;
  QWidget* _artImage;
};

}  // namespace Tulk

#endif  // TULK_GUI_SIDEBAR_SIDEBAR_PANE_H_
