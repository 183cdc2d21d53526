// Catalogue search in batches: the direct hits first, then the songs of
// every artist the answer named, then those of every album (the answer's,
// then the ones found on the artists' pages). Each expansion batch marks
// its songs with its number as "relevance", so the default order keeps the
// direct hits on top.

#include <memory>

#include <boost/make_shared.hpp>

#include "core/base/random.h"
#include "core/googleplay/google_music_protocol.h"
#include "core/googleplay/google_play_session_impl.h"

namespace Tulk {

boost::shared_ptr<Json::Value> GooglePlaySessionImpl::serverSearch(std::string const& text) {
  return GoogleMusicProtocol::orNull(_protocol->search(text));
}

boost::shared_ptr<Json::Value> GooglePlaySessionImpl::fetchArtist(std::string const& artist) {
  return GoogleMusicProtocol::orNull(_protocol->fetchArtist(artist));
}

boost::shared_ptr<Json::Value> GooglePlaySessionImpl::fetchAlbum(std::string const& album) {
  return GoogleMusicProtocol::orNull(_protocol->fetchAlbum(album));
}

// Goes on through empty batches, so an empty result means the search is over. With no direct hits,
// an empty first artist page and songs on the second, one call makes three requests and returns
// the second artist's songs.
std::vector<SongEntry> GooglePlaySessionImpl::search(std::string const& query,
                                                     std::string& token) {
  bool noMore = false;
  std::vector<SongEntry> batch = searchBatch(query, token, noMore);
  while (batch.empty() && !noMore) batch = searchBatch(query, token, noMore);
  return batch;
}

// An empty token starts a search, any other continues the one whose queues the session holds.
// Those queues are per session, so a new search replaces what the last one left.
std::vector<SongEntry> GooglePlaySessionImpl::searchBatch(std::string const& query,
                                                          std::string& token, bool& noMore) {
  noMore = false;
  boost::weak_ptr<GooglePlaySession> weak = self();
  if (token.empty()) {
    _searchBatch = 0;
    std::string fresh;
    // Drawn again until it differs from the last search's token, so two searches in a row never
    // share one.
    do {
      fresh = randomAlphanumeric(10);
    } while (fresh == _searchToken);
    _searchToken = fresh;
    token = fresh;
    boost::shared_ptr<Json::Value> answer = serverSearch(query);
    std::unique_ptr<IConceiver> conceiver(
        _conceiverFactory->conceiver(*answer, weak, AnswerKind::SongList));
    std::vector<SongEntry> batch = conceiver->songs();
    std::vector<boost::shared_ptr<IArtist>> artists = conceiver->artists();
    std::vector<boost::shared_ptr<IAlbum>> albums = conceiver->albums();
    _searchArtists.assign(artists.begin(), artists.end());
    _searchAlbums.assign(albums.begin(), albums.end());
    return batch;
  }
  // Counts batches, not results: if the first artist's page is empty, the second artist's songs
  // are marked 2. Direct hits are batch 0 and stay unmarked.
  ++_searchBatch;
  if (!_searchArtists.empty()) {
    boost::shared_ptr<IArtist> artist = _searchArtists.front();
    // Taken off before the fetch, so a page that fails or is empty is not asked for again and the
    // loop in search comes to an end.
    _searchArtists.pop_front();
    boost::shared_ptr<Json::Value> answer = fetchArtist(artist->name());
    std::unique_ptr<IConceiver> conceiver(
        _conceiverFactory->conceiver(*answer, weak, AnswerKind::ArtistPage));
    std::vector<SongEntry> batch = conceiver->songs();
    // No album leaves the queue until the artists are used up, so checking the queue covers every
    // album this search has found so far.
    for (auto const& album : conceiver->albums())
      if (album && !isAlbumQueued(album)) _searchAlbums.push_back(album);
    markRelevance(batch, _searchBatch);
    return batch;
  }
  if (!_searchAlbums.empty()) {
    boost::shared_ptr<IAlbum> album = _searchAlbums.front();
    _searchAlbums.pop_front();
    boost::shared_ptr<Json::Value> answer = fetchAlbum(album->name());
    std::unique_ptr<IConceiver> conceiver(
        _conceiverFactory->conceiver(*answer, weak, AnswerKind::AlbumPage));
    std::vector<SongEntry> batch = conceiver->songs();
    markRelevance(batch, _searchBatch);
    return batch;
  }
  noMore = true;
  return std::vector<SongEntry>();
}

// The batch is const but its songs are not: the mark is set on the song objects the entries point
// to. Entries without a song are passed over.
void GooglePlaySessionImpl::markRelevance(std::vector<SongEntry> const& batch,
                                          std::int32_t number) {
  for (SongEntry const& entry : batch)
    if (entry.song())
      entry.song()->setUint("relevance",
                            static_cast<unsigned long long>(static_cast<std::int64_t>(number)));
}

// Comparing pointers alone is not enough, since two artists' pages can give separate objects for
// one album.
bool GooglePlaySessionImpl::isAlbumQueued(boost::shared_ptr<IAlbum> const& album) const {
  for (auto const& queued : _searchAlbums)
    if (queued == album || (queued && queued->isEqual(album.get()))) return true;
  return false;
}

}  // namespace Tulk
