#include "standin/standin_music_service.h"

#include <httplib.h>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <functional>
#include <sstream>

#include <boost/optional.hpp>

#include "core/base/encoding.h"
#include "core/base/json_read.h"
#include "core/base/hmac_sha1.h"

namespace Standin {

namespace {

// Makes text fit for a double-quoted attribute, as in the login form's value="..."; a single quote
// passes unchanged, so it must not be put in a single-quoted one. Going character by character
// keeps the "&" of an entity just written from being escaped again.
std::string htmlEscape(std::string const& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The method's name follows directly, slash included where it has one: "radio/loadradio" is served
// at "/music/services/radio/loadradio".
std::string const kServices = "/music/services/";

// Tells which of the two request forms a method uses. Those named here send an array envelope as
// the raw body and "format=jsarray" in the query; the others send a "json=" form, or no body for
// loadplaylist. handleMethod and statefulAnswer both rely on it, so a name must be spelt here as
// in methodNames.
bool isRawJsArray(std::string const& method) {
  static std::vector<std::string> const names = {
      "getmixentries",      "search",          "fetchartist",
      "fetchalbum",         "addsongstolocker", "radio/fetchradiofeed",
      "radio/loadradio",    "radio/createstation", "radio/deletestation",
      "createplaylist",     "editplaylist",    "loadsharedplaylist",
      "getephemthumbsup",   "explore/loadexplore"};
  for (auto const& name : names)
    if (name == method) return true;
  return false;
}

// Quotes and escapes through JsonCpp, so that a"b becomes "a\"b" and can be set into hand-built
// array text.
std::string jsonString(std::string const& text) {
  Json::FastWriter writer;
  std::string written = writer.write(Json::Value(text));
  return written.substr(0, written.size() - 1);  // the writer's line feed
}

// A value of the array notation; the empty text is an elided element.
std::string elidable(std::string const& text) {
  return text.empty() ? std::string() : jsonString(text);
}

// Zero stands for a value that is not known and becomes an elided element, so a field where zero
// has a meaning of its own must not go through here.
std::string number(unsigned value) {
  return value == 0 ? std::string() : std::to_string(value);
}

// The elements are finished text and are not quoted here. An empty one leaves nothing between its
// commas: "a" in quotes, an empty text and 3 give ["a",,3], which is JavaScript array notation
// rather than strict JSON. Positions therefore survive missing values.
std::string joined(std::vector<std::string> const& elements) {
  std::string text = "[";
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i) text += ",";
    text += elements[i];
  }
  return text + "]";
}

// Decodes a form value strictly: letters and digits stand for themselves, and anything else must
// be "%" with two upper-case hex digits. "%7B" gives "{", while "%7b", a bare "-" or a cut-off
// "%7" returns false. After a false the output holds just the part decoded so far.
bool percentDecode(std::string const& text, std::string* decoded) {
  decoded->clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    char const c = text[i];
    if (std::isalnum(static_cast<unsigned char>(c))) {
      decoded->push_back(c);
    } else if (c == '%' && i + 2 < text.size() + 0 &&
               std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
               !std::islower(static_cast<unsigned char>(text[i + 1])) &&
               !std::islower(static_cast<unsigned char>(text[i + 2]))) {
      decoded->push_back(static_cast<char>(
          std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16)));
      // Skips the two hex digits; the loop's own step passes the "%".
      i += 2;
    } else {
      return false;  // every byte but letters and digits must be encoded
    }
  }
  return true;
}

// Compares names without regard to case, as HTTP does, and takes the first match. A missing header
// and an empty one both return an empty text, so present is what tells them apart.
std::string headerValue(std::multimap<std::string, std::string> const& headers,
                        std::string const& name, bool* present) {
  for (auto const& header : headers) {
    if (strcasecmp(header.first.c_str(), name.c_str()) == 0) {
      *present = true;
      return header.second;
    }
  }
  *present = false;
  return std::string();
}

// The first element of a request's envelope must be an array of null and the integer 1. It differs
// from the [0,1] that heads the answers, so the two cannot share a constant.
bool isEnvelopeHeader(Json::Value const& value) {
  return value.isArray() && value.size() == 2 && value[0].isNull() &&
         value[1].isInt() && value[1].asInt() == 1;
}

// Keeps empty parts, so the count is the number of separators plus one: "a;;b" gives "a", "" and
// "b", and an empty text gives one empty part. Callers that look for a cookie simply find no match
// in that part.
std::vector<std::string> split(std::string const& text, char separator) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    std::string::size_type end = text.find(separator, start);
    // For the last part end is npos, and the huge length that results is clipped by substr to the
    // rest of the text.
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

// The constructor makes one route for each name here. A new method also needs a decision in
// isRawJsArray, and without a branch in statefulAnswer it gets the plain success object at that
// function's end.
std::vector<std::string> const& MusicService::methodNames() {
  static std::vector<std::string> const names = {
      "getmixentries",       "search",           "fetchartist",
      "fetchalbum",          "addsongstolocker", "radio/fetchradiofeed",
      "radio/loadradio",     "radio/createstation", "radio/deletestation",
      "createplaylist",      "addtoplaylist",    "editplaylist",
      "loadsharedplaylist",  "getephemthumbsup", "explore/loadexplore",
      "deleteplaylist",      "loadalltracks",    "loadplaylist",
      "deletesong",          "changeplaylistorder", "modifyentries"};
  return names;
}

// The handlers keep this, so the object must stay alive for as long as the server can still call
// its routes.
MusicService::MusicService(Server& server, MusicServiceConfig const& config)
    : _server(server), _config(config) {
  // Builds the login page's text from _config once, so the prefilled email and password are fixed
  // from here on.
  serveSignInPages();
  for (std::string const& method : methodNames()) {
    _server.route("POST", kServices + method,
                  [this, method](httplib::Request const& request,
                                 httplib::Response& response) {
                    std::string const query = rawQueryOf(request);
                    std::multimap<std::string, std::string> const headers =
                        headersOf(request);
                    int status = 200;
                    std::string answer;
                    // pageGate may wait and takes _mutex itself, so it runs before handleMethod
                    // and with no lock held. A page set to fail is answered here and does not
                    // appear in calls().
                    if (method == "loadalltracks") {
                      int const failure = pageGate(request.body);
                      if (failure != 0) {
                        response.status = failure;
                        response.set_content("failed", "text/plain");
                        return;
                      }
                    }
                    handleMethod(method, query, request.body, headers, &status,
                                 &answer);
                    response.status = status;
                    response.set_content(answer, "application/json");
                  });
  }
  _server.route("GET", "/music/play",
                [this](httplib::Request const& request,
                       httplib::Response& response) {
                  std::string const query = rawQueryOf(request);
                  std::multimap<std::string, std::string> const headers =
                      headersOf(request);
                  // handlePlay writes the status just when it refuses, so the 200 has to be set
                  // beforehand.
                  int status = 200;
                  std::string answer;
                  handlePlay(query, headers, &status, &answer);
                  response.status = status;
                  response.set_content(answer, "application/json");
                });
}

