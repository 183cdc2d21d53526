/*
 * Reduces the journal's entries to two id sets, playlists being deleted and playlists being
 * created, and sorts the caller's shown and aside tables by them. The sets are filled once, in the
 * constructor. After that each table operation asks placeOf or beingMade, so the order of the
 * checks in placeOf decides where a playlist goes.
 */
#include "core/googleplay/waiting_playlist_edits.h"

#include <map>

namespace Tulk {

WaitingPlaylistEdits::WaitingPlaylistEdits(std::vector<JournalEntry> const& entries) {
  for (JournalEntry const& entry : entries) {
    std::string const id = entry.playlistId();
    if (id.empty()) continue;  // kept by an earlier version: no stand-in
    if (entry.kind == JournalEntry::PlaylistDelete) _deleting.insert(id);
    if (entry.kind == JournalEntry::PlaylistCreate) _creating.insert(id);
  }
  // The entries after an answered creation name the id the service gave,
  // while its playlist is known under the stand-in still.
  for (JournalEntry const& entry : entries) {
    if (entry.kind != JournalEntry::PlaylistCreate || !entry.answered()) continue;
    std::map<std::string, std::string> const given = entry.givenIds();
    auto const made = given.find(entry.playlistId());
    if (made != given.end() && !made->second.empty() && _deleting.count(made->second) != 0)
      _deleting.insert(entry.playlistId());
  }
}

WaitingPlaylistEdits::Place WaitingPlaylistEdits::placeOf(std::string const& id) const {
  // A deletion first: out of sight from the moment it is made, whatever
  // else is still to be settled of the playlist.
  if (_deleting.count(id) != 0) return KeptAside;
  if (JournalEntry::isWaitingId(id) && !beingMade(id)) return Gone;
  return Shown;
}

bool WaitingPlaylistEdits::beingMade(std::string const& id) const {
  return _creating.count(id) != 0;
}

void WaitingPlaylistEdits::show(PlaylistTable listed, PlaylistTable& shown,
                                PlaylistTable& aside) const {
  // insert does not overwrite, so a playlist in the new listing wins over a former one with the
  // same id.
  for (auto const& former : shown)
    if (beingMade(former.first)) listed.insert(former);
  shown = std::move(listed);
  arrange(shown, aside);
}

void WaitingPlaylistEdits::arrange(PlaylistTable& shown, PlaylistTable& aside) const {
  for (auto it = shown.begin(); it != shown.end();) {
    if (placeOf(it->first) != KeptAside) {
      ++it;
      continue;
    }
    // The copy reads through the iterator, so it must come before erase, which invalidates it and
    // returns the next one.
    aside[it->first] = it->second;
    it = shown.erase(it);
  }
}

std::vector<boost::shared_ptr<IPlaylist>> WaitingPlaylistEdits::takeGone(
    PlaylistTable& shown, PlaylistTable& aside) const {
  std::vector<boost::shared_ptr<IPlaylist>> gone;
  for (PlaylistTable* table : {&shown, &aside}) {
    for (auto it = table->begin(); it != table->end();) {
      if (placeOf(it->first) != Gone) {
        ++it;
        continue;
      }
      gone.push_back(it->second);
      it = table->erase(it);
    }
  }
  return gone;
}

boost::shared_ptr<IPlaylist> WaitingPlaylistEdits::takeSettled(std::string const& id,
                                                               PlaylistTable& aside) const {
  if (placeOf(id) == KeptAside) return boost::shared_ptr<IPlaylist>();
  auto const kept = aside.find(id);
  if (kept == aside.end()) return boost::shared_ptr<IPlaylist>();
  boost::shared_ptr<IPlaylist> const playlist = kept->second;
  aside.erase(kept);
  return playlist;
}

bool WaitingPlaylistEdits::place(std::string const& id,
                                 boost::shared_ptr<IPlaylist> const& playlist,
                                 PlaylistTable& shown, PlaylistTable& aside) const {
  switch (placeOf(id)) {
    case Shown:
      // Unlike arrange, insert keeps an existing entry; its second value tells whether the
      // playlist went in.
      return shown.insert(std::make_pair(id, playlist)).second;
    case KeptAside:
      return aside.insert(std::make_pair(id, playlist)).second;
    case Gone:
      break;
  }
  return false;
}

}  // namespace Tulk
