/*
 * Supplies what a playlist kind inherits when it overrides nothing: refused reordering, an empty
 * menu, and artwork and filtering that work on its song list. Both of these reach the list through
 * the virtual songArray(), so the kind decides what they act on, and an empty answer has to be
 * tolerated.
 */
#include "core/model/i_playlist.h"

#include <boost/make_shared.hpp>

#include "core/contracts/album_art_stash.h"
#include "core/contracts/color.h"
#include "core/contracts/i_app.h"
#include "core/contracts/image_to_deliver.h"
#include "core/contracts/named_image.h"
#include "core/model/i_playlist_intent.h"
#include "core/model/i_session.h"

namespace Tulk {

IPlaylist::IPlaylist(boost::weak_ptr<ISession> const& session)
    : _session(session), _keepsOwnOrder(true) {}

IPlaylist::~IPlaylist() {}

bool IPlaylist::moveSongs(std::vector<SongEntry> const&, SongEntry const&,
                          SongEntry const&) {
  return false;
}

std::vector<boost::shared_ptr<IPlaylistIntent>> IPlaylist::intents() {
  return std::vector<boost::shared_ptr<IPlaylistIntent>>();
}

boost::shared_ptr<PromisedImage> IPlaylist::artwork() {
  boost::shared_ptr<ISongArray> const songs = songArray();
  // entryAt(0) needs a first entry, so a missing or empty list falls through to the default image.
  if (songs && songs->count() != 0) {
    boost::shared_ptr<IApp> const app = IApp::instance();
    boost::shared_ptr<AlbumArtStash> const stash =
        app ? app->albumArtStash() : boost::shared_ptr<AlbumArtStash>();
    // Without a stash there is nothing to ask: the default image stands in.
    if (stash) return stash->artForSong(songs->entryAt(0).song(), 0);
  }
  return defaultArtwork();
}

boost::shared_ptr<ISession> IPlaylist::session() { return _session.lock(); }

void IPlaylist::setSelectedGrouping(SongGrouping grouping) {
  _selectedGrouping.signal(grouping);
}

void IPlaylist::setFilterPredicate(SongPredicate const& predicate) {
  // Stored before songArray() is asked, so the predicate is kept even when there is no list to
  // filter at this moment.
  _filterPredicate = predicate;
  boost::shared_ptr<ISongArray> const songs = songArray();
  if (songs) songs->setFilterPredicate(predicate);
}

bool IPlaylist::isSamePlaylist(IPlaylist& a, IPlaylist& b) {
  return a.id() == b.id();
}

boost::shared_ptr<PromisedImage> IPlaylist::defaultArtwork() {
  boost::shared_ptr<ImageToDeliver> const promise = boost::make_shared<ImageToDeliver>(0);
  boost::shared_ptr<Gui::IPaintable> const image =
      boost::make_shared<Gui::NamedImage>("noart", Gui::Color());
  promise->deliver(image);
  return promise;
}

}  // namespace Tulk
