// One notification per new playing song, with a "Skip" button: the song's
// title, artist and album, its album art when it arrives, posted 1 s after
// the song started. A song is announced once, also when the display is
// refreshed or the same song plays again. With
// "PostSongsToNotificationCenterOnlyLast" on, every song change first closes
// the notifications posted so far. "Skip" on the notification of the song
// that is playing goes to the next song; on any notification it closes it.
//
// Thread safety: main thread only.
#ifndef TULK_GUI_DESKTOP_SONG_NOTIFICATIONS_H_
#define TULK_GUI_DESKTOP_SONG_NOTIFICATIONS_H_

#include <functional>
#include <map>
#include <string>

#include <QObject>
#include <boost/shared_ptr.hpp>

#include "gui/desktop/notifier.h"
#include "core/base/signal_token.h"

namespace Tulk {

class AlbumArtStash;
class IPreferences;
class ISong;
class PromisedImage;

class SongNotifications : public QObject {
  Q_OBJECT

 public:
  static constexpr int kDeliveryDelayMs = 1000;
  static char const* const kSkipAction;

  struct Hooks {
    std::function<boost::shared_ptr<AlbumArtStash>()> albumArtStash;
    // The song the playback controller plays now.
    std::function<boost::shared_ptr<ISong>()> currentSong;
    std::function<void()> skip;
  };

  SongNotifications(INotifier& notifier, IPreferences& preferences, Hooks const& hooks,
                    QObject* parent = nullptr);
  ~SongNotifications() override;

  // The display shows song (empty: nothing plays).
  void songDisplayed(boost::shared_ptr<ISong> const& song);

  // Handles of the notifications posted and not closed, with their song ids.
  std::map<int, std::string> const& delivered() const { return _delivered; }

 private:
  void deliver(int serial);
  void actionInvoked(int handle, std::string const& key);

  struct Pending {
    Notification notification;
    std::string songId;
    int handle = 0;
  };

  INotifier& _notifier;
  IPreferences& _preferences;
  Hooks const _hooks;
  boost::shared_ptr<ISong> _lastNotificationSong;
  // Posts waiting for their second, by serial number.
  std::map<int, Pending> _pending;
  int _nextSerial = 1;
  std::map<int, std::string> _delivered;
  boost::shared_ptr<PromisedImage> _art;
  boost::shared_ptr<Base::SignalConnectionTokenBase> _artConnection;
};

}  // namespace Tulk

#endif  // TULK_GUI_DESKTOP_SONG_NOTIFICATIONS_H_
