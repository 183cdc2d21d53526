#include "core/model/edit_journal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

#include "core/base/json_parser.h"
#include "core/base/json_read.h"
#include "core/model/account_name.h"
#include "core/store/managed_object.h"

namespace Tulk {

namespace {

char const kEntry[] = "entry";

boost::mutex& registryMutex() {
  static boost::mutex mutex;
  return mutex;
}

// Journals live as long as the process: a late answer of a session long
// gone still finds its account's journal.
std::map<std::string, boost::shared_ptr<EditJournal>>& registry() {
  static std::map<std::string, boost::shared_ptr<EditJournal>> journals;
  return journals;
}

// The registry's key of a store: its file name is the account's, and an
// account is one whatever the letter case of its name.
std::string storeKey(std::string const& path) {
  std::string::size_type const slash = path.rfind('/');
  std::string::size_type const name = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, name) + accountKey(path.substr(name));
}

// The stored records are written without an owner, so that letting go of
// a handle never deletes one: only settle does, explicitly.
boost::weak_ptr<void const> const kNoOwner;

// A waiting song edit of the earlier form: {"strings": {...}, "numbers": {...}}.
boost::optional<JournalEntry> legacySongEdit(std::string const& songId, std::string const& text) {
  Json::Value fields;
  if (songId.empty() || !Base::parseJson(text, &fields) || !fields.isObject()) return boost::none;
  std::map<std::string, std::string> strings;
  std::map<std::string, unsigned long long> numbers;
  Json::Value const& texts = Base::jsonMember(fields, "strings");
  if (texts.isObject())
    for (std::string const& key : texts.getMemberNames())
      if (boost::optional<std::string> value = Base::jsonString(Base::jsonMember(texts, key)))
        strings[key] = *value;
  Json::Value const& counts = Base::jsonMember(fields, "numbers");
  if (counts.isObject())
    for (std::string const& key : counts.getMemberNames())
      if (boost::optional<std::uint64_t> value = Base::jsonUint64(Base::jsonMember(counts, key)))
        numbers[key] = *value;
  if (strings.empty() && numbers.empty()) return boost::none;
  return JournalEntry::songFields({songId}, strings, numbers);
}

// Removes the record now rather than with the next sweep.
void removeStored(Base::Document& document, boost::shared_ptr<Base::ManagedObject> const& record) {
  if (record) document.removeRecordNow(record->entity(), *record->values());
}

}  // namespace

Base::EntityDescription EditJournal::entity() {
  Base::AttributeDescription id("id", Base::AttributeDescription::StringType);
  id.setKey(true);
  Base::AttributeDescription entry(kEntry, Base::AttributeDescription::StringType);
  return Base::EntityDescription("JournalEntry", {id, entry}, {});
}

Base::EntityDescription EditJournal::legacySongEditEntity() {
  Base::AttributeDescription id("id", Base::AttributeDescription::StringType);
  id.setKey(true);
  Base::AttributeDescription fields("fields", Base::AttributeDescription::StringType);
  return Base::EntityDescription("SongEdit", {id, fields}, {});
}

boost::shared_ptr<EditJournal> EditJournal::forStore(std::string const& path,
                                                     std::string const& account) {
  boost::lock_guard<boost::mutex> lock(registryMutex());
  boost::shared_ptr<EditJournal>& journal = registry()[storeKey(path)];
  if (!journal) journal.reset(new EditJournal(account));
  return journal;
}

boost::shared_ptr<EditJournal> EditJournal::unattached() {
  return boost::shared_ptr<EditJournal>(new EditJournal(std::string()));
}

void EditJournal::forgetAllForTests() {
  boost::lock_guard<boost::mutex> lock(registryMutex());
  registry().clear();
}

EditJournal::EditJournal(std::string const& account) : _account(account) {}

std::string EditJournal::keyOf(std::uint64_t sequence) {
  char key[24];
  std::snprintf(key, sizeof key, "%020llu", static_cast<unsigned long long>(sequence));
  return key;
}

