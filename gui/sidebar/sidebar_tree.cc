#include "gui/sidebar/sidebar_tree.h"

#include <algorithm>
#include <set>

namespace Tulk {

namespace {

bool contains(std::vector<PlaylistWrapperPtr> const& list, PlaylistWrapper const& wrapper) {
  return std::any_of(list.begin(), list.end(),
                     [&](PlaylistWrapperPtr const& item) { return item->isEqual(wrapper); });
}

// The first index in list of a wrapper equal to wrapper; list.size() if
// none.
std::size_t wantedIndex(std::vector<PlaylistWrapperPtr> const& list,
                        PlaylistWrapper const& wrapper) {
  for (std::size_t j = 0; j < list.size(); ++j)
    if (list[j]->isEqual(wrapper)) return j;
  return list.size();
}

// Which values make up a longest strictly increasing run, in the order
// given, of the values not left out (patience sorting).
std::vector<bool> longestIncreasingRun(std::vector<std::size_t> const& values,
                                       std::vector<bool> const& leftOut) {
  std::size_t const none = values.size();
  std::vector<std::size_t> tails;  // per run length, where the best such run ends
  std::vector<std::size_t> previous(values.size(), none);
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (leftOut[k]) continue;
    auto const at =
        std::lower_bound(tails.begin(), tails.end(), values[k],
                         [&](std::size_t end, std::size_t value) { return values[end] < value; });
    if (at != tails.begin()) previous[k] = *(at - 1);
    if (at == tails.end())
      tails.push_back(k);
    else
      *at = k;
  }
  std::vector<bool> run(values.size(), false);
  for (std::size_t k = tails.empty() ? none : tails.back(); k != none; k = previous[k])
    run[k] = true;
  return run;
}

}  // namespace

int SidebarTree::rowOfNode(std::size_t node) const {
  int row = 0;
  for (std::size_t i = 0; i < node && i < _nodes.size(); ++i)
    row += 1 + static_cast<int>(_nodes[i].children.size());
  return row;
}

int SidebarTree::findNode(std::string const& name) const {
  for (std::size_t i = 0; i < _nodes.size(); ++i)
    if (_nodes[i].name == name) return static_cast<int>(i);
  return -1;
}

void SidebarTree::insertNode(std::size_t at, TopNode const& node, Listener* listener) {
  if (listener) listener->beginInsertRow(rowOfNode(at));
  _nodes.insert(_nodes.begin() + static_cast<long>(at), node);
  if (listener) listener->endInsertRow();
}

void SidebarTree::insertCategory(std::string const& category,
                                 std::vector<std::string> const& wantedOrder, Listener* listener) {
  // Before the first shown header that the wanted order puts after it.
  auto const self = std::find(wantedOrder.begin(), wantedOrder.end(), category);
  std::size_t at = _nodes.size();
  for (std::size_t i = 0; i < _nodes.size() && self != wantedOrder.end(); ++i) {
    if (_nodes[i].spacer) continue;
    if (std::find(self + 1, wantedOrder.end(), _nodes[i].name) != wantedOrder.end()) {
      at = i;
      break;
    }
  }
  TopNode header;
  header.name = category;
  TopNode spacer;
  spacer.spacer = true;
  if (at == _nodes.size()) {
    if (!_nodes.empty()) insertNode(at++, spacer, listener);
    insertNode(at, header, listener);
  } else {
    // The spacer goes between it and the header it comes before.
    insertNode(at, spacer, listener);
    insertNode(at, header, listener);
  }
}

bool SidebarTree::placeInWantedOrder(std::size_t node, std::vector<PlaylistWrapperPtr> const& want,
                                     Listener* listener) {
  std::vector<PlaylistWrapperPtr>& children = _nodes[node].children;

  // Each row's wanted index; a row whose playlist has another name now
  // takes the new wrapper.
  std::vector<std::size_t> index(children.size());
  std::vector<bool> renamed(children.size(), false);
  for (std::size_t k = 0; k < children.size(); ++k) {
    index[k] = wantedIndex(want, *children[k]);
    if (index[k] < want.size() && want[index[k]]->name() != children[k]->name()) {
      children[k] = want[index[k]];
      renamed[k] = true;
    }
  }

  // The rows that stay put: the longest run already in wanted order. A
  // renamed row is never one of them, so that it is the row seen moving.
  std::vector<bool> const keep = longestIncreasingRun(index, renamed);
  std::vector<std::pair<std::size_t, PlaylistWrapperPtr>> target;
  std::set<PlaylistWrapper const*> toPlace;
  for (std::size_t k = 0; k < children.size(); ++k) {
    target.emplace_back(index[k], children[k]);
    if (!keep[k]) toPlace.insert(children[k].get());
  }
  std::stable_sort(target.begin(), target.end(),
                   [](auto const& a, auto const& b) { return a.first < b.first; });

  // One move per row to place, taken in wanted order: right after the row
  // that precedes it in the target. That row stays put or is placed
  // already, so every row ends where the target has it.
  auto indexIn = [](std::vector<PlaylistWrapperPtr> const& rows, PlaylistWrapperPtr const& row) {
    return static_cast<std::size_t>(std::find(rows.begin(), rows.end(), row) - rows.begin());
  };
  bool moved = false;
  for (std::size_t p = 0; p < target.size(); ++p) {
    PlaylistWrapperPtr const& row = target[p].second;
    if (!toPlace.count(row.get())) continue;
    std::size_t const from = indexIn(children, row);
    std::vector<PlaylistWrapperPtr> rest = children;
    rest.erase(rest.begin() + static_cast<long>(from));
    std::size_t const to = p == 0 ? 0 : indexIn(rest, target[p - 1].second) + 1;
    if (to == from) continue;
    int const headerRow = rowOfNode(node);
    if (listener)
      listener->beginMoveRow(headerRow + 1 + static_cast<int>(from),
                             headerRow + 1 + static_cast<int>(to));
    rest.insert(rest.begin() + static_cast<long>(to), row);
    children = rest;
    if (listener) listener->endMoveRow();
    moved = true;
  }
  return moved;
}

