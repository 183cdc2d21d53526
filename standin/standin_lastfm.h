// Last.fm's web service API 2.0 on the stand-in server, at "/2.0/" (GET and
// POST). Every call is checked as Last.fm would and stricter: parameters in
// byte-wise name order, each value sent exactly as urlEncode makes it,
// "api_sig" last and equal to the MD5 of the names and raw values (without
// "format") followed by the shared secret, the configured API key, "format"
// = "json". A call that fails a check answers Last.fm's error 13 (or 10 for
// a wrong key) and is logged with signatureValid false.
//
// Methods: auth.getToken, auth.getSession (tokens stay unauthorised until
// the test calls authorize), track.updateNowPlaying and track.scrobble (POST
// only, with a valid "sk"), album.getInfo, track.getInfo and artist.getInfo
// (from the catalogue the test fills). Image bytes are served with the
// server's serveBytes.
//
// Thread safety: any thread; handlers run on the server's threads.

#ifndef TULK_STANDIN_STANDIN_LASTFM_H_
#define TULK_STANDIN_STANDIN_LASTFM_H_

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <json/json.h>

#include "standin/standin_server.h"

namespace Standin {

class LastFm {
 public:
  struct Call {
    std::string method;      // the Last.fm method
    std::string httpMethod;  // "GET" or "POST"
    std::string wire;        // the parameters as sent (query or body)
    std::map<std::string, std::string> params;  // decoded
    std::string contentType;
    bool signatureValid = false;
    std::chrono::steady_clock::time_point time;
  };
  // (size name, address) in answer order.
  typedef std::vector<std::pair<std::string, std::string>> Images;

  static char const kApiKey[];
  static char const kSecret[];

  // Adds the routes to the server, which must outlive this object.
  explicit LastFm(Server& server);

  std::string apiHost() const;  // "127.0.0.1:<port>"

  // Checks calls against another key and secret from now on (a program
  // built with keys of its own); kApiKey and kSecret until then.
  void acceptKey(std::string const& apiKey, std::string const& secret);

  // Lets the token's holder get a session for user; the session key is
  // made here and returned.
  std::string authorize(std::string const& token, std::string const& user);
  std::vector<std::string> tokensIssued() const;
  // A session that exists from the start (a user already signed in).
  void addSession(std::string const& key, std::string const& user);
  // Serves the authorisation page at "/api/auth/" (GET): opening it with a
  // "token" grants that token to user at once, as a user who allows access
  // would; the page says so.
  void serveAuthorisationPage(std::string const& user);

  void addAlbum(std::string const& artist, std::string const& album,
                Images const& images);
  // A track whose album answer has no "image" member when images is empty.
  void addTrack(std::string const& artist, std::string const& track,
                Images const& images);
  void addArtist(std::string const& artist, Images const& images);

  // Answers every later call of method with this body and HTTP status.
  void answerRaw(std::string const& method, std::string const& body,
                 int status = 200);
  void clearRaw(std::string const& method);

  std::vector<Call> calls() const;
  std::vector<Call> callsOf(std::string const& method) const;

 private:
  struct Answer {
    int status = 200;
    std::string body;
  };
  void handle(std::string const& httpMethod, std::string const& wire,
              std::string const& contentType, Answer& answer);
  bool check(std::string const& wire, std::string const& secret, Call& call,
             std::string& problem) const;
  std::string respond(Call const& call);
  static std::string error(int code, std::string const& message);
  static Json::Value imagesJson(Images const& images);

  Server& _server;
  mutable std::mutex _mutex;
  std::vector<Call> _calls;
  std::string _apiKey;
  std::string _secret;
  std::map<std::string, std::string> _authorizedTokens;  // token -> user
  std::vector<std::string> _tokens;
  std::map<std::string, std::string> _sessions;  // key -> user
  std::map<std::pair<std::string, std::string>, Images> _albums;
  std::map<std::pair<std::string, std::string>, Images> _tracks;
  std::map<std::string, Images> _artists;
  std::map<std::string, Answer> _raw;
};

}  // namespace Standin

#endif  // TULK_STANDIN_STANDIN_LASTFM_H_
