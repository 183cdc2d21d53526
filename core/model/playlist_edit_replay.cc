#include "core/model/playlist_edit_replay.h"

#include <algorithm>
#include <set>

namespace Tulk {

void applyListEdit(std::vector<SongEntry>& list, JournalEntry const& edit) {
  if (edit.kind == JournalEntry::PlaylistAdd || edit.kind == JournalEntry::PlaylistCreate) {
    std::vector<std::string> const ids = edit.texts("entryIds");
    if (ids.size() != edit.texts("songIds").size()) return;
    for (std::size_t i = 0; i < ids.size() && i < edit.songs.size(); ++i)
      if (edit.songs[i]) list.push_back(SongEntry(edit.songs[i], ids[i]));
    return;
  }
  if (edit.kind == JournalEntry::PlaylistRemove) {
    std::vector<std::string> const ids = edit.texts("entryIds");
    std::set<std::string> const removed(ids.begin(), ids.end());
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&removed](SongEntry const& entry) {
                                return removed.count(entry.entryId()) != 0;
                              }),
               list.end());
    return;
  }
  if (edit.kind != JournalEntry::PlaylistMove) return;
  std::vector<std::string> const ids = edit.texts("entryIds");
  std::set<std::string> const moving(ids.begin(), ids.end());
  std::vector<SongEntry> moved, kept;
  for (SongEntry const& entry : list)
    (moving.count(entry.entryId()) != 0 ? moved : kept).push_back(entry);
  std::string const after = edit.text("after");
  std::string const before = edit.text("before");
  std::size_t at = kept.size();
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (!after.empty() && kept[i].entryId() == after) {
      at = i + 1;
      break;
    }
    if (after.empty() && !before.empty() && kept[i].entryId() == before) {
      at = i;
      break;
    }
  }
  kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(at), moved.begin(), moved.end());
  list.swap(kept);
}

std::vector<SongEntry> replayListEdits(std::vector<SongEntry> list,
                                       std::vector<JournalEntry> const& edits) {
  for (JournalEntry const& edit : edits) applyListEdit(list, edit);
  return list;
}

std::string replayName(std::string const& name, std::vector<JournalEntry> const& edits) {
  std::string shown = name;
  for (JournalEntry const& edit : edits)
    if (edit.kind == JournalEntry::PlaylistRename || edit.kind == JournalEntry::PlaylistCreate)
      shown = edit.text("name");
  return shown;
}

}  // namespace Tulk
