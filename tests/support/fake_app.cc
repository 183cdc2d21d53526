/*
 * Stands in for the application in tests, with preferences and a keychain held in memory. FakeApp
 * writes down many of the calls it receives as lines of text, in order, and tests read them back
 * through calls(). The session-note queries keep no state of their own but parse those lines
 * again, so the format written by showSessionNote and the parsing in readSessionNote must change
 * together. Each class guards its data with its own non-recursive mutex, so a method holding it
 * must not call another that locks.
 */
#include "tests/support/fake_app.h"

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

#include "core/contracts/i_file_manager.h"
#include "core/model/i_playlist.h"

namespace Tulk {

FakePreferences::FakePreferences() {
  // Starting values for tests that set nothing; keys without a value read as 0.
  _values["ShowLastItemsCount"] = 500;
  _values["ShowLastDaysCount"] = 14;
}

bool FakePreferences::boolForKey(std::string const& key) const {
  // Takes no lock itself because integerForKey does. A missing key is false, and a negative number
  // counts as true.
  return integerForKey(key) != 0;
}

long FakePreferences::integerForKey(std::string const& key) const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  auto found = _values.find(key);
  return found == _values.end() ? 0 : found->second;
}

void FakePreferences::setIntegerForKey(std::string const& key, long value) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  _values[key] = value;
}

boost::shared_ptr<FakeApp> FakeApp::install() {
  boost::shared_ptr<FakeApp> app = boost::make_shared<FakeApp>();
  IApp::setInstance(app);
  return app;
}

std::string FakeKeychain::userName(std::string const& service) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  auto found = _items.find(service);
  // An unknown service gives an empty name, which looks the same as a stored empty one.
  return found == _items.end() ? std::string() : found->second.first;
}

std::string FakeKeychain::password(std::string const& service) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  auto found = _items.find(service);
  return found == _items.end() ? std::string() : found->second.second;
}

void FakeKeychain::save(std::string const& service, std::string const& userName,
                        std::string const& data) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  // Counts attempts, including those told to fail. A failed save leaves the earlier item as it
  // was.
  ++_saves;
  if (_failSaves) return;
  _items[service] = std::make_pair(userName, data);
}

void FakeKeychain::forget(std::string const& service) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  _items.erase(service);
}

void FakeKeychain::setFailSaves(bool fail) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  _failSaves = fail;
}

int FakeKeychain::saveCount() const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _saves;
}

FakeApp::FakeApp()
    : _player(boost::make_shared<FakePlayer>()),
      _keychain(boost::make_shared<FakeKeychain>()) {}

std::string FakeApp::dataDirectory() {
  boost::lock_guard<boost::mutex> lock(_mutex);
  // The random path is chosen on first use and then kept, so later calls agree on it. Setting an
  // empty path makes the next call choose a new one.
  if (_dataDirectory.empty()) {
    boost::filesystem::path folder =
        boost::filesystem::temp_directory_path() /
        boost::filesystem::unique_path("tulk-data-%%%%-%%%%-%%%%");
    _dataDirectory = folder.string();
  }
  // Done on each call, so a folder given to setDataDirectory is created too, and one the test has
  // deleted comes back.
  boost::filesystem::create_directories(_dataDirectory);
  return _dataDirectory;
}

void FakeApp::setDataDirectory(std::string const& path) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  _dataDirectory = path;
}

boost::shared_ptr<IWebWindow> FakeApp::createWebWindow(
    boost::shared_ptr<IWebWindowDelegate> const& delegate) {
  // Copied under the lock but called outside it, so a factory that calls back into this app does
  // not deadlock. The count rises even when no factory is set and the result is null.
  WebWindowFactory factory;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    factory = _webWindowFactory;
    ++_webWindowsMade;
  }
  return factory ? factory(delegate) : boost::shared_ptr<IWebWindow>();
}

void FakeApp::setWebWindowFactory(WebWindowFactory const& factory) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  _webWindowFactory = factory;
}

int FakeApp::webWindowsMade() const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _webWindowsMade;
}

void FakeApp::showMessage(int code) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  _calls.push_back("showMessage " + std::to_string(code));
}

void FakeApp::showMessageText(std::string const& text) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  _calls.push_back("showMessageText " + text);
}

void FakeApp::showSessionNote(std::uint64_t session, int kind, std::string const& text) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  // The text goes last because it may contain spaces; the two numbers before it cannot.
  _calls.push_back("showSessionNote " + std::to_string(session) + " " + std::to_string(kind) +
                   " " + text);
}

void FakeApp::endSessionNotes(std::uint64_t session) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  _calls.push_back("endSessionNotes " + std::to_string(session));
}

