/*
 * Composes one picture from several covers, stacked around a common centre and each turned by an
 * angle worked out from the title, so the same title and count give the same arrangement.
 * coverTurns() also finds the scale at which the turned covers still fit, and albumPicture()
 * applies it to them all.
 */
#include "gui/albums/album_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <QPainter>

namespace Tulk {

CoverTurns coverTurns(QString const& title, int count) {
  CoverTurns turns;
  std::int32_t sum = 0;
  int sign = 0;
  for (int i = 0; i < count; ++i) {
    for (QChar const unit : title) sum += unit.unicode();
    // The sum carries over from cover to cover, and the remainder 0 to 39 becomes -20 to 19
    // degrees. Title "A" (65) leaves 25, 10 and 35, so 5, -10 and 15 degrees.
    sum %= 40;
    float angle = static_cast<float>(sum - 20);
    // From the second cover on only the size of the angle counts: the sign alternates, so
    // neighbours lean opposite ways.
    if (sign != 0) {
      sign = -sign;
      angle = std::fabs(angle) * static_cast<float>(sign);
    } else if (angle != 0) {
      sign = angle > 0 ? 1 : -1;
    } else {
      sign = 1;
    }
    turns.degrees.push_back(angle);
    float const radians = angle * static_cast<float>(M_PI) / 180.0f;
    // A unit square turned by an angle needs a box of side |cos| + |sin|, so the largest turn
    // decides: 15 degrees gives about 0.82.
    turns.scale = std::min(turns.scale,
                           1.0f / (std::fabs(std::cos(radians)) + std::fabs(std::sin(radians))));
  }
  return turns;
}

QImage albumPicture(std::vector<QImage> const& covers, QString const& title, int dimension) {
  std::vector<QImage> used;
  for (QImage const& cover : covers) {
    if (cover.isNull() || cover.width() == 0) continue;
    used.push_back(cover);
    if (static_cast<int>(used.size()) == kMostCoversShown) break;
  }
  if (used.empty()) return QImage();
  // A single cover is returned at its own size, neither turned nor scaled to dimension.
  if (used.size() == 1) return used.front();

  float const d = static_cast<float>(dimension);
  CoverTurns turns = coverTurns(title, static_cast<int>(used.size()));
  QImage picture(dimension, dimension, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::Antialiasing);
  for (QImage const& cover : used) {
    // The first cover drawn takes the turn worked out for the last.
    float const angle = turns.degrees.back();
    turns.degrees.pop_back();
    float const factor = d / static_cast<float>(cover.width()) * turns.scale;
    painter.save();
    // Turns the cover about the picture's centre: the origin moves there, the axes turn, and then
    // the origin steps back by half the scaled edge.
    painter.translate(d / 2, d / 2);
    painter.rotate(angle);
    painter.translate(-d * turns.scale / 2, -d * turns.scale / 2);
    painter.scale(factor, factor);
    painter.drawImage(QPointF(0, 0), cover);
    painter.restore();
  }
  return picture;
}

}  // namespace Tulk
