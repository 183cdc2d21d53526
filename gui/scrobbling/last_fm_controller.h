// The desktop side of Last.fm scrobbling: switches Last.fm on and off for
// the preferences pane (which shows `enabled` and `message`), runs the web
// authorisation with the Last.fm client and keeps the session in the
// keychain item "com.corvel.tulk.lastfm", and for every song the main window
// shows announces it as now playing and counts the time listened down to its
// scrobble.
//
// A build without a Last.fm API key and secret (and no override in the
// settings) cannot reach Last.fm: Last.fm stays off, switching it on is
// refused, and the text says "Last.fm is not set up in this build".
//
// All state lives on the GUI thread; the seconds listened reach it there
// through the playback bridge. Work against Last.fm runs on the Last.fm
// executor and hands its answers back to the GUI thread. Each scrobble is
// tagged with the song it belongs to, so an answer that arrives after
// another song was shown changes nothing of that other song; the text,
// while it still counts the scrobbled song down, then tells the answer.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_SCROBBLING_LAST_FM_CONTROLLER_H_
#define TULK_GUI_SCROBBLING_LAST_FM_CONTROLLER_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QString>

#include <boost/shared_ptr.hpp>

#include "core/app/last_fm_protocol.h"

namespace Tulk {

class ISong;
class IKeychain;

class LastFmController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
  Q_PROPERTY(QString message READ message NOTIFY messageChanged)

 public:
  typedef std::chrono::system_clock Clock;

  static char const kKeychainService[];

  // keychain: where the session is kept (the application's keychain);
  // without one no session is stored or restored.
  explicit LastFmController(boost::shared_ptr<IKeychain> const& keychain,
                            QObject* parent = nullptr);
  ~LastFmController() override;

  // Whether the program has a Last.fm API key and secret to work with.
  static bool isSetUp();

  // Reading restores a stored session (a client from the stored key, without
  // any request) and answers whether one is stored.
  bool enabled();
  // On: "Connecting..." and a new authorisation (refused when Last.fm is
  // not set up); off: the stored session is forgotten and the client
  // dropped.
  void setEnabled(bool on);
  QString message() const { return _message; }

  // Has the pane read both properties again (restoring a stored session).
  void appStarted();
  // Completes an authorisation the user granted in the browser meanwhile.
  void applicationDidBecomeActive();
  // The song the main window now shows as playing; empty for none.
  void setDisplayedSong(boost::shared_ptr<ISong> const& song);
  // Seconds just listened to.
  void playTimePassed(float seconds);

  // The parameters sent for a song: artist and track always, album when it
  // is valid text, trackNumber and duration when not 0, albumArtist when it
  // differs from the artist.
  static LastFmParams songParams(ISong const& song);

  // For tests: the moment a song counts as first shown.
  void setClock(std::function<Clock::time_point()> const& now) { _now = now; }
  // Seconds still to be listened to before the shown song is scrobbled.
  double timeLeftToScrobble() const { return _timeLeftToScrobble; }

 signals:
  void enabledChanged(bool enabled);
  void messageChanged(QString const& message);

 private:
  struct ClientSlot;

  void authenticate();
  void scrobbleIfNeeded();
  void setMessage(QString const& message);
  void setLoggedInMessage();
  void setClient(boost::shared_ptr<LastFmProtocol> const& client);
  std::string sessionKey();
  boost::shared_ptr<IKeychain> keychain() const;

  boost::shared_ptr<IKeychain> _keychain;
  // Shared with queued Last.fm tasks: they run only while it still holds
  // the client they were queued for.
  std::shared_ptr<ClientSlot> _slot;
  boost::shared_ptr<LastFmProtocol> _protocol;
  std::string _name;
  bool _enabled;
  boost::shared_ptr<ISong> _song;
  // Changes with every shown song; scrobble answers carry the value of
  // their song.
  std::uint64_t _songSerial;
  Clock::time_point _songStarted;
  bool _scrobbled;
  double _timeLeftToScrobble;
  QString _scrobbledMessage;
  QString _message;
  std::function<Clock::time_point()> _now;
};

}  // namespace Tulk

#endif  // TULK_GUI_SCROBBLING_LAST_FM_CONTROLLER_H_
