// The converter of one service answer into song entries, artists, albums
// and the plain records of stations and created playlists, made per answer
// through a conceiver factory with the answer's kind.
//
// A conceiver serves one answer on one thread: the asker makes it, calls
// the operations its kind needs and deletes it. Every call computes its
// result anew (new song objects each time). An answer of an unexpected
// shape gives empty results, never an error.

#ifndef TULK_CORE_GOOGLEPLAY_I_CONCEIVER_H_
#define TULK_CORE_GOOGLEPLAY_I_CONCEIVER_H_

#include <json/json.h>

#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <string>
#include <vector>

#include "core/model/album.h"
#include "core/model/artist.h"
#include "core/model/song_entry.h"

namespace Tulk {

class GooglePlaySession;

// Where an answer came from, which decides where its records lie.
namespace AnswerKind {
enum Kind {
  SongList = 0,         // "search", "radio/fetchradiofeed", shared lists, thumbs up
  ArtistPage = 1,       // "fetchartist"
  AlbumPage = 2,        // "fetchalbum"
  CreatedStation = 3,   // "radio/createstation"
  StationList = 4,      // "radio/loadradio"
  CreatedPlaylist = 5,  // "createplaylist"
  AddedEntries = 6,     // "addtoplaylist"
  LockerAdditions = 7,  // "addsongstolocker"
};
}  // namespace AnswerKind

// One radio station of a station list, before it becomes a playlist.
struct StationRecord {
  std::string name;
  std::string stationId;
};

class IConceiver {
 public:
  explicit IConceiver(boost::weak_ptr<GooglePlaySession> const& session)
      : _session(session) {}
  virtual ~IConceiver() {}

  virtual std::vector<SongEntry> songs() = 0;
  virtual std::vector<boost::shared_ptr<IArtist>> artists() = 0;
  virtual std::vector<boost::shared_ptr<IAlbum>> albums() = 0;

  // A CreatedStation answer's new station id; none for other kinds or shapes.
  virtual boost::optional<std::string> createdStationId() = 0;
  // A CreatedPlaylist answer's new playlist id; none for other kinds or shapes.
  virtual boost::optional<std::string> createdPlaylistId() = 0;
  // A StationList answer's stations in answer order. With the library's
  // entry ids, stations seeded by a library song that is not among them are
  // left out; without them (no library list) every station stays.
  virtual std::vector<StationRecord> stations(
      boost::optional<std::vector<std::string>> const& libraryEntryIds) = 0;

 protected:
  boost::weak_ptr<GooglePlaySession> _session;
};

template <typename Session>
class IConceiverFactory {
 public:
  virtual ~IConceiverFactory() {}
  // The caller deletes the conceiver.
  virtual IConceiver* conceiver(Json::Value const& answer,
                                boost::weak_ptr<Session> const& session,
                                int kind) const = 0;
};

// Stateless; any thread.
template <typename Conceiver, typename Session>
class ConceiverFactory : public IConceiverFactory<Session> {
 public:
  IConceiver* conceiver(Json::Value const& answer,
                        boost::weak_ptr<Session> const& session,
                        int kind) const override {
    return new Conceiver(answer, session, kind);
  }
};

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_I_CONCEIVER_H_
