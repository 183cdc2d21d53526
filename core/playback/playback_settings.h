// The settings of the playback engine that the user can change. The
// application object copies them from the preferences before the first song
// plays ("BufferSizeMillisecs"); until then the defaults hold.
//
// Thread safety: any thread may set and read them.
#ifndef TULK_CORE_PLAYBACK_PLAYBACK_SETTINGS_H_
#define TULK_CORE_PLAYBACK_PLAYBACK_SETTINGS_H_

namespace Tulk {

struct PlaybackSettings {
  PlaybackSettings() : bufferSizeMillisecs(0) {}

  // PCM kept ahead of the output per song; 0 means 1000. Read once, when
  // the first playback item of the process is made.
  unsigned bufferSizeMillisecs;
};

void setPlaybackSettings(PlaybackSettings const& settings);
PlaybackSettings playbackSettings();

}  // namespace Tulk

#endif  // TULK_CORE_PLAYBACK_PLAYBACK_SETTINGS_H_