void EditJournal::attach(boost::shared_ptr<Base::Document> const& document) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  if (!document || !document->isOpen()) return;
  _document = document;
  Base::Document::Objects const records =
      document->fetch(entity(), Base::DbPredicate(), kNoOwner);
  if (_readOnce) {
    bringStoreInLineLocked(records);
    return;
  }
  _readOnce = true;
  // Entries made before any store was attached follow the stored ones.
  std::vector<JournalEntry> const madeBefore = _entries;
  _entries.clear();
  for (auto const& record : records) {
    std::string const key = record->valueForKey("id").toString();
    char* end = nullptr;
    unsigned long long const sequence = std::strtoull(key.c_str(), &end, 10);
    boost::optional<JournalEntry> entry =
        JournalEntry::fromStoredText(record->valueForKey(kEntry).toString());
    if (key.empty() || *end != '\0' || sequence == 0 || !entry) {
      // Unreadable: it can never be sent, and must not block the others.
      removeStored(*document, record);
      continue;
    }
    entry->sequence = sequence;
    _entries.push_back(*entry);
    _nextSequence = std::max<std::uint64_t>(_nextSequence, sequence + 1);
  }
  std::sort(_entries.begin(), _entries.end(),
            [](JournalEntry const& a, JournalEntry const& b) { return a.sequence < b.sequence; });
  // Answered before the process ended: entries made from now on, and the
  // window's lookups by stand-in, take the ids given.
  for (JournalEntry const& entry : _entries)
    if (entry.answered())
      for (auto const& id : entry.givenIds()) _given[id.first] = id.second;
  for (auto const& record : document->fetch(legacySongEditEntity(), Base::DbPredicate(), kNoOwner)) {
    boost::optional<JournalEntry> entry = legacySongEdit(
        record->valueForKey("id").toString(), record->valueForKey("fields").toString());
    if (entry) {
      entry->sequence = _nextSequence++;
      _entries.push_back(*entry);
      writeLocked(*entry);
    }
    removeStored(*document, record);
  }
  for (JournalEntry entry : madeBefore) {
    entry.sequence = _nextSequence++;
    _entries.push_back(entry);
    writeLocked(entry);
  }
}

void EditJournal::bringStoreInLineLocked(Base::Document::Objects const& records) {
  boost::shared_ptr<Base::Document> const document = _document.lock();
  if (!document) return;
  std::set<std::uint64_t> waiting;
  for (JournalEntry const& entry : _entries) waiting.insert(entry.sequence);
  for (auto const& record : records) {
    std::string const key = record->valueForKey("id").toString();
    unsigned long long const sequence = std::strtoull(key.c_str(), nullptr, 10);
    // Settled while no store was attached.
    if (waiting.count(sequence) == 0) removeStored(*document, record);
  }
  // Also those kept: an entry may have changed while detached (ids given,
  // marked answered).
  for (JournalEntry const& entry : _entries) writeLocked(entry);
}

void EditJournal::detach(boost::shared_ptr<Base::Document> const& document) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  if (document != _document.lock()) return;
  _document.reset();
  // Their entries left: the next attach removes them from the store.
  _answeredRecords.clear();
}

bool EditJournal::isKept() const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  boost::shared_ptr<Base::Document> const document = _document.lock();
  return document && document->isOpen() && !document->writesRefused();
}

std::uint64_t EditJournal::append(JournalEntry entry) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  renameIdsLocked(entry);
  entry.sequence = _nextSequence++;
  _entries.push_back(entry);
  writeLocked(entry);
  return entry.sequence;
}

void EditJournal::adopt(EditJournal& other) {
  if (&other == this) return;
  std::vector<JournalEntry> taken;
  {
    boost::lock_guard<boost::mutex> lock(other._mutex);
    taken.swap(other._entries);
  }
  for (JournalEntry& entry : taken) append(entry);
}

void EditJournal::adoptStore(Base::Document& other, std::string const& otherName) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  boost::shared_ptr<Base::Document> const document = _document.lock();
  if (!document || !document->isOpen() || document->writesRefused() || !other.isOpen()) return;
  // Taken before, by a process killed before the other store lost them.
  std::set<std::string> taken;
  for (JournalEntry const& entry : _entries)
    if (!entry.adoptedFrom.empty()) taken.insert(entry.adoptedFrom);
  // In record-key order, which is the order they were made in.
  Base::Document::Objects const records = other.fetch(entity(), Base::DbPredicate(), kNoOwner);
  Base::Document::Objects const legacy =
      other.fetch(legacySongEditEntity(), Base::DbPredicate(), kNoOwner);
  std::vector<JournalEntry> adopted;
  auto const take = [&](boost::optional<JournalEntry> entry, char const* kind,
                        boost::shared_ptr<Base::ManagedObject> const& record) {
    if (!entry) return;
    entry->adoptedFrom = otherName + "/" + kind + "/" + record->valueForKey("id").toString();
    if (taken.count(entry->adoptedFrom) == 0) adopted.push_back(*entry);
  };
  for (auto const& record : records)
    take(JournalEntry::fromStoredText(record->valueForKey(kEntry).toString()), "entry", record);
  for (auto const& record : legacy)
    take(legacySongEdit(record->valueForKey("id").toString(),
                        record->valueForKey("fields").toString()),
         "song", record);
  std::size_t const before = _entries.size();
  for (JournalEntry& entry : adopted) {
    renameIdsLocked(entry);
    entry.sequence = _nextSequence++;
    _entries.push_back(entry);
    writeLocked(entry);
  }
  if (document->writesRefused()) {
    // Not kept here: the other store keeps them; the writes still waiting
    // in the document are undone by the removals that follow them.
    for (std::size_t i = before; i < _entries.size(); ++i) removeRecordLocked(_entries[i].sequence);
    _entries.resize(before);
    return;
  }
  // Unreadable ones too: they can never be sent.
  for (auto const& record : records) removeStored(other, record);
  for (auto const& record : legacy) removeStored(other, record);
}

