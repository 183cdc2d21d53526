// The program as a media player on the session bus (MPRIS 2): the bus name
// "org.mpris.MediaPlayer2.tulk" with the root and Player interfaces at
// /org/mpris/MediaPlayer2. Desktops turn media keys and headset buttons
// into these calls: each is one press of the matching button (PlayPause,
// Play, Pause, Next, Previous); Stop pauses at the song's start and reads
// as Stopped until it plays again. The properties follow what the top bar
// shows, and changes are announced with PropertiesChanged. Volume is the
// volume slider (0 to 1), Shuffle and LoopStatus the player's modes; writing
// them moves the slider or sets the mode as the controls would.
//
// Thread safety: main thread only (QtDBus delivers the calls there).
#ifndef TULK_GUI_DESKTOP_MPRIS_SERVICE_H_
#define TULK_GUI_DESKTOP_MPRIS_SERVICE_H_

#include <functional>

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>
#include <boost/shared_ptr.hpp>

#include "gui/controls/now_playing_observer.h"

namespace Tulk {

class IPlaybackActions;
class ISong;

class MprisService : public QObject, public INowPlayingObserver {
  Q_OBJECT

 public:
  static char const* const kServiceName;
  static char const* const kObjectPath;

  struct Hooks {
    // The playing position, 0 to 1, and a seek to one.
    std::function<float()> ratio;
    std::function<void(float)> seek;
    // Shows the main window.
    std::function<void()> raise;
    std::function<void()> quit;
  };

  MprisService(IPlaybackActions& actions, Hooks const& hooks,
               QDBusConnection const& bus = QDBusConnection::sessionBus(),
               QObject* parent = nullptr);
  ~MprisService() override;

  // Registers the object and takes the bus name; false (and a log line)
  // when either failed.
  bool start();

  void songDisplayed(boost::shared_ptr<ISong> const& song, NowPlayingLines const& lines) override;
  void playingChanged(bool playing) override;
  void volumeChanged(int value) override;
  void modesChanged(bool shuffle, int repeat) override;

  // What the Player interface reads.
  QString playbackStatus() const;
  QVariantMap metadata() const { return _metadata; }
  qlonglong position() const;
  bool hasSong() const { return static_cast<bool>(_song); }
  double volume() const;
  bool shuffle() const;
  // "None", "Track" (one song again) or "Playlist".
  QString loopStatus() const;
  static QString loopStatusForRepeat(int repeat);

  // The Player interface's operations.
  void playPause();
  void play();
  void pause();
  void stop();
  void next();
  void previous();
  void seekBy(qlonglong offsetMicroseconds);
  void setPosition(QString const& trackId, qlonglong positionMicroseconds);
  // Clamped to 0..1.
  void setVolume(double volume);
  void setShuffle(bool on);
  // An unknown status changes nothing.
  void setLoopStatus(QString const& status);
  void raise();
  void quit();

  // The object path that names a song on the bus (letters, digits and _).
  static QString trackIdForSongId(std::string const& id);

 signals:
  void seeked(qlonglong position);

 private:
  void announce(QVariantMap const& changed);

  IPlaybackActions& _actions;
  Hooks const _hooks;
  QDBusConnection _bus;
  bool _playing = false;
  // What was announced last, so that only changes are announced.
  int _volume = -1;
  bool _shuffle = false;
  int _repeat = 0;
  boost::shared_ptr<ISong> _song;
  // Stop was called: the song waits at its start until it plays again or
  // another one is shown.
  bool _stopped = false;
  qlonglong _lengthMicroseconds = 0;
  QVariantMap _metadata;
  bool _registered = false;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_MPRIS_SERVICE_H_
