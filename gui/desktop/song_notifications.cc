/*
 * Turns a change of song into a delayed desktop notification. songDisplayed files a Pending entry
 * under a serial number and starts a timer; deliver posts the entry and records the notifier's
 * handle with the song id in _delivered, from which a close or a button press removes it. The art
 * signal finds its entry by the serial.
 */
#include "gui/desktop/song_notifications.h"

#include <QTimer>

#include "core/base/executor.h"
#include "core/contracts/album_art_stash.h"
#include "core/contracts/i_preferences.h"
#include "core/contracts/promised_image.h"
#include "core/contracts/settings_keys.h"
#include "core/model/song.h"
#include "gui/common/gui_connection.h"
#include "gui/common/paintable_image.h"

namespace Tulk {

char const* const SongNotifications::kSkipAction = "skip";

SongNotifications::SongNotifications(INotifier& notifier, IPreferences& preferences,
                                     Hooks const& hooks, QObject* parent)
    : QObject(parent), _notifier(notifier), _preferences(preferences), _hooks(hooks) {
  _notifier.setActionHandler(
      [this](int handle, std::string const& key) { actionInvoked(handle, key); });
  _notifier.setClosedHandler([this](int handle) { _delivered.erase(handle); });
}

SongNotifications::~SongNotifications() {
  _notifier.setActionHandler(INotifier::ActionHandler());
  _notifier.setClosedHandler(INotifier::ClosedHandler());
}

void SongNotifications::songDisplayed(boost::shared_ptr<ISong> const& song) {
  // Returns before the song is remembered, so one shown while the setting is off can still be
  // announced after it is turned on.
  if (!_preferences.boolForKey(kPostSongsToNotificationCenterKey)) return;
  if (_preferences.boolForKey(kPostSongsToNotificationCenterOnlyLastKey)) {
    // Works on a copy: should close run the closed handler at once, that handler erases from
    // _delivered and would invalidate an iterator into it.
    std::map<int, std::string> const earlier = _delivered;
    _delivered.clear();
    for (auto const& entry : earlier) _notifier.close(entry.first);
  }
  // With no song the earlier notifications may have been closed, but the last song stays
  // remembered, so resuming it announces nothing.
  if (!song) return;
  if (sameSong(_lastNotificationSong, song)) return;
  _lastNotificationSong = song;

  int const serial = _nextSerial++;
  Pending& pending = _pending[serial];
  pending.songId = song->id();
  pending.notification.title = song->title();
  pending.notification.subtitle = song->artist();
  pending.notification.body = song->album();
  pending.notification.actionKey = kSkipAction;
  pending.notification.actionTitle = "Skip";

  // The art may come before or after the post; either way it ends up on
  // this notification. The next notification drops the connection.
  _artConnection.reset();
  _art.reset();
  boost::shared_ptr<AlbumArtStash> const stash =
      _hooks.albumArtStash ? _hooks.albumArtStash() : boost::shared_ptr<AlbumArtStash>();
  if (stash) _art = stash->artForSong(song, 0);
  if (_art) {
    _artConnection = connectOnGuiThread(
        _art->imageSignal(), this, [this, serial](PromisedImage::Image const& paintable) {
          if (!paintable) return;
          QImage const image = imageFromPaintable(paintable);
          if (image.isNull()) return;
          auto const waiting = _pending.find(serial);
          if (waiting == _pending.end()) return;
          waiting->second.notification.image = image;
          // Handle 0 means not posted yet; the image then goes out with the post itself.
          if (waiting->second.handle) _notifier.setImage(waiting->second.handle, image);
        });
  }
  // Having this as context, the timer is dropped if the object is destroyed first.
  QTimer::singleShot(kDeliveryDelayMs, this, [this, serial]() { deliver(serial); });
}

void SongNotifications::deliver(int serial) {
  auto const found = _pending.find(serial);
  if (found == _pending.end()) return;
  // Posts a second after their song: those of songs changed within that
  // second come after the change's own closing, so each post closes too.
  found->second.notification.closesEarlier =
      _preferences.boolForKey(kPostSongsToNotificationCenterOnlyLastKey);
  int const handle = _notifier.post(found->second.notification);
  found->second.handle = handle;
  _delivered[handle] = found->second.songId;
  // Only the latest post may still receive its art.
  bool const latest = serial == _nextSerial - 1;
  // Songs at 0 s and 0.4 s get serials 1 and 2. At 1 s serial 1 is no longer the latest and its
  // entry goes at once; at 1.4 s serial 2 is posted and stays, open to late art, until a later
  // serial is delivered.
  for (auto it = _pending.begin(); it != _pending.end();) {
    bool const done =
        it->second.handle != 0 && (it->first < serial || (it->first == serial && !latest));
    it = done ? _pending.erase(it) : std::next(it);
  }
}

void SongNotifications::actionInvoked(int handle, std::string const& key) {
  auto const found = _delivered.find(handle);
  if (found == _delivered.end()) return;
  if (key == kSkipAction) {
    boost::shared_ptr<ISong> const current =
        _hooks.currentSong ? _hooks.currentSong() : boost::shared_ptr<ISong>();
    // The button on an older notification must not skip a different song, so the ids are compared
    // first.
    if (current && current->id() == found->second && _hooks.skip) _hooks.skip();
  }
  // Erased by handle, not through found: skip may lead to songDisplayed, which can clear
  // _delivered and leave the iterator dangling.
  _delivered.erase(handle);
  _notifier.close(handle);
}

}  // namespace Tulk
