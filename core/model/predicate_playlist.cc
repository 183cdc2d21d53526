/*
 * Builds automatic playlists by pairing a source list with a rating or recently-added predicate
 * and a fixed name. The static makers choose the pair, and the constructor wraps the source in a
 * PredicateSongArray, which does the filtering. The playlist itself keeps only that array, the
 * name and the id.
 */
#include "core/model/predicate_playlist.h"

#include <boost/make_shared.hpp>

#include "core/contracts/i_app.h"
#include "core/model/predicate_song_array.h"

namespace Tulk {

SongPredicate thumbsUpPredicate() { return SongPredicate("rating", 5ULL); }

SongPredicate thumbsDownPredicate() { return SongPredicate("rating", 1ULL); }

// The base class gets an empty session pointer because the playlist belongs to none. The cast
// yields an empty pointer for a source of another kind, so callers must meet the SortedSongArray
// requirement beforehand.
PredicatePlaylist::PredicatePlaylist(boost::shared_ptr<ISongArray> source,
                                     std::string const& name,
                                     SongPredicate const& predicate)
    : IPlaylist(boost::weak_ptr<ISession>()),
      _songArray(PredicateSongArray::create(
          boost::dynamic_pointer_cast<SortedSongArray>(source), predicate)),
      _name(name),
      _id(predicate.fingerPrint()) {}

boost::shared_ptr<PredicatePlaylist> PredicatePlaylist::thumbsUp(
    boost::shared_ptr<ISongArray> const& source) {
  return boost::make_shared<PredicatePlaylist>(source, "Thumbs Up", thumbsUpPredicate());
}

boost::shared_ptr<PredicatePlaylist> PredicatePlaylist::thumbsDown(
    boost::shared_ptr<ISongArray> const& source) {
  return boost::make_shared<PredicatePlaylist>(source, "Thumbs Down", thumbsDownPredicate());
}

// Matches a rating of exactly 0, so it is not simply the rest after thumbs up and down: a song
// rated 3 falls in none of the three.
boost::shared_ptr<PredicatePlaylist> PredicatePlaylist::unrated(
    boost::shared_ptr<ISongArray> const& source) {
  return boost::make_shared<PredicatePlaylist>(source, "Unrated",
                                               SongPredicate("rating", 0ULL));
}

// Needs the application to exist already, as its preferences are read through instance() to build
// the predicate.
boost::shared_ptr<PredicatePlaylist> PredicatePlaylist::recentlyAdded(
    boost::shared_ptr<ISongArray> const& source) {
  return boost::make_shared<PredicatePlaylist>(
      source, "Recently Added",
      SongPredicate::recentlyAdded(IApp::instance()->preferences()));
}

}  // namespace Tulk
