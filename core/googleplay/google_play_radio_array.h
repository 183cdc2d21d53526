// The songs of one radio station, asked from the station's feed in
// batches on the list's own serial executor: the first count starts the
// first request, and whenever 2 or fewer entries follow the playing one
// another is asked for. One request at a time; an entry that a later
// batch repeats is kept once, and batches are appended in arrival order.
//
// Made only through create; owned by boost::shared_ptr. Thread safety:
// that of SortedSongArray; count and entriesRemaining from any thread.
#ifndef TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_RADIO_ARRAY_H_
#define TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_RADIO_ARRAY_H_

#include <atomic>
#include <string>

#include <boost/enable_shared_from_this.hpp>

#include "core/base/serial_executor.h"
#include "core/base/shared_from_this.h"
#include "core/googleplay/google_play_non_local_array.h"

namespace Tulk {

class GooglePlayRadioArray : public GooglePlayNonLocalArray,
                             public boost::enable_shared_from_this<GooglePlayRadioArray> {
 public:
  static boost::shared_ptr<GooglePlayRadioArray> create(
      std::string const& stationId, boost::shared_ptr<GooglePlaySession> const& session);
  ~GooglePlayRadioArray() override;

  std::uint64_t count() const override;
  void entriesRemaining(std::uint64_t remaining) override;
  bool keepsOwnOrder() const override { return true; }

  // Posts one feed request unless one is under way or the session is gone.
  void fetchMore() const;

 private:
  friend class Base::SharedFromThis<GooglePlayRadioArray>;
  GooglePlayRadioArray(std::string const& stationId,
                       boost::shared_ptr<GooglePlaySession> const& session);

  mutable std::atomic<bool> _started{false};
  mutable std::atomic<bool> _fetching{false};
  mutable Base::SerialExecutor _executor;
  std::string _stationId;
};

}  // namespace Tulk

#endif  // TULK_CORE_GOOGLEPLAY_GOOGLE_PLAY_RADIO_ARRAY_H_
