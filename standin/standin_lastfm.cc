/*
 * Answers Last.fm API calls over HTTP from data held in memory, and is strict about how a request
 * is written. Both routes pass the undecoded parameters to handle, which has check verify
 * encoding, order and signature, records the call, and then lets respond produce the JSON. Tokens
 * lead to sessions in steps: auth.getToken issues one, authorize ties it to a user, and
 * auth.getSession exchanges it for a key that scrobbling calls must carry. The maps, the call list
 * and the accepted key pair are shared between request handlers and the owner's calls, and _mutex
 * guards them.
 */
#include "standin/standin_lastfm.h"

#include <httplib.h>

#include <json/json.h>

#include "core/base/encoding.h"
#include "core/base/md5.h"

namespace Standin {

namespace {

// Accepts both letter cases and gives -1 for anything else, which percentDecode takes as malformed
// input.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Turns %XX into bytes and leaves all else as it is, including '+', which is not read as a space.
// It returns false for a cut or non-hex escape; out then holds only the part decoded so far.
bool percentDecode(std::string const& text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must be inside the text: "%41" passes and gives 'A', "%4" fails.
    if (i + 2 >= text.size()) return false;
    int const high = hexValue(text[i + 1]);
    int const low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

std::string write(Json::Value const& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

}  // namespace

char const LastFm::kApiKey[] = "0123456789abcdef0123456789abcdef";
char const LastFm::kSecret[] = "fedcba9876543210fedcba9876543210";

// The handlers keep a pointer to this object, so it must stay in place for as long as the server
// may call them.
LastFm::LastFm(Server& server) : _server(server), _apiKey(kApiKey), _secret(kSecret) {
  _server.route("GET", "/2.0/",
                [this](httplib::Request const& request,
                       httplib::Response& response) {
                  // The query exactly as sent. Parameters already parsed by the HTTP library would
                  // no longer show the encoding and order that check tests.
                  std::string const wire = rawQueryOf(request);
                  Answer answer;
                  handle("GET", wire, std::string(), answer);
                  response.status = answer.status;
                  response.set_content(answer.body, "application/json");
                });
  _server.route("POST", "/2.0/",
                [this](httplib::Request const& request,
                       httplib::Response& response) {
                  Answer answer;
                  handle("POST", request.body,
                         request.get_header_value("Content-Type"), answer);
                  response.status = answer.status;
                  response.set_content(answer.body, "application/json");
                });
}

// Both values change under one lock, and handle copies both under the same lock, so a request
// never sees a new key with an old secret.
void LastFm::acceptKey(std::string const& apiKey, std::string const& secret) {
  std::lock_guard<std::mutex> lock(_mutex);
  _apiKey = apiKey;
  _secret = secret;
}

std::string LastFm::apiHost() const {
  return "127.0.0.1:" + std::to_string(_server.port());
}

// Ties a token to a user and returns the session key that auth.getSession will derive from the
// same text. The session itself starts to count only when that call is made. The token need not be
// one that auth.getToken issued.
std::string LastFm::authorize(std::string const& token,
                              std::string const& user) {
  std::lock_guard<std::mutex> lock(_mutex);
  _authorizedTokens[token] = user;
  return Tulk::md5Hex("session:" + token).substr(0, 32);
}

// Makes a session valid at once, without the token steps.
void LastFm::addSession(std::string const& key, std::string const& user) {
  std::lock_guard<std::mutex> lock(_mutex);
  _sessions[key] = user;
}

void LastFm::serveAuthorisationPage(std::string const& user) {
  _server.route("GET", "/api/auth/",
                [this, user](httplib::Request const& request, httplib::Response& response) {
                  std::string const token = request.get_param_value("token");
                  if (token.empty()) {
                    response.status = 400;
                    response.set_content("No token.", "text/plain");
                    return;
                  }
                  // authorize takes _mutex itself, so the handler must not hold it here.
                  authorize(token, user);
                  response.set_content(
                      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Last.fm"
                      "</title></head><body><p>Access granted. You may go back to Tulk now."
                      "</p></body></html>",
                      "text/html; charset=utf-8");
                });
}

std::vector<std::string> LastFm::tokensIssued() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _tokens;
}

void LastFm::addAlbum(std::string const& artist, std::string const& album,
                      Images const& images) {
  std::lock_guard<std::mutex> lock(_mutex);
  // Artist and title together are the key and are compared exactly, including letter case. Adding
  // the same pair again replaces its images.
  _albums[std::make_pair(artist, album)] = images;
}

void LastFm::addTrack(std::string const& artist, std::string const& track,
                      Images const& images) {
  std::lock_guard<std::mutex> lock(_mutex);
  _tracks[std::make_pair(artist, track)] = images;
}

void LastFm::addArtist(std::string const& artist, Images const& images) {
  std::lock_guard<std::mutex> lock(_mutex);
  _artists[artist] = images;
}

// Sets a fixed reply for one method until clearRaw removes it. handle looks here before it judges
// signature or key, so the reply also goes to requests that would otherwise be refused.
void LastFm::answerRaw(std::string const& method, std::string const& body,
                       int status) {
  std::lock_guard<std::mutex> lock(_mutex);
  Answer& answer = _raw[method];
  answer.status = status;
  answer.body = body;
}

void LastFm::clearRaw(std::string const& method) {
  std::lock_guard<std::mutex> lock(_mutex);
  _raw.erase(method);
}

std::vector<LastFm::Call> LastFm::calls() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _calls;
}

std::vector<LastFm::Call> LastFm::callsOf(std::string const& method) const {
  std::vector<Call> found;
  // Works on the copy that calls makes under the lock. Taking _mutex here as well would lock it
  // twice in one thread, which std::mutex does not allow.
  for (Call const& call : calls()) {
    if (call.method == method) found.push_back(call);
  }
  return found;
}

// Walks the parameters in the order sent, fills call.params and builds the text to be signed. It
// stops at the first problem, so call.params then holds just the parameters before it. It reads no
// shared state, which is why handle can run it without the lock.
bool LastFm::check(std::string const& wire, std::string const& secret, Call& call,
                   std::string& problem) const {
  std::string previous;
  bool first = true;
  bool signatureSeen = false;
  std::string signatureText;
  std::string sent;
  std::size_t begin = 0;
  // An empty request skips the loop and ends as "no api_sig". A trailing '&' leaves begin equal to
  // the size, so one more round sees an empty pair and refuses it.
  while (begin <= wire.size() && !wire.empty()) {
    std::size_t end = wire.find('&', begin);
    if (end == std::string::npos) end = wire.size();
    std::string const pair = wire.substr(begin, end - begin);
    begin = end + 1;
    std::size_t const equals = pair.find('=');
    if (equals == std::string::npos) {
      problem = "a parameter without '='";
      return false;
    }
    std::string const name = pair.substr(0, equals);
    std::string const raw = pair.substr(equals + 1);
    std::string value;
    if (signatureSeen) {
      problem = "api_sig is not last";
      return false;
    }
    // Encoding the decoded value again must give back the same text. This refuses values that
    // decode properly but are written differently from what urlEncode produces, such as a plain
    // letter sent as an escape.
    if (!percentDecode(raw, value) || Tulk::urlEncode(value) != raw) {
      problem = "value of " + name + " not sent as urlEncode makes it";
      return false;
    }
    if (name == "api_sig") {
      signatureSeen = true;
      sent = value;
      continue;
    }
    // The strict comparison refuses a repeated name as well as a wrong order.
    if (!first && !(previous < name)) {
      problem = "parameters out of byte-wise order at " + name;
      return false;
    }
    first = false;
    previous = name;
    call.params[name] = value;
    // format is left out of the signed text, though it must still be in its place in the order.
    // For api_key=K, format=json and method=M, the text is "api_keyKmethodM", and the secret
    // follows it.
    if (name != "format") signatureText += name + value;
    if (end == wire.size()) break;
  }
  if (!signatureSeen) {
    problem = "no api_sig";
    return false;
  }
  if (Tulk::md5Hex(signatureText + secret) != sent) {
    problem = "wrong signature";
    return false;
  }
  return true;
}

void LastFm::handle(std::string const& httpMethod, std::string const& wire,
                    std::string const& contentType, Answer& answer) {
  Call call;
  call.httpMethod = httpMethod;
  call.wire = wire;
  call.contentType = contentType;
  call.time = std::chrono::steady_clock::now();
  std::string apiKey;
  std::string secret;
  {
    // Copied so that the parsing and hashing in check run without holding up other requests.
    std::lock_guard<std::mutex> lock(_mutex);
    apiKey = _apiKey;
    secret = _secret;
  }
  std::string problem;
  call.signatureValid = check(wire, secret, call, problem);
  // Can be filled even for a bad request, if method came before the problem. Otherwise it is
  // empty, and such a call is recorded under the empty name.
  call.method = call.params.count("method") ? call.params["method"] : "";

  std::lock_guard<std::mutex> lock(_mutex);
  // Recorded before any refusal, so calls also lists badly signed requests. It also comes before
  // the lookups with [] below, which add empty entries for missing names to the local call and not
  // to the recorded one.
  _calls.push_back(call);
  auto raw = _raw.find(call.method);
  if (raw != _raw.end()) {
    answer = raw->second;
    return;
  }
  if (!call.signatureValid) {
    // Refusals set the body alone, so they go out with the same HTTP status as a success; the
    // client has to look at the error member.
    answer.body = error(13, "Invalid method signature supplied");
    return;
  }
  if (call.params["api_key"] != apiKey) {
    answer.body = error(10, "Invalid API key - You must be granted a valid key by last.fm");
    return;
  }
  if (call.params["format"] != "json") {
    answer.body = error(6, "Invalid format");
    return;
  }
  answer.body = respond(call);
}

// The caller must hold _mutex, as this reads and changes the tokens and sessions. params is a copy
// because [] needs a map it may add to; a missing parameter then reads as empty text.
std::string LastFm::respond(Call const& call) {
  std::map<std::string, std::string> params = call.params;
  std::string const& method = call.method;
  Json::Value out(Json::objectValue);
  if (method == "auth.getToken") {
    // The count of tokens so far makes each one different and repeatable: the first comes from
    // "token:0", the second from "token:1".
    std::string const token =
        Tulk::md5Hex("token:" + std::to_string(_tokens.size()));
    _tokens.push_back(token);
    out["token"] = token;
  } else if (method == "auth.getSession") {
    auto found = _authorizedTokens.find(params["token"]);
    if (found == _authorizedTokens.end()) {
      return error(14, "This token has not been authorized");
    }
    // Must use the same text as authorize, whose caller already has this key. The token stays
    // authorized, so asking again gives the same session.
    std::string const key = Tulk::md5Hex("session:" + found->first).substr(0, 32);
    _sessions[key] = found->second;
    out["session"]["name"] = found->second;
    out["session"]["key"] = key;
    out["session"]["subscriber"] = 0;
  } else if (method == "track.updateNowPlaying" || method == "track.scrobble") {
    // The content type has to match exactly; one with a charset added is refused like an unknown
    // method.
    if (call.httpMethod != "POST" ||
        call.contentType != "application/x-www-form-urlencoded") {
      return error(3, "Invalid Method - No method with that name in this package");
    }
    if (!_sessions.count(params["sk"])) {
      return error(9, "Invalid session key - Please re-authenticate");
    }
    // The reply holds just an empty object under the expected name. What was scrobbled can be read
    // from the recorded calls.
    out[method == "track.scrobble" ? "scrobbles" : "nowplaying"] =
        Json::Value(Json::objectValue);
  } else if (method == "album.getInfo") {
    auto found = _albums.find(std::make_pair(params["artist"], params["album"]));
    if (found == _albums.end()) return error(6, "Album not found");
    out["album"]["name"] = params["album"];
    out["album"]["image"] = imagesJson(found->second);
  } else if (method == "track.getInfo") {
    auto found = _tracks.find(std::make_pair(params["artist"], params["track"]));
    if (found == _tracks.end()) return error(6, "Track not found");
    out["track"]["name"] = params["track"];
    out["track"]["album"]["title"] = "";
    // A track added without images still answers with an album, but with no image member, which
    // differs from the error for an unknown track.
    if (!found->second.empty()) {
      out["track"]["album"]["image"] = imagesJson(found->second);
    }
  } else if (method == "artist.getInfo") {
    auto found = _artists.find(params["artist"]);
    if (found == _artists.end()) {
      return error(6, "The artist you supplied could not be found");
    }
    out["artist"]["name"] = params["artist"];
    out["artist"]["image"] = imagesJson(found->second);
  } else {
    return error(3, "Invalid Method - No method with that name in this package");
  }
  return write(out);
}

std::string LastFm::error(int code, std::string const& message) {
  Json::Value out(Json::objectValue);
  out["error"] = code;
  out["message"] = message;
  return write(out);
}

// Each pair is a size name and an image address: {"large", U} becomes an object with "#text" U and
// "size" "large".
Json::Value LastFm::imagesJson(Images const& images) {
  Json::Value array(Json::arrayValue);
  for (auto const& image : images) {
    Json::Value entry(Json::objectValue);
    entry["#text"] = image.second;
    entry["size"] = image.first;
    array.append(entry);
  }
  return array;
}

}  // namespace Standin
