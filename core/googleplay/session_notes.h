// The notes one session shows beside the library (the service cannot be
// reached, a refresh that did not finish, song edits waiting, edits not
// taken, ...). Each kind is one note, replaced by the next text of its
// kind; an empty text removes it. The notes are the session's own: end
// takes them all away when the session is signed out or replaced, and a
// late answer of the session can never bring one back.
//
// They reach the application object through IApp::showSessionNote under
// a number that no other session of the process has.
//
// Thread safety: any thread; the calls reach the application in the order
// they were made.
#ifndef TULK_CORE_GOOGLEPLAY_SESSION_NOTES_H_
#define TULK_CORE_GOOGLEPLAY_SESSION_NOTES_H_

#include <cstdint>
#include <map>
#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/weak_ptr.hpp>

namespace Tulk {

class IApp;

class SessionNotes {
 public:
  explicit SessionNotes(boost::shared_ptr<IApp> const& app);
  SessionNotes(SessionNotes const&) = delete;
  SessionNotes& operator=(SessionNotes const&) = delete;

  // The session's number, as the application knows it.
  std::uint64_t id() const { return _id; }
  // Shows text as the session's note of that kind (empty: removes it). The
  // same text again says nothing new and is not passed on. Does nothing
  // once ended.
  void show(int kind, std::string const& text);
  // The session is over: all its notes leave at once; later shows do
  // nothing.
  void end();
  bool ended() const;

 private:
  boost::weak_ptr<IApp> const _app;
  std::uint64_t const _id;
  // Held while a call is passed on, so that no show can follow end.
  mutable boost::mutex _mutex;
  bool _ended = false;
  // The text of each kind shown (absent: none).
  std::map<int, std::string> _shown;
};

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_SESSION_NOTES_H_
