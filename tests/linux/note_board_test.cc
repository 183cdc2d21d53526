/*
 * Drives a single NoteBoard through a table of changes and compares its whole text after each one.
 * The steps share that board, so each expected text depends on all the steps before it, and moving
 * or removing one changes what later ones should see. Nothing runs between the steps: a change
 * shows in the text at once.
 */
#include "core/linux/note_board.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace Tulk {
namespace {

// One board through a sign-out, a new session, a late answer of the one
// signed out and the close button: after each step, the text shown.
TEST(NoteBoardTest, ShowsTheLiveSessionsNotesUntilClosedUnchanged) {
  std::uint64_t const app = NoteBoard::kApplication;
  std::uint64_t const first = 7, second = 8;
  // The sizes matter: lines come out in ascending kind, so waiting (7) lands above notTaken (100).
  // The session id 7 is a separate argument and has no link to kind 7.
  int const unreachable = 5, waiting = 7, notTaken = 100, beingMade = 101;
  NoteBoard board;
  struct Step {
    char const* what;
    std::function<void()> change;
    char const* shown;
  } const steps[] = {
      {"an application note", [&] { board.set(app, 0, "settings"); }, "settings"},
      {"a session's notes in the order of their kinds",
       [&] {
         // Set in descending order, 100 before 5, so that insertion order would fail the expected
         // text.
         board.set(first, notTaken, "not taken");
         board.set(first, unreachable, "unreachable");
       },
       "settings\nunreachable\nnot taken"},
      {"a second kind does not replace the first",
       [&] { board.set(first, beingMade, "being made"); },
       "settings\nunreachable\nnot taken\nbeing made"},
      {"an empty text removes its kind only", [&] { board.set(first, beingMade, ""); },
       "settings\nunreachable\nnot taken"},
      {"the session ends: its notes go, the application's stay", [&] { board.end(first); },
       "settings"},
      {"a late note of the ended session", [&] { board.set(first, notTaken, "late"); },
       "settings"},
      {"the next session", [&] { board.set(second, waiting, "waiting"); },
       "settings\nwaiting"},
      {"closed", [&] { board.close(); }, ""},
      {"the same text again stays hidden", [&] { board.set(second, waiting, "waiting"); }, ""},
      {"a new note shows alone", [&] { board.set(second, notTaken, "refused"); }, "refused"},
      {"a changed note shows again", [&] { board.set(app, 0, "settings again"); },
       "settings again\nrefused"},
      {"a note removed and raised again is new",
       [&] {
         // Setting the same text alone would leave it hidden; removing it first makes the board
         // forget it was closed.
         board.set(second, waiting, "");
         board.set(second, waiting, "waiting");
       },
       "settings again\nwaiting\nrefused"},
      {"the application's notes never end", [&] { board.end(app); },
       "settings again\nwaiting\nrefused"},
  };
  for (Step const& step : steps) {
    // EXPECT_EQ does not stop the loop, so the first step named in a failure is the one to look
    // at.
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(board.text(), step.shown);
  }
}

}  // namespace
}  // namespace Tulk
