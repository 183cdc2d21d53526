#include "core/model/song_manipulation_session.h"

namespace Tulk {

SongManipulationSession::SongManipulationSession(boost::shared_ptr<IApp> const& app)
    : PlaylistSession(app) {}

}  // namespace Tulk
