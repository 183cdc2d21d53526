/*
 * Keeps a picture of the player for the session bus and turns bus requests into player actions.
 * News comes in through songDisplayed, playingChanged, volumeChanged and modesChanged, which
 * update the fields and pass the changed properties to announce(). Requests go the other way, to
 * _actions or to one of the hooks. Volume and modes are read live from _actions, while _volume,
 * _shuffle and _repeat serve to detect changes. Nothing is sent until start() has succeeded,
 * though the fields are kept up to date before that.
 */
#include "gui/desktop/mpris_service.h"

#include <cmath>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>
#include <QtDebug>

#include "gui/controls/playback_actions.h"
#include "gui/desktop/mpris_adaptors.h"
#include "core/model/song.h"

namespace Tulk {

char const* const MprisService::kServiceName = "org.mpris.MediaPlayer2.tulk";
char const* const MprisService::kObjectPath = "/org/mpris/MediaPlayer2";

namespace {

QString const kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
QString const kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

}  // namespace

MprisService::MprisService(IPlaybackActions& actions, Hooks const& hooks,
                           QDBusConnection const& bus, QObject* parent)
    : QObject(parent), _actions(actions), _hooks(hooks), _bus(bus) {
  // No pointer is kept: QtDBus looks for adaptors among the children of the registered object, and
  // a QObject deletes its children.
  new MprisRootAdaptor(this);
  new MprisPlayerAdaptor(this);
  // Gives clients a valid track id to read before the first songDisplayed.
  _metadata.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(kNoTrack)));
}

MprisService::~MprisService() {
  // After a failed start() the name may belong to another process, so there is nothing here to
  // give back.
  if (_registered) {
    _bus.unregisterObject(QLatin1String(kObjectPath));
    _bus.unregisterService(QLatin1String(kServiceName));
  }
}

bool MprisService::start() {
  if (!_bus.isConnected()) {
    qWarning() << "media player bus: no session bus";
    return false;
  }
  // The object comes before the name: a client that sees the name appear may call at once and must
  // find the object there.
  if (!_bus.registerObject(QLatin1String(kObjectPath), this, QDBusConnection::ExportAdaptors)) {
    qWarning() << "media player bus: cannot register" << kObjectPath;
    return false;
  }
  if (!_bus.registerService(QLatin1String(kServiceName))) {
    qWarning() << "media player bus: the name" << kServiceName << "is taken";
    // Undoes the first step, so that a failed start leaves nothing exported.
    _bus.unregisterObject(QLatin1String(kObjectPath));
    return false;
  }
  _registered = true;
  // Takes the present values as already announced; a later volumeChanged or modesChanged that
  // repeats them sends nothing.
  _volume = _actions.volume();
  _shuffle = _actions.shuffle();
  _repeat = _actions.repeat();
  return true;
}

QString MprisService::trackIdForSongId(std::string const& id) {
  QString path = QStringLiteral("/org/mpris/MediaPlayer2/tulk/track/");
  // Unsigned, so that bytes of 0x80 and above give two hex digits rather than a negative number.
  // The underscore is escaped too, which keeps different ids apart: "a-1" ends in "a_2d1" and
  // "a_1" in "a_5f1".
  for (unsigned char c : id) {
    bool const plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain) {
      path += QLatin1Char(static_cast<char>(c));
    } else {
      path += QStringLiteral("_%1").arg(static_cast<int>(c), 2, 16, QLatin1Char('0'));
    }
  }
  // A D-Bus path must not end in a slash. A lone "_" cannot clash with another id, since an escape
  // has two digits after it.
  if (id.empty()) path += QStringLiteral("_");
  return path;
}

void MprisService::songDisplayed(boost::shared_ptr<ISong> const& song, NowPlayingLines const& lines) {
  _song = song;
  _stopped = false;
  QVariantMap metadata;
  if (song) {
    // Widened before multiplying: in 32 bits the product would overflow for songs longer than
    // about 35 minutes.
    _lengthMicroseconds = static_cast<qlonglong>(song->durationMillis()) * 1000;
    metadata.insert(QStringLiteral("mpris:trackid"),
                    QVariant::fromValue(QDBusObjectPath(trackIdForSongId(song->id()))));
    metadata.insert(QStringLiteral("mpris:length"), _lengthMicroseconds);
    metadata.insert(QStringLiteral("xesam:title"), QString::fromStdString(lines.title));
    metadata.insert(QStringLiteral("xesam:artist"),
                    QStringList(QString::fromStdString(lines.artist)));
    metadata.insert(QStringLiteral("xesam:album"), QString::fromStdString(lines.album));
    std::string const art = song->albumArtUrl();
    if (!art.empty()) metadata.insert(QStringLiteral("mpris:artUrl"), QString::fromStdString(art));
  } else {
    _lengthMicroseconds = 0;
    metadata.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(kNoTrack)));
  }
  // The song, the stopped flag and the metadata are all set before the map below is built, because
  // playbackStatus() and hasSong() read those fields.
  _metadata = metadata;
  QVariantMap changed;
  changed.insert(QStringLiteral("Metadata"), _metadata);
  changed.insert(QStringLiteral("PlaybackStatus"), playbackStatus());
  changed.insert(QStringLiteral("CanGoNext"), hasSong());
  changed.insert(QStringLiteral("CanGoPrevious"), hasSong());
  changed.insert(QStringLiteral("CanSeek"), hasSong());
  announce(changed);
}

