/*
 * Works from the bottom up: the art area's height follows from the pane's width, and the sidebar
 * gets what is left.
 */
#include "gui/sidebar/sidebar_pane_layout.h"

namespace Tulk {

SidebarPaneLayout layoutSidebarPane(QSizeF const& pane, double titleStripHeight) {
  SidebarPaneLayout out;
  double const width = pane.width();
  // A 200 by 600 pane with a strip of 18 gives a holder 220 high at y 380; inside it the image
  // starts at y 20, 2 below the strip.
  double const holderHeight = width + titleStripHeight + 2;
  out.sidebar = QRectF(0, 0, width, pane.height() - holderHeight);
  out.artHolder = QRectF(0, pane.height() - holderHeight, width, holderHeight);
  out.titleStrip = QRectF(0, 0, width, titleStripHeight);
  out.artImage = QRectF(0, holderHeight - width, width, width);
  return out;
}

}  // namespace Tulk
