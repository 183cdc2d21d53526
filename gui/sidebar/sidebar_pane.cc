/*
 * Splits a pane between a sidebar and an art area below it, and refits the child widgets at
 * construction and on every resize. Both paths go through relayout(), which takes its rectangles
 * from layoutSidebarPane().
 */
#include "gui/sidebar/sidebar_pane.h"

#include <QResizeEvent>
#include "gui/common/pane_container.h"
#include "gui/sidebar/sidebar_pane_layout.h"

namespace Tulk {

// _artHolder is the parent of the two containers after it, so it must stay declared before them:
// members are initialised in declaration order.
SidebarPane::SidebarPane(QWidget* parent)
    : QWidget(parent),
      _sidebar(makeContainer(this, "sidebarContainer")),
      _artHolder(new QWidget(this)),
      _titleStrip(makeContainer(_artHolder, "nowPlayingTitleStrip")),
      _artImage(makeContainer(_artHolder, "albumArtContainer")) {
  setObjectName("sidebarPane");
  _artHolder->setObjectName("albumArtHolder");
  _artHolder->setAutoFillBackground(true);
  setMinimumWidth(120);
  relayout();
}

void SidebarPane::setSidebarWidget(QWidget* widget) { fillContainer(_sidebar, widget); }

void SidebarPane::setTitleStripWidget(QWidget* widget) { fillContainer(_titleStrip, widget); }

void SidebarPane::setAlbumArtWidget(QWidget* widget) { fillContainer(_artImage, widget); }

void SidebarPane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void SidebarPane::relayout() {
  SidebarPaneLayout const layout = layoutSidebarPane(size(), kTitleStripHeight);
  _sidebar->setGeometry(layout.sidebar.toRect());
  _artHolder->setGeometry(layout.artHolder.toRect());
  // These two are children of _artHolder, so their rectangles count from its corner, not the
  // pane's.
  _titleStrip->setGeometry(layout.titleStrip.toRect());
  _artImage->setGeometry(layout.artImage.toRect());
}

}  // namespace Tulk
