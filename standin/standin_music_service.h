// The music service's web API on a stand-in server: the method endpoints
// under "/music/services/" and the signed stream endpoint "/music/play".
//
// Every request is checked the way the real service reads it (token in the
// query, "&format=jsarray" on array-format methods, raw JSON or "json="
// bodies, the envelope, the headers, the stream signature) and logged with
// the problems found. Answers come from a small account state (library
// pages, playlists, stations) in the service's shapes, array-format answers
// written with elisions (",,", "[,", ",]"), or from a canned text set per
// method.
//
// Sign-in pages: "GET /" is the service's start page. A request whose "SID"
// cookie is a current sign-in gets the token cookie "xt" and the music page;
// any other gets the login form (element ids "Email" and "Passwd", posting
// to "/signin", with a "Sign in" button). A "POST /signin" with a non-empty Email and the account's
// password sets "SID" and "xt" (domain ".standin.test"). Switches hold back
// or fail a "loadalltracks" page and revoke every sign-in. A method request
// without the token (no cookies, an empty or another token) or with a
// revoked sign-in is answered as the service answers a sign-in that has
// ended: 401, taking nothing.
//
// Thread safety: every operation may be called from any thread; handlers run
// on the server's threads.

#ifndef TULK_STANDIN_STANDIN_MUSIC_SERVICE_H_
#define TULK_STANDIN_STANDIN_MUSIC_SERVICE_H_

#include <json/json.h>

#include <map>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "standin/standin_server.h"

namespace Standin {

struct MusicServiceConfig {
  std::string token = "standin-xt-token";
  // Expected "Host" header.
  std::string musicHost = "music.standin.test";
  // Expected "Cookie" header; empty skips the check. The server sees header
  // values without trailing blanks (HTTP drops them), so the trailing "; "
  // arrives as ";".
  std::string cookieHeader;
  // Expected "User-Agent"; empty only asks for the header.
  std::string userAgent;
  // The HMAC key that stream requests must be signed with.
  std::string clientKey = "0f8a3c52-6d1e-4b7a-9c2f-5e4d3b2a1908";
  // The password the login form accepts.
  std::string password = "standin-password";
  // The domain of the cookies the sign-in pages set.
  std::string cookieDomain = ".standin.test";
  // What the login form's fields hold when it is shown (a demo fills them
  // in); empty by default.
  std::string prefillEmail;
  std::string prefillPassword;
  // Search, artist, album and radio answers give only the catalogue songs
  // the request asks for (every word of the query in the title, artist or
  // album; the artist's or album's id; a station's feed a page at a time),
  // as the service does. Off, each gives the whole catalogue, which keeps
  // tests' fixtures small.
  bool narrowCatalogue = false;
};

// One song of the account, as the stand-in keeps it.
struct ServiceSong {
  std::string id;
  std::string title;
  std::string artist;
  std::string album;
  std::string albumArtist;
  std::string genre;  // empty: left out
  std::string artUrl;  // "//host/path", the service's form
  std::string matchedKey;
  std::string albumId;
  std::string artistId;
  unsigned durationMillis = 0;
  unsigned track = 0;
  unsigned disc = 0;
  unsigned year = 0;
  int rating = -1;  // -1: elided
  // Fields an edit sent that have no place above ("playCount", "comment",
  // ...): kept and given back as they came, as the service keeps them.
  Json::Value otherFields{Json::objectValue};
};

// One user playlist of the account, as the stand-in keeps it.
struct ServicePlaylist {
  std::string id;
  std::string name;
  std::vector<std::string> entries;
  std::vector<std::string> songIds;  // parallel to entries, when known
  // A shared playlist of another account that this one follows ("type" 5),
  // whose songs "loadsharedplaylist" gives for its token.
  bool followed = false;
  std::string token;
};

struct ServiceCall {
  std::string method;  // "search", "radio/loadradio", "play", ...
  std::string query;
  std::string body;
  std::multimap<std::string, std::string> headers;
  // The parameters as the service decoded them; null when absent.
  Json::Value params;
  // What the request got wrong; empty for a well-formed request.
  std::vector<std::string> problems;
  // The address signed in with the request's SID cookie; empty when the
  // cookie names no sign-in.
  std::string account;
};

class MusicService {
 public:
  MusicService(Server& server, MusicServiceConfig const& config);

