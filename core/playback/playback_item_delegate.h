// The listener of a playback item. The controller registers itself; the
// item keeps it weakly and never calls it.
#ifndef TULK_CORE_PLAYBACK_PLAYBACK_ITEM_DELEGATE_H_
#define TULK_CORE_PLAYBACK_PLAYBACK_ITEM_DELEGATE_H_

namespace Tulk {

class PlaybackItem;

class PlaybackItemDelegate {
 public:
  virtual ~PlaybackItemDelegate() {}
  virtual void rateChangedForPlaybackItem(PlaybackItem const& item, float rate) = 0;
};

}  // namespace Tulk

#endif  // TULK_CORE_PLAYBACK_PLAYBACK_ITEM_DELEGATE_H_