std::vector<JournalEntry> EditJournal::entries() const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _entries;
}

std::vector<JournalEntry> EditJournal::entriesForPlaylist(std::string const& playlistId) const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  // A playlist that still goes by a stand-in the service has given an id
  // for (it is taking that id now): its entries name the id given.
  auto const given = _given.find(playlistId);
  std::string const now = given != _given.end() ? given->second : std::string();
  std::vector<JournalEntry> found;
  for (JournalEntry const& entry : _entries) {
    if (!entry.isPlaylistEdit()) continue;
    std::string const named = entry.playlistId();
    if (named == playlistId || (!now.empty() && named == now)) found.push_back(entry);
  }
  return found;
}

bool EditJournal::empty() const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _entries.empty();
}

std::size_t EditJournal::size() const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _entries.size();
}

boost::optional<JournalEntry> EditJournal::beginSend(void const* sender) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  if (_entries.empty()) return boost::none;
  if (_sender && _sender != sender) return boost::none;
  _sender = sender;
  return _entries.front();
}

std::vector<JournalEntry>::iterator EditJournal::entryLocked(std::uint64_t sequence) {
  return std::find_if(_entries.begin(), _entries.end(),
                      [sequence](JournalEntry const& entry) { return entry.sequence == sequence; });
}

void EditJournal::endSend(void const* sender) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  if (_sender != sender) return;
  _sender = nullptr;
  _senderEnded.notify_all();
}

void EditJournal::waitWhileSending(void const* sender) {
  boost::unique_lock<boost::mutex> lock(_mutex);
  while (_sender == sender) _senderEnded.wait(lock);
}

void EditJournal::settle(std::uint64_t sequence, bool taken, void const* settler) {
  JournalEntry settled;
  Settled listener;
  boost::shared_ptr<Base::Document> document;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    document = _document.lock();
  }
  // What the edit changed in the records (a song's fields, a playlist's
  // name) goes before its entry: a start after a kill in between would
  // show neither. Without the lock: the flush waits for the store's queue,
  // and an edit made in the window meanwhile must not.
  if (document && document->isOpen()) document->flush();
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    auto const found = entryLocked(sequence);
    if (found == _entries.end()) return;
    settled = *found;
    _entries.erase(found);
    removeRecordLocked(sequence);
    if (_listenerHolder != settler) listener = _listener;
  }
  if (listener) listener(settled, taken);
}

void EditJournal::settleTaken(std::uint64_t sequence,
                              std::map<std::string, std::string> const& given,
                              void const* settler) {
  JournalEntry settled;
  Settled listener;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    auto const found = entryLocked(sequence);
    if (found == _entries.end()) return;
    if (!found->answered()) found->markAnswered(given);
    // Written before the settler's writes of the answer: a start after a
    // kill in between shows the edit from this record.
    writeLocked(*found);
    settled = *found;
    _entries.erase(found);
    if (_document.lock()) _answeredRecords.insert(sequence);
    for (auto const& id : given) _given[id.first] = id.second;
    for (JournalEntry& entry : _entries)
      if (renameIdsLocked(entry)) writeLocked(entry);
    if (_listenerHolder != settler) listener = _listener;
  }
  if (listener) listener(settled, true);
}

void EditJournal::removeAnsweredRecord(std::uint64_t sequence) {
  boost::shared_ptr<Base::Document> document;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    if (_answeredRecords.count(sequence) == 0) return;
    document = _document.lock();
  }
  // The answer's changes the document holds go first. Without the lock,
  // as settle's flush.
  if (document && document->isOpen()) document->flush();
  boost::lock_guard<boost::mutex> lock(_mutex);
  if (_answeredRecords.erase(sequence) != 0) removeRecordLocked(sequence);
}

void EditJournal::rewrite(std::uint64_t sequence, Json::Value const& args) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  for (JournalEntry& entry : _entries) {
    if (entry.sequence != sequence) continue;
    entry.args = args;
    writeLocked(entry);
    return;
  }
}