// The text replaces what statefulAnswer would give until it is taken back with an empty text.
// Requests are still checked first, and while it stands the method changes no state: a canned
// createplaylist adds no playlist. The name "play" works too, through handlePlay.
void MusicService::setAnswer(std::string const& method, std::string const& text) {
  std::lock_guard<std::mutex> lock(_mutex);
  if (text.empty())
    _answers.erase(method);
  else
    _answers[method] = text;
}

void MusicService::setLibrary(std::vector<ServiceSong> const& songs,
                              std::size_t pageSize) {
  std::lock_guard<std::mutex> lock(_mutex);
  _library = songs;
  // A page size of zero would make pageGate divide by zero and loadalltracks hand out the same
  // position for ever, so it becomes 1.
  _pageSize = pageSize == 0 ? 1 : pageSize;
}

// The songs that search, the artist and album calls and radio draw on, and the fallback for
// playlist songs not in the library. Songs already copied to the library by addsongstolocker stay
// there when the catalogue is replaced.
void MusicService::setCatalogue(std::vector<ServiceSong> const& songs) {
  std::lock_guard<std::mutex> lock(_mutex);
  _catalogue = songs;
}

// Takes no lock, as it touches nothing but the server; setStream and addClip lock after it.
void MusicService::serveStream(std::string const& path, std::string const& bytes, int parts) {
  // The whole, and each part at a path of its own: a part URL serves only
  // the bytes of its range, as the service's do.
  _server.serveBytes(path, bytes, "audio/mpeg");
  parts = parts < 1 ? 1 : parts;
  // The added one makes the parts cover the bytes whatever the remainder: 10 bytes in 3 parts give
  // a size of 4 and the ranges 0-3, 4-7 and 8-9. Small inputs can yield fewer parts than asked, as
  // 4 bytes in 3 parts give two of 2. handlePlay repeats this formula, and the two must change
  // together.
  std::size_t const partSize = bytes.size() / parts + 1;
  int index = 0;
  for (std::size_t begin = 0; begin < bytes.size(); begin += partSize, ++index)
    _server.serveBytes(path + "/" + std::to_string(index), bytes.substr(begin, partSize),
                       "audio/mpeg");
}

// The bytes are put on the server before the song is entered in _streams, so a play answer cannot
// name an address that is not served yet.
void MusicService::setStream(std::string const& songId, std::string const& bytes,
                             int parts) {
  std::string const path = "/stream/" + songId;
  serveStream(path, bytes, parts);
  std::lock_guard<std::mutex> lock(_mutex);
  // Holds the same lower limit of 1 for parts as serveStream; handlePlay divides by this number
  // and reads 1 as a single address for the whole.
  _streams[songId] = Stream{bytes.size(), parts < 1 ? 1 : parts, path};
}

// Serves bytes that several songs may share. No song plays them until useClip ties it to the clip.
void MusicService::addClip(std::string const& clipId, std::string const& bytes, int parts) {
  std::string const path = "/clip/" + clipId;
  serveStream(path, bytes, parts);
  std::lock_guard<std::mutex> lock(_mutex);
  _clips[clipId] = Stream{bytes.size(), parts < 1 ? 1 : parts, path};
}

// Copies the clip's entry, so the song plays from the "/clip/" path and its own bytes are not
// needed. An unknown clip leaves the song's stream as it was, and adding the clip again later does
// not change the size and part count copied here.
void MusicService::useClip(std::string const& songId, std::string const& clipId) {
  std::lock_guard<std::mutex> lock(_mutex);
  auto const clip = _clips.find(clipId);
  if (clip != _clips.end()) _streams[songId] = clip->second;
}

// Returns a copy, so a test can walk through it while server threads go on recording.
std::vector<ServiceCall> MusicService::calls() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _calls;
}

// Locks through calls() and must not lock itself, since _mutex is not recursive. Requests for a
// stream address are found under "play".
std::vector<ServiceCall> MusicService::callsTo(std::string const& method) const {
  std::vector<ServiceCall> matching;
  for (ServiceCall const& call : calls())
    if (call.method == method) matching.push_back(call);
  return matching;
}

std::vector<std::string> MusicService::problems() const {
  std::vector<std::string> all;
  for (ServiceCall const& call : calls())
    for (std::string const& problem : call.problems)
      all.push_back(call.method + ": " + problem);
  return all;
}

// Forgets the recorded calls and nothing else: library, playlists, canned answers and the sign-in
// counters keep their values.
void MusicService::clear() {
  std::lock_guard<std::mutex> lock(_mutex);
  _calls.clear();
}

// Writes a song as an array in which the position tells the field, so the indexes are the format
// and must not be shifted. A song "a" titled "T" by "B" without art starts ["a","T",,"B". The id
// is written even when empty, unlike the other texts.
std::string MusicService::songRecord(ServiceSong const& song) {
  std::vector<std::string> elements(34);
  elements[0] = jsonString(song.id);
  elements[1] = elidable(song.title);
  elements[2] = elidable(song.artUrl);
  elements[3] = elidable(song.artist);
  elements[4] = elidable(song.album);
  elements[5] = elidable(song.albumArtist);
  elements[13] = number(song.durationMillis);
  elements[14] = number(song.track);
  elements[16] = number(song.disc);
  elements[18] = number(song.year);
  // Zero is a rating of its own and must be written, so this does not use number(); a negative
  // rating means none.
  if (song.rating >= 0) elements[23] = std::to_string(song.rating);
  elements[28] = elidable(song.matchedKey);
  elements[32] = elidable(song.albumId);
  elements[33] = elidable(song.artistId);
  return joined(elements);
}

// HMAC-SHA1 in base64 with three characters changed so it can stand in a query: "+" to "-", "/" to
// "_" and the padding "=" to ".". The 20 digest bytes make 28 characters, of which the last is the
// padding, so a signature ends in ".".
std::string MusicService::expectedSignature(std::string const& key,
                                            std::string const& message) {
  unsigned char digest[20];
  Tulk::HmacSha1 hmac;
  hmac.compute(reinterpret_cast<unsigned char const*>(message.data()),
               static_cast<int>(message.size()),
               reinterpret_cast<unsigned char const*>(key.data()),
               static_cast<int>(key.size()), digest);
  std::size_t length = 0;
  char* encoded = Tulk::base64Encode(digest, sizeof digest, &length);
  std::string signature(encoded, length);
  // The text was copied with its explicit length above, so the encoder's buffer can go back to the
  // C allocator.
  std::free(encoded);
  std::string urlSafe;
  for (char c : signature)
    urlSafe.push_back(c == '+' ? '-' : c == '/' ? '_' : c == '=' ? '.' : c);
  return urlSafe;
}

