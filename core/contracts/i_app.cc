/*
 * Supplies the default behaviour of the application object: manager accessors give empty pointers
 * and most actions do nothing, so callers must allow for an empty result. The working part is
 * setCurrentPlaylist, which publishes a playlist and can then start it.
 */
#include "core/contracts/i_app.h"

#include "core/contracts/album_art_stash.h"
#include "core/contracts/i_file_manager.h"
#include "core/contracts/i_keychain.h"

namespace Tulk {

IApp::IApp() : _selectedCategory(PlaylistCategory()) {}

IApp::~IApp() {}

void IApp::setCurrentPlaylist(boost::shared_ptr<IPlaylist> const& playlist,
                              bool playFirst) {
  // Published before playing starts, because playFirstOfCurrentPlaylist takes no argument and
  // works on the current playlist.
  _currentPlaylist.signal(playlist);
  if (playFirst) playFirstOfCurrentPlaylist();
}

void IApp::selectCategory(int) {}

boost::shared_ptr<SessionManager> IApp::sessionManager() {
  return boost::shared_ptr<SessionManager>();
}

boost::shared_ptr<ServiceManager> IApp::serviceManager() {
  return boost::shared_ptr<ServiceManager>();
}

boost::shared_ptr<Gui::ThemeManager> IApp::themeManager() {
  return boost::shared_ptr<Gui::ThemeManager>();
}

boost::shared_ptr<PreferencesPanel> IApp::preferencesPanel() {
  return boost::shared_ptr<PreferencesPanel>();
}

boost::shared_ptr<IKeychain> IApp::keychain() { return boost::shared_ptr<IKeychain>(); }

boost::shared_ptr<ILocalLibrary> IApp::localLibrary() {
  return boost::shared_ptr<ILocalLibrary>();
}

// Returns the member as it is and creates nothing; it stays empty until a derived class fills it.
boost::shared_ptr<AlbumArtStash> IApp::albumArtStash() {
  return _albumArtStash;
}

void IApp::searchByAttribute(SongEntry const&, std::string const&) {}

std::vector<std::pair<std::string, bool>> IApp::defaultSortDescriptors() {
  return std::vector<std::pair<std::string, bool>>();
}

void IApp::askForCredentials(std::string const&, std::string&, std::string&) {}

}  // namespace Tulk
