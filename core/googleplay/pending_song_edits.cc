/*
 * Keeps one merged edit per song in memory and mirrors it as a record while the store is open. An
 * edit enters through add or from the store in attach, is copied out by all, turned into request
 * entries, and shrinks in taken as its values are accepted. The map of edits and the order list
 * hold the same song ids, and one mutex guards both together with the store and the record
 * handles.
 */
#include "core/googleplay/pending_song_edits.h"

#include <algorithm>

#include <boost/thread/locks.hpp>

#include "core/base/json_parser.h"
#include "core/base/json_read.h"
#include "core/model/modifiable_song.h"
#include "core/store/managed_object.h"

namespace Tulk {

namespace {

char const kFields[] = "fields";

}  // namespace

Base::EntityDescription PendingSongEdits::entity() {
  Base::AttributeDescription id("id", Base::AttributeDescription::StringType);
  id.setKey(true);
  Base::AttributeDescription fields(kFields, Base::AttributeDescription::StringType);
  return Base::EntityDescription("SongEdit", {id, fields}, {});
}

void PendingSongEdits::attach(boost::shared_ptr<Base::Document> const& document,
                              boost::weak_ptr<void const> const& owner) {
  // The lock covers the whole merge, so no other thread sees the edits while they are cleared and
  // rebuilt.
  boost::lock_guard<boost::mutex> lock(_mutex);
  _document = document;
  _owner = owner;
  if (!_document || !_document->isOpen()) return;
  // The edits in memory are newer than the stored ones, so they are set aside, the stored ones are
  // read first, and the newer ones are laid on top. Reading the store straight over them would
  // bring old values back.
  std::map<std::string, SongEdit> const madeBefore = _edits;
  std::vector<std::string> const orderBefore = _order;
  _edits.clear();
  _order.clear();
  for (auto const& record : _document->fetch(entity(), Base::DbPredicate(), _owner)) {
    std::string const songId = record->valueForKey("id").toString();
    if (songId.empty()) continue;
    editOf(songId) = readFields(songId, record->valueForKey(kFields).toString());
    _records[songId] = record;
  }
  // The merge goes field by field: a stored rating of 2 and title "A" under a new title "B" give
  // rating 2 and title "B". Songs known from the store keep their place; the others follow in
  // their earlier order.
  for (std::string const& songId : orderBefore) {
    // The find needs no check, since each id in the order list has an edit in the map copied with
    // it.
    auto const& made = *madeBefore.find(songId);
    SongEdit& edit = editOf(made.first);
    for (auto const& field : made.second.strings) edit.strings[field.first] = field.second;
    for (auto const& field : made.second.numbers) edit.numbers[field.first] = field.second;
    writeLocked(edit);
  }
}

void PendingSongEdits::detach() {
  boost::lock_guard<boost::mutex> lock(_mutex);
  // The record handles are kept on purpose: letting them go here would delete the records of a
  // live owner, and the edits would not survive a restart.
  _document.reset();
}

void PendingSongEdits::add(SongEdit const& made) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  SongEdit& edit = editOf(made.songId);
  for (auto const& field : made.strings) edit.strings[field.first] = field.second;
  for (auto const& field : made.numbers) edit.numbers[field.first] = field.second;
  writeLocked(edit);
}

// Returns copies, so the caller can send them without the lock and later hand the same values to
// taken for comparison.
std::vector<SongEdit> PendingSongEdits::all() const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  std::vector<SongEdit> edits;
  for (std::string const& songId : _order) edits.push_back(_edits.at(songId));
  return edits;
}

bool PendingSongEdits::empty() const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _edits.empty();
}

void PendingSongEdits::taken(std::vector<SongEdit> const& sent) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  for (SongEdit const& done : sent) {
    auto const found = _edits.find(done.songId);
    if (found == _edits.end()) continue;
    SongEdit& edit = found->second;
    // A value changed again since it was sent waits for its own request.
    for (auto const& field : done.strings) {
      auto const at = edit.strings.find(field.first);
      // With rating 3 sent and 5 set meanwhile, 3 differs from 5, so the 5 stays in the edit and
      // goes out with a later request.
      if (at != edit.strings.end() && at->second == field.second) edit.strings.erase(at);
    }
    for (auto const& field : done.numbers) {
      auto const at = edit.numbers.find(field.first);
      if (at != edit.numbers.end() && at->second == field.second) edit.numbers.erase(at);
    }
    if (edit.strings.empty() && edit.numbers.empty()) {
      // The handle takes its record with it.
      _records.erase(done.songId);
      _edits.erase(found);
      // The id is sure to be in the list, as editOf adds it to the list and the map together.
      _order.erase(std::find(_order.begin(), _order.end(), done.songId));
    } else {
      // Rewrites the record with the remaining fields only, so that a restart does not send the
      // accepted ones again.
      writeLocked(edit);
    }
  }
}

