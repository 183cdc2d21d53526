/*
 * Fills a list with the account's thumbs-up songs: create makes it and posts a task that asks the
 * session and adds the answer.
 */
#include "core/googleplay/google_play_thumbs_array.h"

#include "core/googleplay/google_play_session.h"

namespace Tulk {

boost::shared_ptr<GooglePlayThumbsArray> GooglePlayThumbsArray::create(
    boost::shared_ptr<GooglePlaySession> const& session) {
  boost::shared_ptr<GooglePlayThumbsArray> list =
      Base::SharedFromThis<GooglePlayThumbsArray>(session).get();
  list->fetch();
  return list;
}

GooglePlayThumbsArray::GooglePlayThumbsArray(boost::shared_ptr<GooglePlaySession> const& session)
    : GooglePlayNonLocalArray(session) {}

GooglePlayThumbsArray::~GooglePlayThumbsArray() {}

// Meant to run once per list, from create: a second call would post another request and add the
// songs again.
void GooglePlayThumbsArray::fetch() {
  boost::shared_ptr<GooglePlayThumbsArray> self = shared_from_this();
  boost::shared_ptr<GooglePlaySession> session = googlePlaySession();
  if (!session) return;
  session->requestExecutor().addTask(
      [self, session] { self->addEntries(session->thumbsUpSongs()); });
}

}  // namespace Tulk
