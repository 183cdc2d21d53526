#include "core/model/i_session.h"

#include "core/contracts/i_app.h"
#include "core/model/i_playlist.h"

namespace Tulk {

ISession::ISession(boost::shared_ptr<IApp> const& app) : _app(app) {
  _busy.signal(false);
}

ISession::~ISession() {}

std::vector<SongEntry> ISession::search(std::string const&, std::string&) {
  return std::vector<SongEntry>();
}

PlaylistCategory ISession::categoryOfType(int type) {
  std::vector<PlaylistCategory> const all = categories();
  for (PlaylistCategory const& category : all)
    if (category.type() == type) return category;
  return PlaylistCategory();
}

}  // namespace Tulk