// Notes each mismatch instead of stopping at the first, so one call shows what is wrong with its
// headers in one go. A missing header reads as empty and thus fails the plain comparisons too.
void MusicService::checkHeaders(
    std::multimap<std::string, std::string> const& headers, bool withBody,
    std::vector<std::string>& problems) const {
  bool present = false;
  if (headerValue(headers, "Host", &present) != _config.musicHost)
    problems.push_back("Host is not " + _config.musicHost);
  if (headerValue(headers, "Accept-Encoding", &present) != "identity")
    problems.push_back("Accept-Encoding is not identity");
  if (headerValue(headers, "Pragma", &present) != "no-cache")
    problems.push_back("Pragma is not no-cache");
  std::string const agent = headerValue(headers, "User-Agent", &present);
  // With no agent configured any value will do, but the header itself must be there.
  if (!present || (!_config.userAgent.empty() && agent != _config.userAgent))
    problems.push_back("User-Agent is \"" + agent + "\"");
  std::string const cookie = headerValue(headers, "Cookie", &present);
  // Blanks at the end of a header are not part of its value in HTTP and do not arrive, so they are
  // cut from the expected text before comparing.
  std::string expectedCookie = _config.cookieHeader;
  while (!expectedCookie.empty() && expectedCookie.back() == ' ')
    expectedCookie.pop_back();
  if (!present)
    problems.push_back("no Cookie");
  else if (!expectedCookie.empty() && cookie != expectedCookie)
    problems.push_back("Cookie is \"" + cookie + "\"");
  std::string const type = headerValue(headers, "Content-Type", &present);
  if (withBody && type != "application/x-www-form-urlencoded")
    problems.push_back("Content-Type is \"" + type + "\"");
  // withBody is false for loadplaylist and play, where a content type would describe a body that
  // is not sent.
  if (!withBody && present) problems.push_back("Content-Type without a body");
}

// Ends in 401 for an ended sign-in or missing token, 400 for a failed check or a refused text, and
// 200 otherwise; the call is recorded in each case. The lock is taken in short stretches, so state
// read in one may have changed by the next.
void MusicService::handleMethod(
    std::string const& method, std::string const& query, std::string const& body,
    std::multimap<std::string, std::string> const& headers, int* status,
    std::string* answer) {
  ServiceCall call;
  call.method = method;
  call.query = query;
  call.body = body;
  call.headers = headers;
  // Refers into call, so whatever is added reaches the record, provided it is added before call is
  // copied to _calls.
  std::vector<std::string>& problems = call.problems;

  bool const raw = isRawJsArray(method);
  // The whole query is compared, order included. With the token T, search needs
  // "u=0&xt=T&format=jsarray", deletesong "u=0&xt=T" and loadplaylist "u=0&xt=T&all".
  std::string expectedQuery = "u=0&xt=" + _config.token;
  if (raw) expectedQuery += "&format=jsarray";
  if (method == "loadplaylist") expectedQuery += "&all";
  if (query != expectedQuery)
    problems.push_back("query \"" + query + "\", expected \"" + expectedQuery + "\"");

  checkHeaders(headers, method != "loadplaylist", problems);

  Json::Reader reader;
  if (method == "loadplaylist") {
    if (!body.empty()) problems.push_back("a body");
  } else if (raw) {
    Json::Value envelope;
    if (body.empty() || body.back() != '\n')
      problems.push_back("raw body without its line feed");
    // Looked for in the text as sent, because parsing turns "\/" into "/" and the difference would
    // be gone.
    if (body.find("\\/") != std::string::npos)
      problems.push_back("an escaped slash");
    if (!reader.parse(body, envelope) || !envelope.isArray() ||
        envelope.size() != 2 || !isEnvelopeHeader(envelope[0])) {
      problems.push_back("not an envelope: " + body);
    } else {
      // Just the payload is kept, the part that statefulAnswer indexes. If the envelope is wrong,
      // params stays null.
      call.params = envelope[1];
    }
  } else {
    // An empty object is sent as "json=%7B%7D%0A" and decodes to "{}" and a line feed. The prefix
    // is tested first, so substr(5) is not reached for a body shorter than that.
    std::string decoded;
    if (body.compare(0, 5, "json=") != 0 ||
        !percentDecode(body.substr(5), &decoded)) {
      problems.push_back("not a json= form body: " + body);
    } else if (decoded.empty() || decoded.back() != '\n') {
      problems.push_back("form JSON without its line feed");
    } else if (!reader.parse(decoded, call.params)) {
      problems.push_back("form body is not JSON");
    } else if (decoded.find("\\/") != std::string::npos) {
      problems.push_back("an escaped slash");
    }
  }

  std::string text;
  bool refused = false;
  if (problems.empty()) {
    std::lock_guard<std::mutex> lock(_mutex);
    // Searches the payload rewritten as compact JSON, so the place of the text does not matter. It
    // is a plain substring search: refusing "song-1" also refuses a request for "song-12", and a
    // quote inside the text would have to be given as JSON escapes it.
    std::string const named = Json::FastWriter().write(call.params);
    for (std::string const& refusedText : _refusedTexts)
      refused = refused || named.find(refusedText) != std::string::npos;
  }
  bool signInEnded = false;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    call.account = accountOfLocked(headers);
    // A sign-in the service no longer takes (revoked), or none at all, is
    // refused as the service refuses an ended one, not taken as whichever
    // account is chosen.
    signInEnded = (call.account.empty() && carriesEndedSignInLocked(headers)) ||
                  !carriesToken(query, headers);
  }
  // Comes before the 400 for failed checks, so a client whose sign-in has ended learns that even
  // if its request has other faults. No state is changed and no canned text is used.
  if (signInEnded) {
    std::lock_guard<std::mutex> lock(_mutex);
    _calls.push_back(call);
    *status = 401;
    *answer = "sign-in ended";
    return;
  }
  if (problems.empty() && !refused) {
    std::lock_guard<std::mutex> lock(_mutex);
    // The account is chosen and the answer made under one lock, so a call from another account
    // cannot come in between.
    chooseAccountLocked(accountKeyLocked(call.account));
    auto canned = _answers.find(method);
    text = canned != _answers.end() ? canned->second
                                    : statefulAnswer(method, call.params);
  }
  {
    // Recorded before the response goes out, so a test that has its answer also finds the call in
    // calls().
    std::lock_guard<std::mutex> lock(_mutex);
    _calls.push_back(call);
  }
  if (!problems.empty() || refused) {
    *status = 400;
    *answer = refused ? "refused" : "bad request";
    return;
  }
  *status = 200;
  *answer = text;
}

void MusicService::refuseRequestsNaming(std::string const& text) {
  std::lock_guard<std::mutex> lock(_mutex);
  // An empty text is found in any payload and would refuse all well-formed requests, so it is
  // ignored.
  if (!text.empty()) _refusedTexts.insert(text);
}

void MusicService::clearRefusals() {
  std::lock_guard<std::mutex> lock(_mutex);
  _refusedTexts.clear();
}

std::string MusicService::songList(std::vector<ServiceSong> const& songs) const {
  std::vector<std::string> records;
  for (ServiceSong const& song : songs) records.push_back(songRecord(song));
  return joined(records);
}

