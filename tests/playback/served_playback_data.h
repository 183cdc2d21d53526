// Stream data of one stand-in URL for player tests: a seekable download
// seen as a song's stream (the multi-part stream of the service is made
// elsewhere; one part is all these tests need).
#ifndef TULK_TESTS_PLAYBACK_SERVED_PLAYBACK_DATA_H_
#define TULK_TESTS_PLAYBACK_SERVED_PLAYBACK_DATA_H_

#include <map>
#include <string>

#include "core/playback/i_playback_data.h"
#include "core/playback/seekable_downloader.h"

namespace Tulk {

class ServedPlaybackData : public IPlaybackData {
 public:
  explicit ServedPlaybackData(std::string const& url)
      : _download(SeekableDownloader::create(url, std::map<std::string, std::string>())) {
    _download->start();
  }

  // Waits are the download's own: it notifies its waiters.
  void whenReached(int offset, boost::function<void()> const& callback) override {
    _download->whenReached(offset, callback);
  }
  int availableFrom(int offset) override { return _download->availableFrom(offset); }
  void access(int offset, boost::function<void(char const*, int)> const& reader) override {
    _download->access(offset, reader);
  }
  int totalSize() override { return _download->totalSize(); }
  bool isFinished() override { return _download->isFinished(); }
  int hasFailed() override { return _download->hasFailed(); }
  int status() override { return _download->hasFailed(); }
  void seek(int offset) override { _download->seek(offset); }

 private:
  boost::shared_ptr<ISeekDownloader> _download;
};

}  // namespace Tulk

#endif  // TULK_TESTS_PLAYBACK_SERVED_PLAYBACK_DATA_H_
