/*
 * Makes one row both selected and current through the view's selection model.
 */
#include "gui/common/single_row_selection.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace Tulk {

void selectSingleRow(QAbstractItemView& view, int row) {
  QItemSelectionModel* const selection = view.selectionModel();
  if (!view.model() || !selection) return;
  QModelIndex const index = view.model()->index(row, 0);
  if (!index.isValid()) return;
  selection->select(index, QItemSelectionModel::ClearAndSelect);
  // NoUpdate moves the current index only, leaving the selection made above as it is.
  selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

}  // namespace Tulk