// Called with _mutex held.
std::string MusicService::statefulAnswer(std::string const& method,
                                         Json::Value const& params) {
  std::string const header = "[0,1]";
  // Well-formed requests only reach here; still, a payload of another
  // shape must not take the server down.
  bool const raw = isRawJsArray(method);
  if (raw && !params.isArray()) return "[" + header + ",[]]";
  // loadplaylist has no body, so its params are null and must be let through here.
  if (!raw && method != "loadplaylist" && !params.isObject()) return "{}";
  if (method == "explore/loadexplore") return "[" + header + ",[[],[]]]";
  if (method == "search") {
    // Without narrowCatalogue the query does not matter and the whole catalogue is the result,
    // which lets a test count on its songs being found.
    std::vector<ServiceSong> const hits =
        _config.narrowCatalogue && params[0u].isString() ? catalogueMatching(params[0u].asString())
                                                        : _catalogue;
    std::vector<std::string> albums, artists;
    // One set serves albums and artists; the prefixes keep an album and an artist of the same name
    // from hiding each other. insert().second is true for the first sight of a name, so ten songs
    // of one album give one album element.
    std::set<std::string> named;
    for (ServiceSong const& song : hits) {
      if (named.insert("album:" + song.album).second)
        albums.push_back("[,,,,,,," + jsonString(song.album) + "]");
      if (named.insert("artist:" + song.artist).second)
        artists.push_back("[," + jsonString(song.artist) + "]");
    }
    return "[" + header + ",[" + songList(hits) + "," + joined(albums) +
           "," + joined(artists) + "]]";
  }
  if (method == "fetchartist") {
    std::vector<ServiceSong> const songs =
        _config.narrowCatalogue
            ? catalogueWhere(&ServiceSong::artistId, &ServiceSong::artist, params)
            : _catalogue;
    std::vector<std::string> albums;
    for (ServiceSong const& song : songs)
      albums.push_back("[,,,,,,," + jsonString(song.album) + ",]");
    // After "artist" at index 0 the albums stand at index 4 and the songs at index 5. fetchalbum
    // below has its songs at index 6 instead.
    return "[" + header + ",[[[\"artist\",,,," + joined(albums) + "," +
           songList(songs) + "]]]]";
  }
  if (method == "fetchalbum") {
    std::vector<ServiceSong> const songs =
        _config.narrowCatalogue
            ? catalogueWhere(&ServiceSong::albumId, &ServiceSong::album, params)
            : _catalogue;
    return "[" + header + ",[[[\"album\",,,,,," + songList(songs) + "]]]]";
  }
  if (method == "loadsharedplaylist") {
    // Finds a followed playlist by its share token, not its id. An unknown token drops through to
    // the shared branch further down, which answers with the whole catalogue.
    for (Playlist const& playlist : _playlists)
      if (playlist.followed && params.isArray() && params[0u].isString() &&
          params[0u].asString() == playlist.token)
        return "[" + header + ",[" + songList(songsOf(playlist)) + "]]";
  }
  // The flag is needed beside the list: once setThumbsUp was called, even an empty list is the
  // answer, while before that the catalogue is.
  if (method == "getephemthumbsup" && _thumbsUpSet)
    return "[" + header + ",[" + songList(_thumbsUp) + "]]";
  // Must stay ahead of the next test, which names the same method and would answer with the whole
  // catalogue.
  if (method == "radio/fetchradiofeed" && _config.narrowCatalogue)
    return "[" + header + ",[" + songList(stationFeed(params)) + "]]";
  if (method == "radio/fetchradiofeed" || method == "loadsharedplaylist" ||
      method == "getephemthumbsup")
    return "[" + header + ",[" + songList(_catalogue) + "]]";
  if (method == "radio/loadradio") {
    std::vector<std::string> stations;
    // Each station has its id at index 0, its name at 1 and the pair of seed kind and seed id at
    // 6.
    for (Station const& station : _stations)
      stations.push_back("[" + jsonString(station.id) + "," +
                         jsonString(station.name) + ",,,,,[" +
                         std::to_string(station.seedKind) + "," +
                         jsonString(station.seedId) + "]]");
    return "[" + header + ",[" + joined(stations) + ",[]]]";
  }
  if (method == "radio/createstation") {
    // The payload holds seed id, seed kind and name in that order, while the station takes id,
    // name, kind and seed id. _nextId also numbers playlists, entries and sign-ins, so numbers are
    // not reused between them: "station-4" may be followed by "entry-5".
    Station station{"station-" + std::to_string(_nextId++),
                    params[2].isString() ? params[2].asString() : "",
                    params[1].isInt() ? params[1].asInt() : -1,
                    params[0].isString() ? params[0].asString() : ""};
    _stations.push_back(station);
    return "[" + header + ",[," + jsonString(station.id) + "]]";
  }
  if (method == "radio/deletestation") {
    for (auto it = _stations.begin(); it != _stations.end(); ++it) {
      if (params[0].isString() && it->id == params[0].asString()) {
        _stations.erase(it);
        // The erase has made the iterator invalid, so the loop must end here. An id that matches
        // no station gets the same answer.
        break;
      }
    }
    return "[" + header + ",[]]";
  }
  if (method == "createplaylist") {
    Playlist playlist;
    playlist.id = "playlist-" + std::to_string(_nextId++);
    playlist.name = params[1].isString() ? params[1].asString() : "";
    std::vector<std::string> added;
    // The name is at index 1 and the songs at index 3, each song an array that starts with its id.
    // A song without a text id is skipped in both playlist and answer, so the answer can be
    // shorter than the request.
    if (params[3].isArray()) {
      for (Json::Value const& ref : params[3]) {
        if (!ref.isArray() || !ref[0].isString()) continue;
        std::string entry = "entry-" + std::to_string(_nextId++);
        // entries and songIds run in parallel: the same index in both is one place in the
        // playlist. Code that adds, removes or reorders must change both.
        playlist.entries.push_back(entry);
        playlist.songIds.push_back(ref[0].asString());
        added.push_back("[" + jsonString(ref[0].asString()) + ",," +
                        jsonString(entry) + "]");
      }
    }
    _playlists.push_back(playlist);
    return "[" + header + ",[" + jsonString(playlist.id) + ",," + joined(added) +
           "]]";
  }
  if (method == "addtoplaylist") {
    Json::Value result(Json::objectValue);
    result["playlistId"] = params["playlistId"];
    result["songIds"] = Json::Value(Json::arrayValue);
    // The pointer stays good through the loop, which adds to the playlist but not to _playlists.
    // For an unknown playlist it is null; the answer then still lists new entry ids, but nothing
    // is stored.
    Playlist* target = findPlaylist(params["playlistId"]);
    for (Json::Value const& ref : params["songRefs"]) {
      if (!ref.isObject()) continue;
      Json::Value added(Json::objectValue);
      added["songId"] = ref["id"];
      added["playlistEntryId"] = "entry-" + std::to_string(_nextId++);
      result["songIds"].append(added);
      if (target && ref["id"].isString()) {
        target->entries.push_back(added["playlistEntryId"].asString());
        target->songIds.push_back(ref["id"].asString());
      }
    }
    return Json::FastWriter().write(result);
  }
  if (method == "editplaylist") {
    // The id is at index 0 and the new name at index 2. No match changes nothing and is answered
    // alike.
    for (Playlist& playlist : _playlists)
      if (params[0].isString() && playlist.id == params[0].asString())
        playlist.name = params[2].asString();
    return "[" + header + ",[]]";
  }
  if (method == "addsongstolocker") {
    std::vector<std::string> pairs;
    if (params[0].isArray())
      for (Json::Value const& id : params[0])
        if (id.isString()) {
          // A new library id is made even for a song the catalogue lacks; the pair is then
          // answered, but no song joins the library.
          std::string const libraryId = "entry-" + std::to_string(_nextId++);
          pairs.push_back("[\"" + libraryId + "\"," + jsonString(id.asString()) + "]");
          // The catalogue song joins the library under its new id.
          for (ServiceSong const& song : _catalogue) {
            if (song.id != id.asString()) continue;
            // A copy, so later edits to the library song leave the catalogue as it is. matchedKey
            // keeps the catalogue id by which the two can be matched.
            ServiceSong copy = song;
            copy.id = libraryId;
            copy.matchedKey = song.id;
            _library.push_back(copy);
            break;
          }
        }
    return "[" + header + ",[," + joined(pairs) + "]]";
  }
  if (method == "getmixentries") return "[" + header + ",[]]";
  if (method == "deleteplaylist") {
    for (auto it = _playlists.begin(); it != _playlists.end(); ++it) {
      if (it->id == params["id"].asString()) {
        _playlists.erase(it);
        break;
      }
    }
    Json::Value result(Json::objectValue);
    // Echoes the id that was asked for, whether or not a playlist had it.
    result["deleteId"] = params["id"];
    return Json::FastWriter().write(result);
  }
  if (method == "loadalltracks") {
    // The token is the index of the page's first song as decimal text. With 250 songs and pages of
    // 100 the tokens are none, "100" and "200". pageGate works out the page number from the same
    // token, so its form must change in both places.
    std::size_t start = 0;
    if (params["continuationToken"].isString())
      start = std::strtoul(params["continuationToken"].asCString(), nullptr, 10);
    Json::Value result(Json::objectValue);
    result["playlist"] = Json::Value(Json::arrayValue);
    std::size_t end = std::min(_library.size(), start + _pageSize);
    for (std::size_t i = start; i < end; ++i)
      result["playlist"].append(songObject(_library[i]));
    // Left out once the end is reached, also when start lies beyond it; its absence is what marks
    // the last page.
    if (end < _library.size()) result["continuationToken"] = std::to_string(end);
    return Json::FastWriter().write(result);
  }
  if (method == "loadplaylist") {
    Json::Value result(Json::objectValue);
    result["playlists"] = Json::Value(Json::arrayValue);
    for (Playlist const& playlist : _playlists) {
      Json::Value entry(Json::objectValue);
      entry["id"] = playlist.id;
      entry["playlistId"] = playlist.id;
      entry["title"] = playlist.name;
      // Followed playlists are told from the user's own by this number, and they show the token
      // that loadsharedplaylist takes. The others get a token made from their id, which that call
      // does not look up.
      entry["type"] = playlist.followed ? 5 : 0;
      entry["token"] = playlist.followed ? playlist.token : "token-" + playlist.id;
      entry["playlist"] = Json::Value(Json::arrayValue);
      for (std::size_t i = 0; i < playlist.songIds.size(); ++i) {
        // Library songs first; a catalogue song added to the playlist
        // shows with its catalogue record.
        ServiceSong const* found = nullptr;
        for (ServiceSong const& song : _library)
          if (!found && song.id == playlist.songIds[i]) found = &song;
        for (ServiceSong const& song : _catalogue)
          if (!found && song.id == playlist.songIds[i]) found = &song;
        // An id found in neither list is left out of the answer but keeps its place in the
        // playlist, so it shows again if such a song is added.
        if (!found) continue;
        Json::Value object = songObject(*found);
        // Names the place rather than the song, so a song that occurs twice can be told apart.
        // deletesong and changeplaylistorder take these ids back.
        object["playlistEntryId"] = playlist.entries[i];
        entry["playlist"].append(object);
      }
      result["playlists"].append(entry);
    }
    return Json::FastWriter().write(result);
  }
  if (method == "deletesong") {
    std::string const listId = params["listId"].asString();
    // "all" means the library and goes by songIds; any other value is a playlist and goes by
    // entryIds. Playlists keep the entries of a song deleted from the library.
    if (listId == "all") {
      for (Json::Value const& id : params["songIds"]) {
        for (auto it = _library.begin(); it != _library.end(); ++it) {
          if (id.isString() && it->id == id.asString()) {
            _library.erase(it);
            break;
          }
        }
      }
    } else if (Playlist* playlist = findPlaylist(params["listId"])) {
      for (Json::Value const& entry : params["entryIds"]) {
        for (std::size_t i = 0; i < playlist->entries.size(); ++i) {
          if (entry.isString() && playlist->entries[i] == entry.asString()) {
            // Both lists lose the same index, or the entries after it would point to the wrong
            // songs.
            playlist->entries.erase(playlist->entries.begin() + i);
            playlist->songIds.erase(playlist->songIds.begin() + i);
            break;
          }
        }
      }
    }
  }
  if (method == "changeplaylistorder") {
    if (Playlist* playlist = findPlaylist(params["playlistId"])) {
      std::vector<std::string> entries, songIds;
      std::set<std::string> moved;
      for (Json::Value const& id : params["movedEntryIds"])
        if (id.isString()) moved.insert(id.asString());
      // Splits the playlist into moved and remaining places, each in its present order, then puts
      // the moved ones back as a block. From A B C D, moving D and B before C leaves A C, finds
      // index 1 and gives A B D C: the order in the request does not count.
      std::vector<std::pair<std::string, std::string>> taken, kept;
      for (std::size_t i = 0; i < playlist->entries.size(); ++i)
        (moved.count(playlist->entries[i]) ? taken : kept)
            .push_back(std::make_pair(playlist->entries[i], playlist->songIds[i]));
      std::string const after = params["afterEntryId"].asString();
      std::string const before = params["beforeEntryId"].asString();
      // The end is the place if no neighbour is given or found. afterEntryId wins when both are
      // sent, and if it is not found beforeEntryId is not tried.
      std::size_t at = kept.size();
      for (std::size_t i = 0; i < kept.size(); ++i) {
        if (!after.empty() && kept[i].first == after) {
          at = i + 1;
          break;
        }
        if (after.empty() && !before.empty() && kept[i].first == before) {
          at = i;
          break;
        }
      }
      kept.insert(kept.begin() + at, taken.begin(), taken.end());
      for (auto const& pair : kept) {
        entries.push_back(pair.first);
        songIds.push_back(pair.second);
      }
      playlist->entries = entries;
      playlist->songIds = songIds;
    }
  }
  if (method == "modifyentries") {
    // Edits reach library songs alone. An id that is not in the library is passed over, and the
    // call still reports success.
    for (Json::Value const& entry : params["entries"]) {
      if (!entry.isObject()) continue;
      for (ServiceSong& song : _library) {
        if (song.id == Base::jsonText(Base::jsonMember(entry, "id"))) applyEdit(song, entry);
      }
    }
  }
  // The common end of deletesong, changeplaylistorder and modifyentries, and of a method without a
  // branch of its own.
  return "{\"success\":true}";
}

