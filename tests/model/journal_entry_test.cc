// An edit journal entry's stored text: what an entry holds reads back from
// it byte for byte, whatever bytes its texts carry (a service's ids and
// names need not be UTF-8).
#include "core/model/journal_entry.h"

#include <gtest/gtest.h>

namespace Tulk {
namespace {

TEST(JournalEntryTest, StoredTextKeepsEveryByteOfItsTexts) {
  struct Case {
    char const* name;
    std::string text;
  };
  Case const cases[] = {
      {"UTF-8", "Caf\xC3\xA9 \xF0\x9F\x8E\xB5"},
      // A lead byte of four without its followers, then plain letters.
      {"cut sequence", "\xF0lay"},
      {"stray bytes", "\xFF\xFE-\x80"},
      {"control bytes", std::string("a\0b\x01\t\"\\", 8)},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<JournalEntry> const made = {
        JournalEntry::songFields({c.text}, {{c.text, c.text}}, {{c.text, 4}}),
        JournalEntry::playlistRename("pl-" + c.text, c.text, c.text),
    };
    for (JournalEntry const& entry : made) {
      boost::optional<JournalEntry> const read = JournalEntry::fromStoredText(entry.storedText());
      ASSERT_TRUE(read);
      EXPECT_EQ(entry.kind, read->kind);
      EXPECT_EQ(entry.what, read->what);
      EXPECT_EQ(entry.storedText(), read->storedText());
    }
    boost::optional<JournalEntry> const fields =
        JournalEntry::fromStoredText(made[0].storedText());
    ASSERT_TRUE(fields);
    EXPECT_EQ(std::vector<std::string>{c.text}, fields->texts("songIds"));
    EXPECT_EQ((std::map<std::string, std::string>{{c.text, c.text}}), fields->strings());
    EXPECT_EQ((std::map<std::string, unsigned long long>{{c.text, 4}}), fields->numbers());
    boost::optional<JournalEntry> const rename =
        JournalEntry::fromStoredText(made[1].storedText());
    ASSERT_TRUE(rename);
    EXPECT_EQ("pl-" + c.text, rename->playlistId());
    EXPECT_EQ(c.text, rename->text("name"));
  }
}

}  // namespace
}  // namespace Tulk
