// Doubles for the sidebar tests: a session whose categories the test sets,
// a playlist that records what the sidebar asks of it, and intents that
// record being applied.
#ifndef TULK_TESTS_GUI_SIDEBAR_SIDEBAR_DOUBLES_H_
#define TULK_TESTS_GUI_SIDEBAR_SIDEBAR_DOUBLES_H_

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "core/model/i_playlist.h"
#include "core/model/i_playlist_intent.h"
#include "core/model/i_session.h"
#include "core/model/i_song_intent.h"

namespace Tulk {

// Lets a test play the core's part towards the sidebar: it fills a session with categories, fires
// the change signal when listeners are to look, and afterwards reads from the playlists and
// intents what was asked of them. Storing categories and announcing them are two steps, so the
// lists can change before anyone is told. Playlists hand out the intents put in their public
// fields, and those intents do no more than count or keep what they were applied to.
class StubSession : public ISession {
 public:
  explicit StubSession(boost::shared_ptr<IApp> const& app) : ISession(app) {}

  void setCategories(std::vector<PlaylistCategory> const& categories) { _categories = categories; }
  // Carries no data: a listener that then calls categories() gets whatever is stored, so
  // setCategories comes first.
  void fireCategoriesChanged() { _categoriesChanged.signal(); }

  boost::shared_ptr<IPlaylist> libraryPlaylist() override { return {}; }
  void refresh() override {}
  void addAllAccessToLibrary(std::vector<boost::shared_ptr<ISong>> const&) override {}
  boost::shared_ptr<IPlaybackData> playbackData(ISong const&) override { return {}; }
  std::vector<PlaylistCategory> categories() override { return _categories; }
  boost::shared_ptr<Gui::IPaintable> songIcon(boost::shared_ptr<ISong> const&) override {
    return {};
  }
  boost::shared_ptr<Gui::IPaintable> playlistIcon(boost::shared_ptr<IPlaylist> const&) override {
    return {};
  }

 private:
  std::vector<PlaylistCategory> _categories;
};

class RecordingSongIntent : public ISongIntent {
 public:
  std::string name() const override { return "Add"; }
  // Adds one element per call, even for an empty list, so applied.size() counts the drops.
  void applyToEntries(std::vector<SongEntry> const& entries) override {
    applied.push_back(entries);
  }
  std::vector<std::vector<SongEntry>> applied;
};

class RecordingPlaylistIntent : public IPlaylistIntent {
 public:
  RecordingPlaylistIntent(std::string name, bool confirm, std::string text = std::string())
      : _name(name), _confirm(confirm), _text(text) {}
  std::string name() const override { return _name; }
  bool needsConfirmation() const override { return _confirm; }
  std::string confirmationText() const override { return _text; }
  void apply() override { ++applied; }
  int applied = 0;

 private:
  std::string _name;
  bool _confirm;
  std::string _text;
};

class StubPlaylist : public IPlaylist {
 public:
  // The weak pointer to the session is empty, so the playlist works without one.
  StubPlaylist(std::string const& id, std::string const& name)
      : IPlaylist(boost::weak_ptr<ISession>()), _id(id), _name(name) {}

  std::string id() override { return _id; }
  std::string name() override { return _name; }
  // The name is kept in the log and takes effect at once; names stays empty until the first rename
  // gets through.
  void setName(std::string const& name) override {
    names.push_back(name);
    _name = name;
  }
  boost::shared_ptr<ISongArray> songArray() override { return {}; }
  // The songs are not looked at. A null dropIntent, the default, is how a test makes a playlist
  // that refuses drops.
  boost::shared_ptr<ISongIntent> intentForSongs(std::vector<SongEntry> const&) override {
    return dropIntent;
  }
  bool isRenamable() override { return renamable; }
  std::vector<boost::shared_ptr<IPlaylistIntent>> intents() override { return playlistIntents; }
  // Logged first, then passed on, so the base class still does its own work.
  void setSelectedGrouping(SongGrouping grouping) override {
    groupingsSet.push_back(grouping);
    IPlaylist::setSelectedGrouping(grouping);
  }

  bool renamable = false;
  boost::shared_ptr<RecordingSongIntent> dropIntent;
  std::vector<boost::shared_ptr<IPlaylistIntent>> playlistIntents;
  std::vector<std::string> names;
  std::vector<SongGrouping> groupingsSet;

 private:
  std::string _id;
  std::string _name;
};

// Without a name the id serves as one: stubPlaylist("elsewhere") is also named "elsewhere".
inline boost::shared_ptr<StubPlaylist> stubPlaylist(std::string const& id,
                                                    std::string const& name = std::string()) {
  return boost::make_shared<StubPlaylist>(id, name.empty() ? id : name);
}

// The category shares the playlists with the test, so a flag or intent set later holds for them
// too.
inline PlaylistCategory category(std::string const& name,
                                 std::vector<boost::shared_ptr<StubPlaylist>> const& playlists) {
  PlaylistCategory result(name, 5, false);
  for (auto const& playlist : playlists) result.playlists().push_back(playlist);
  return result;
}

}  // namespace Tulk

#endif  // TULK_TESTS_GUI_SIDEBAR_SIDEBAR_DOUBLES_H_