// Gives the first match or null, also for an id that is not text. The pointer is into _playlists,
// so it holds until a playlist is added or removed, and the caller must keep _mutex for as long as
// it is used.
MusicService::Playlist* MusicService::findPlaylist(Json::Value const& id) {
  if (!id.isString()) return nullptr;
  for (Playlist& playlist : _playlists)
    if (playlist.id == id.asString()) return &playlist;
  return nullptr;
}

// A copy that shows what calls such as addsongstolocker, deletesong and modifyentries have done to
// the songs.
std::vector<ServiceSong> MusicService::library() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _library;
}

std::vector<ServicePlaylist> MusicService::playlists() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _playlists;
}

// Applies a partial edit: just the members present in entry change the song. The tables tie JSON
// names to fields, so a new text or count needs one line there. A known name with a value of the
// wrong kind leaves its field as it was.
void MusicService::applyEdit(ServiceSong& song, Json::Value const& entry) {
  static std::map<std::string, std::string ServiceSong::*> const texts = {
      {"title", &ServiceSong::title},           {"artist", &ServiceSong::artist},
      {"album", &ServiceSong::album},           {"albumArtist", &ServiceSong::albumArtist},
      {"genre", &ServiceSong::genre}};
  static std::map<std::string, unsigned ServiceSong::*> const counts = {
      {"year", &ServiceSong::year},
      {"track", &ServiceSong::track},
      {"disc", &ServiceSong::disc},
      {"durationMillis", &ServiceSong::durationMillis}};
  for (std::string const& name : entry.getMemberNames()) {
    Json::Value const& value = entry[name];
    if (name == "id" || name == "type") continue;
    auto const text = texts.find(name);
    auto const count = counts.find(name);
    if (text != texts.end()) {
      if (value.isString()) song.*(text->second) = value.asString();
    } else if (count != counts.end()) {
      boost::optional<std::uint64_t> const number = Base::jsonUint64(value);
      // Without this limit the cast would wrap: with a 32-bit unsigned, 4294967296 would be stored
      // as 0. Such a value is dropped instead.
      if (number && *number <= std::numeric_limits<unsigned>::max())
        song.*(count->second) = static_cast<unsigned>(*number);
    } else if (name == "rating") {
      if (boost::optional<int> const rating = Base::jsonInt(value)) song.rating = *rating;
    } else {
      // Names without a field of their own are kept as sent, and songObject returns them in later
      // answers.
      song.otherFields[name] = value;
    }
  }
}

