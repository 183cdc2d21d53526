// The base of song lists whose songs live on the service (catalogue search,
// radio, shared playlists, the service's thumbs list): it hides the columns
// the service does not fill, offers "Add to Library", and keeps the order in
// which the service delivered the entries.
#ifndef TULK_CORE_MODEL_NON_LOCAL_ARRAY_H_
#define TULK_CORE_MODEL_NON_LOCAL_ARRAY_H_

#include "core/model/session_song_array.h"

namespace Tulk {

class NonLocalArray : public SessionSongArray {
 public:
  explicit NonLocalArray(boost::shared_ptr<ISession> session);

  // "genre", "currentInstant", "playCount", "lastPlayed", "creationDate".
  std::vector<std::string> hiddenColumns() const override;
  // The session list's intents, then "Add to Library" when the session
  // keeps user playlists; none once the session is gone.
  std::vector<boost::shared_ptr<ISongIntent>> songIntents(
      std::vector<SongEntry> const& selection,
      std::string const& column) const override;
  bool keepsOwnOrder() const override { return true; }
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_NON_LOCAL_ARRAY_H_
