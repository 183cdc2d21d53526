#include "core/googleplay/google_music_connection.h"

#include <boost/thread/locks.hpp>
#include <iostream>
#include <set>

#include "core/base/encoding.h"
#include "core/googleplay/answer_patch.h"
#include "core/googleplay/google_music_settings.h"
#include "core/playback/downloads.h"

namespace Tulk {

namespace {

std::string const kAddToPlaylist = "addtoplaylist";

// Replaces every backslash-slash pair by a slash, searching again from the
// start after each replacement, as the service expects its bodies.
void unescapeSlashes(std::string& text) {
  std::string::size_type at;
  while ((at = text.find("\\/")) != std::string::npos) text.replace(at, 2, "/");
}

}  // namespace

GoogleMusicConnection::GoogleMusicConnection() {}

boost::shared_ptr<GoogleMusicConnection> GoogleMusicConnection::create() {
  return boost::shared_ptr<GoogleMusicConnection>(new GoogleMusicConnection);
}

bool GoogleMusicConnection::isJsArrayMethod(std::string const& name) {
  static std::set<std::string> const* const names = new std::set<std::string>{
      "getmixentries",       "search",           "fetchartist",
      "fetchalbum",          "addsongstolocker", "radio/fetchradiofeed",
      "radio/loadradio",     "radio/createstation",
      "radio/deletestation", "createplaylist",   kAddToPlaylist,
      "editplaylist",        "loadsharedplaylist", "getephemthumbsup",
      "explore/loadexplore"};
  return names->count(name) != 0;
}

void GoogleMusicConnection::setCookies(std::vector<WebCookie> const& cookies) {
  boost::lock_guard<boost::mutex> lock(_cookieMutex);
  _cookies = cookies;
}

WebCookie GoogleMusicConnection::cookieNamed(std::string const& name) {
  boost::lock_guard<boost::mutex> lock(_cookieMutex);
  for (WebCookie const& cookie : _cookies)
    if (cookie.name() == name) return cookie;
  return WebCookie();
}

void GoogleMusicConnection::setUserName(std::string const& name) {
  _userName = name;
}

void GoogleMusicConnection::setUserAgent(std::string const& userAgent) {
  boost::lock_guard<boost::mutex> lock(_cookieMutex);
  _userAgent = userAgent;
}

std::map<std::string, std::string> GoogleMusicConnection::headers() {
  GoogleMusicSettings const settings = currentGoogleMusicSettings();
  std::map<std::string, std::string> headers;
  boost::lock_guard<boost::mutex> lock(_cookieMutex);
  headers["Pragma"] = "no-cache";
  headers["User-Agent"] = _userAgent;
  headers["Host"] = settings.musicHost;
  headers["Accept-Encoding"] = "identity";
  headers["Cookie"] = WebCookie::cookieHeader(_cookies, settings.cookieDomain);
  return headers;
}

std::string GoogleMusicConnection::serviceUrl(std::string const& name) {
  std::string url = currentGoogleMusicSettings().serviceHost +
                    "/music/services/" + name + "?u=0&xt=" +
                    cookieNamed("xt").value();
  if (isJsArrayMethod(name) && name != kAddToPlaylist) url += "&format=jsarray";
  return url;
}

std::string GoogleMusicConnection::loggableUrl(std::string const& url) {
  std::string logged = url;
  std::string::size_type const query = logged.find('?');
  if (query == std::string::npos) return logged;
  for (std::string::size_type at = query; at != std::string::npos;
       at = logged.find('&', at + 1)) {
    if (logged.compare(at + 1, 3, "xt=") != 0) continue;
    std::string::size_type const value = at + 4;
    std::string::size_type const end = logged.find('&', value);
    if (end == value || value == logged.size()) continue;  // no token to hide
    logged.replace(value, (end == std::string::npos ? logged.size() : end) - value,
                   "...");
  }
  return logged;
}

boost::shared_ptr<Json::Value> GoogleMusicConnection::call(
    std::string const& name, Json::Value const& params) {
  // The token in the URL is the one current before any re-sign-in that
  // fetching the headers may cause.
  std::string url = serviceUrl(name);
  std::map<std::string, std::string> headers = this->headers();
  bool const jsArray = isJsArrayMethod(name);
  std::string body;

  if (params.isString()) {
    url += "&" + params.asString();
  } else {
    Json::FastWriter writer;
    std::string text = writer.write(params);
    unescapeSlashes(text);
    if (jsArray && name != kAddToPlaylist)
      body = text;
    else
      body = "json=" + urlEncode(text);
    headers["Content-Type"] = "application/x-www-form-urlencoded";
  }

  std::cout << "send request: " << loggableUrl(url) << std::endl;

  boost::shared_ptr<IDownloader> transfer =
      createDownloader(url, headers, "POST", body);
  transfer->waitFinished();
  // An interrupted wait returns unfinished: that is no answer either.
  if (!transfer->isFinished() || transfer->hasFailed()) {
    std::cout << "no data" << std::endl;
    return boost::shared_ptr<Json::Value>();
  }

  std::string text;
  transfer->access(0, [&text](char const* bytes, int count) {
    text.assign(bytes, static_cast<std::size_t>(count));
  });
  if (jsArray) text = patchJsArrayAnswer(text);

  boost::shared_ptr<Json::Value> answer(new Json::Value);
  Json::Reader reader;
  if (!reader.parse(text, *answer)) return boost::shared_ptr<Json::Value>();
  return answer;
}

}  // namespace Tulk
