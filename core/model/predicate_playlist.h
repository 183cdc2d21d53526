// An automatic playlist: a fixed name over the songs of a source list that
// satisfy a predicate. Its id is the predicate's fingerprint, so equal
// automatic playlists of several sessions merge into one. It belongs to no
// session; nothing can be dropped on it.
#ifndef TULK_CORE_MODEL_PREDICATE_PLAYLIST_H_
#define TULK_CORE_MODEL_PREDICATE_PLAYLIST_H_

#include "core/model/i_playlist.h"

namespace Tulk {

// EQUALS on "rating" with 5, and with 1.
SongPredicate thumbsUpPredicate();
SongPredicate thumbsDownPredicate();

class PredicatePlaylist : public IPlaylist {
 public:
  // source must be a SortedSongArray (every list of the program is one).
  PredicatePlaylist(boost::shared_ptr<ISongArray> source, std::string const& name,
                    SongPredicate const& predicate);

  static boost::shared_ptr<PredicatePlaylist> thumbsUp(
      boost::shared_ptr<ISongArray> const& source);
  static boost::shared_ptr<PredicatePlaylist> thumbsDown(
      boost::shared_ptr<ISongArray> const& source);
  static boost::shared_ptr<PredicatePlaylist> unrated(
      boost::shared_ptr<ISongArray> const& source);
  // Over the application's preferences as they are now.
  static boost::shared_ptr<PredicatePlaylist> recentlyAdded(
      boost::shared_ptr<ISongArray> const& source);

  std::string id() override { return _id; }
  std::string name() override { return _name; }
  void setName(std::string const&) override {}
  boost::shared_ptr<ISongArray> songArray() override { return _songArray; }
  boost::shared_ptr<ISongIntent> intentForSongs(
      std::vector<SongEntry> const&) override {
    return boost::shared_ptr<ISongIntent>();
  }

 private:
  boost::shared_ptr<ISongArray> _songArray;
  std::string _name;
  std::string _id;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_PREDICATE_PLAYLIST_H_
