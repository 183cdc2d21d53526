// A GET transfer of one resource that can be restarted at a byte offset with
// a "Range" header: each part of a song's stream data is one.
//
// Offsets given to it are offsets in the whole resource; it forwards them to
// the current transfer, which starts at the start offset. totalSize is the
// size of the whole resource.
//
// Thread safety: every operation may be called from any thread; a seek that
// replaces the transfer is seen by each caller either entirely before or
// entirely after (the old transfer with the old start offset, or the new
// with the new).

#ifndef TULK_CORE_PLAYBACK_SEEKABLE_DOWNLOADER_H_
#define TULK_CORE_PLAYBACK_SEEKABLE_DOWNLOADER_H_

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>
#include <map>
#include <string>

#include "core/playback/i_seek_downloader.h"

namespace Tulk {

class SeekableDownloader : public ISeekDownloader {
 public:
  // Makes the first transfer, from offset 0; nothing is started.
  static boost::shared_ptr<ISeekDownloader> create(
      std::string const& url,
      std::map<std::string, std::string> const& headers);

  ~SeekableDownloader() override;

  void whenReached(int offset,
                   boost::function<void()> const& callback) override;
  int availableFrom(int offset) override;
  void access(int offset,
              boost::function<void(char const*, int)> const& reader) override;
  int totalSize() override;
  bool isFinished() override;
  int hasFailed() override;
  void start() override;

  // Restarts the transfer at offset unless "VPNMode" is on or the byte at
  // offset is already buffered in the current transfer.
  void seek(int offset) override;

 private:
  SeekableDownloader(std::string const& url,
                     std::map<std::string, std::string> const& headers);

  struct Current {
    boost::shared_ptr<IDownloader> download;
    int startOffset;
  };
  Current current();
  // Replaces the transfer by a new, unstarted one from offset.
  boost::shared_ptr<IDownloader> request(int offset);

  std::string const _url;
  std::map<std::string, std::string> const _headers;

  boost::mutex _mutex;  // guards _download and _startOffset as a pair
  boost::shared_ptr<IDownloader> _download;
  int _startOffset;
};

}  // namespace Tulk

#endif  // TULK_CORE_PLAYBACK_SEEKABLE_DOWNLOADER_H_