bool EditJournal::rewriteKept(std::uint64_t sequence, Json::Value const& args) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  auto const found = entryLocked(sequence);
  if (found == _entries.end()) return false;
  boost::shared_ptr<Base::Document> const document = _document.lock();
  if (!document || !document->isOpen()) {
    found->args = args;
    return true;
  }
  Json::Value const before = found->args;
  found->args = args;
  if (writeLocked(*found)) return true;
  // The record waiting in the document goes back to what the database
  // holds, so that a write taken later does not bring the new form in
  // after all.
  found->args = before;
  writeLocked(*found);
  return false;
}

void EditJournal::markAnswered(std::uint64_t sequence,
                               std::map<std::string, std::string> const& given,
                               void const* settler) {
  JournalEntry marked;
  Settled listener;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    auto const found = entryLocked(sequence);
    if (found == _entries.end()) return;
    found->markAnswered(given);
    writeLocked(*found);
    marked = *found;
    // The entry keeps its own stand-ins: the session that shows it finds
    // its playlist by them.
    for (auto const& id : given) _given[id.first] = id.second;
    for (JournalEntry& entry : _entries)
      if (entry.sequence != sequence && renameIdsLocked(entry)) writeLocked(entry);
    if (_listenerHolder != settler) listener = _listener;
  }
  if (listener) listener(marked, true);
}

void EditJournal::renameIds(std::map<std::string, std::string> const& given) {
  if (given.empty()) return;
  boost::lock_guard<boost::mutex> lock(_mutex);
  for (auto const& id : given) _given[id.first] = id.second;
  for (JournalEntry& entry : _entries)
    if (renameIdsLocked(entry)) writeLocked(entry);
}

bool EditJournal::renameIdsLocked(JournalEntry& entry) const {
  if (_given.empty() || !entry.isPlaylistEdit()) return false;
  bool changed = false;
  std::string const playlistId = entry.text("playlistId");
  auto const playlist = _given.find(playlistId);
  if (playlist != _given.end() && !playlist->second.empty()) {
    entry.args["playlistId"] = playlist->second;
    changed = true;
  }
  for (char const* anchor : {"after", "before"}) {
    auto const found = _given.find(entry.text(anchor));
    if (found == _given.end()) continue;
    entry.args[anchor] = found->second;
    changed = true;
  }
  // The songs a new playlist is made with, and those added, are the
  // entry's own stand-ins: only removals and moves name others'.
  if (entry.kind != JournalEntry::PlaylistRemove && entry.kind != JournalEntry::PlaylistMove)
    return changed;
  std::vector<std::string> const entryIds = entry.texts("entryIds");
  std::vector<std::string> const songIds = entry.texts("songIds");
  bool const paired = songIds.size() == entryIds.size();
  Json::Value keptEntries(Json::arrayValue), keptSongs(Json::arrayValue);
  bool listChanged = false;
  for (std::size_t i = 0; i < entryIds.size(); ++i) {
    auto const found = _given.find(entryIds[i]);
    if (found != _given.end()) listChanged = true;
    if (found != _given.end() && found->second.empty()) continue;
    keptEntries.append(found == _given.end() ? entryIds[i] : found->second);
    if (paired) keptSongs.append(songIds[i]);
  }
  if (!listChanged) return changed;
  entry.args["entryIds"] = keptEntries;
  if (paired) entry.args["songIds"] = keptSongs;
  // The objects beside the ids go with them.
  entry.entries.clear();
  return true;
}

void EditJournal::setSettledListener(void const* holder, Settled const& listener) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  if (!listener && holder != _listenerHolder) return;
  _listenerHolder = listener ? holder : nullptr;
  _listener = listener;
}

bool EditJournal::writeLocked(JournalEntry const& entry) {
  boost::shared_ptr<Base::Document> const document = _document.lock();
  if (!document) return false;
  Base::AttributeValues values;
  values.emplace("id", Base::AttributeValue(keyOf(entry.sequence)));
  values.emplace(kEntry, Base::AttributeValue(entry.storedText()));
  // In the database before the window shows the edit, rather than with the
  // next sweep: a process killed meanwhile would lose it. Written on this
  // thread, apart from the store's queue, so that an edit made in the
  // window never waits for a read under way there (the library at a
  // start). Refused, it waits in the document, and isKept says so.
  return document->putRecordNow(entity(), values);
}

// Every entry has its record while a store is attached (written when
// appended, or at the attach), so this one goes, in order after its writes.
void EditJournal::removeRecordLocked(std::uint64_t sequence) {
  boost::shared_ptr<Base::Document> const document = _document.lock();
  if (!document) return;
  Base::AttributeValues values;
  values.emplace("id", Base::AttributeValue(keyOf(sequence)));
  // At once: the answer is not asked for again after a quit.
  document->removeRecordNow(entity(), values);
}

}  // namespace Tulk
