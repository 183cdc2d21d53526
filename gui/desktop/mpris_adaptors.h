// The two MPRIS 2 interfaces of MprisService as QtDBus exports them.
#ifndef TULK_GUI_DESKTOP_MPRIS_ADAPTORS_H_
#define TULK_GUI_DESKTOP_MPRIS_ADAPTORS_H_

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

namespace Tulk {

// Declares what bus clients see of the player: Q_CLASSINFO names each interface, Q_PROPERTY lists
// its properties, and the public slots are its methods. MprisService creates one adaptor of each
// kind on itself and then registers with ExportAdaptors, so a bus call reaches an adaptor first.
// Answers that never change are written inline here; what depends on the song, the volume or the
// modes is declared without a body. The service announces changed values itself, under the Player
// interface's name.
class MprisService;

class MprisRootAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ canQuit)
  Q_PROPERTY(bool CanRaise READ canRaise)
  Q_PROPERTY(bool HasTrackList READ hasTrackList)
  Q_PROPERTY(QString Identity READ identity)
  Q_PROPERTY(QString DesktopEntry READ desktopEntry)
  Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
  Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

 public:
  explicit MprisRootAdaptor(MprisService* service);

  bool canQuit() const { return true; }
  bool canRaise() const { return true; }
  bool hasTrackList() const { return false; }
  QString identity() const { return QStringLiteral("Tulk"); }
  QString desktopEntry() const { return QStringLiteral("tulk"); }
  QStringList supportedUriSchemes() const { return QStringList(); }
  QStringList supportedMimeTypes() const { return QStringList(); }

 public slots:
  void Raise();
  void Quit();

 private:
  // Not owned: the service creates this adaptor and passes itself in.
  MprisService* const _service;
};

class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
  Q_PROPERTY(double Rate READ rate WRITE setRate)
  Q_PROPERTY(QVariantMap Metadata READ metadata)
  Q_PROPERTY(double Volume READ volume WRITE setVolume)
  Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
  Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
  Q_PROPERTY(qlonglong Position READ position)
  Q_PROPERTY(double MinimumRate READ rate)
  Q_PROPERTY(double MaximumRate READ rate)
  Q_PROPERTY(bool CanGoNext READ hasSong)
  Q_PROPERTY(bool CanGoPrevious READ hasSong)
  Q_PROPERTY(bool CanPlay READ yes)
  Q_PROPERTY(bool CanPause READ yes)
  Q_PROPERTY(bool CanSeek READ hasSong)
  Q_PROPERTY(bool CanControl READ yes)

 public:
  explicit MprisPlayerAdaptor(MprisService* service);

  QString playbackStatus() const;
  double rate() const { return 1.0; }
  // Rate is declared writable, but a written value is dropped. MinimumRate and MaximumRate read
  // rate() too, so the range a client sees is 1.0 to 1.0.
  void setRate(double) {}
  QVariantMap metadata() const;
  double volume() const;
  void setVolume(double volume);
  bool shuffle() const;
  void setShuffle(bool on);
  QString loopStatus() const;
  void setLoopStatus(QString const& status);
  qlonglong position() const;
  // Backs CanGoNext, CanGoPrevious and CanSeek together. MprisService::songDisplayed lists these
  // three by name in its announcement, so another property read through hasSong has to be added
  // there as well.
  bool hasSong() const;
  bool yes() const { return true; }

 public slots:
  void Next();
  void Previous();
  void Pause();
  void PlayPause();
  void Stop();
  void Play();
  void Seek(qlonglong offset);
  void SetPosition(QDBusObjectPath const& trackId, qlonglong position);
  // Accepts the call and does nothing, in line with the empty list of URI schemes.
  void OpenUri(QString const&) {}

 signals:
  void Seeked(qlonglong position);

 private:
  MprisService* const _service;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_MPRIS_ADAPTORS_H_
