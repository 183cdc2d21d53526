/*
 * Serves one resource through a replaceable transfer: an operation takes a snapshot of the
 * transfer with its start offset, then subtracts that start from the caller's offset. Construction
 * installs an unstarted transfer from 0, so start() must follow. A seek to a byte not yet buffered
 * installs and starts another in its place. The total size, once worked out, is kept in the base
 * class and outlives such a switch.
 */
#include "core/playback/seekable_downloader.h"

#include <boost/thread/locks.hpp>
#include <iostream>
#include <string>

#include "core/playback/download_settings.h"
#include "core/contracts/downloads.h"

namespace Tulk {

boost::shared_ptr<ISeekDownloader> SeekableDownloader::create(
    std::string const& url, std::map<std::string, std::string> const& headers) {
  return boost::shared_ptr<ISeekDownloader>(
      new SeekableDownloader(url, headers));
}

SeekableDownloader::SeekableDownloader(
    std::string const& url, std::map<std::string, std::string> const& headers)
    : _url(url), _headers(headers), _startOffset(0) {
  request(0);
}

SeekableDownloader::~SeekableDownloader() {}

// The copied pointer keeps the transfer alive after a concurrent seek replaces it, so callers use
// it without holding the lock.
SeekableDownloader::Current SeekableDownloader::current() {
  boost::lock_guard<boost::mutex> lock(_mutex);
  return Current{_download, _startOffset};
}

boost::shared_ptr<IDownloader> SeekableDownloader::request(int offset) {
  std::map<std::string, std::string> headers = _headers;
  if (offset > 0) {
    // A caller's own "Range" wins (insert keeps an existing entry).
    headers.insert(std::make_pair(std::string("Range"),
                                  "bytes=" + std::to_string(offset) + "-"));
  }
  boost::shared_ptr<IDownloader> download =
      createDownloader(_url, headers, "GET", std::string());
  boost::shared_ptr<IDownloader> previous;
  {
    boost::lock_guard<boost::mutex> lock(_mutex);
    previous.swap(_download);
    _download = download;
    _startOffset = offset;
  }
  // The previous transfer is released (and cancelled) outside the lock.
  return download;
}

void SeekableDownloader::whenReached(int offset,
                                     boost::function<void()> const& callback) {
  // With a start offset of 1000, offset 1500 becomes 500 in the transfer. The callback stays with
  // this transfer; a later seek does not carry it over.
  Current now = current();
  now.download->whenReached(offset - now.startOffset, callback);
}

int SeekableDownloader::availableFrom(int offset) {
  Current now = current();
  return now.download->availableFrom(offset - now.startOffset);
}

void SeekableDownloader::access(
    int offset, boost::function<void(char const*, int)> const& reader) {
  Current now = current();
  now.download->access(offset - now.startOffset, reader);
}

int SeekableDownloader::totalSize() {
  // The qualified call reads the stored total; an unqualified one would recurse.
  int total = IDownloader::totalSize();
  if (total != 0) return total;
  Current now = current();
  int partial = now.download->totalSize();
  // Until the transfer knows its size the whole is unknown too; storing the
  // start offset alone would fix a wrong total for good.
  if (partial <= 0) return 0;
  setTotalSize(now.startOffset + partial, false);
  return IDownloader::totalSize();
}

bool SeekableDownloader::isFinished() {
  // After a seek this covers only the part from the start offset on.
  return current().download->isFinished();
}

int SeekableDownloader::hasFailed() { return current().download->hasFailed(); }

void SeekableDownloader::start() { current().download->start(); }

void SeekableDownloader::seek(int offset) {
  if (currentDownloadSettings().vpnMode) return;
  Current now = current();
  // A byte already buffered keeps the current transfer.
  if (now.startOffset > offset ||
      now.download->availableFrom(offset - now.startOffset) <= 0) {
    std::cout << "do seek" << std::endl;
    // Starts the transfer just made, even if another seek has already replaced it as the current
    // one.
    request(offset)->start();
  } else {
    std::cout << "not seek. seeking to " << offset << std::endl;
  }
}

}  // namespace Tulk
