// The small conversions from model values to the texts and image names the
// windows show: song counts, durations, dates, numbers that vanish at zero,
// the refresh button's caption and the rating image.
//
// Plain functions without state (the date format follows the user's locale
// as Qt reports it). Thread safety: callable from any thread.
#ifndef TULK_GUI_TABLE_VALUE_TRANSFORMERS_H_
#define TULK_GUI_TABLE_VALUE_TRANSFORMERS_H_

#include <cstdint>
#include <optional>

#include <QString>

namespace Tulk {

// "1 song" below 2 (so also "0 song"), else "<n> songs".
QString arrayCountText(std::uint64_t count);

// "Refresh" while nothing spins, else empty.
QString refreshTextIfNotSpinning(bool notSpinning);

// Empty for none and for 0, else the number in decimal.
QString numberIfNotZeroText(std::optional<long long> number);

// Empty for 0; otherwise the moment (microseconds since 1970, cut to whole
// seconds toward zero) in the locale's short date and short time.
QString calendarTimeText(std::int64_t microseconds);

// Empty for none and 0; otherwise the seconds (milliseconds / 1000 in single
// precision) as intervalText writes them.
QString millisecondsToTimeText(std::optional<int> milliseconds);

// "mm:ss" from the whole seconds (truncated toward zero); minutes are not
// wrapped into hours, so an hour reads "60:00".
QString intervalText(double seconds);

// The image shown for a rating wherever a fixed thumbs picture is wanted.
QString ratingImageName();

}  // namespace Tulk

#endif  // TULK_GUI_TABLE_VALUE_TRANSFORMERS_H_
