#include "gui/table/value_transformers.h"

#include <QDateTime>
#include <QLocale>

namespace Tulk {

QString arrayCountText(std::uint64_t count) {
  QString const number = QString::number(count);
  return count < 2 ? number + QStringLiteral(" song") : number + QStringLiteral(" songs");
}

QString refreshTextIfNotSpinning(bool notSpinning) {
  return notSpinning ? QStringLiteral("Refresh") : QString();
}

QString numberIfNotZeroText(std::optional<long long> number) {
  if (!number || *number == 0) return QString();
  return QString::number(*number);
}

QString calendarTimeText(std::int64_t microseconds) {
  if (microseconds == 0) return QString();
  // Integer division truncates toward zero, also before 1970.
  qint64 const seconds = microseconds / 1000000;
  QDateTime const moment = QDateTime::fromSecsSinceEpoch(seconds);
  return QLocale().toString(moment, QLocale::ShortFormat);
}

QString millisecondsToTimeText(std::optional<int> milliseconds) {
  if (!milliseconds || *milliseconds == 0) return QString();
  float const seconds = static_cast<float>(*milliseconds) / 1000.0f;
  return intervalText(seconds);
}

QString intervalText(double seconds) {
  int const whole = static_cast<int>(seconds);
  return QString::asprintf("%02d:%02d", whole / 60, whole % 60);
}

QString ratingImageName() { return QStringLiteral("thumbsup"); }

}  // namespace Tulk
