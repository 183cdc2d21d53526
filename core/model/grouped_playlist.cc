#include "core/model/grouped_playlist.h"

#include <algorithm>
#include <iostream>
#include <set>
#include <utility>

#include "core/contracts/i_app.h"
#include "core/base/connector.h"
#include "core/base/global_locale.h"
#include "core/base/shared_from_this.h"
#include "core/model/album_info.h"
#include "core/model/cloned_song_array.h"
#include "core/model/music_sort.h"

namespace Tulk {

namespace {

std::string groupedId(std::vector<std::string> const& keys) {
  std::string id = "GROUPED";
  for (std::string const& key : keys) id += ":" + key;
  return id;
}

// Folds every grouping's albums and session into into, as folding them one
// by one would, but pairwise: each fold sorts the whole album list, so one
// by one is quadratic in the albums of a genre or artist.
void foldAlbums(SongGrouping& into, std::vector<SongGrouping>& groupings) {
  while (groupings.size() > 1) {
    std::vector<SongGrouping> folded;
    folded.reserve(groupings.size() / 2 + 1);
    for (std::size_t i = 0; i + 1 < groupings.size(); i += 2) {
      groupings[i].addAlbumInfos(groupings[i + 1]);
      folded.push_back(std::move(groupings[i]));
    }
    if (groupings.size() % 2 != 0) folded.push_back(std::move(groupings.back()));
    groupings.swap(folded);
  }
  if (!groupings.empty()) into.addAlbumInfos(groupings.front());
}

}  // namespace

GroupedPlaylist::GroupedPlaylist(boost::shared_ptr<SortedSongArray> const& source,
                                 std::string const& name,
                                 std::vector<std::string> const& keys)
    : IPlaylist(boost::weak_ptr<ISession>()),
      _name(name),
      _id(groupedId(keys)),
      _songArray(new ClonedSongArray(source)),
      _keys(keys) {}

boost::shared_ptr<GroupedPlaylist> GroupedPlaylist::create(
    boost::shared_ptr<SortedSongArray> const& source, std::string const& name,
    std::vector<std::string> const& keys) {
  boost::shared_ptr<GroupedPlaylist> const playlist =
      Base::SharedFromThis<GroupedPlaylist>(source, name, keys).get();
  source->changedSignal().connect(&GroupedPlaylist::recalculate, playlist);
  playlist->recalculate();
  return playlist;
}

boost::shared_ptr<GroupedPlaylist> GroupedPlaylist::albums(
    boost::shared_ptr<SortedSongArray> const& source) {
  return create(source, "Albums", {"album", "artist"});
}

boost::shared_ptr<GroupedPlaylist> GroupedPlaylist::artists(
    boost::shared_ptr<SortedSongArray> const& source) {
  return create(source, "Artists", {"artist"});
}

boost::shared_ptr<GroupedPlaylist> GroupedPlaylist::genres(
    boost::shared_ptr<SortedSongArray> const& source) {
  return create(source, "Genres", {"genre"});
}

boost::shared_ptr<GroupedPlaylist> GroupedPlaylist::albumArtists(
    boost::shared_ptr<SortedSongArray> const& source) {
  return create(source, "Album Artists", {"albumArtist"});
}

bool GroupedPlaylist::hasGroupings() {
  std::cout << "groupings trigger" << std::endl;
  return true;
}

void GroupedPlaylist::setSelectedGrouping(SongGrouping grouping) {
  IPlaylist::setSelectedGrouping(grouping);
  if (grouping.isValid()) {
    _songArray->setSecondaryFilterPredicate(SongPredicate(
        grouping.firstField(), grouping.firstValue(), SongPredicate::Matches()));
  } else {
    _songArray->setSecondaryFilterPredicate(SongPredicate());
  }
}

void GroupedPlaylist::setFilterPredicate(SongPredicate const& predicate) {
  _filterPredicate = predicate;
  recalculate();
}

void GroupedPlaylist::recalculate() {
  boost::weak_ptr<GroupedPlaylist> const weak = shared_from_this();
  std::int32_t const generation = ++_generation;
  std::vector<std::string> const keys = _keys;
  SongPredicate const filter = _filterPredicate;
  boost::shared_ptr<IApp> const app = IApp::instance();
  if (!app) return;
  app->perform([generation, weak, keys, filter] {
    runRecalculation(generation, weak, keys, filter);
  });
}

void GroupedPlaylist::runRecalculation(std::int32_t generation,
                                       boost::weak_ptr<GroupedPlaylist> const& weak,
                                       std::vector<std::string> const& keys,
                                       SongPredicate const& filter) {
  std::vector<SongEntry> entries;
  {
    boost::shared_ptr<GroupedPlaylist> const playlist = weak.lock();
    // A newer request supersedes this one.
    if (!playlist || playlist->_generation.load() != generation) return;
    entries = playlist->_songArray->allEntries();
  }
  // The playlist is not kept alive while the groupings are computed.
  std::vector<SongGrouping> groupings = computeGroupings(entries, keys, filter);
  boost::shared_ptr<GroupedPlaylist> const playlist = weak.lock();
  if (playlist) playlist->_groupings = groupings;
}

std::vector<SongGrouping> GroupedPlaylist::computeGroupings(
    std::vector<SongEntry> const& entries, std::vector<std::string> const& keys,
    SongPredicate const& filter) {
  std::vector<SongGrouping> raw;
  if (keys.empty()) return raw;
  bool const twoKeys = keys.size() > 1;
  std::string const& key1 = keys[0];
  std::string const key2 = twoKeys ? keys[1] : std::string();
  raw.reserve(entries.size());
  for (SongEntry const& entry : entries) {
    boost::shared_ptr<ISong> const& song = entry.song();
    if (!song || !filter(*song)) continue;
    std::string const value1 = song->stringForKey(key1);
    if (value1.empty()) continue;
    std::string const value2 = twoKeys ? song->stringForKey(key2) : std::string();
    raw.push_back(SongGrouping(
        song->session(), value1, value2, key1, value1, !twoKeys,
        AlbumInfo(song->stringForKey("artist"), song->stringForKey("album"),
                  song->stringForKey("albumArtUrl"))));
  }
  std::sort(raw.begin(), raw.end(), [](SongGrouping const& a, SongGrouping const& b) {
    return a.id() < b.id();
  });

  std::vector<SongGrouping> result;
  result.reserve(raw.size() / 3);
  std::size_t next = 0;
  while (next < raw.size()) {
    SongGrouping current = raw[next++];
    std::string const currentTitle = twoKeys ? Base::lowercase(current.title()) : std::string();
    // One key: the groupings that bring a new album or another session.
    // Others would change nothing when folded in.
    std::set<AlbumInfo> albums(current.albumInfos().begin(), current.albumInfos().end());
    boost::shared_ptr<ISession> const ours = current.originatingSession();
    bool sessionDiffers = false;
    std::vector<SongGrouping> toFold;
    while (next < raw.size()) {
      SongGrouping const& candidate = raw[next];
      bool const belongs =
          candidate.id() == current.id() ||
          (twoKeys && Base::lowercase(candidate.title()) == currentTitle);
      if (!belongs) break;
      if (twoKeys) {
        // Songs of one album title by several artists: one album.
        if (candidate.subtitle() != current.subtitle() &&
            current.subtitle() != "Various Artists") {
          current.setSubtitle("Various Artists");
        }
      } else {
        bool changes = false;
        if (ours && !sessionDiffers && candidate.originatingSession() != ours) {
          sessionDiffers = changes = true;
        }
        for (AlbumInfo const& album : candidate.albumInfos()) {
          if (albums.insert(album).second) changes = true;
        }
        if (changes) toFold.push_back(candidate);
      }
      ++next;
    }
    foldAlbums(current, toFold);
    result.push_back(current);
  }
  std::sort(result.begin(), result.end(),
            [](SongGrouping const& a, SongGrouping const& b) {
              return MusicSort::lowerThan(a.orderId(), b.orderId());
            });
  return result;
}

}  // namespace Tulk
