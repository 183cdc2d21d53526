// Feeds arbitrary text, as the edit journal finds an entry in the account's
// store, through the stored-entry reader, then reads the entry every way the
// journal's sender and replays do (each kind's members as text and lists,
// the song fields it sets, an answer kept for a later session) and stores
// it again. None may crash, throw, hang
// or touch memory it does not own, whatever another version or a damaged
// store left there; and an entry stored again reads back as the same entry,
// byte for byte, as one kept across several quits must.

#include <cstddef>
#include <cstdint>
#include <string>

#include <json/value.h>

#include "core/model/journal_entry.h"

namespace {

char const* const kMembers[] = {"songIds", "entryIds", "playlistId", "name",
                                "after",   "before",   "strings",    "numbers"};

std::size_t readAll(Tulk::JournalEntry const& entry) {
  std::size_t sum = Tulk::JournalEntry::kindName(entry.kind).size() + entry.what.size() +
                    entry.playlistId().size() + (entry.isPlaylistEdit() ? 1 : 0);
  for (char const* member : kMembers) {
    sum += entry.text(member).size();
    for (std::string const& text : entry.texts(member)) sum += text.size();
  }
  for (auto const& field : entry.strings()) sum += field.first.size() + field.second.size();
  for (auto const& field : entry.numbers()) sum += field.first.size() + field.second;
  // An answer kept for the account's next session: its mark and the ids given.
  sum += entry.answered() ? 1 : 0;
  for (auto const& id : entry.givenIds()) sum += id.first.size() + id.second.size();
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  std::string const text(reinterpret_cast<char const*>(data), size);
  boost::optional<Tulk::JournalEntry> const entry = Tulk::JournalEntry::fromStoredText(text);
  if (!entry) return 0;
  volatile std::size_t sum = readAll(*entry);

  // What was read is stored again as the journal keeps it, and reads back
  // as the same entry: its kind and every byte of its values.
  boost::optional<Tulk::JournalEntry> const again =
      Tulk::JournalEntry::fromStoredText(entry->storedText());
  if (!again || again->kind != entry->kind || !(again->args == entry->args) ||
      again->what != entry->what)
    __builtin_trap();
  sum = sum + readAll(*again);
  return 0;
}
