/*
 * Turns operations on an account's library, playlists, stations and streams into requests to the
 * music service. Most operations build a positional array that callJsArray wraps in an envelope;
 * the others hand a JSON object or a string straight to the connection. The connection blocks
 * until the answer is there, and an empty pointer coming back is what the bool operations turn
 * into false. Streams take a separate path: streamUrls signs its own URL, borrows just the headers
 * from the connection, and play wraps the resulting URLs for playback.
 */
#include "core/googleplay/google_music_protocol.h"

#include "core/contracts/i_app.h"
#include "core/googleplay/google_play_session.h"

#include <iostream>

#include <boost/make_shared.hpp>

#include "core/base/json_parser.h"
#include "core/base/json_read.h"
#include "core/base/log_stream.h"
#include "core/googleplay/google_music_settings.h"
#include "core/googleplay/library_page.h"
#include "core/googleplay/stream_answer.h"
#include "core/googleplay/stream_signature.h"
#include "core/contracts/downloads.h"
#include "core/playback/stream_url.h"

namespace Tulk {

namespace {

// The dash alone tells library ids from catalogue ids, and the type codes and stream keys below
// depend on it: "a-1" is a library id, "Tb" is not. An empty id has no dash and so counts as not
// library.
bool isLibraryId(std::string const& id) {
  return id.find('-') != std::string::npos;
}

// Starting from arrayValue makes an empty list go out as [] and not as null.
Json::Value stringArray(std::vector<std::string> const& values) {
  Json::Value array(Json::arrayValue);
  for (std::string const& value : values) array.append(value);
  return array;
}

}  // namespace

// The session is held weakly, so this object does not keep it alive; login has to lock it before
// use.
GoogleMusicProtocol::GoogleMusicProtocol(
    boost::weak_ptr<GooglePlaySession> const& session)
    : _connection(GoogleMusicConnection::create()), _session(session) {}

// Lets a caller dereference the result without a test: a failed call becomes a JSON null document.
// A real answer is passed on as the same shared object, not copied.
GoogleMusicProtocol::Answer GoogleMusicProtocol::orNull(Answer const& answer) {
  if (answer) return answer;
  return boost::make_shared<Json::Value>();
}

// The payload ["abc",10] becomes [[null,1],["abc",10]].
Json::Value GoogleMusicProtocol::jsArrayEnvelope(Json::Value const& payload) {
  Json::Value header(Json::arrayValue);
  header.append(Json::Value());
  header.append(1);
  Json::Value envelope(Json::arrayValue);
  envelope.append(header);
  envelope.append(payload);
  return envelope;
}

// Use it just for names that isJsArrayMethod accepts: the connection picks the body's encoding by
// the method name, not by the shape of the parameters.
GoogleMusicProtocol::Answer GoogleMusicProtocol::callJsArray(
    std::string const& name, Json::Value const& payload) {
  return _connection->call(name, jsArrayEnvelope(payload));
}

// Sends the payload [[1],null,""]. The elements are positional, so the null has to stay to keep
// the string in third place.
GoogleMusicProtocol::Answer GoogleMusicProtocol::loadExplore() {
  Json::Value first(Json::arrayValue);
  first.append(1);
  Json::Value payload(Json::arrayValue);
  payload.append(first);
  payload.append(Json::Value());
  payload.append("");
  return callJsArray("explore/loadexplore", payload);
}

GoogleMusicProtocol::Answer GoogleMusicProtocol::search(std::string const& query) {
  Json::Value payload(Json::arrayValue);
  payload.append(query);
  payload.append(10);
  return callJsArray("search", payload);
}

GoogleMusicProtocol::Answer GoogleMusicProtocol::fetchArtist(
    std::string const& artistId) {
  // The id sits in an array of its own inside the payload, so "A1" is sent as [["A1"]] before the
  // envelope is added.
  Json::Value inner(Json::arrayValue);
  inner.append(artistId);
  Json::Value payload(Json::arrayValue);
  payload.append(inner);
  return callJsArray("fetchartist", payload);
}

GoogleMusicProtocol::Answer GoogleMusicProtocol::fetchAlbum(
    std::string const& albumId) {
  Json::Value inner(Json::arrayValue);
  inner.append(albumId);
  Json::Value payload(Json::arrayValue);
  payload.append(inner);
  return callJsArray("fetchalbum", payload);
}

// Station "s1" gives ["s1",[],null,null,false,[]]. An empty id changes two places: the first
// element becomes null, and the last array gains a pair that starts with 5.
GoogleMusicProtocol::Answer GoogleMusicProtocol::fetchRadioFeed(
    std::string const& stationId) {
  Json::Value payload(Json::arrayValue);
  payload.append(stationId.empty() ? Json::Value() : Json::Value(stationId));
  payload.append(Json::Value(Json::arrayValue));
  payload.append(Json::Value());
  payload.append(Json::Value());
  payload.append(false);
  Json::Value last(Json::arrayValue);
  if (stationId.empty()) {
    Json::Value lucky(Json::arrayValue);
    lucky.append(5);
    lucky.append("");
    last.append(lucky);
  }
  payload.append(last);
  return callJsArray("radio/fetchradiofeed", payload);
}

GoogleMusicProtocol::Answer GoogleMusicProtocol::loadSharedPlaylist(
    std::string const& shareToken) {
  Json::Value payload(Json::arrayValue);
  payload.append(shareToken);
  return callJsArray("loadsharedplaylist", payload);
}

GoogleMusicProtocol::Answer GoogleMusicProtocol::getEphemThumbsUp() {
  return callJsArray("getephemthumbsup", Json::Value(Json::arrayValue));
}

GoogleMusicProtocol::Answer GoogleMusicProtocol::addSongsToLocker(
    std::vector<std::string> const& songIds) {
  // The ids form one nested element: "a" and "b" give [["a","b"]], not ["a","b"].
  Json::Value payload(Json::arrayValue);
  payload.append(stringArray(songIds));
  return callJsArray("addsongstolocker", payload);
}

GoogleMusicProtocol::Answer GoogleMusicProtocol::loadRadio() {
  Json::Value payload(Json::arrayValue);
  payload.append(Json::Value());
  payload.append(false);
  return callJsArray("radio/loadradio", payload);
}

// The payload order differs from the parameter order, with the type before the name: ("A1", "Mix",
// 3) gives ["A1",3,"Mix",null,false].
GoogleMusicProtocol::Answer GoogleMusicProtocol::createStation(
    std::string const& seedId, std::string const& name, int seedType) {
  Json::Value payload(Json::arrayValue);
  payload.append(seedId);
  payload.append(seedType);
  payload.append(name);
  payload.append(Json::Value());
  payload.append(false);
  return callJsArray("radio/createstation", payload);
}

void GoogleMusicProtocol::deleteStation(std::string const& stationId) {
  Json::Value payload(Json::arrayValue);
  payload.append(stationId);
  callJsArray("radio/deletestation", payload);
}

bool GoogleMusicProtocol::deletePlaylist(std::string const& playlistId) {
  Json::Value params(Json::objectValue);
  params["id"] = playlistId;
  params["requestCause"] = 1;
  params["requestType"] = 1;
  // Success means that a parsed answer came back; its content is not looked at.
  if (_connection->call("deleteplaylist", params)) return true;
  std::cout << "error deleting playlist" << std::endl;
  return false;
}

bool GoogleMusicProtocol::showsAllAccess(Answer const& explore) {
  // The pointer is tested first, so a failed call never reaches the dereference. One element is
  // not enough, two are.
  return explore && Base::jsonSize(*explore) > 1;
}

// The sign-in has to come first, because the explore request travels with its cookies and token. A
// failed explore request does not fail the login: it counts as no All Access and the result is
// still true.
bool GoogleMusicProtocol::login(Json::Value const& cookies) {
  bool const signedIn = _connection->loginWithCookieJson(cookies);
  if (!signedIn) return false;
  bool const allAccess = showsAllAccess(loadExplore());
  // The session may have gone while the requests blocked; the flag is then dropped. The lock keeps
  // the session alive during the call.
  if (boost::shared_ptr<GooglePlaySession> session = _session.lock())
    session->setAllAccess(allAccess);
  return true;
}

bool GoogleMusicProtocol::loadAllTracks(
    boost::function<void(Json::Value const&)> const& handler,
    std::string const& continuationToken) {
  // Pages are fetched in a loop rather than by recursion, so a library of
  // many pages does not grow the stack.
  std::string token = continuationToken;
  // Each pass sends one request, and the next waits until the handler has returned. Pages whose
  // tokens are "a", "b" and empty cause three requests (without a token, with "a", with "b") and
  // four handler calls, the last with null.
  for (;;) {
    Json::Value params(Json::objectValue);
    if (!token.empty()) params["continuationToken"] = token;
    Answer answer = _connection->call("loadalltracks", params);
    // A page that cannot be read fails like a page that did not come: the
    // songs shown stay rather than leave with it.
    boost::optional<LibraryPage> const page =
        answer ? readLibraryPage(*answer) : boost::optional<LibraryPage>();
    if (!page) {
      std::cout << "error receiving songs" << std::endl;
      if (boost::shared_ptr<IApp> app = IApp::instance()) app->showMessage(1);
      // The closing null is sent here too, so a handler that waits for it can finish; the return
      // value is what tells a broken-off library from a complete one.
      handler(Json::Value());
      return false;
    }
    handler(*page->songs);
    token = page->continuationToken;
    if (token.empty()) {
      handler(Json::Value());
      return true;
    }
  }
}

GoogleMusicProtocol::Answer GoogleMusicProtocol::loadPlaylist() {
  // A string parameter makes the connection put it in the URL instead of a body.
  return _connection->call("loadplaylist", Json::Value("all"));
}

// Sends a plain object without the envelope. The ids "a-1" and "Tb" give the references
// {"id":"a-1","type":1} and {"id":"Tb","type":2}, in the order given and with duplicates kept.
GoogleMusicProtocol::Answer GoogleMusicProtocol::addToPlaylist(
    std::vector<std::string> const& songIds, std::string const& playlistId) {
  Json::Value refs(Json::arrayValue);
  for (std::string const& id : songIds) {
    Json::Value ref(Json::objectValue);
    ref["id"] = id;
    ref["type"] = isLibraryId(id) ? 1 : 2;
    refs.append(ref);
  }
  Json::Value params(Json::objectValue);
  params["playlistId"] = playlistId;
  params["songRefs"] = refs;
  return _connection->call("addtoplaylist", params);
}

// References are pairs here, with other type codes than in addToPlaylist: "a-1" and "Tb" under the
// name "Mix" give [0,"Mix",null,[["a-1",7],["Tb",5]]].
GoogleMusicProtocol::Answer GoogleMusicProtocol::createPlaylist(
    std::vector<std::string> const& songIds, std::string const& name) {
  Json::Value refs(Json::arrayValue);
  for (std::string const& id : songIds) {
    Json::Value ref(Json::arrayValue);
    ref.append(id);
    ref.append(isLibraryId(id) ? 7 : 5);
    refs.append(ref);
  }
  Json::Value payload(Json::arrayValue);
  payload.append(0);
  payload.append(name);
  payload.append(Json::Value());
  payload.append(refs);
  return callJsArray("createplaylist", payload);
}

bool GoogleMusicProtocol::deleteSong(std::vector<std::string> const& entryIds,
                                     std::vector<std::string> const& songIds,
                                     std::string const& listId) {
  Json::Value params(Json::objectValue);
  params["entryIds"] = stringArray(entryIds);
  params["listId"] = listId;
  params["songIds"] = stringArray(songIds);
  // The cast is needed because the shared pointer converts to bool just explicitly.
  return static_cast<bool>(_connection->call("deletesong", params));
}

bool GoogleMusicProtocol::editPlaylist(std::string const& name,
                                       std::string const& playlistId) {
  // The id goes first although it is the second parameter: ("New", "p1") starts the payload with
  // "p1", false, "New".
  Json::Value payload(Json::arrayValue);
  payload.append(playlistId);
  payload.append(false);
  payload.append(name);
  payload.append("");
  return static_cast<bool>(callJsArray("editplaylist", payload));
}

// Song ids come before entry ids here, the reverse of deleteSong. Both are string vectors, so
// swapped arguments still compile.
bool GoogleMusicProtocol::changePlaylistOrder(
    std::string const& playlistId, std::vector<std::string> const& songIds,
    std::vector<std::string> const& entryIds, std::string const& beforeEntryId,
    std::string const& afterEntryId) {
  Json::Value params(Json::objectValue);
  params["afterEntryId"] = afterEntryId;
  params["beforeEntryId"] = beforeEntryId;
  params["movedEntryIds"] = stringArray(entryIds);
  params["movedSongIds"] = stringArray(songIds);
  params["playlistId"] = playlistId;
  if (_connection->call("changeplaylistorder", params)) return true;
  std::cout << "error modifying playlist name" << std::endl;
  return false;
}

// Input that is not an array still sends a request, with an empty "entries" list.
bool GoogleMusicProtocol::modifyEntries(Json::Value const& entries) {
  Json::Value copied(Json::arrayValue);
  if (entries.isArray()) {
    for (Json::Value const& entry : entries) {
      if (!entry.isObject()) continue;
      // The caller's entry is const, so the type is set on a copy. For a catalogue id it replaces
      // a "type" already present; a library entry goes out unchanged.
      Json::Value copy = entry;
      // An id that is not text cannot be a library id.
      if (!isLibraryId(Base::jsonText(Base::jsonMember(entry, "id")))) copy["type"] = 5;
      copied.append(copy);
    }
  }
  Json::Value params(Json::objectValue);
  params["entries"] = copied;
  if (_connection->call("modifyentries", params)) return true;
  std::cout << "error updating song!" << std::endl;
  return false;
}

boost::shared_ptr<PlaybackData> GoogleMusicProtocol::playAllAccessSong(
    std::string const& id) {
  return play(id, "mjck");
}

boost::shared_ptr<PlaybackData> GoogleMusicProtocol::playSong(
    std::string const& id) {
  // The emptiness test matters because isLibraryId is false for an empty id, which would otherwise
  // go out under "mjck". So "Tb" uses "mjck" and "a-1" uses "songid".
  return play(id, !id.empty() && !isLibraryId(id) ? "mjck" : "songid");
}

boost::shared_ptr<PlaybackData> GoogleMusicProtocol::play(std::string const& id,
                                                          std::string const& key) {
  std::vector<std::string> const urls = streamUrls(id, key);
  // Playback data is built just when there is at least one URL, so callers need to test the
  // pointer alone.
  if (urls.empty()) return boost::shared_ptr<PlaybackData>();
  return boost::shared_ptr<PlaybackData>(new PlaybackData(urls, DownloaderFactory()));
}

std::vector<std::string> GoogleMusicProtocol::streamUrls(std::string const& id,
                                                         std::string const& key) {
  std::vector<std::string> urls;
  // One salt serves both the "slt" parameter and the signature. Calling streamSalt a second time
  // could sign with a value other than the one sent.
  std::string const salt = streamSalt();
  std::string const url = currentGoogleMusicSettings().serviceHost +
                          "/music/play?u=0&pt=e&" + key + "=" + id + "&slt=" +
                          salt + "&sig=" + streamSignature(salt, id);
  Base::LogStream() << "send play request: " << urlForLog(url);

  // Asking for the headers can itself block, since an expired sign-in is renewed there before the
  // transfer is created.
  boost::shared_ptr<IDownloader> transfer =
      createDownloader(url, _connection->headers(), "GET", std::string(),
                       kServiceAnswerLimit);
  transfer->waitFinished();
  if (!transfer->isFinished() || transfer->hasFailed()) {
    Base::LogStream() << "no data";
    return urls;
  }

  Json::Value answer;
  bool parsed = true;
  // The bytes are parsed inside the callback, so no copy of the body is made here. The flag
  // carries the parser's result out of it.
  transfer->access(0, [&answer, &parsed](char const* bytes, int count) {
    Base::JsonParser parser;
    parsed = parser.parse(bytes, bytes + count, &answer);
  });
  // After a failed parse a default StreamAnswer is used, so a partly filled document is not read.
  StreamAnswer const read = parsed ? readStreamAnswer(answer) : StreamAnswer();
  // Testing for an empty list first is what allows urls[0] in the next branch.
  if (read.urls.empty()) {
    Base::LogStream() << "no meaningful data";
  } else if (read.whole) {
    Base::LogStream() << "Got url: " << urlForLog(read.urls[0]);
  } else {
    Base::LogStream() << "Got urls: " << read.urls.size();
  }
  return read.urls;
}

}  // namespace Tulk
