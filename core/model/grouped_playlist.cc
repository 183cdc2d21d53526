/*
 * Turns a flat song list into sorted groupings, off the caller's thread. A change of the source or
 * of the filter takes a new generation number and queues a task; the task copies the clone's
 * entries, computes from the copies alone and publishes the result if the playlist still exists.
 * The computation chains songs by grouping id, walks the ids in order to build one grouping per id
 * or per merged album, then sorts the groupings for display. Selecting a grouping touches only the
 * clone's secondary filter and computes nothing.
 */
#include "core/model/grouped_playlist.h"

#include <algorithm>
#include <iostream>
#include <set>
#include <unordered_map>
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

// The keys album and artist give "GROUPED:album:artist". The name plays no part, so playlists with
// equal keys have equal ids.
std::string groupedId(std::vector<std::string> const& keys) {
  std::string id = "GROUPED";
  for (std::string const& key : keys) id += ":" + key;
  return id;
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
  // Connected here and not in the constructor, since both this and recalculate need a shared
  // pointer that owns the playlist. Connecting before the first recalculate means that a change in
  // between is not missed.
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
    // Only the grouping's first field and value narrow the list. The subtitle is left out, so an
    // album merged under "Various Artists" is not cut down to songs by an artist of that name.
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
  // With three quick requests numbered 1, 2 and 3, tasks that start after the third find 3 stored,
  // and those carrying 1 or 2 return without computing. The keys and filter are copied because the
  // task may outlive the playlist. Without an application the request is dropped and the old
  // groupings stay.
  std::int32_t const generation = ++_generation;
  std::vector<std::string> const keys = _keys;
  SongPredicate const filter = _filterPredicate;
  boost::shared_ptr<IApp> const app = IApp::instance();
  if (!app) return;
  app->perform([generation, weak, keys, filter] {
    runRecalculation(generation, weak, keys, filter);
  });
}

// The generation is checked once, before the work. A request made during the computation does not
// stop it: this result is published and then replaced by the newer task's.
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
  std::vector<SongGrouping> result;
  if (keys.empty()) return result;
  bool const twoKeys = keys.size() > 1;
  std::string const& key1 = keys[0];
  std::string const key2 = twoKeys ? keys[1] : std::string();

  // The songs gathered by grouping id, each id once; per song only its
  // position is kept (a grouping per song would cost several hundred bytes
  // each, tens of megabytes for a large library). Within an id the songs
  // stay in the list's order.
  std::uint32_t const kNone = UINT32_MAX;
  // A chain is a linked list of positions in entries. Songs 0, 2 and 5 of one id give first 0 and
  // last 5, with nextInChain[0] = 2, nextInChain[2] = 5 and nextInChain[5] = kNone. Keeping last
  // lets a song be appended without walking the chain.
  struct Chain {
    std::uint32_t first;
    std::uint32_t last;
  };
  std::vector<std::uint32_t> nextInChain(entries.size(), kNone);
  std::unordered_map<std::string, Chain> chains;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    boost::shared_ptr<ISong> const& song = entries[i].song();
    if (!song || !filter(*song)) continue;
    std::string const value1 = song->stringForKey(key1);
    // A song without a value for the first key appears in no grouping; an empty second value is
    // accepted.
    if (value1.empty()) continue;
    std::string const value2 = twoKeys ? song->stringForKey(key2) : std::string();
    std::uint32_t const position = static_cast<std::uint32_t>(i);
    auto const inserted =
        chains.emplace(SongGrouping::idFor(value1, value2), Chain{position, position});
    if (!inserted.second) {
      Chain& chain = inserted.first->second;
      nextInChain[chain.last] = position;
      chain.last = position;
    }
  }
  // The const on the string must match the map's element type. Without it the loop below would
  // bind to converted temporaries, and byId would hold dangling pointers.
  typedef std::pair<std::string const, Chain> IdAndChain;
  std::vector<IdAndChain const*> byId;
  byId.reserve(chains.size());
  for (IdAndChain const& pair : chains) byId.push_back(&pair);
  std::sort(byId.begin(), byId.end(), [](IdAndChain const* a, IdAndChain const* b) {
    return a->first < b->first;
  });
  auto const albumOf = [](ISong const& song) {
    return AlbumInfo(song.stringForKey("artist"), song.stringForKey("album"),
                     song.stringForKey("albumArtUrl"));
  };

  if (!twoKeys) {
    // One grouping per id with every album of its songs; its session when
    // all its songs share one.
    result.reserve(byId.size());
    for (IdAndChain const* pair : byId) {
      ISong const& first = *entries[pair->second.first].song();
      std::string const title = first.stringForKey(key1);
      boost::shared_ptr<ISession> const ours = first.session();
      // Starts false when the first song has no session, and never returns to true once a song
      // differs.
      bool oneSession = static_cast<bool>(ours);
      std::set<AlbumInfo> albums;
      for (std::uint32_t i = pair->second.first; i != kNone; i = nextInChain[i]) {
        ISong const& song = *entries[i].song();
        albums.insert(albumOf(song));
        if (oneSession && song.session() != ours) oneSession = false;
      }
      result.push_back(SongGrouping(oneSession ? ours : boost::shared_ptr<ISession>(), title,
                                    std::string(), key1, title, true,
                                    std::vector<AlbumInfo>(albums.begin(), albums.end())));
    }
  } else {
    // An album is the run of songs, in id order, that share its first
    // song's id or its title but for case; songs of one album title by
    // several artists make one album by "Various Artists", whose id then
    // is the one the rest of the run may share.
    std::string const various = "Various Artists";
    std::size_t chainIndex = 0;
    std::uint32_t position = byId.empty() ? kNone : byId[0]->second.first;
    // Steps through the chains as one sequence in id order. At the end position is kNone and
    // chainIndex is past the last id, so position must be tested before byId[chainIndex] is read.
    auto const advance = [&] {
      position = nextInChain[position];
      if (position == kNone && ++chainIndex < byId.size())
        position = byId[chainIndex]->second.first;
    };
    while (position != kNone) {
      ISong const& first = *entries[position].song();
      std::string const title = first.stringForKey(key1);
      std::string const lowerTitle = Base::lowercase(title);
      std::string subtitle = first.stringForKey(key2);
      std::string currentId = byId[chainIndex]->first;
      AlbumInfo album = albumOf(first);
      boost::shared_ptr<ISession> const session = first.session();
      advance();
      while (position != kNone) {
        ISong const& candidate = *entries[position].song();
        // "Hits" by A followed by "HITS" by B share a lowercase title, so B's song joins and the
        // subtitle becomes "Various Artists". Only neighbours in id order merge: the first song
        // that does not belong ends the album and begins the next.
        bool const belongs = byId[chainIndex]->first == currentId ||
                             Base::lowercase(candidate.stringForKey(key1)) == lowerTitle;
        if (!belongs) break;
        if (subtitle != various && candidate.stringForKey(key2) != subtitle) {
          subtitle = various;
          currentId = SongGrouping::idFor(title, subtitle);
        }
        advance();
      }
      result.push_back(SongGrouping(session, title, subtitle, key1, title, false,
                                    std::move(album)));
    }
  }
  // Id order served the merging; the display order comes from orderId. The sort is not stable, so
  // groupings with equal order ids may come out in either order.
  std::sort(result.begin(), result.end(),
            [](SongGrouping const& a, SongGrouping const& b) {
              return MusicSort::lowerThan(a.orderId(), b.orderId());
            });
  return result;
}

}  // namespace Tulk
