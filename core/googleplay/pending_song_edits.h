// Song field edits (ratings and tags) that the service has not taken yet.
// Each song has one edit: a later value of a field replaces the earlier
// one. While the account's store is open every edit is also one
// "SongEdit" record of it, written when the edit is made and removed when
// the service has taken it, so an edit outlives a quit and a restart and
// is sent again at the next start.
//
// Thread safety: every operation may be called from any thread.
#ifndef TULK_CORE_GOOGLEPLAY_PENDING_SONG_EDITS_H_
#define TULK_CORE_GOOGLEPLAY_PENDING_SONG_EDITS_H_

#include <json/json.h>

#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/weak_ptr.hpp>

#include "core/store/document.h"
#include "core/store/entity_description.h"

namespace Tulk {

class ModifiableSong;

struct SongEdit {
  std::string songId;
  std::map<std::string, std::string> strings;
  std::map<std::string, unsigned long long> numbers;

  bool operator==(SongEdit const& other) const {
    return songId == other.songId && strings == other.strings && numbers == other.numbers;
  }
};

class PendingSongEdits {
 public:
  // The records' entity: the song id as key, the fields as JSON text.
  static Base::EntityDescription entity();

  // Reads the edits the store holds (merged under those made before it
  // opened, which are written to it now) and keeps the store for later
  // edits.
  void attach(boost::shared_ptr<Base::Document> const& document,
              boost::weak_ptr<void const> const& owner);
  // Forgets the store (it is being closed); the edits stay in memory, and
  // their records in the store.
  void detach();

  void add(SongEdit const& edit);
  // Every edit waiting, in the order the songs were first edited.
  std::vector<SongEdit> all() const;
  bool empty() const;
  // The service has taken these: each field whose value is still the one
  // sent leaves its edit; an edit left without fields leaves the store.
  void taken(std::vector<SongEdit> const& sent);
  // Loads the song's waiting values over what the service said of it, so
  // that a fetch does not show an edit as undone while it waits.
  void applyTo(ModifiableSong& song) const;

  // The entry objects of a "modifyentries" request: "id" and the fields,
  // a number replacing a text of the same key.
  static Json::Value entries(std::vector<SongEdit> const& edits);

 private:
  // Called with _mutex held.
  void writeLocked(SongEdit const& edit);
  static std::string fieldsText(SongEdit const& edit);
  // Called with _mutex held: the song's edit, made empty when new.
  SongEdit& editOf(std::string const& songId);
  static SongEdit readFields(std::string const& songId, std::string const& text);

  mutable boost::mutex _mutex;
  std::map<std::string, SongEdit> _edits;
  // The song ids in the order of their first edit: sent in that order.
  std::vector<std::string> _order;
  boost::shared_ptr<Base::Document> _document;
  boost::weak_ptr<void const> _owner;
  // The records' handles, held while their edits wait: a handle of a live
  // owner deletes its record when it goes, as an edit taken should.
  std::map<std::string, boost::shared_ptr<Base::ManagedObject>> _records;
};

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_PENDING_SONG_EDITS_H_
