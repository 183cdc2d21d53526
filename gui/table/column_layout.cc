/*
 * Converts a table header's column order and widths to and from a JSON array. On the way in,
 * savedColumnsFromValue() filters the stored entries and restoreColumnLayout() applies them, with
 * shownColumnOrder() merging the saved order with the present one. On the way out,
 * captureColumnLayout() reads the header and valueFromSavedColumns() builds the array. A column's
 * position in the identifiers list is its logical index throughout, so the list must match the
 * header's sections.
 */
#include "gui/table/column_layout.h"

#include <algorithm>
#include <set>

#include <QHeaderView>

#include "core/base/json_read.h"

namespace Tulk {

namespace {

int indexOf(std::vector<std::string> const& identifiers, std::string const& identifier) {
  auto const found = std::find(identifiers.begin(), identifiers.end(), identifier);
  return found == identifiers.end() ? -1 : static_cast<int>(found - identifiers.begin());
}

}  // namespace

std::vector<SavedColumn> savedColumnsFromValue(Json::Value const& value,
                                               std::vector<std::string> const& identifiers) {
  std::vector<SavedColumn> columns;
  std::set<std::string> seen;
  for (unsigned i = 0; i < Base::jsonArraySize(value); ++i) {
    Json::Value const& entry = Base::jsonElement(value, i);
    boost::optional<std::string> const identifier =
        Base::jsonString(Base::jsonMember(entry, "identifier"));
    // The tests run in this order so that only known identifiers enter seen; of two entries with
    // the same identifier the first wins.
    if (!identifier || indexOf(identifiers, *identifier) < 0 || !seen.insert(*identifier).second)
      continue;
    SavedColumn column;
    column.identifier = *identifier;
    boost::optional<int> const width = Base::jsonInt(Base::jsonMember(entry, "width"));
    // A width out of range stays 0 but the entry is still kept, so its place in the order counts:
    // a stored 5 restores the position and leaves the width alone.
    if (width && *width >= kSavedColumnMinimumWidth && *width <= kSavedColumnMaximumWidth)
      column.width = *width;
    columns.push_back(column);
  }
  return columns;
}

Json::Value valueFromSavedColumns(std::vector<SavedColumn> const& columns) {
  Json::Value value(Json::arrayValue);
  for (SavedColumn const& column : columns) {
    Json::Value entry(Json::objectValue);
    entry["identifier"] = column.identifier;
    // An unknown width is left out rather than written as 0; reading the entry back gives 0 again.
    if (column.width > 0) entry["width"] = column.width;
    value.append(entry);
  }
  return value;
}

std::vector<int> shownColumnOrder(std::vector<SavedColumn> const& saved,
                                  std::vector<std::string> const& identifiers,
                                  std::vector<int> const& presentOrder) {
  std::vector<int> order;
  for (SavedColumn const& column : saved) {
    int const logical = indexOf(identifiers, column.identifier);
    if (logical >= 0 && std::find(order.begin(), order.end(), logical) == order.end())
      order.push_back(logical);
  }
  // With identifiers a, b, c, only c saved and the present order 0, 1, 2, the result is 2, 0, 1:
  // unsaved columns follow without changing order among themselves.
  for (int logical : presentOrder)
    if (std::find(order.begin(), order.end(), logical) == order.end()) order.push_back(logical);
  return order;
}

void restoreColumnLayout(QHeaderView& header, std::vector<SavedColumn> const& saved,
                         std::vector<std::string> const& identifiers) {
  int const count = std::min(header.count(), static_cast<int>(identifiers.size()));
  std::vector<int> present;
  for (int visual = 0; visual < header.count(); ++visual) {
    int const logical = header.logicalIndex(visual);
    // Sections beyond the identifiers have no name to be saved under; they are left out here and
    // end up behind the named ones.
    if (logical < count) present.push_back(logical);
  }
  std::vector<int> const order = shownColumnOrder(saved, identifiers, present);
  // Filled from the left: the places before visual are already final, so the wanted section comes
  // from further right and the move shifts only those in between. The visual index is looked up
  // afresh each time because earlier moves change it.
  for (std::size_t visual = 0; visual < order.size(); ++visual) {
    int const from = header.visualIndex(order[visual]);
    if (from != static_cast<int>(visual)) header.moveSection(from, static_cast<int>(visual));
  }
  for (SavedColumn const& column : saved) {
    int const logical = indexOf(identifiers, column.identifier);
    // A hidden section keeps the width for when it shows again.
    if (column.width > 0 && logical < count) header.resizeSection(logical, column.width);
  }
}

std::vector<SavedColumn> captureColumnLayout(QHeaderView const& header,
                                             std::vector<std::string> const& identifiers,
                                             std::function<int(int)> const& hiddenWidth) {
  std::vector<SavedColumn> columns;
  for (int visual = 0; visual < header.count(); ++visual) {
    int const logical = header.logicalIndex(visual);
    if (logical < 0 || logical >= static_cast<int>(identifiers.size())) continue;
    SavedColumn column;
    column.identifier = identifiers[static_cast<std::size_t>(logical)];
    // Qt reports size 0 for a hidden section, so its width has to come from the callback; without
    // one it is recorded as 0, not known.
    column.width = header.isSectionHidden(logical) ? (hiddenWidth ? hiddenWidth(logical) : 0)
                                                   : header.sectionSize(logical);
    columns.push_back(column);
  }
  return columns;
}

}  // namespace Tulk