// The object form of a song, for loadalltracks and loadplaylist. Unknown texts and counts are left
// out instead of being sent empty, but disc is written even as 0, and rating from 0 upwards.
Json::Value MusicService::songObject(ServiceSong const& song) {
  Json::Value object(Json::objectValue);
  if (song.otherFields.isObject())
    for (std::string const& name : song.otherFields.getMemberNames())
      object[name] = song.otherFields[name];
  // Set after the other fields, so that a leftover member of the same name cannot replace the
  // song's real value.
  object["id"] = song.id;
  object["title"] = song.title;
  object["artist"] = song.artist;
  object["album"] = song.album;
  if (!song.albumArtist.empty()) object["albumArtist"] = song.albumArtist;
  if (!song.genre.empty()) object["genre"] = song.genre;
  if (!song.matchedKey.empty()) object["matchedId"] = song.matchedKey;
  if (!song.albumId.empty()) object["albumMatchedId"] = song.albumId;
  if (!song.artistId.empty()) object["artistMatchedId"] = song.artistId;
  if (!song.artUrl.empty()) object["albumArtUrl"] = song.artUrl;
  if (song.durationMillis) object["durationMillis"] = song.durationMillis;
  if (song.track) object["track"] = song.track;
  object["disc"] = song.disc;
  if (song.year) object["year"] = song.year;
  if (song.rating >= 0) object["rating"] = song.rating;
  return object;
}

// The same count gives the same songs each time. Song 100 is "song-100", "Title 100" by "Artist 3"
// on "Album 100", track 5, 180100 ms, rating 0. The dash in the id matters: handlePlay takes an id
// with one for a library song.
std::vector<ServiceSong> MusicService::makeLibrary(std::size_t count) {
  std::vector<ServiceSong> songs(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string const n = std::to_string(i);
    songs[i].id = "song-" + n;
    songs[i].title = "Title " + n;
    songs[i].artist = "Artist " + std::to_string(i % 97);
    songs[i].album = "Album " + std::to_string(i % 389);
    songs[i].track = static_cast<unsigned>(i % 12 + 1);
    songs[i].durationMillis = static_cast<unsigned>(180000 + i % 60000);
    songs[i].rating = static_cast<int>(i % 3 == 0 ? 5 : 0);
  }
  return songs;
}

// Gives each song a fresh entry id, so a song may be listed twice. The songs need not exist yet;
// they are looked up when the playlist is asked for.
void MusicService::addPlaylist(std::string const& id, std::string const& name,
                               std::vector<std::string> const& songIds) {
  std::lock_guard<std::mutex> lock(_mutex);
  Playlist playlist;
  playlist.id = id;
  playlist.name = name;
  for (std::string const& songId : songIds) {
    playlist.entries.push_back("entry-" + std::to_string(_nextId++));
    playlist.songIds.push_back(songId);
  }
  _playlists.push_back(playlist);
}

// Locks after addPlaylist has returned, since that takes _mutex itself. The token is what
// loadsharedplaylist later finds the playlist by.
void MusicService::addSharedPlaylist(std::string const& id, std::string const& name,
                                     std::string const& token,
                                     std::vector<std::string> const& songIds) {
  addPlaylist(id, name, songIds);
  std::lock_guard<std::mutex> lock(_mutex);
  _playlists.back().followed = true;
  _playlists.back().token = token;
}

void MusicService::setThumbsUp(std::vector<ServiceSong> const& songs) {
  std::lock_guard<std::mutex> lock(_mutex);
  _thumbsUpSet = true;
  _thumbsUp = songs;
}

