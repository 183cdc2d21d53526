#include "tests/support/fake_app.h"

#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

#include "core/app/i_file_manager.h"
#include "core/model/i_playlist.h"

namespace Tulk {

FakePreferences::FakePreferences() {
  _values["ShowLastItemsCount"] = 500;
  _values["ShowLastDaysCount"] = 14;
}

bool FakePreferences::boolForKey(std::string const& key) const {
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

FakeApp::FakeApp() : _player(boost::make_shared<FakePlayer>()) {}

void FakeApp::selectCategory(int type) {
  boost::lock_guard<boost::mutex> lock(_mutex);
  _calls.push_back("selectCategory " + std::to_string(type));
}

void FakeApp::setCurrentPlaylist(boost::shared_ptr<IPlaylist> const& playlist,
                                 bool playFirst) {
  std::string const id = playlist ? playlist->id() : std::string();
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
  return _calls;
}

boost::shared_ptr<IFileManager> FakeApp::createFileManager() {
  return boost::shared_ptr<IFileManager>();
}

void FakeApp::perform(boost::function<void()> const& task) { _executor.addTask(task); }

}  // namespace Tulk