void MprisService::playingChanged(bool playing) {
  if (playing == _playing) return;
  _playing = playing;
  if (playing) _stopped = false;
  QVariantMap changed;
  changed.insert(QStringLiteral("PlaybackStatus"), playbackStatus());
  announce(changed);
}

QString MprisService::playbackStatus() const {
  // Stopped wins over _playing, so the status reads right whether or not the player has reported
  // its pause yet.
  if (!_song || _stopped) return QStringLiteral("Stopped");
  return _playing ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

void MprisService::volumeChanged(int value) {
  if (value == _volume) return;
  _volume = value;
  QVariantMap changed;
  changed.insert(QStringLiteral("Volume"), volume());
  announce(changed);
}

void MprisService::modesChanged(bool shuffle, int repeat) {
  QVariantMap changed;
  // Both comparisons must come before the fields are overwritten. If both modes changed, one
  // signal carries both.
  if (shuffle != _shuffle) changed.insert(QStringLiteral("Shuffle"), shuffle);
  if (repeat != _repeat) changed.insert(QStringLiteral("LoopStatus"), loopStatusForRepeat(repeat));
  _shuffle = shuffle;
  _repeat = repeat;
  if (!changed.isEmpty()) announce(changed);
}

double MprisService::volume() const { return _actions.volume() / 100.0; }

bool MprisService::shuffle() const { return _actions.shuffle(); }

QString MprisService::loopStatus() const { return loopStatusForRepeat(_actions.repeat()); }

QString MprisService::loopStatusForRepeat(int repeat) {
  // The sign alone decides: negative is Track, 0 None, positive Playlist. setLoopStatus writes -1,
  // 0 and 1, so a written status reads back the same.
  if (repeat < 0) return QStringLiteral("Track");
  return repeat > 0 ? QStringLiteral("Playlist") : QStringLiteral("None");
}

void MprisService::setVolume(double volume) {
  // NaN counts as silence.
  if (!(volume > 0.0)) volume = 0.0;
  if (volume > 1.0) volume = 1.0;
  // Rounded, not cut: 0.29 * 100.0 is slightly below 29 in a double, and a plain cast would set
  // 28.
  _actions.setVolume(static_cast<int>(std::lround(volume * 100.0)));
}

void MprisService::setShuffle(bool on) { _actions.setShuffle(on); }

void MprisService::setLoopStatus(QString const& status) {
  if (status == QLatin1String("None")) {
    _actions.setRepeat(0);
  } else if (status == QLatin1String("Playlist")) {
    _actions.setRepeat(1);
  } else if (status == QLatin1String("Track")) {
    _actions.setRepeat(-1);
  }
}

qlonglong MprisService::position() const {
  // The hook gives a fraction of the song: 0.25 of 240,000,000 microseconds is 60,000,000.
  if (!_song || !_hooks.ratio) return 0;
  return static_cast<qlonglong>(static_cast<double>(_hooks.ratio()) * _lengthMicroseconds);
}

void MprisService::announce(QVariantMap const& changed) {
  if (!_registered) return;
  QDBusMessage signal = QDBusMessage::createSignal(
      QLatin1String(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("PropertiesChanged"));
  // The signal's arguments have a fixed order: interface, changed values, names of invalidated
  // properties. The last is empty because values are sent along with their names.
  signal << kPlayerInterface << changed << QStringList();
  _bus.send(signal);
}

void MprisService::playPause() { _actions.togglePlay(); }

void MprisService::play() {
  // togglePlay would pause a song that plays already, so Play must check first.
  if (!_actions.isPlaying()) _actions.togglePlay();
}

void MprisService::pause() {
  if (_actions.isPlaying()) _actions.pausePlayback();
}

// The song stays loaded, at its start: Play then starts it from there.
void MprisService::stop() {
  if (!_song || _stopped) return;
  _actions.stopPlayback();
  _stopped = true;
  QVariantMap changed;
  changed.insert(QStringLiteral("PlaybackStatus"), playbackStatus());
  announce(changed);
  // Position is in none of the announced maps; this signal tells of the jump to the start.
  emit seeked(0);
}

void MprisService::next() { _actions.next(); }

void MprisService::previous() { _actions.prev(); }

// Uses the current track id, so the check in setPosition matches, and shares its limits. In a song
// of 240 s, going back 15 s from 10 s lands at 0, and going forward 15 s from 230 s moves to the
// next song.
void MprisService::seekBy(qlonglong offsetMicroseconds) {
  setPosition(_metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              position() + offsetMicroseconds);
}

void MprisService::setPosition(QString const& trackId, qlonglong positionMicroseconds) {
  if (!_song || _lengthMicroseconds <= 0 || !_hooks.seek) return;
  // Drops a request meant for a song that has since been replaced.
  if (trackId != trackIdForSongId(_song->id())) return;
  if (positionMicroseconds < 0) positionMicroseconds = 0;
  // A position equal to the length is not past the end: it seeks to ratio 1.0.
  if (positionMicroseconds > _lengthMicroseconds) {
    _actions.next();
    return;
  }
  _hooks.seek(static_cast<float>(static_cast<double>(positionMicroseconds) / _lengthMicroseconds));
  emit seeked(positionMicroseconds);
}

void MprisService::raise() {
  // A hook may be left unset, and calling an empty std::function throws.
  if (_hooks.raise) _hooks.raise();
}

void MprisService::quit() {
  if (_hooks.quit) _hooks.quit();
}

}  // namespace Tulk
