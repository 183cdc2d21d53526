/*
 * Runs the Last.fm switch, its status text and the countdown to a scrobble. Requests to the
 * service are queued on the protocol's executor, and the answers that matter here come back
 * through runOnGuiThread, where the members are changed. The client is held twice, in _protocol
 * for the GUI thread and in a locked slot for queued work, and setClient() sets both.
 * setDisplayedSong() arms the countdown, playTimePassed() runs it down and scrobbleIfNeeded()
 * sends the song at zero.
 */
#include "gui/scrobbling/last_fm_controller.h"

#include <cmath>
#include <mutex>

#include <QMetaObject>
#include <QPointer>

#include "gui/common/gui_thread.h"
#include "core/app/last_fm_settings.h"
#include "core/contracts/i_keychain.h"
#include "core/model/song.h"

namespace Tulk {

// The session is read, saved and forgotten under this name; with another name, sessions already
// stored would not be found.
char const LastFmController::kKeychainService[] = "com.corvel.tulk.lastfm";

// Shared with queued tasks, so a task can still look up the current client after the controller is
// destroyed.
struct LastFmController::ClientSlot {
  std::mutex mutex;
  boost::shared_ptr<LastFmProtocol> client;

  // Compares identity: a client that was replaced counts as gone, just like one that was cleared.
  bool holds(boost::shared_ptr<LastFmProtocol> const& candidate) {
    std::lock_guard<std::mutex> lock(mutex);
    return client && client == candidate;
  }
};

namespace {

// The lead byte gives the length, and min is the smallest value that needs that length, which
// refuses overlong forms: C0 80 decodes to 0, below 0x80. Surrogates and values above 0x10FFFF are
// refused too; empty text is valid.
bool isValidUtf8(std::string const& text) {
  auto const* bytes = reinterpret_cast<unsigned char const*>(text.data());
  std::size_t const size = text.size();
  std::size_t i = 0;
  while (i < size) {
    unsigned char const lead = bytes[i];
    std::size_t length;
    std::uint32_t min;
    std::uint32_t value;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, min = 0x80, value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, min = 0x800, value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, min = 0x10000, value = lead & 0x07;
    } else {
      return false;
    }
    // Comes before the inner loop, so a sequence cut off at the end is not read past the text.
    if (i + length > size) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
      // Each further byte adds six bits: C3 A9 gives 3, then 3 * 64 + 41 = 233.
      value = (value << 6) | (bytes[i + k] & 0x3F);
    }
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// One value of the parameter map; the first value of a name stays.
void addText(LastFmParams& params, char const* name, std::string const& text, bool required) {
  if (params.count(name)) return;
  // Invalid text is left out when optional; a required name stays in the map with an empty value.
  if (isValidUtf8(text)) {
    params[name] = text;
  } else if (required) {
    params[name] = std::string();
  }
}

void addNumber(LastFmParams& params, char const* name, std::uint64_t number) {
  // Zero adds no entry, so a song with track 0 has no trackNumber.
  if (params.count(name) || number == 0) return;
  params[name] = std::to_string(number);
}

QString fromUtf8(std::string const& text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// Minutes and seconds of the interval, minutes not wrapped into hours.
QString minutesAndSeconds(double seconds) {
  // Fractions are cut off and negative values show as 00:00: 119.6 gives 01:59, 3725 gives 62:05.
  int const whole = seconds > 0 ? static_cast<int>(seconds) : 0;
  return QString::asprintf("%02d:%02d", whole / 60, whole % 60);
}

}  // namespace

LastFmController::LastFmController(boost::shared_ptr<IKeychain> const& keychain, QObject* parent)
    : QObject(parent),
      _keychain(keychain),
      _slot(std::make_shared<ClientSlot>()),
      _enabled(false),
      _songSerial(0),
      _scrobbled(false),
      _timeLeftToScrobble(0),
      _now([] { return Clock::now(); }) {}

LastFmController::~LastFmController() {
  // Queued work finds no client and does nothing.
  setClient(boost::shared_ptr<LastFmProtocol>());
}

boost::shared_ptr<IKeychain> LastFmController::keychain() const { return _keychain; }

void LastFmController::setClient(boost::shared_ptr<LastFmProtocol> const& client) {
  _protocol = client;
  // The lock covers the slot alone, since other threads reach the client through it and not
  // through _protocol.
  std::lock_guard<std::mutex> lock(_slot->mutex);
  _slot->client = client;
}

// Also loads _name, so enabled() calls it before it needs the name for the client and the message.
// Without a keychain the key is empty and _name stays as it was.
std::string LastFmController::sessionKey() {
  boost::shared_ptr<IKeychain> const store = keychain();
  if (!store) return std::string();
  _name = store->userName(kKeychainService);
  return store->password(kKeychainService);
}

bool LastFmController::isSetUp() { return currentLastFmSettings().isSetUp(); }

// More than a getter: it can create or drop the client, set the message and emit. The answer tells
// whether a session key is stored, not whether the client is authenticated.
bool LastFmController::enabled() {
  if (!isSetUp()) {
    // A session stored by another build stays for a build with a key.
    setClient(boost::shared_ptr<LastFmProtocol>());
    if (_enabled) {
      _enabled = false;
      emit enabledChanged(false);
    }
    setMessage(QStringLiteral("Last.fm is not set up in this build"));
    return false;
  }
  std::string const key = sessionKey();
  if (!key.empty() && !_protocol) {
    setClient(LastFmProtocol::create(key, _name));
    setLoggedInMessage();
  }
  bool const stored = !key.empty();
  if (stored != _enabled) {
    _enabled = stored;
    emit enabledChanged(_enabled);
  }
  return _enabled;
}

void LastFmController::setEnabled(bool on) {
  if (on && !isSetUp()) {
    // The switch goes back off.
    emit enabledChanged(false);
    return;
  }
  if (on == _enabled) return;
  // Set and announced before connecting, so the switch is on while authorisation is still pending.
  _enabled = on;
  emit enabledChanged(_enabled);
  if (on) {
    setMessage(QStringLiteral("Connecting..."));
    setClient(LastFmProtocol::create(std::string(), std::string()));
    authenticate();
  } else {
    setMessage(QString());
    if (boost::shared_ptr<IKeychain> const store = keychain()) store->forget(kKeychainService);
    // With the client gone, an authentication still queued or running can no longer save a
    // session.
    setClient(boost::shared_ptr<LastFmProtocol>());
    setMessage(QString());
  }
}

// Emits both values even when unchanged, so the views get a first value.
void LastFmController::appStarted() {
  emit enabledChanged(enabled());
  emit messageChanged(_message);
}

void LastFmController::applicationDidBecomeActive() {
  if (_enabled) authenticate();
}

void LastFmController::authenticate() {
  boost::shared_ptr<LastFmProtocol> const client = _protocol;
  if (!client || client->isAuthenticated()) return;
  std::shared_ptr<ClientSlot> const slot = _slot;
  QPointer<LastFmController> const self(this);
  LastFmProtocol::lastFmExecutor()->addTask([client, slot, self] {
    // The client may have been dropped or replaced while the task waited.
    if (!slot->holds(client)) return;
    std::string text;
    bool const ok = client->authenticate(text);
    std::string const name = client->userName();
    std::string const key = client->sessionKey();
    runOnGuiThread([self, client, ok, text, name, key] {
      // Asked again because the client may have changed while authenticate() ran; an outdated
      // answer must not store its session or alter the text.
      if (!self || self->_protocol != client) return;
      self->_name = name;
      if (!ok) {
        self->setMessage(fromUtf8(text));
        return;
      }
      if (boost::shared_ptr<IKeychain> const store = self->keychain()) {
        store->save(kKeychainService, name, key);
      }
      self->setLoggedInMessage();
    });
  });
}

void LastFmController::setDisplayedSong(boost::shared_ptr<ISong> const& song) {
  // The same song set again keeps its countdown and start time.
  if (sameSong(song, _song)) return;
  _song = song;
  // Tells showings apart: when a song comes back after another, an answer from its first showing
  // still does not match.
  ++_songSerial;
  _songStarted = _now();
  _scrobbled = false;
  // Every shown song starts its own countdown (none when it cannot be
  // scrobbled), so a song shown before authorisation completes still needs
  // its full share of listening.
  _timeLeftToScrobble = 0;
  if (!song) return;
  double const seconds = song->durationMillis() / 1000.0;
  if (song->artist().empty() || song->title().empty() || seconds < 30.0) {
    _song.reset();
    return;
  }
  // Half the song, at most four minutes: 200 s gives 100, 600 s gives 240.
  _timeLeftToScrobble = std::min(240.0, seconds / 2.0);
  boost::shared_ptr<LastFmProtocol> const client = _protocol;
  if (!client || !client->isAuthenticated()) return;
  LastFmParams const params = songParams(*song);
  LastFmProtocol::lastFmExecutor()->addTask([client, params] { client->updateNowPlaying(params); });
}

void LastFmController::playTimePassed(float seconds) {
  if (!_protocol || !_song) return;
  // Once the countdown has run out, later reports stop here and queue no second scrobble while the
  // first is under way.
  if (_timeLeftToScrobble <= 0 || _scrobbled) return;
  // The text changes only with the whole second: 100.0 to 99.7 updates it, 99.7 to 99.4 does not.
  double const before = std::floor(_timeLeftToScrobble);
  _timeLeftToScrobble -= seconds;
  // Reaching 0 exactly (half the song a whole number of report steps)
  // must scrobble too: the next report would find nothing left to count.
  if (std::floor(_timeLeftToScrobble) != before || _timeLeftToScrobble <= 0) scrobbleIfNeeded();
}

void LastFmController::scrobbleIfNeeded() {
  if (!_protocol) {
    setMessage(QString());
    return;
  }
  if (!_protocol->isAuthenticated()) return;
  if (!_song) {
    setLoggedInMessage();
    return;
  }
  if (_scrobbled) {
    setMessage(_scrobbledMessage);
    return;
  }
  QString const songText = fromUtf8(_song->artist()) + " - " + fromUtf8(_song->title());
  QString const countdown =
      songText + "\n" + minutesAndSeconds(_timeLeftToScrobble) + " left until scrobbled";
  if (_timeLeftToScrobble <= 0) {
    LastFmParams params = songParams(*_song);
    // The time the song was first shown, not the time of the scrobble. It is taken before
    // queueing, as _songStarted may belong to another song when the task runs.
    auto const started =
        std::chrono::duration_cast<std::chrono::seconds>(_songStarted.time_since_epoch()).count();
    params.emplace("timestamp", std::to_string(started));
    boost::shared_ptr<LastFmProtocol> const client = _protocol;
    std::shared_ptr<ClientSlot> const slot = _slot;
    QPointer<LastFmController> const self(this);
    std::uint64_t const serial = _songSerial;
    LastFmProtocol::lastFmExecutor()->addTask([client, slot, self, params, serial, songText,
                                               countdown] {
      if (!slot->holds(client)) return;
      std::string error;
      bool const ok = client->scrobble(params, error);
      runOnGuiThread([self, serial, ok, error, songText, countdown] {
        if (!self) return;
        QString const answer = ok ? songText + "\nscrobbled" : fromUtf8(error);
        if (self->_songSerial != serial) {
          // Another song is shown since: its scrobble state stays its own,
          // but the text, while it still counts this song down, tells how
          // its scrobble went.
          if (self->_message == countdown) self->setMessage(answer);
          return;
        }
        // Set after a failure too, so the error text stays for this showing.
        self->_scrobbled = true;
        self->_scrobbledMessage = answer;
        self->setMessage(self->_scrobbledMessage);
      });
    });
  }
  // At zero this reads 00:00 until the answer arrives, which is the text the answer is compared
  // with.
  setMessage(countdown);
}

void LastFmController::setLoggedInMessage() {
  setMessage(QStringLiteral("Logged in as ") + fromUtf8(_name));
}

void LastFmController::setMessage(QString const& message) {
  // An empty and a null QString compare equal, so isNull() is compared as well to announce a
  // change between them.
  if (message == _message && message.isNull() == _message.isNull()) return;
  _message = message;
  emit messageChanged(_message);
}

LastFmParams LastFmController::songParams(ISong const& song) {
  LastFmParams params;
  std::string const artist = song.artist();
  addText(params, "artist", artist, true);
  addText(params, "track", song.title(), true);
  addText(params, "album", song.album(), false);
  addNumber(params, "trackNumber", song.track());
  // Whole seconds: 215900 ms gives 215.
  addNumber(params, "duration", song.durationMillis() / 1000);
  std::string const albumArtist = song.albumArtist();
  if (!albumArtist.empty() && albumArtist != artist) {
    addText(params, "albumArtist", albumArtist, false);
  }
  return params;
}

}  // namespace Tulk
