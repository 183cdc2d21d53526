// A user playlist of a session that edits playlists on the service.
//
// It shows what the service last gave (its base: the entries and name the
// session hands it from the store or a fetch) with the playlist's waiting
// edits of the account's journal applied in order. An edit is handed to
// the session, which keeps it in the journal, before the list shows it:
// removals, moves, new names and songs added show at once, songs added
// under stand-in entry ids until the service gives theirs. When the service takes an edit, the
// base takes it too; when it refuses one, the edit leaves the journal and
// the list shows the base with the edits after it.
//
// Made only through create. Thread safety: edits are made on the main
// thread; the base may be set from any thread (the session's fetches); a
// mutex keeps the list in step with base and journal.
#ifndef TULK_CORE_MODEL_MODIFIABLE_PLAYLIST_H_
#define TULK_CORE_MODEL_MODIFIABLE_PLAYLIST_H_

#include <map>

#include <boost/thread/recursive_mutex.hpp>

#include "core/base/shared_from_this.h"
#include "core/model/journal_entry.h"
#include "core/model/stored_playlist.h"

namespace Tulk {

class SongManipulationSession;

class ModifiablePlaylist : public StoredPlaylist {
 public:
  static boost::shared_ptr<ModifiablePlaylist> create(
      boost::shared_ptr<Base::ManagedObject> record,
      boost::shared_ptr<SongManipulationSession> session);

  void setName(std::string const& name) override;
  bool isRemovable() override { return _removable; }
  void remove() override;
  void addSongs(std::vector<boost::shared_ptr<ISong>> const& songs) override;
  void removeSongs(std::vector<SongEntry> const& entries) override;
  bool moveSongs(std::vector<SongEntry> const& moved, SongEntry const& after,
                 SongEntry const& before) override;

  void setShareToken(std::string const& token) { _shareToken = token; }

  // What the service gave: the list and the name shown are these with the
  // waiting edits applied.
  void setServiceEntries(std::vector<SongEntry> const& entries);
  void setServiceName(std::string const& name);
  // The service took the edit (added: the entries it gave for songs
  // added): the base takes it. Call after the edit left the journal.
  void editTaken(JournalEntry const& edit, std::vector<SongEntry> const& added);
  // Shows the base with the waiting edits again (an edit left the journal
  // unapplied).
  void refreshView();
  // The list as the service last gave it, as far as this run knows.
  std::vector<SongEntry> serviceEntries() const;
  // The entries read from the store in the order the service last gave
  // them, which the playlist's record keeps (the store gives them in key
  // order).
  static std::vector<SongEntry> inStoredOrder(Base::ManagedObject const& record,
                                              std::vector<SongEntry> entries);

 private:
  friend class Base::SharedFromThis<ModifiablePlaylist>;
  ModifiablePlaylist(boost::shared_ptr<Base::ManagedObject> record,
                     boost::shared_ptr<SongManipulationSession> session);

  // Called with _viewMutex held.
  void refreshViewLocked();
  // Stores the name and has the session sort its playlists again.
  void showName(std::string const& name);
  // Writes the base's order to the record, for inStoredOrder.
  void keepBaseOrderLocked();
  static char const kEntryOrderKey[];
  std::vector<JournalEntry> waitingEdits() const;
  // The entry as the list now names it: rows shown under a stand-in id
  // just before the service's answer gave them theirs still name them.
  SongEntry withGivenIdLocked(SongEntry const& entry) const;
  std::vector<SongEntry> withGivenIdsLocked(std::vector<SongEntry> const& entries) const;

  boost::weak_ptr<SongManipulationSession> _session;
  // Recursive: a session without a journal may settle an edit while the
  // playlist hands it over.
  mutable boost::recursive_mutex _viewMutex;
  std::vector<SongEntry> _base;
  std::string _baseName;
  bool _baseNameKnown = false;
  // Stand-in entry id to the one the service gave, for added songs taken.
  std::map<std::string, std::string> _givenEntryIds;
  std::string _shareToken;
  bool _removable;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_MODIFIABLE_PLAYLIST_H_