namespace {

std::string folded(std::string text) {
  // The cast is needed because tolower is undefined for negative values, which bytes above 127 can
  // be as plain char.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// A song matches if each word of the query occurs somewhere in its title, artist or album, in any
// order and letter case. Parts of words count: "tit 12" finds "Title 12" and also "Title 112". A
// blank query finds nothing.
std::vector<ServiceSong> MusicService::catalogueMatching(std::string const& query) const {
  std::vector<std::string> words;
  std::istringstream split(folded(query));
  for (std::string word; split >> word;) words.push_back(word);
  std::vector<ServiceSong> hits;
  if (words.empty()) return hits;
  for (ServiceSong const& song : _catalogue) {
    // The spaces keep a word from matching across the end of one field and the start of the next.
    std::string const text = folded(song.title + " " + song.artist + " " + song.album);
    bool all = true;
    for (std::string const& word : words) all = all && text.find(word) != std::string::npos;
    if (all) hits.push_back(song);
  }
  return hits;
}

// The member pointers choose the fields, so one search serves artists and albums. The comparison
// is exact, letter case included.
std::vector<ServiceSong> MusicService::catalogueWhere(std::string ServiceSong::*id,
                                                      std::string ServiceSong::*name,
                                                      Json::Value const& params) const {
  // The artist or album arrives as the only element of the payload's first
  // array: its id, or the name a search answer gave it.
  Json::Value const& inner = params[0u];
  // A payload of [["Album 3"]] gives the key "Album 3". Any other shape gives an empty key, which
  // is then kept from matching, as it would hit the songs that have no id.
  std::string const key = inner.isArray() && inner[0u].isString() ? inner[0u].asString() : "";
  std::vector<ServiceSong> songs;
  for (ServiceSong const& song : _catalogue)
    if (!key.empty() && (song.*id == key || song.*name == key)) songs.push_back(song);
  return songs;
}

std::vector<ServiceSong> MusicService::stationFeed(Json::Value const& params) {
  // A page of 25 songs, the next one each time the station asks again; the
  // first page depends on the station so stations sound different.
  std::size_t const page = 25;
  std::vector<ServiceSong> feed;
  if (_catalogue.empty()) return feed;
  std::string const station = params[0u].isString() ? params[0u].asString() : "";
  // A reference into the map, made as 0 on the first call; the addition at the end moves this
  // station alone.
  std::size_t& served = _feedsServed[station];
  // With 60 songs and a hash that lands on 10, the first page is songs 10 to 34, the second 35 to
  // 59, and the third wraps round to 0 to 24.
  std::size_t start = std::hash<std::string>()(station) % _catalogue.size() + served;
  // The second limit keeps a song from coming twice in one page when the catalogue has fewer than
  // 25.
  for (std::size_t i = 0; i < page && i < _catalogue.size(); ++i)
    feed.push_back(_catalogue[(start + i) % _catalogue.size()]);
  served += feed.size();
  return feed;
}

// Follows the playlist's order and prefers the library's record to the catalogue's, as
// loadplaylist does. Ids found in neither are dropped, so the result can be shorter than the
// playlist.
std::vector<ServiceSong> MusicService::songsOf(ServicePlaylist const& playlist) const {
  std::vector<ServiceSong> songs;
  for (std::string const& id : playlist.songIds) {
    bool found = false;
    for (ServiceSong const& song : _library)
      if (!found && song.id == id) {
        songs.push_back(song);
        found = true;
      }
    for (ServiceSong const& song : _catalogue)
      if (!found && song.id == id) {
        songs.push_back(song);
        found = true;
      }
  }
  return songs;
}

// Adds a station that loadradio lists, under the caller's id and with a fixed seed; stations made
// by requests get their id from _nextId.
void MusicService::addStation(std::string const& id, std::string const& name) {
  std::lock_guard<std::mutex> lock(_mutex);
  _stations.push_back(Station{id, name, 3, "artist-seed"});
}

// Pages count from 1. Requests for a held page wait in pageGate, and several pages can be held at
// once.
void MusicService::holdBackPage(int page) {
  std::lock_guard<std::mutex> lock(_mutex);
  _heldPages.insert(page);
}

void MusicService::releasePages() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _heldPages.clear();
  }
  // Wakes all waiting requests, as they may be for different pages, and does so after the lock is
  // given up, so they can take it at once.
  _pagesReleased.notify_all();
}

// The page keeps failing, retries included, until it is called again with status 0.
void MusicService::failPage(int page, int status) {
  std::lock_guard<std::mutex> lock(_mutex);
  if (status == 0)
    _failedPages.erase(page);
  else
    _failedPages[page] = status;
}

void MusicService::revokeSignIns() {
  std::lock_guard<std::mutex> lock(_mutex);
  // _signInAccounts is kept on purpose: a SID still known there but gone from _signIns is what
  // marks a sign-in as ended rather than unknown.
  _signIns.clear();
}

// True for a SID that was once handed out and has since been revoked. handleMethod asks just when
// accountOfLocked found no live one, so a cookie with both an old and a live SID still counts as
// signed in.
bool MusicService::carriesEndedSignInLocked(
    std::multimap<std::string, std::string> const& headers) const {
  bool present = false;
  for (std::string part : split(headerValue(headers, "Cookie", &present), ';')) {
    while (!part.empty() && part[0] == ' ') part.erase(0, 1);
    if (part.compare(0, 4, "SID=") != 0) continue;
    std::string const sid = part.substr(4);
    if (_signInAccounts.count(sid) != 0 && _signIns.count(sid) == 0) return true;
  }
  return false;
}

// The token must be in the query and in the cookie. Whole parts are compared, so "xt=T2" does not
// pass for the token T. An empty configured token switches the test off.
bool MusicService::carriesToken(std::string const& query,
                                std::multimap<std::string, std::string> const& headers) const {
  if (_config.token.empty()) return true;
  bool inQuery = false;
  for (std::string const& part : split(query, '&'))
    inQuery = inQuery || part == "xt=" + _config.token;
  bool present = false;
  bool inCookie = false;
  for (std::string part : split(headerValue(headers, "Cookie", &present), ';')) {
    while (!part.empty() && part[0] == ' ') part.erase(0, 1);
    inCookie = inCookie || part == "xt=" + _config.token;
  }
  return inQuery && inCookie;
}

// Gives the email typed at sign-in for the first live SID in the cookie, or an empty text. Revoked
// and unknown ones are passed over and the search goes on.
std::string MusicService::accountOfLocked(
    std::multimap<std::string, std::string> const& headers) const {
  bool present = false;
  for (std::string part : split(headerValue(headers, "Cookie", &present), ';')) {
    while (!part.empty() && part[0] == ' ') part.erase(0, 1);
    if (part.compare(0, 4, "SID=") != 0) continue;
    auto const found = _signInAccounts.find(part.substr(4));
    if (found != _signInAccounts.end() && _signIns.count(found->first)) return found->second;
  }
  return std::string();
}

// Counts accepted forms; a wrong password does not add to it.
int MusicService::formSignIns() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _formSignIns;
}

// Counts the loads of "/" whether the login form or the music page was served.
int MusicService::startPageLoads() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _startPageLoads;
}

// Returns 0 to let the request go on, or the HTTP status to fail it with. A body that cannot be
// read counts as the first page here and is reported by handleMethod afterwards.
int MusicService::pageGate(std::string const& body) {
  // The page number from the continuation token (the first song's index).
  std::size_t start = 0;
  std::string decoded;
  Json::Value params;
  if (body.compare(0, 5, "json=") == 0 && percentDecode(body.substr(5), &decoded) &&
      Json::Reader().parse(decoded, params) && params["continuationToken"].isString())
    start = std::strtoul(params["continuationToken"].asCString(), nullptr, 10);
  std::unique_lock<std::mutex> lock(_mutex);
  // With pages of 100, the token "200" is page 3, and no token is page 1.
  int const page = static_cast<int>(start / _pageSize) + 1;
  // Bounded, so a test that forgets to release cannot hang the server.
  _pagesReleased.wait_for(lock, std::chrono::seconds(120),
                          [this, page] { return _heldPages.count(page) == 0; });
  // Looked up after the wait, during which _mutex is free, so failPage can still decide the fate
  // of a page that is being held.
  auto failed = _failedPages.find(page);
  return failed == _failedPages.end() ? 0 : failed->second;
}

