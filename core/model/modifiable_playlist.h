// A user playlist of a session that edits playlists on the service. Every
// edit goes to the service through the session's serial executor, in the
// order made: removals and moves change the local list at once, and the
// stored records of removed entries leave only once the service has taken
// the removal; additions appear (on the main thread) only when the service
// has answered one entry id per song; a rename changes the record first
// and then asks the session on the calling thread.
//
// A removal or move the service does not take is undone: the list goes
// back to the last order the service took (later edits made on top of it
// go too, and are not sent), and the session reports it.
//
// Made only through create. Thread safety: edits are made on the main
// thread; the song list and the record guard themselves.
#ifndef TULK_CORE_MODEL_MODIFIABLE_PLAYLIST_H_
#define TULK_CORE_MODEL_MODIFIABLE_PLAYLIST_H_

#include <atomic>

#include <boost/function.hpp>

#include "core/base/shared_from_this.h"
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

 private:
  friend class Base::SharedFromThis<ModifiablePlaylist>;
  ModifiablePlaylist(boost::shared_ptr<Base::ManagedObject> record,
                     boost::shared_ptr<SongManipulationSession> session);

  // Main thread: an edit of the list starts (before it changes the list)
  // and gives the generation it belongs to.
  int beginListEdit();
  // Main thread: the service took the edit (after: the list it left), or
  // did not, or it was not sent (its generation was undone meanwhile).
  void endListEdit(int generation, bool taken, std::vector<SongEntry> const& after,
                   std::string const& what);
  // Posts the request to the session's executor unless its generation has
  // been undone by then; afterwards endListEdit on the main thread.
  void sendListEdit(int generation, std::string const& what,
                    boost::function<bool(SongManipulationSession&)> const& request,
                    boost::function<void()> const& onTaken);

  boost::weak_ptr<SongManipulationSession> _session;
  // Main thread only: the list as the service last took it, while edits
  // are under way, and how many are.
  std::vector<SongEntry> _taken;
  int _editsUnderWay = 0;
  // Bumped by each undo: edits of an older generation are not sent.
  std::atomic<int> _generation{0};
  std::string _shareToken;
  bool _removable;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_MODIFIABLE_PLAYLIST_H_