bool SidebarTree::update(Wanted const& wanted, Listener* listener) {
  bool changed = false;
  for (std::string const& category : wanted.categories) {
    if (findNode(category) < 0) {
      insertCategory(category, wanted.categories, listener);
      changed = true;
    }
    std::size_t const node = static_cast<std::size_t>(findNode(category));
    auto const found = wanted.playlists.find(category);
    std::vector<PlaylistWrapperPtr> const empty;
    std::vector<PlaylistWrapperPtr> const& want = found == wanted.playlists.end() ? empty : found->second;
    std::vector<PlaylistWrapperPtr> const& shown = _nodes[node].children;

    // Removals, last row first so that the earlier rows keep their numbers;
    // neighbouring rows go together.
    std::vector<int> gone;
    for (std::size_t k = 0; k < shown.size(); ++k)
      if (!contains(want, *shown[k])) gone.push_back(static_cast<int>(k));
    while (!gone.empty()) {
      int last = gone.back();
      int first = last;
      gone.pop_back();
      while (!gone.empty() && gone.back() == first - 1) {
        first = gone.back();
        gone.pop_back();
      }
      int const headerRow = rowOfNode(node);
      if (listener) listener->beginRemoveRows(headerRow + 1 + first, headerRow + 1 + last);
      auto& children = _nodes[node].children;
      children.erase(children.begin() + first, children.begin() + last + 1);
      if (listener) listener->endRemoveRows();
      changed = true;
    }

    if (placeInWantedOrder(node, want, listener)) changed = true;

    // Insertions, walking the wanted list beside the rows, now in its
    // order: a playlist not shown goes where the walk is. A playlist the
    // list holds twice gets one row.
    auto& children = _nodes[node].children;
    std::size_t at = 0;
    for (PlaylistWrapperPtr const& playlist : want) {
      if (at < children.size() && children[at]->isEqual(*playlist)) {
        ++at;
        continue;
      }
      if (contains(children, *playlist)) continue;
      if (listener) listener->beginInsertRow(rowOfNode(node) + 1 + static_cast<int>(at));
      children.insert(children.begin() + static_cast<long>(at), playlist);
      if (listener) listener->endInsertRow();
      ++at;
      changed = true;
    }
  }

  // Categories no longer wanted, with the spacer before each.
  std::vector<std::string> stale;
  for (TopNode const& node : _nodes) {
    if (node.spacer || node.name.empty()) continue;
    if (std::find(wanted.categories.begin(), wanted.categories.end(), node.name) ==
        wanted.categories.end())
      stale.push_back(node.name);
  }
  for (std::string const& name : stale) {
    int const node = findNode(name);
    if (node < 0) continue;
    int first = rowOfNode(static_cast<std::size_t>(node));
    int const last = first + static_cast<int>(_nodes[static_cast<std::size_t>(node)].children.size());
    bool const spacerBefore = node > 0 && _nodes[static_cast<std::size_t>(node) - 1].spacer;
    if (spacerBefore) --first;
    if (listener) listener->beginRemoveRows(first, last);
    _nodes.erase(_nodes.begin() + node - (spacerBefore ? 1 : 0), _nodes.begin() + node + 1);
    if (listener) listener->endRemoveRows();
    changed = true;
  }
  return changed;
}

int SidebarTree::rowCount() const { return rowOfNode(_nodes.size()); }

SidebarTree::RowObject SidebarTree::object(int row) const {
  RowObject result;
  if (row < 0) return result;
  int at = 0;
  for (TopNode const& node : _nodes) {
    if (row == at) {
      result.kind = node.spacer ? Spacer : Header;
      result.name = node.name;
      return result;
    }
    int const child = row - at - 1;
    if (child < static_cast<int>(node.children.size())) {
      result.kind = Playlist;
      result.playlist = node.children[static_cast<std::size_t>(child)];
      result.name = result.playlist->name();
      return result;
    }
    at += 1 + static_cast<int>(node.children.size());
  }
  return result;
}

SidebarTree::Kind SidebarTree::kind(int row) const { return object(row).kind; }

PlaylistWrapperPtr SidebarTree::playlist(int row) const { return object(row).playlist; }

int SidebarTree::rowForPlaylist(PlaylistWrapper const& playlist) const {
  int at = 0;
  for (TopNode const& node : _nodes) {
    for (std::size_t i = 0; i < node.children.size(); ++i)
      if (node.children[i]->isEqual(playlist)) return at + 1 + static_cast<int>(i);
    at += 1 + static_cast<int>(node.children.size());
  }
  return -1;
}

int SidebarTree::rowForObject(RowObject const& object) const {
  if (object.kind == Playlist && object.playlist) return rowForPlaylist(*object.playlist);
  if (object.kind != Header && object.kind != Spacer) return -1;
  int at = 0;
  for (TopNode const& node : _nodes) {
    if (node.name == object.name) return at;
    at += 1 + static_cast<int>(node.children.size());
  }
  return -1;
}

}  // namespace Tulk
