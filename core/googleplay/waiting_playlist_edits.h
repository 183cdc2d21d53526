// Which of the account's playlists the window shows while edits of them
// wait in the journal: the one rule that every path filling or changing
// the session's playlist table follows (a start from the store, a fetch,
// a deletion, an answer taken or refused).
//
// - A playlist whose deletion waits is kept aside, out of sight, until the
//   service answers; taken, it leaves for good, refused, it comes back. A
//   deletion outranks every other rule.
// - A new playlist whose creation waits is shown under its stand-in id,
//   though no fetch lists it.
// - Any other stand-in id belongs to no playlist: its creation was
//   answered (the playlist shows under the id the service gave) or
//   refused.
// - A creation taken in a session that could no longer show it (answered)
//   keeps its stand-in until a session shows it under the id given; the
//   entries after it name that id already, so a deletion of the id keeps
//   the stand-in aside too.
//
// Built from the journal's entries at one moment (EditJournal::entries):
// it does not follow the journal, so the caller builds it in the same
// step that reads or changes the tables, after the journal changed.
//
// Thread safety: a value, read-only once built. The tables it arranges are
// the caller's to guard (the session's data executor).
#ifndef TULK_CORE_GOOGLEPLAY_WAITING_PLAYLIST_EDITS_H_
#define TULK_CORE_GOOGLEPLAY_WAITING_PLAYLIST_EDITS_H_

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/model/journal_entry.h"

namespace Tulk {

class IPlaylist;

// Playlists by id.
typedef std::unordered_map<std::string, boost::shared_ptr<IPlaylist>> PlaylistTable;

class WaitingPlaylistEdits {
 public:
  explicit WaitingPlaylistEdits(std::vector<JournalEntry> const& entries);

  enum Place {
    Shown,
    KeptAside,
    // A stand-in of no waiting creation: neither shown nor kept, its
    // stored record leaves too.
    Gone,
  };
  // Where the playlist of that id belongs, whether the service or the
  // store gave it or the window shows it.
  Place placeOf(std::string const& id) const;
  // Whether its creation waits: shown though the service lists it not.
  bool beingMade(std::string const& id) const;
  // The stand-in ids of every playlist being made.
  std::set<std::string> const& beingMade() const { return _creating; }

  // A listing (the service's playlists, none of them kept aside) takes
  // the place of what shown held: shown becomes listed, with the
  // playlists of the former shown whose creation waits; then arrange.
  void show(PlaylistTable listed, PlaylistTable& shown, PlaylistTable& aside) const;
  // Each playlist of shown whose deletion waits moves aside (over one
  // kept there under its id). Stand-ins that belong to no playlist stay
  // where they are: one may be on its way to the id given (takeGone).
  void arrange(PlaylistTable& shown, PlaylistTable& aside) const;
  // Takes the stand-ins that belong to no playlist out of both tables;
  // their records are the caller's to remove. Only where no answer is
  // half shown (the sender's own steps).
  std::vector<boost::shared_ptr<IPlaylist>> takeGone(PlaylistTable& shown,
                                                     PlaylistTable& aside) const;
  // The playlist kept aside under id, out of aside, once its deletion
  // waits no more (the service answered it: the caller drops it, or shows
  // it again); none while it waits or when none is kept.
  boost::shared_ptr<IPlaylist> takeSettled(std::string const& id, PlaylistTable& aside) const;
  // Puts a playlist now known under id where placeOf says (shown or
  // aside); false, changing nothing, for a stand-in that belongs to no
  // playlist or when that table holds one under the id already (it stays
  // the one shown).
  bool place(std::string const& id, boost::shared_ptr<IPlaylist> const& playlist,
             PlaylistTable& shown, PlaylistTable& aside) const;

 private:
  std::set<std::string> _deleting;
  std::set<std::string> _creating;
};

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_WAITING_PLAYLIST_EDITS_H_
