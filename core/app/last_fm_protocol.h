// The Last.fm web service API 2.0: signed calls with JSON answers, the web
// authorisation that yields a session, now-playing announcements, scrobbles
// and the information methods behind the album-art lookup.
//
// Every call signs its parameters with the shared secret (names in byte-wise
// order, "format" left out of the signature), sends them percent-encoded and
// blocks its calling thread until the answer is in. Endpoint, API key and
// secret come from currentLastFmSettings().
//
// Thread safety: the calls themselves may run on any thread but the main
// one (they block). All Last.fm work of the program runs on lastFmExecutor(),
// one task at a time and at least 0.3 s apart. A client's fields have no
// lock: authenticate, getSession, updateNowPlaying and scrobble run on the
// Last.fm executor only; the getters are read after such a task has
// finished.

#ifndef TULK_CORE_APP_LAST_FM_PROTOCOL_H_
#define TULK_CORE_APP_LAST_FM_PROTOCOL_H_

#include <map>
#include <string>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <json/json.h>

#include "core/base/executor.h"

namespace Tulk {

typedef std::map<std::string, std::string> LastFmParams;

class LastFmProtocol : public boost::enable_shared_from_this<LastFmProtocol> {
 public:
  // A client for a stored session, or with both texts empty one that still
  // has to be authorised.
  static boost::shared_ptr<LastFmProtocol> create(std::string const& sessionKey,
                                                  std::string const& userName);
  virtual ~LastFmProtocol();

  LastFmProtocol(LastFmProtocol const&) = delete;
  LastFmProtocol& operator=(LastFmProtocol const&) = delete;

  std::string const& sessionKey() const { return _sessionKey; }
  std::string const& userName() const { return _userName; }
  bool isAuthenticated() const { return !_sessionKey.empty(); }

  // One step of the web authorisation. The first step fetches a request
  // token and has the authorisation page opened (openUrl, on the main
  // thread); every step then asks for a session for the token. True once a
  // session is held; on false, message says why ("Waiting for
  // authorization..." while the user has not granted access yet).
  bool authenticate(std::string& message);
  // A new request token; empty on failure, error then holding the reason.
  std::string getToken(std::string& error);
  // Exchanges an authorised token for the session key and user name; true
  // when the answer held both. Otherwise nothing is stored: the client
  // stays as it was.
  bool getSession(std::string const& token);
  // Announces the song now playing; true when Last.fm reported no error.
  bool updateNowPlaying(LastFmParams const& params);
  // Submits one scrobble; on false error holds the reason.
  bool scrobble(LastFmParams const& params, std::string& error);

  // The process-wide Last.fm executor: serial, tasks started at least
  // 0.3 s apart; made on first use, kept until the process ends.
  static boost::shared_ptr<Base::IExecutor> lastFmExecutor();

 private:
  LastFmProtocol(std::string const& sessionKey, std::string const& userName);

  // Runs on the main thread.
  void openAuthorizationPage(std::string const& token);

  std::string _sessionKey;
  std::string _userName;
  std::string _token;
};

// One signed request of method with params; post sends them as a form body.
// The parsed answer, or a null value with error set to "Error connecting"
// (transfer failed), "Error in response" (no JSON; the answer is then what
// the reader made of it), Last.fm's error text, or "Last.fm is not set up in
// this build" (no API key and secret: nothing is sent). error is left
// untouched on success, so callers pass it in empty.
Json::Value call(std::string const& method, LastFmParams const& params,
                 bool post, std::string& error);

// The information methods, by GET; a null value on any failure.
Json::Value albumGetInfo(LastFmParams const& params);
Json::Value artistGetInfo(LastFmParams const& params);
Json::Value trackGetInfo(LastFmParams const& params);

}  // namespace Tulk

#endif  // TULK_CORE_APP_LAST_FM_PROTOCOL_H_
