// The conceiver of the music service's answers: knows, for every answer
// kind, where the records lie in the (patched) answer and which record
// element holds which song attribute.
//
// Values of an unexpected type are taken as missing: an array or object
// where a text is read gives the empty text, a number that does not fit
// where a number is read leaves the attribute unset, and a record or list
// that is not an array holds no records.
//
// Thread safety: one thread, the asker's.

#ifndef TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_CONCEIVER_H_
#define TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_CONCEIVER_H_

#include "core/googleplay/i_conceiver.h"

namespace Tulk {

class GooglePlayConceiver : public IConceiver {
 public:
  GooglePlayConceiver(Json::Value const& answer,
                      boost::weak_ptr<GooglePlaySession> const& session,
                      int kind);

  std::vector<SongEntry> songs() override;
  std::vector<boost::shared_ptr<IArtist>> artists() override;
  std::vector<boost::shared_ptr<IAlbum>> albums() override;
  boost::optional<std::string> createdStationId() override;
  boost::optional<std::string> createdPlaylistId() override;
  std::vector<StationRecord> stations(
      boost::optional<std::vector<std::string>> const& libraryEntryIds) override;

 private:
  // The new entry ids of a CreatedPlaylist or AddedEntries answer.
  std::vector<std::string> entryIds();
  // The song records of the kind, or none when a level is missing. Null
  // records (a station without songs) are kept and skipped later.
  std::vector<Json::Value const*> songRecords();

  Json::Value _answer;
  int _kind;
  boost::weak_ptr<GooglePlaySession> _session;
};

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_CONCEIVER_H_
