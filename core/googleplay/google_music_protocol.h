// The account's service methods: each operation builds its method's
// parameters, sends them through the account's connection and hands the
// parsed answer back (an empty pointer when the request failed), or reports
// the failure itself where noted. The signed stream request lives here too.
//
// Array-format methods take the envelope [[null,1], payload]; the others a
// JSON object (members in name order) or, for "loadplaylist", a string.
//
// Thread safety: every operation blocks the calling thread until its answer
// has arrived, so none may run on the main thread; several may run at once
// on different threads, each being its own request.

#ifndef TULK_CORE_GOOGLEPLAY_GOOGLE_MUSIC_PROTOCOL_H_
#define TULK_CORE_GOOGLEPLAY_GOOGLE_MUSIC_PROTOCOL_H_

#include <json/json.h>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <string>
#include <vector>

#include "core/googleplay/google_music_connection.h"
#include "core/playback/playback_data.h"

namespace Tulk {

class GooglePlaySession;

class GoogleMusicProtocol {
 public:
  typedef boost::shared_ptr<Json::Value> Answer;

  explicit GoogleMusicProtocol(boost::weak_ptr<GooglePlaySession> const& session);

  boost::shared_ptr<GoogleMusicConnection> const& connection() const {
    return _connection;
  }
  void setUserName(std::string const& name) { _connection->setUserName(name); }
  std::string userName() const { return _connection->userName(); }
  std::vector<WebCookie>& cookies() { return _connection->cookies(); }

  // [[null, 1], payload]
  static Json::Value jsArrayEnvelope(Json::Value const& payload);
  // The answer itself, or an empty document when the call failed.
  static Answer orNull(Answer const& answer);

  // Signs in through the connection with the cookie document's cookies (the
  // web sign-in when they are missing or stale); on success the explore
  // answer tells whether the account has All Access. Blocks.
  bool login(Json::Value const& cookies);
  // Whether the explore answer shows an account with All Access (more than
  // one element); false for no answer or one of any other shape.
  static bool showsAllAccess(Answer const& explore);
  Answer loadExplore();
  Answer search(std::string const& query);
  Answer fetchArtist(std::string const& artistId);
  Answer fetchAlbum(std::string const& albumId);
  // The empty id asks for the "I'm Feeling Lucky" station.
  Answer fetchRadioFeed(std::string const& stationId);
  Answer loadSharedPlaylist(std::string const& shareToken);
  Answer getEphemThumbsUp();
  Answer addSongsToLocker(std::vector<std::string> const& songIds);
  Answer loadRadio();
  // seedType: 3 artist, 2 album, 1 catalogue song, 0 library song.
  Answer createStation(std::string const& seedId, std::string const& name,
                       int seedType);
  void deleteStation(std::string const& stationId);
  // The edits below answer whether the service took the request (false:
  // it failed, or no answer came in time, and it may still apply it).
  // Writes "error deleting playlist" when the request fails.
  bool deletePlaylist(std::string const& playlistId);
  // Calls the handler with each page's "playlist" array, in order, then once
  // with the JSON null (also after a failure, which writes "error receiving
  // songs" and asks the application to show message 1; a page that
  // library_page.h refuses is a failure too). Follows "continuationToken";
  // true when the library arrived complete.
  bool loadAllTracks(boost::function<void(Json::Value const&)> const& handler,
                     std::string const& continuationToken);
  Answer loadPlaylist();
  Answer addToPlaylist(std::vector<std::string> const& songIds,
                       std::string const& playlistId);
  Answer createPlaylist(std::vector<std::string> const& songIds,
                        std::string const& name);
  bool deleteSong(std::vector<std::string> const& entryIds,
                  std::vector<std::string> const& songIds,
                  std::string const& listId);
  bool editPlaylist(std::string const& name, std::string const& playlistId);
  // Writes "error modifying playlist name" when the request fails.
  bool changePlaylistOrder(std::string const& playlistId,
                           std::vector<std::string> const& songIds,
                           std::vector<std::string> const& entryIds,
                           std::string const& beforeEntryId,
                           std::string const& afterEntryId);
  // entries: an array of objects with an "id" and the changed fields; other
  // elements are left out, catalogue ids gain "type" 5. Writes "error
  // updating song!" when the request fails.
  bool modifyEntries(Json::Value const& entries);

  // The song's stream data from a signed stream request for the id under
  // the parameter name key ("mjck" or "songid"); empty on any failure.
  // Blocks until the answer is complete (the interruptible wait).
  boost::shared_ptr<PlaybackData> play(std::string const& id,
                                       std::string const& key);
  // play under "mjck".
  boost::shared_ptr<PlaybackData> playAllAccessSong(std::string const& id);
  // play under "mjck" for a non-empty id without '-', else "songid".
  boost::shared_ptr<PlaybackData> playSong(std::string const& id);

  // The request of play itself: the stream URLs in order, one for a
  // whole-song answer; none on any failure.
  std::vector<std::string> streamUrls(std::string const& id,
                                      std::string const& key);

 private:
  Answer callJsArray(std::string const& name, Json::Value const& payload);

  boost::shared_ptr<GoogleMusicConnection> _connection;
  boost::weak_ptr<GooglePlaySession> _session;
};

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_GOOGLE_MUSIC_PROTOCOL_H_
