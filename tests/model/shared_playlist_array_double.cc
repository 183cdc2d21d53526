// The service client's shared-playlist list, as the model tests need it:
// create logs the fetch with the session and starts none.
#include "core/googleplay/google_play_shared_playlist_array.h"

#include "tests/support/fake_session.h"

namespace Tulk {

namespace {

class SharedPlaylistArrayDouble : public GooglePlaySharedPlaylistArray {
 public:
  explicit SharedPlaylistArrayDouble(boost::shared_ptr<ISession> const& session)
      : GooglePlaySharedPlaylistArray(session) {}
};

}  // namespace

boost::shared_ptr<GooglePlaySharedPlaylistArray> GooglePlaySharedPlaylistArray::create(
    std::string const& token, boost::shared_ptr<GooglePlaySession> const& session) {
  boost::shared_ptr<FakeSession> const fake = boost::dynamic_pointer_cast<FakeSession>(session);
  if (fake) fake->record("fetchShared " + token);
  return boost::shared_ptr<GooglePlaySharedPlaylistArray>(new SharedPlaylistArrayDouble(session));
}

}  // namespace Tulk
