/*
 * Gives sessions without search or stations their empty answers, and finds a category by type in
 * whatever the concrete session lists.
 */
#include "core/model/i_session.h"

#include "core/contracts/i_app.h"
#include "core/model/i_playlist.h"
#include "core/model/i_song_intent.h"

namespace Tulk {

ISession::ISession(boost::shared_ptr<IApp> const& app) : _app(app) {
  _busy.signal(false);
}

ISession::~ISession() {}

std::vector<SongEntry> ISession::search(std::string const&, std::string&) {
  return std::vector<SongEntry>();
}

boost::shared_ptr<ISongIntent> ISession::radioIntent(boost::shared_ptr<IApp> const&,
                                                    std::string const&) {
  return boost::shared_ptr<ISongIntent>();
}

PlaylistCategory ISession::categoryOfType(int type) {
  // The local copy keeps the loop's references valid; when two categories share a type, the
  // earlier one wins.
  std::vector<PlaylistCategory> const all = categories();
  for (PlaylistCategory const& category : all)
    if (category.type() == type) return category;
  return PlaylistCategory();
}

}  // namespace Tulk
