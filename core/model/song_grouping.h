// One item of a grouped playlist: the songs that share one key's value (an
// artist, a genre, an album artist) or an album title with its artist.
//
// Identity is _id alone: the normalised title and subtitle ("zzzzzzz" for an
// empty one, leading article stripped, then lower-cased) joined by "-",
// each key cut to 254 bytes. The default grouping (no id) stands for no
// grouping selected.
//
// Value type, copied wherever it goes; holds its session weakly. Needs
// Base::initGlobalLocale. Not synchronised: built on one thread, then
// handed out as copies.
#ifndef TULK_CORE_MODEL_SONG_GROUPING_H_
#define TULK_CORE_MODEL_SONG_GROUPING_H_

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "core/model/album_info.h"

namespace Tulk {

class ISession;
class PromisedImage;

class SongGrouping {
 public:
  SongGrouping();
  SongGrouping(boost::weak_ptr<ISession> session, std::string title,
               std::string subtitle, std::string firstField,
               std::string firstValue, bool multiImage, AlbumInfo album);
  // albums sorted, without duplicates.
  SongGrouping(boost::weak_ptr<ISession> session, std::string title,
               std::string subtitle, std::string firstField,
               std::string firstValue, bool multiImage, std::vector<AlbumInfo> albums);

  // The id a grouping of title and subtitle has.
  static std::string idFor(std::string const& title, std::string const& subtitle);

  void swap(SongGrouping& other);

  bool isValid() const { return !_id.empty(); }
  std::string const& id() const { return _id; }
  std::string const& orderId() const { return _orderId; }
  std::string const& title() const { return _title; }
  std::string const& subtitle() const { return _subtitle; }
  std::string const& firstField() const { return _firstField; }
  std::string const& firstValue() const { return _firstValue; }
  bool multiImage() const { return _multiImage; }
  std::vector<AlbumInfo> const& albumInfos() const { return _albumInfos; }
  // Empty when the session is gone or the grouping mixes sessions.
  boost::shared_ptr<ISession> originatingSession() const {
    return _originatingSession.lock();
  }

  void setSubtitle(std::string const& subtitle);
  // Takes in other's albums (sorted, without duplicates) and forgets the
  // session when other's differs.
  void addAlbumInfos(SongGrouping const& other);
  // One cover promise per album, in album order.
  std::vector<boost::shared_ptr<PromisedImage>> images(long size) const;

  bool operator==(SongGrouping const& other) const { return _id == other._id; }
  bool operator!=(SongGrouping const& other) const { return _id != other._id; }

 private:
  void updateKeys();

  boost::weak_ptr<ISession> _originatingSession;
  std::string _id;
  std::string _orderId;
  std::string _subtitle;
  std::string _title;
  std::string _firstField;
  std::string _firstValue;
  bool _multiImage;
  std::vector<AlbumInfo> _albumInfos;
};

}  // namespace Tulk

#endif  // TULK_CORE_MODEL_SONG_GROUPING_H_