  MusicServiceConfig const& config() const { return _config; }

  // Replaces the answer text of the method (the array notation as sent,
  // elisions included); an empty text restores the stateful answer.
  void setAnswer(std::string const& method, std::string const& text);
  // Library songs, served by "loadalltracks" pageSize at a time.
  void setLibrary(std::vector<ServiceSong> const& songs, std::size_t pageSize);
  // A user playlist served by "loadplaylist" with these library songs, in
  // order, each with its own playlist entry id.
  void addPlaylist(std::string const& id, std::string const& name,
                   std::vector<std::string> const& songIds);
  // A followed shared playlist: a "loadplaylist" row of type 5 with these
  // songs (library or catalogue), which "loadsharedplaylist" gives for the
  // token.
  void addSharedPlaylist(std::string const& id, std::string const& name,
                         std::string const& token,
                         std::vector<std::string> const& songIds);
  // The account's thumbs-up list as "getephemthumbsup" gives it (the
  // catalogue until set).
  void setThumbsUp(std::vector<ServiceSong> const& songs);
  // A station served by "radio/loadradio".
  void addStation(std::string const& id, std::string const& name);

  // "loadalltracks" page (1 is the first) waits until releasePages.
  void holdBackPage(int page);
  void releasePages();
  // "loadalltracks" page answers with this status until cleared (0).
  void failPage(int page, int status);
  // Requests whose parameters name the text (an id, a name) are refused
  // with status 400 and change nothing, as the service refuses an edit of
  // something it does not hold; an empty text refuses nothing more.
  void refuseRequestsNaming(std::string const& text);
  void clearRefusals();
  // Every sign-in ends: the start page shows the login form again.
  void revokeSignIns();
  // From now on the address has an account of its own, apart from every
  // other address (which all share the first account): an empty library,
  // no playlists, thumbs-up or stations. Requests signed in as it see and
  // change only that account. The setters and readers above act on the
  // account chosen here, until a request of another account comes or
  // another is chosen; an empty address chooses the shared one. An address
  // in any letter case names the same account.
  void separateAccount(std::string const& email);
  void chooseAccount(std::string const& email);
  // The library and playlists of one account, whichever is chosen.
  std::vector<ServiceSong> library(std::string const& email) const;
  std::vector<ServicePlaylist> playlists(std::string const& email) const;
  // Completed logins through the form so far.
  int formSignIns() const;
  // Requests of the start page so far.
  int startPageLoads() const;
  // One large library in one call: count songs "<prefix>-<n>" with a title,
  // artist and album each.
  static std::vector<ServiceSong> makeLibrary(std::size_t count);
  // Catalogue songs returned by "search", "radio/fetchradiofeed",
  // "loadsharedplaylist", "getephemthumbsup", "fetchalbum", "fetchartist".
  void setCatalogue(std::vector<ServiceSong> const& songs);
  // Stream answers: the whole song as one "url", or parts "urls" with
  // "&range=" and "expire=". The bytes are served under "/stream/<id>".
  void setStream(std::string const& songId, std::string const& bytes,
                 int parts);
  // Bytes served once under "/clip/<clipId>" (and its parts) that many
  // songs stream: useClip makes the song's stream answer point at them.
  void addClip(std::string const& clipId, std::string const& bytes, int parts);
  void useClip(std::string const& songId, std::string const& clipId);

  // The account's state as the edits left it.
  std::vector<ServiceSong> library() const;
  std::vector<ServicePlaylist> playlists() const;

  // What a stand-in keeps between its runs (the demo's): the sign-ins it
  // issued, the library and the user playlists as the edits left them,
  // and the next id it hands out. restoreState takes such a value back
  // (members missing from it are left as they are).
  Json::Value savedState() const;
  void restoreState(Json::Value const& state);

  std::vector<ServiceCall> calls() const;
  std::vector<ServiceCall> callsTo(std::string const& method) const;
  // Every problem of every call, each prefixed with its method.
  std::vector<std::string> problems() const;
  void clear();

  // A song record in the service's array notation (34 elements, elided
  // where empty).
  static std::string songRecord(ServiceSong const& song);
  // The stream signature the service expects, computed independently.
  static std::string expectedSignature(std::string const& key,
                                       std::string const& message);

