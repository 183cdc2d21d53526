// The names of the user's settings, in one place for every layer: the core
// and the interface read and write the settings file under these names and
// no others, and tests enumerate them all (allSettingsKeys).
//
// Each key comes with the kind of value the program stores under it; a
// stored value of another kind is taken as unset when read (see
// SettingsFilePreferences). The key texts are what users' settings files
// already hold: never change one.
//
// Thread safety: constants and pure functions; any thread.
#ifndef TULK_CORE_CONTRACTS_SETTINGS_KEYS_H_
#define TULK_CORE_CONTRACTS_SETTINGS_KEYS_H_

#include <string>
#include <vector>

namespace Tulk {

// The kinds of value the settings hold.
enum class SettingKind {
  kBoolean,   // true/false; numbers read as booleans too (0 is false)
  kInteger,   // a signed 64-bit integer; booleans read as 0 and 1
  kUnsigned,  // an unsigned 64-bit integer (an audio device id)
  kNumber,    // any number (decibels)
  kText,      // a string
  kList,      // an array
  kObject,    // an object (a window's frame)
};

// Every fixed key, with the name of its constant and its kind. The list is
// written once, as a macro, so that the constants below and
// allSettingsKeys() cannot drift apart.
#define TULK_SETTINGS_KEYS(KEY)                                                        \
  /* The song table. */                                                                \
  KEY(kSortDescriptorsKey, "sortDescriptors", kList)                                   \
  KEY(kHiddenColumnsKey, "HiddenColumns", kList)                                       \
  KEY(kFirstPositionOrderKey, "EverUsedVersionWithPositionBasedOrder", kBoolean)       \
  /* Playback and its controls. */                                                     \
  KEY(kVolumeKey, "volume", kInteger)                                                  \
  KEY(kShuffleKey, "shuffle", kBoolean)                                                \
  KEY(kRepeatKey, "repeat", kInteger)                                                  \
  KEY(kPressingBackRewindsSongKey, "PressingBackRewindsSong", kBoolean)                \
  KEY(kSingleSongLoopPossibleKey, "SingleSongLoopPossible", kBoolean)                  \
  KEY(kPausePlaybackOnLockKey, "PausePlaybackOnLock", kBoolean)                        \
  KEY(kBufferSizeMillisecsKey, "BufferSizeMillisecs", kInteger)                        \
  KEY(kVpnModeKey, "VPNMode", kBoolean)                                                \
  KEY(kHttpRetryCountKey, "HttpRetryCount", kInteger)                                  \
  /* The sound output and the equaliser (bands: equaliserBandKey). */                  \
  KEY(kSelectedOutputDeviceKey, "SelectedOutputDevice", kUnsigned)                     \
  KEY(kEqualiserEnabledKey, "eqEnabled", kBoolean)                                     \
  KEY(kEqualiserPreampKey, "eqPre", kNumber)                                           \
  /* The recently-added list. */                                                       \
  KEY(kShowLastItemsKey, "ShowLastItems", kBoolean)                                    \
  KEY(kShowLastItemsCountKey, "ShowLastItemsCount", kInteger)                          \
  KEY(kShowLastDaysCountKey, "ShowLastDaysCount", kInteger)                            \
  /* The main window. */                                                               \
  KEY(kAlbumCellSizeKey, "AlbumCellSize", kInteger)                                    \
  KEY(kShowVolumeKey, "ShowVolume", kBoolean)                                          \
  KEY(kShowShareButtonKey, "ShowShareButton", kBoolean)                                \
  KEY(kVisualThemeKey, "VisualTheme", kText)                                           \
  KEY(kMainWindowFrameKey, "MainWindowFrame", kObject)                                 \
  KEY(kSongTableColumnsKey, "SongTableColumns", kList)                                 \
  /* Notifications and the tray. */                                                    \
  KEY(kPostSongsToNotificationCenterKey, "PostSongsToNotificationCenter", kBoolean)    \
  KEY(kPostSongsToNotificationCenterOnlyLastKey, "PostSongsToNotificationCenterOnlyLast", \
      kBoolean)                                                                        \
  KEY(kShowIconsInStatusBarKey, "ShowIconsInStatusBar", kBoolean)                      \
  KEY(kShowSongInfoInStatusBarKey, "ShowSongInfoInStatusBar", kBoolean)                \
  KEY(kStatusBarModeKey, "statusbarMode", kBoolean)                                    \
  /* Launches. */                                                                      \
  KEY(kRunCountKey, "RunCount", kInteger)                                              \
  KEY(kAnnouncementConsideredKey, "AppleRemoteVersionRan", kBoolean)                   \
  KEY(kNotFirstRunKey, "NotFirstRun", kBoolean)                                        \
  /* Global shortcuts, in their stored form (key and modifiers). */                    \
  KEY(kShortcutThumbsUpKey, "ShortcutThumbsUp", kInteger)                              \
  KEY(kShortcutThumbsDownKey, "ShortcutThumbsDown", kInteger)                          \
  KEY(kShortcutPlayPauseKey, "ShortcutPlayPause", kInteger)                            \
  KEY(kShortcutNextKey, "ShortcutNext", kInteger)                                      \
  KEY(kShortcutPreviousKey, "ShortcutPrevious", kInteger)                              \
  KEY(kShortcutJumpToCurrentKey, "ShortcutJumpToCurrent", kInteger)                    \
  /* Where the services are (a stand-in's, the demo's), and Last.fm's key. */         \
  KEY(kReachabilityHostKey, "ReachabilityHost", kText)                                 \
  KEY(kGoogleMusicServiceHostKey, "GoogleMusicServiceHost", kText)                     \
  KEY(kGoogleMusicHostKey, "GoogleMusicHost", kText)                                   \
  KEY(kGoogleMusicCookieDomainKey, "GoogleMusicCookieDomain", kText)                   \
  KEY(kGoogleMusicClientKeyKey, "GoogleMusicClientKey", kText)                         \
  KEY(kLastFmServiceHostKey, "LastFmServiceHost", kText)                               \
  KEY(kLastFmApiKeyKey, "LastFmApiKey", kText)

#define TULK_DECLARE_SETTINGS_KEY(name, text, kind) inline constexpr char name[] = text;
TULK_SETTINGS_KEYS(TULK_DECLARE_SETTINGS_KEY)
#undef TULK_DECLARE_SETTINGS_KEY

// The equaliser's bands, 0 to kEqualiserBandCount - 1: the gain in dB
// ("eq3", a number) and the label the output writes for the window
// ("eq3label", a text).
inline constexpr int kEqualiserBandCount = 10;
std::string equaliserBandKey(int band);
std::string equaliserBandLabelKey(int band);

// A service's off switch: its identifier followed by "Disabled" (a boolean).
// The local-music service is the one whose switch is stored.
std::string serviceDisabledKey(std::string const& serviceIdentifier);
inline constexpr char kLocalMusicServiceIdentifier[] = "LocalMusic";

struct SettingsKey {
  std::string name;
  SettingKind kind;
};

// Every key the program reads or writes, the equaliser's bands and the
// services' switches included, each once.
std::vector<SettingsKey> const& allSettingsKeys();

// "boolean", "integer", "unsigned", "number", "text", "list", "object".
char const* settingKindName(SettingKind kind);

}  // namespace Tulk

#endif  // TULK_CORE_CONTRACTS_SETTINGS_KEYS_H_
