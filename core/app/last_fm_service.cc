/*
 * Finds cover pictures through Last.fm's information methods and passes listened seconds on to an
 * installed report. A lookup becomes one task on the shared Last.fm executor: lookUp asks for the
 * album, or without one for the track and then the artist, and chooseImage picks one address from
 * the images. The calling thread waits for that task and returns its result. The play-time path
 * uses only the mutex-guarded report, not the executor.
 */
#include "core/app/last_fm_service.h"

#include <mutex>

#include <boost/shared_ptr.hpp>

#include "core/app/last_fm_answer.h"
#include "core/app/last_fm_protocol.h"
#include "core/app/last_fm_settings.h"
#include "core/base/json_read.h"

namespace Tulk {

namespace {

std::string lookUp(std::string const& artist, std::string const& album,
                   std::string const& track, int size) {
  if (artist.empty()) return std::string();
  Json::Value images;
  if (!album.empty()) {
    LastFmParams params;
    params["artist"] = artist;
    params["album"] = album;
    params["autocorrect"] = "1";
    Json::Value const answer = albumGetInfo(params);
    if (!isEmptyLastFmAnswer(answer)) images = lastFmImages(answer, "album.getInfo");
  } else {
    if (!track.empty()) {
      LastFmParams params;
      params["artist"] = artist;
      params["track"] = track;
      params["autocorrect"] = "1";
      Json::Value const answer = trackGetInfo(params);
      if (!isEmptyLastFmAnswer(answer)) images = lastFmImages(answer, "track.getInfo");
    }
    // images is still null when nothing was asked or found, so the artist is tried when track is
    // empty or its request gave no array. An album request that finds nothing ends the lookup
    // without this step.
    if (!images.isArray()) {
      LastFmParams params;
      params["artist"] = artist;
      params["autocorrect"] = "1";
      Json::Value const answer = artistGetInfo(params);
      if (!isEmptyLastFmAnswer(answer)) images = lastFmImages(answer, "artist.getInfo");
    }
  }
  return LastFmService::chooseImage(images, size);
}

}  // namespace

int LastFmService::pixelsOfSizeName(std::string const& name) {
  static std::map<std::string, int> const pixels = {
      {"small", 34},  {"medium", 64},      {"large", 174},
      {"xlarge", 300}, {"extralarge", 300}, {"mega", 1500}};
  std::map<std::string, int>::const_iterator it = pixels.find(name);
  return it == pixels.end() ? 0 : it->second;
}

std::string LastFmService::chooseImage(Json::Value const& images, int size) {
  // Keyed by pixel size, so the walk down from the largest ends at the smallest one still big
  // enough. With 64, 174 and 300 on offer, size 100 starts at 300, moves to 174 and stops before
  // 64; size 500 stays at 300.
  std::map<int, std::string> candidates;
  unsigned const count = Base::jsonArraySize(images);
  for (unsigned i = 0; i < count; ++i) {
    Json::Value const& image = Base::jsonElement(images, i);
    std::string const address = Base::jsonText(Base::jsonMember(image, "#text"));
    int const pixels = pixelsOfSizeName(Base::jsonText(Base::jsonMember(image, "size")));
    // pixelsOfSizeName gives 0 for unknown names, which have no place in the order.
    if (address.empty() || pixels == 0) continue;
    candidates.insert(std::make_pair(pixels, address));  // the first stays
  }
  if (candidates.empty()) return std::string();
  std::map<int, std::string>::const_reverse_iterator chosen =
      candidates.rbegin();
  for (std::map<int, std::string>::const_reverse_iterator next =
           std::next(chosen);
       next != candidates.rend() && next->first >= size; ++next) {
    chosen = next;
  }
  return chosen->second;
}

namespace {

std::mutex& playTimeReportMutex() {
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

boost::function<void(float)>& playTimeReport() {
  static boost::function<void(float)>* report = new boost::function<void(float)>;
  return *report;
}

}  // namespace

void LastFmService::setPlayTimeReport(boost::function<void(float)> const& report) {
  std::lock_guard<std::mutex> lock(playTimeReportMutex());
  playTimeReport() = report;
}

void LastFmService::playTimePassed(float seconds) {
  // Because the report is copied, one that is replaced at this moment may still be called after
  // setPlayTimeReport has returned.
  boost::function<void(float)> report;
  {
    std::lock_guard<std::mutex> lock(playTimeReportMutex());
    report = playTimeReport();
  }
  // Outside the lock: the report reaches into the user interface.
  if (report) report(seconds);
}

std::string LastFmService::getAlbumArtUrlForArtist(std::string const& artist,
                                                   std::string const& album,
                                                   std::string const& track,
                                                   int size,
                                                   boost::weak_ptr<void> owner) {
  // Capturing the weak_ptr does not prolong the owner's life. An empty owner counts as gone, so
  // the lookup is skipped.
  return doGetAlbumArtUrlForArtist(artist, album, track, size, [owner] {
    return static_cast<bool>(owner.lock());
  });
}

std::string doGetAlbumArtUrlForArtist(
    std::string const& artist, std::string const& album,
    std::string const& track, int size,
    boost::function<bool()> const& stillWanted) {
  // Without a key of the program's own there is nobody to ask: no
  // request, and no wait behind other Last.fm work.
  if (!currentLastFmSettings().isSetUp()) return std::string();
  std::string result;
  LastFmProtocol::lastFmExecutor()->addTaskAndWait([&] {
    // An empty stillWanted counts as wanted; a refusal leaves result empty.
    if (stillWanted && !stillWanted()) return;
    result = lookUp(artist, album, track, size);
  });
  return result;
}

}  // namespace Tulk