// The start page shows the login form until the browser brings a live SID. A form posted to
// "/signin" makes one, and from then on "/" serves the music page.
void MusicService::serveSignInPages() {
  std::string const musicPage = "<html><head><title>Music</title></head></html>";
  std::string const loginPage =
      "<html><head><title>Sign in</title></head><body>"
      "<form id=\"signin\" method=\"post\" action=\"/signin\">"
      "<input id=\"Email\" name=\"Email\" type=\"email\" value=\"" +
      htmlEscape(_config.prefillEmail) +
      "\">"
      "<input id=\"Passwd\" name=\"Passwd\" type=\"password\" value=\"" +
      htmlEscape(_config.prefillPassword) + "\"" +
      (_config.prefillPassword.empty() ? "" : " autofocus") +
      ">"
      "<button id=\"signIn\" type=\"submit\">Sign in</button>"
      "</form></body></html>";
  // Shared by both cookies, so the browser sends them to the same hosts and for any path.
  std::string const domain = "; Domain=" + _config.cookieDomain + "; Path=/";
  // The texts are captured by value because the handlers go on running after this function has
  // returned.
  _server.route("GET", "/", [this, musicPage, loginPage, domain](
                                httplib::Request const& request,
                                httplib::Response& response) {
    std::string const cookies = request.get_header_value("Cookie");
    std::lock_guard<std::mutex> lock(_mutex);
    ++_startPageLoads;
    bool signedIn = false;
    for (std::string part : split(cookies, ';')) {
      while (!part.empty() && part[0] == ' ') part.erase(0, 1);
      if (part.compare(0, 4, "SID=") == 0 && _signIns.count(part.substr(4)))
        signedIn = true;
    }
    if (signedIn) {
      // Sets the token cookie again on each signed-in load, so a browser that kept just its SID
      // regains what carriesToken asks for.
      response.set_header("Set-Cookie", "xt=" + _config.token + domain);
      response.set_content(musicPage, "text/html");
    } else {
      response.set_content(loginPage, "text/html");
    }
  });
  _server.route("POST", "/signin", [this, musicPage, loginPage, domain](
                                       httplib::Request const& request,
                                       httplib::Response& response) {
    std::string const email = request.get_param_value("Email");
    std::string const password = request.get_param_value("Passwd");
    std::lock_guard<std::mutex> lock(_mutex);
    // Any email that is not empty is taken with the one configured password, so a test can sign in
    // as several users. A failure shows the form again and sets no cookie.
    if (email.empty() || password != _config.password) {
      response.set_content(loginPage, "text/html");
      return;
    }
    // Each sign-in gets a SID of its own, so one email can have several live at once.
    std::string const sid = "sid-" + std::to_string(_nextId++);
    _signIns.insert(sid);
    _signInAccounts[sid] = email;
    ++_formSignIns;
    response.set_header("Set-Cookie", "SID=" + sid + domain);
    // Two cookies need two header lines; httplib's headers are a multimap, so this stands beside
    // the first.
    response.headers.emplace("Set-Cookie", "xt=" + _config.token + domain);
    response.set_content(musicPage, "text/html");
  });
}

// Checks the signed query and answers with stream addresses. The five parts must come in this
// order: "u=0", "pt=e", the id as "mjck" or "songid", "slt" and "sig". Values are used as sent,
// without percent decoding.
void MusicService::handlePlay(
    std::string const& query,
    std::multimap<std::string, std::string> const& headers, int* status,
    std::string* answer) {
  ServiceCall call;
  call.method = "play";
  call.query = query;
  call.headers = headers;
  std::vector<std::string>& problems = call.problems;
  checkHeaders(headers, false, problems);

  std::vector<std::string> const parts = split(query, '&');
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::string const& part : parts) {
    std::string::size_type equals = part.find('=');
    if (equals == std::string::npos)
      pairs.push_back(std::make_pair(part, std::string()));
    else
      pairs.push_back(std::make_pair(part.substr(0, equals), part.substr(equals + 1)));
  }
  std::string id;
  if (pairs.size() != 5 || pairs[0].first != "u" || pairs[0].second != "0" ||
      pairs[1].first != "pt" || pairs[1].second != "e" ||
      (pairs[2].first != "mjck" && pairs[2].first != "songid") ||
      pairs[3].first != "slt" || pairs[4].first != "sig") {
    problems.push_back("query \"" + query + "\"");
  } else {
    id = pairs[2].second;
    // The client sends an empty id under either name.
    bool const library = id.find('-') != std::string::npos;
    // An id with a dash is a library song and belongs under "songid", one without under "mjck":
    // "song-5" sent as "mjck" is a problem.
    if (!id.empty() && library != (pairs[2].first == "songid"))
      problems.push_back("id " + id + " under " + pairs[2].first);
    std::string const& salt = pairs[3].second;
    bool alnum = salt.size() == 12;
    for (char c : salt) alnum = alnum && std::isalnum(static_cast<unsigned char>(c));
    if (!alnum) problems.push_back("salt \"" + salt + "\"");
    // The signed text is the id with the salt right behind it: "song-5" and "abcdefghij12" are
    // signed as "song-5abcdefghij12".
    if (pairs[4].second != expectedSignature(_config.clientKey, id + salt))
      problems.push_back("signature does not match");
  }
  Json::Value params(Json::objectValue);
  // Recorded even for a refused request; the id is empty if the query did not have the expected
  // form.
  params["id"] = id;
  call.params = params;

  std::lock_guard<std::mutex> lock(_mutex);
  _calls.push_back(call);
  if (!problems.empty()) {
    *status = 403;
    *answer = "forbidden";
    return;
  }
  auto canned = _answers.find("play");
  if (canned != _answers.end()) {
    *answer = canned->second;
    return;
  }
  Json::Value result(Json::objectValue);
  // A song without a stream is answered with status 200 and an empty object, without "url" or
  // "urls".
  auto stream = _streams.find(id);
  if (stream != _streams.end()) {
    std::string const base = _server.url(stream->second.path);
    // An hour from now, in seconds since the epoch.
    long const expire =
        static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count()) +
        3600;
    if (stream->second.parts == 1) {
      result["url"] = base + "?id=" + id + "&expire=" + std::to_string(expire) +
                      "&signature=standin";
    } else {
      std::size_t const size = stream->second.size;
      // The same formula as in serveStream, so that part n named here is the part n served there.
      std::size_t const partSize = size / stream->second.parts + 1;
      result["urls"] = Json::Value(Json::arrayValue);
      int index = 0;
      for (std::size_t begin = 0; begin < size; begin += partSize, ++index) {
        // Ranges include their last byte, hence the minus one: 10 bytes in 3 parts are named 0-3,
        // 4-7 and 8-9.
        std::size_t const last = std::min(size, begin + partSize) - 1;
        result["urls"].append(base + "/" + std::to_string(index) + "?id=" + id +
                              "&range=" +
                              std::to_string(begin) + "-" + std::to_string(last) +
                              "&expire=" + std::to_string(expire));
      }
    }
  }
  *answer = Json::FastWriter().write(result);
}

}  // namespace Standin
