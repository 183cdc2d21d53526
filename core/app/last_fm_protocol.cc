/*
 * Sends signed requests to the Last.fm web service and turns the answers into session state or
 * plain JSON. Each request passes through call, which signs, sends, blocks until the transfer ends
 * and hands the body to readLastFmAnswer; the methods take an error text left empty for success.
 * Signing in can take repeated authenticate calls: a token is fetched and kept in _token, the user
 * grants it on the opened page, and getSession trades it for the key that updateNowPlaying and
 * scrobble attach as "sk".
 */
#include "core/app/last_fm_protocol.h"

#include <boost/bind/bind.hpp>

#include "core/app/last_fm_answer.h"
#include "core/app/last_fm_settings.h"
#include "core/contracts/url_opener.h"
#include "core/base/default_executor.h"
#include "core/base/encoding.h"
#include "core/base/md5.h"
#include "core/base/rate_limited_executor.h"
#include "core/contracts/downloads.h"

namespace Tulk {

namespace {

char const kWaiting[] = "Waiting for authorization...";

// The callback fills a local variable by reference, so this relies on access running it before it
// returns.
std::string readBody(boost::shared_ptr<IDownloader> const& download) {
  std::string body;
  download->access(0, [&body](char const* bytes, int count) {
    // A negative count would turn into a huge std::size_t.
    if (count > 0) body.assign(bytes, static_cast<std::size_t>(count));
  });
  return body;
}

Json::Value infoCall(char const* method, LastFmParams const& params) {
  std::string ignored;
  return call(method, params, false, ignored);
}

}  // namespace

boost::shared_ptr<LastFmProtocol> LastFmProtocol::create(
    std::string const& sessionKey, std::string const& userName) {
  return boost::shared_ptr<LastFmProtocol>(
      new LastFmProtocol(sessionKey, userName));
}

LastFmProtocol::LastFmProtocol(std::string const& sessionKey,
                               std::string const& userName)
    : _sessionKey(sessionKey), _userName(userName) {}

LastFmProtocol::~LastFmProtocol() {}

boost::shared_ptr<Base::IExecutor> LastFmProtocol::lastFmExecutor() {
  // Never destroyed: tasks may still be queued while the process ends.
  static boost::shared_ptr<Base::IExecutor>* executor =
      new boost::shared_ptr<Base::IExecutor>(new RateLimitedExecutor(0.3f));
  return *executor;
}

bool LastFmProtocol::authenticate(std::string& message) {
  if (_token.empty()) {
    // message must come in empty: getToken takes any text in it for a failure and drops the token.
    _token = getToken(message);
    if (_token.empty()) return false;
    // Runs only when a new token was fetched, so later calls ask again with the same token without
    // reopening the page. The task holds a shared_ptr to the client, which keeps it alive until
    // the main thread gets there, and its own copy of the token, as _token may be cleared by then.
    Base::MainExecutor::instance().addTask(
        boost::bind(&LastFmProtocol::openAuthorizationPage, shared_from_this(),
                    _token));
  }
  if (getSession(_token)) {
    // Cleared so that a later sign-in starts with a fresh token and page.
    _token.clear();
    return true;
  }
  message = kWaiting;
  return false;
}

void LastFmProtocol::openAuthorizationPage(std::string const& token) {
  LastFmSettings const settings = currentLastFmSettings();
  openUrl(settings.authPage() + "?api_key=" + settings.apiKey +
          "&token=" + token);
}

std::string LastFmProtocol::getToken(std::string& error) {
  Json::Value const answer = call("auth.getToken", LastFmParams(), false, error);
  if (!error.empty()) return std::string();
  return lastFmToken(answer);
}

bool LastFmProtocol::getSession(std::string const& token) {
  LastFmParams params;
  params["token"] = token;
  std::string error;
  Json::Value const answer = call("auth.getSession", params, false, error);
  if (!error.empty()) return false;
  LastFmSessionAnswer const session = lastFmSession(answer);
  // Half a session is none: a key kept without its name would count as
  // signed in (isAuthenticated) while the sign-in still waits.
  if (session.key.empty() || session.name.empty()) return false;
  _sessionKey = session.key;
  _userName = session.name;
  return true;
}

bool LastFmProtocol::updateNowPlaying(LastFmParams const& params) {
  // A copy, so the caller's parameters are not given the session key.
  LastFmParams withSession(params);
  withSession["sk"] = _sessionKey;
  std::string error;
  call("track.updateNowPlaying", withSession, true, error);
  return error.empty();
}

bool LastFmProtocol::scrobble(LastFmParams const& params, std::string& error) {
  LastFmParams withSession(params);
  withSession["sk"] = _sessionKey;
  call("track.scrobble", withSession, true, error);
  return error.empty();
}

Json::Value call(std::string const& method, LastFmParams const& params,
                 bool post, std::string& error) {
  LastFmSettings const settings = currentLastFmSettings();
  if (!settings.isSetUp()) {
    // Work queued before the key went (or a build without one) sends
    // nothing.
    error = "Last.fm is not set up in this build";
    return Json::Value();
  }
  LastFmParams all(params);
  // insert keeps a value the caller already gave.
  all.insert(std::make_pair("method", method));
  all.insert(std::make_pair("api_key", settings.apiKey));
  all.insert(std::make_pair("format", "json"));

  // The map's order gives the signature its sorted names. With api_key K, artist X, method m and
  // secret S, signed_ becomes "api_keyKartistXmethodmS", while encoded reads
  // "api_key=K&artist=X&format=json&method=m&" before api_sig is added. The signature takes the
  // raw values; only the sent ones are encoded.
  std::string signed_;
  std::string encoded;
  for (LastFmParams::const_iterator it = all.begin(); it != all.end(); ++it) {
    if (it->first != "format") signed_ += it->first + it->second;
    encoded += it->first + "=" + urlEncode(it->second) + "&";
  }
  signed_ += settings.sharedSecret;
  encoded += "api_sig=" + md5Hex(signed_);

  boost::shared_ptr<IDownloader> download;
  if (post) {
    std::map<std::string, std::string> headers;
    headers["Content-Type"] = "application/x-www-form-urlencoded";
    download = createDownloader(settings.apiEndpoint(), headers, "POST", encoded,
                                kServiceAnswerLimit);
  } else {
    download = createGetDownloader(settings.apiEndpoint() + "?" + encoded,
                                   kServiceAnswerLimit);
  }
  download->start();
  download->waitFinished();
  // Tested before the general failure below, which would report an oversized answer as a
  // connection error.
  if (download->hasFailed() == IDownloader::kTooLarge) {
    // Connected, but the answer is none that Last.fm gives.
    error = "Error in response";
    return Json::Value();
  }
  if (download->hasFailed() || !download->isFinished()) {
    error = "Error connecting";
    return Json::Value();
  }

  return readLastFmAnswer(readBody(download), error);
}

Json::Value albumGetInfo(LastFmParams const& params) {
  return infoCall("album.getInfo", params);
}

Json::Value artistGetInfo(LastFmParams const& params) {
  return infoCall("artist.getInfo", params);
}

Json::Value trackGetInfo(LastFmParams const& params) {
  return infoCall("track.getInfo", params);
}

}  // namespace Tulk