// The song is loaded with the mutex held, so its load methods must not call back into this object:
// the mutex is not recursive.
void PendingSongEdits::applyTo(ModifiableSong& song) const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  auto const found = _edits.find(song.id());
  if (found == _edits.end()) return;
  for (auto const& field : found->second.strings) song.loadString(field.first, field.second);
  for (auto const& field : found->second.numbers) song.loadUint(field.first, field.second);
}

Json::Value PendingSongEdits::entries(std::vector<SongEdit> const& edits) {
  Json::Value entries(Json::arrayValue);
  for (SongEdit const& edit : edits) {
    Json::Value entry(Json::objectValue);
    entry["id"] = edit.songId;
    for (auto const& field : edit.strings) entry[field.first] = field.second;
    // Numbers come after the strings, which is what lets them win under a shared key. The cast
    // picks the 64-bit unsigned constructor of Json::Value.
    for (auto const& field : edit.numbers)
      entry[field.first] = Json::Value(static_cast<Json::UInt64>(field.second));
    entries.append(entry);
  }
  return entries;
}

// The reference stays valid while other songs are added, because a std::map does not move its
// elements; it ends when taken erases the edit.
SongEdit& PendingSongEdits::editOf(std::string const& songId) {
  auto const found = _edits.find(songId);
  if (found != _edits.end()) return found->second;
  _order.push_back(songId);
  SongEdit& edit = _edits[songId];
  edit.songId = songId;
  return edit;
}

// Without an open store the edit simply stays in memory, and the next attach to an open one writes
// it.
void PendingSongEdits::writeLocked(SongEdit const& edit) {
  if (!_document || !_document->isOpen()) return;
  Base::AttributeValues values;
  values.insert(std::make_pair("id", Base::AttributeValue(edit.songId)));
  boost::shared_ptr<Base::ManagedObject> const record =
      _document->insert(entity(), values, _owner);
  if (!record) return;
  // The complete set of fields is written each time, not just the changed one, so the record
  // matches the edit in memory.
  record->setValueForKey(kFields, Base::AttributeValue(fieldsText(edit)));
  _records[edit.songId] = record;
}

std::string PendingSongEdits::fieldsText(SongEdit const& edit) {
  Json::Value fields(Json::objectValue);
  fields["strings"] = Json::Value(Json::objectValue);
  fields["numbers"] = Json::Value(Json::objectValue);
  for (auto const& field : edit.strings) fields["strings"][field.first] = field.second;
  for (auto const& field : edit.numbers)
    fields["numbers"][field.first] = Json::Value(static_cast<Json::UInt64>(field.second));
  return Json::FastWriter().write(fields);
}

// Text that cannot be parsed gives an edit with the id and no fields, and a single unreadable
// value is skipped without losing the others.
SongEdit PendingSongEdits::readFields(std::string const& songId, std::string const& text) {
  SongEdit edit;
  edit.songId = songId;
  Json::Value fields;
  if (!Base::parseJson(text, &fields) || !fields.isObject()) return edit;
  Json::Value const& strings = Base::jsonMember(fields, "strings");
  if (strings.isObject()) {
    for (std::string const& key : strings.getMemberNames())
      if (boost::optional<std::string> value = Base::jsonString(Base::jsonMember(strings, key)))
        edit.strings[key] = *value;
  }
  Json::Value const& numbers = Base::jsonMember(fields, "numbers");
  if (numbers.isObject()) {
    for (std::string const& key : numbers.getMemberNames())
      if (boost::optional<std::uint64_t> value = Base::jsonUint64(Base::jsonMember(numbers, key)))
        edit.numbers[key] = *value;
  }
  return edit;
}

}  // namespace Tulk