namespace {

// A "showSessionNote" line's session, kind and text.
bool readSessionNote(std::string const& call, std::uint64_t& session, int& kind,
                     std::string& text) {
  // For example, "showSessionNote 7 2 Low disk" gives session 7, kind 2 and text "Low disk".
  std::string const prefix = "showSessionNote ";
  if (call.compare(0, prefix.size(), prefix) != 0) return false;
  std::size_t const sessionEnd = call.find(' ', prefix.size());
  // If the first search finds nothing, sessionEnd + 1 wraps to 0 and this search may hit an
  // earlier space. The check below rejects that before any number is parsed.
  std::size_t const kindEnd = call.find(' ', sessionEnd + 1);
  if (sessionEnd == std::string::npos || kindEnd == std::string::npos) return false;
  session = std::stoull(call.substr(prefix.size(), sessionEnd - prefix.size()));
  kind = std::stoi(call.substr(sessionEnd + 1, kindEnd - sessionEnd - 1));
  // A removed note's line ends in the space after the kind, so this starts at the end of the
  // string and gives an empty text.
  text = call.substr(kindEnd + 1);
  return true;
}

}  // namespace

std::string FakeApp::lastSessionNote(int kind) const {
  // Looks across all sessions. The result is empty both when the kind was never shown and when its
  // latest note was a removal.
  std::string last;
  for (std::string const& call : calls()) {
    std::uint64_t session;
    int noteKind;
    std::string text;
    if (readSessionNote(call, session, noteKind, text) && noteKind == kind) last = text;
  }
  return last;
}

bool FakeApp::sessionNoteShown(int kind) const {
  for (std::string const& call : calls()) {
    std::uint64_t session;
    int noteKind;
    std::string text;
    // True once such a note has been recorded, even if it was removed later or its session ended.
    if (readSessionNote(call, session, noteKind, text) && noteKind == kind && !text.empty())
      return true;
  }
  return false;
}

bool FakeApp::sessionNoteRemoved(int kind) const {
  for (std::string const& call : calls()) {
    std::uint64_t session;
    int noteKind;
    std::string text;
    // An empty text is how a note is taken away; it counts here even if nothing was shown before.
    if (readSessionNote(call, session, noteKind, text) && noteKind == kind && text.empty())
      return true;
  }
  return false;
}

std::map<int, std::string> FakeApp::sessionNotes(std::uint64_t session) const {
  // Replays the calls in order to find what is still showing. Kind 1 "a", kind 2 "b", then kind 1
  // with empty text leaves only kind 2.
  std::map<int, std::string> notes;
  for (std::string const& call : calls()) {
    // Compares the whole line, so ending session 1 does not clear the notes of session 12. Notes
    // that come after the end count again.
    if (call == "endSessionNotes " + std::to_string(session)) {
      notes.clear();
      continue;
    }
    std::uint64_t noteSession;
    int kind;
    std::string text;
    if (!readSessionNote(call, noteSession, kind, text) || noteSession != session) continue;
    if (text.empty())
      notes.erase(kind);
    else
      notes[kind] = text;
  }
  return notes;
}

void FakeApp::editPlaylistName(boost::shared_ptr<IPlaylist> const& playlist) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  // A null playlist is recorded with an empty id, and as null in _edited.
  _calls.push_back("editPlaylistName " + (playlist ? playlist->id() : std::string()));
  _edited.push_back(playlist);
}

std::vector<boost::shared_ptr<IPlaylist>> FakeApp::editedPlaylists() const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _edited;
}

void FakeApp::selectCategory(int type) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  _calls.push_back("selectCategory " + std::to_string(type));
}

void FakeApp::setCurrentPlaylist(boost::shared_ptr<IPlaylist> const& playlist,
                                 bool playFirst) {
  std::string const id = playlist ? playlist->id() : std::string();
  // Signalled before the lock is taken, so that subscribers may call this app. Calls they make
  // during the signal are therefore recorded ahead of this one.
  _currentPlaylist.signal(playlist);
  boost::lock_guard<boost::mutex> lock(_mutex);
  _calls.push_back("setCurrentPlaylist " + id + (playFirst ? " play" : " noplay"));
}

boost::shared_ptr<AlbumArtStash> FakeApp::albumArtStash() {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return _stash;
}

void FakeApp::setAlbumArtStash(boost::shared_ptr<AlbumArtStash> const& stash) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  _stash = stash;
}

std::vector<std::string> FakeApp::calls() const {
  boost::lock_guard<boost::mutex> lock(_mutex);
  // Returns a copy, so the queries above can loop over it without the lock while other threads add
  // calls.
  return _calls;
}

boost::shared_ptr<IFileManager> FakeApp::createFileManager() {
  // There is no file manager here, so code that asks for one gets null.
  return boost::shared_ptr<IFileManager>();
}

// Does not hold _mutex, so the task is free to call methods of this app that lock it.
void FakeApp::perform(boost::function<void()> const& task) { _executor.addTask(task); }

}  // namespace Tulk
