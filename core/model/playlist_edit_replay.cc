/*
 * Replays journal edits on a copy of a playlist's entries and name, and prepares the anchors of a
 * new move so that the replay can place it. Entries are matched by entry id, not by song, so the
 * same song may stand in a list more than once. replayListEdits runs applyListEdit for each edit
 * in turn, and replayName goes through the same edits for the name alone.
 */
#include "core/model/playlist_edit_replay.h"

#include <algorithm>
#include <map>
#include <set>

namespace Tulk {

void applyListEdit(std::vector<SongEntry>& list, JournalEntry const& edit) {
  if (edit.kind == JournalEntry::PlaylistAdd || edit.kind == JournalEntry::PlaylistCreate) {
    std::vector<std::string> const ids = edit.texts("entryIds");
    // Entry ids and songs are paired by index, so lists of unequal length drop the whole edit
    // instead of pairing wrongly.
    if (ids.size() != edit.texts("songIds").size()) return;
    // Answered: under the ids given, and not again where the list holds
    // them already (the store took the answer before the entry left it).
    std::map<std::string, std::string> const given = edit.answered()
        ? edit.givenIds() : std::map<std::string, std::string>();
    // Filled only for an answered edit with given ids; otherwise it stays empty and the additions
    // are appended without a duplicate check.
    std::set<std::string> held;
    if (!given.empty())
      for (SongEntry const& entry : list) held.insert(entry.entryId());
    for (std::size_t i = 0; i < ids.size() && i < edit.songs.size(); ++i) {
      if (!edit.songs[i]) continue;
      auto const id = given.find(ids[i]);
      // With ids t1 and t2, given ids t1 to s9, and s9 already in the list: t1 becomes s9 and is
      // skipped, while t2 has no given id and is appended as t2.
      std::string const shown = id != given.end() && !id->second.empty() ? id->second : ids[i];
      if (held.count(shown) == 0) list.push_back(SongEntry(edit.songs[i], shown));
    }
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
  // Splitting in list order keeps the relative order of both parts; moved ids that the list lacks
  // simply add nothing to the block.
  for (SongEntry const& entry : list)
    (moving.count(entry.entryId()) != 0 ? moved : kept).push_back(entry);
  std::string const after = edit.text("after");
  std::string const before = edit.text("before");
  std::size_t at = kept.size();
  // Positions count among the staying entries only. For A B C D with B and D moving after A, kept
  // is A C, at becomes 1, and the result is A B D C.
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

MoveAnchors resolveMoveAnchors(std::vector<SongEntry> const& list,
                               std::vector<SongEntry> const& moved, SongEntry const& after,
                               SongEntry const& before) {
  std::set<std::string> movedIds;
  for (SongEntry const& entry : moved) movedIds.insert(entry.entryId());
  auto const isMoved = [&movedIds](SongEntry const& entry) {
    return movedIds.count(entry.entryId()) != 0;
  };
  MoveAnchors const given{after, before};
  // Rewriting is needed only if an anchor is itself moving, since applyListEdit searches for
  // anchors after taking the moved entries out.
  if (!(after.valid() && isMoved(after)) && !(before.valid() && isMoved(before))) return given;
  // The anchor the list goes by: after when it has a song, else before.
  bool const useAfter = after.valid();
  std::string const& anchorId = useAfter ? after.entryId() : before.entryId();
  auto const found = std::find_if(list.begin(), list.end(), [&anchorId](SongEntry const& entry) {
    return entry.entryId() == anchorId;
  });
  // Not in the list: the move is refused as given.
  if (found == list.end()) return given;
  // Example: in A B C D with B and C moving after C, at steps back from 2 to 0 (A) and then up to
  // 1. The scans below skip B and C and yield A as after and D as before. If nothing stays in
  // front, at ends at 0 and after remains empty.
  std::ptrdiff_t at = found - list.begin();
  std::ptrdiff_t const end = static_cast<std::ptrdiff_t>(list.size());
  if (useAfter) {
    while (at >= 0 && isMoved(list[static_cast<std::size_t>(at)])) --at;
    ++at;  // the block goes behind it
  } else {
    while (at < end && isMoved(list[static_cast<std::size_t>(at)])) ++at;
  }
  // The staying entries on either side of position at.
  MoveAnchors resolved;
  for (std::ptrdiff_t i = at - 1; i >= 0; --i) {
    if (isMoved(list[static_cast<std::size_t>(i)])) continue;
    resolved.after = list[static_cast<std::size_t>(i)];
    break;
  }
  for (std::ptrdiff_t i = at; i < end; ++i) {
    if (isMoved(list[static_cast<std::size_t>(i)])) continue;
    resolved.before = list[static_cast<std::size_t>(i)];
    break;
  }
  return resolved;
}

std::vector<SongEntry> replayListEdits(std::vector<SongEntry> list,
                                       std::vector<JournalEntry> const& edits) {
  // Order matters: a later move or removal may name an entry that an earlier addition put in the
  // list.
  for (JournalEntry const& edit : edits) applyListEdit(list, edit);
  return list;
}

std::string replayName(std::string const& name, std::vector<JournalEntry> const& edits) {
  std::string shown = name;
  // Each match overwrites the one before, so the last rename or creation wins.
  for (JournalEntry const& edit : edits)
    if (edit.kind == JournalEntry::PlaylistRename || edit.kind == JournalEntry::PlaylistCreate)
      shown = edit.text("name");
  return shown;
}

}  // namespace Tulk
