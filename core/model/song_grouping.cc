/*
 * Describes a group of songs by title and subtitle, together with the albums that supply its
 * pictures. Two keys are derived from the normalised texts: _id leads with the title, _orderId
 * with the subtitle. They are stored, not computed on reading, so whatever changes either text
 * must call updateKeys. Groupings merge by pooling their albums, and images are requested from the
 * application's art stash only when asked for.
 */
#include "core/model/song_grouping.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/contracts/album_art_stash.h"
#include "core/contracts/i_app.h"
#include "core/base/global_locale.h"
#include "core/model/music_sort.h"

namespace Tulk {

namespace {

std::string normalised(std::string text) {
  // An empty text gets a value that sorts after ordinary Latin names. The test precedes strip, so
  // it applies only to text that arrives empty.
  if (text.empty()) text = "zzzzzzz";
  return Base::lowercase(MusicSort::strip(text));
}

// Keys are formatted into 255 bytes with the terminating zero.
std::string joinedKey(std::string const& first, std::string const& second) {
  char buffer[255];
  // snprintf cuts longer text and still terminates it, so a key holds at most 254 bytes.
  std::snprintf(buffer, sizeof buffer, "%s-%s", first.c_str(), second.c_str());
  return buffer;
}

}  // namespace

SongGrouping::SongGrouping() : _multiImage(false) {}

SongGrouping::SongGrouping(boost::weak_ptr<ISession> session, std::string title,
                           std::string subtitle, std::string firstField,
                           std::string firstValue, bool multiImage,
                           AlbumInfo album)
    : SongGrouping(std::move(session), std::move(title), std::move(subtitle),
                   std::move(firstField), std::move(firstValue), multiImage,
                   std::vector<AlbumInfo>(1, std::move(album))) {}

SongGrouping::SongGrouping(boost::weak_ptr<ISession> session, std::string title,
                           std::string subtitle, std::string firstField,
                           std::string firstValue, bool multiImage,
                           std::vector<AlbumInfo> albums)
    : _originatingSession(std::move(session)),
      _subtitle(std::move(subtitle)),
      _title(std::move(title)),
      _firstField(std::move(firstField)),
      _firstValue(std::move(firstValue)),
      _multiImage(multiImage),
      _albumInfos(std::move(albums)) {
  updateKeys();
}

// Follows the same steps as updateKeys does for _id, so a grouping can be looked up by its texts
// without building one. The two must change together.
std::string SongGrouping::idFor(std::string const& title, std::string const& subtitle) {
  return joinedKey(normalised(title), normalised(subtitle));
}

// The keys travel with their texts, so nothing is recomputed. A field added to the class has to be
// swapped here too.
void SongGrouping::swap(SongGrouping& other) {
  std::swap(_originatingSession, other._originatingSession);
  _id.swap(other._id);
  _orderId.swap(other._orderId);
  _subtitle.swap(other._subtitle);
  _title.swap(other._title);
  _firstField.swap(other._firstField);
  _firstValue.swap(other._firstValue);
  std::swap(_multiImage, other._multiImage);
  _albumInfos.swap(other._albumInfos);
}

void SongGrouping::setSubtitle(std::string const& subtitle) {
  _subtitle = subtitle;
  updateKeys();
}

void SongGrouping::updateKeys() {
  std::string const title = normalised(_title);
  std::string const subtitle = normalised(_subtitle);
  _id = joinedKey(title, subtitle);
  // With the subtitle in front, ordering by this key brings equal subtitles together and sorts by
  // title within them.
  _orderId = joinedKey(subtitle, title);
}

void SongGrouping::addAlbumInfos(SongGrouping const& other) {
  _albumInfos.insert(_albumInfos.end(), other._albumInfos.begin(),
                     other._albumInfos.end());
  // unique drops only neighbouring duplicates, so the sort has to come first: B, A joined with A
  // becomes A, A, B and then A, B.
  std::sort(_albumInfos.begin(), _albumInfos.end());
  _albumInfos.erase(std::unique(_albumInfos.begin(), _albumInfos.end()),
                    _albumInfos.end());
  boost::shared_ptr<ISession> const theirs = other._originatingSession.lock();
  boost::shared_ptr<ISession> const ours = _originatingSession.lock();
  // Albums from two sessions leave no single origin, so the grouping gives up its own. Once empty
  // it stays so through later merges. Two expired sessions compare equal here.
  if (theirs != ours) _originatingSession.reset();
}

// Gives one image per album, in the order of _albumInfos, or an empty list when there are no
// albums, no application or no stash.
std::vector<boost::shared_ptr<PromisedImage>> SongGrouping::images(long size) const {
  std::vector<boost::shared_ptr<PromisedImage>> result;
  if (_albumInfos.empty()) return result;
  boost::shared_ptr<IApp> const app = IApp::instance();
  boost::shared_ptr<AlbumArtStash> const stash = app ? app->albumArtStash()
                                                     : boost::shared_ptr<AlbumArtStash>();
  if (!stash) return result;
  for (AlbumInfo const& album : _albumInfos)
    result.push_back(stash->art(album.artist(), album.album(), "",
                                album.albumArtUrl(), size));
  return result;
}

}  // namespace Tulk
