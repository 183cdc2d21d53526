// The two Last.fm entry points the core calls without a Last.fm client.
// Album art: the address of the picture that best fits a wanted pixel
// size, for an album, else a song's album, else the artist. No Last.fm
// session is needed; the lookup runs on the Last.fm executor. Time
// listened: the player's seconds, handed on to the Last.fm controller.
//
// Thread safety: the lookups from any thread but the main one (they block
// until the Last.fm executor has run them, behind other Last.fm work);
// playTimePassed from any thread, run on the caller's.

#ifndef TULK_CORE_APP_LAST_FM_SERVICE_H_
#define TULK_CORE_APP_LAST_FM_SERVICE_H_

#include <map>
#include <string>

#include <boost/function.hpp>
#include <boost/weak_ptr.hpp>
#include <json/json.h>

namespace Tulk {

class LastFmService {
 public:
  // The image address, or empty when Last.fm offers none, the request
  // failed, artist is empty, owner has gone before the lookup started, or
  // Last.fm is not set up (no API key and secret: nothing is sent then).
  // size is the wanted edge in pixels; owner's life says whether the answer
  // is still wanted.
  static std::string getAlbumArtUrlForArtist(std::string const& artist,
                                             std::string const& album,
                                             std::string const& track, int size,
                                             boost::weak_ptr<void> owner);

  // Seconds just listened to, handed unchanged, on the calling thread, to
  // the platform's report, which passes them to the Last.fm controller.
  static void playTimePassed(float seconds);
  // Where playTimePassed hands the seconds: the platform installs its
  // report at start-up; until then, and with an empty function, they go
  // nowhere.
  static void setPlayTimeReport(boost::function<void(float)> const& report);

  // The pixel size a Last.fm size name stands for; 0 for unknown names.
  static int pixelsOfSizeName(std::string const& name);
  // Of an answer's "image" array: the smallest image of at least size
  // pixels, else the largest; empty without usable entries. Of two entries
  // of one pixel size the first counts.
  static std::string chooseImage(Json::Value const& images, int size);
};

// The lookup itself, run as one task on the Last.fm executor and waited
// for; stillWanted is asked when the task starts.
std::string doGetAlbumArtUrlForArtist(std::string const& artist,
                                      std::string const& album,
                                      std::string const& track, int size,
                                      boost::function<bool()> const& stillWanted);

}  // namespace Tulk

#endif  // TULK_CORE_APP_LAST_FM_SERVICE_H_