  static std::vector<std::string> const& methodNames();

 private:
  void handleMethod(std::string const& method, std::string const& query,
                    std::string const& body,
                    std::multimap<std::string, std::string> const& headers,
                    int* status, std::string* answer);
  void handlePlay(std::string const& query,
                  std::multimap<std::string, std::string> const& headers,
                  int* status, std::string* answer);
  std::string statefulAnswer(std::string const& method,
                             Json::Value const& params);
  void checkHeaders(std::multimap<std::string, std::string> const& headers,
                    bool withBody, std::vector<std::string>& problems) const;
  std::string songList(std::vector<ServiceSong> const& songs) const;
  static Json::Value songObject(ServiceSong const& song);
  // Writes every field of a "modifyentries" entry into the song.
  static void applyEdit(ServiceSong& song, Json::Value const& entry);
  void serveSignInPages();
  // Waits while the page is held back; the failure status for it, or 0.
  int pageGate(std::string const& body);

  Server& _server;
  MusicServiceConfig _config;
  mutable std::mutex _mutex;
  std::map<std::string, std::string> _answers;
  std::set<std::string> _refusedTexts;
  std::vector<ServiceSong> _library;
  std::size_t _pageSize = 100;
  std::vector<ServiceSong> _catalogue;
  bool _thumbsUpSet = false;
  std::vector<ServiceSong> _thumbsUp;
  // Called with _mutex held: the playlist's songs as the account knows them.
  std::vector<ServiceSong> songsOf(ServicePlaylist const& playlist) const;
  typedef ServicePlaylist Playlist;
  // Called with _mutex held; null when no playlist has the id.
  Playlist* findPlaylist(Json::Value const& id);
  std::vector<Playlist> _playlists;
  struct Station {
    std::string id;
    std::string name;
    int seedKind;
    std::string seedId;
  };
  std::vector<Station> _stations;
  int _nextId = 1;
  // Called with _mutex held: what a narrowed answer gives.
  std::vector<ServiceSong> catalogueMatching(std::string const& query) const;
  std::vector<ServiceSong> catalogueWhere(std::string ServiceSong::*id,
                                          std::string ServiceSong::*name,
                                          Json::Value const& params) const;
  std::vector<ServiceSong> stationFeed(Json::Value const& params);
  std::map<std::string, std::size_t> _feedsServed;
  struct Stream {
    std::size_t size;
    int parts;
    std::string path;  // where the bytes and their parts are served
  };
  std::map<std::string, Stream> _streams;
  std::map<std::string, Stream> _clips;
  // Serves the bytes at path and each part at path + "/<index>".
  void serveStream(std::string const& path, std::string const& bytes, int parts);
  std::vector<ServiceCall> _calls;
  std::condition_variable _pagesReleased;
  std::set<int> _heldPages;
  std::map<int, int> _failedPages;
  std::set<std::string> _signIns;
  // The address each sign-in of this run was made with.
  std::map<std::string, std::string> _signInAccounts;
  // What one account holds. The chosen account's lives in the members
  // above; the others wait here, by address ("" the shared account).
  struct AccountState {
    std::vector<ServiceSong> library;
    std::vector<Playlist> playlists;
    bool thumbsUpSet = false;
    std::vector<ServiceSong> thumbsUp;
    std::vector<Station> stations;
  };
  std::map<std::string, AccountState> _otherAccounts;
  std::set<std::string> _separateAccounts;
  std::string _chosenAccount;
  // Called with _mutex held: the account's key, and making it the chosen.
  std::string accountKeyLocked(std::string const& email) const;
  void chooseAccountLocked(std::string const& key);
  // Whether the request names a sign-in this service gave and has ended
  // since (revoked).
  bool carriesEndedSignInLocked(std::multimap<std::string, std::string> const& headers) const;
  std::string accountOfLocked(std::multimap<std::string, std::string> const& headers) const;
  // Whether the request carries the sign-in's token, in its query and as
  // its "xt" cookie.
  bool carriesToken(std::string const& query,
                    std::multimap<std::string, std::string> const& headers) const;
  int _formSignIns = 0;
  int _startPageLoads = 0;
};

}  // namespace Standin

#endif  // TULK_STANDIN_STANDIN_MUSIC_SERVICE_H_
