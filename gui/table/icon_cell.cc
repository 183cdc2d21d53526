/*
 * Works out how many icons a song's cell has, where they sit and which one a click meets, and
 * draws their tinted pictures. iconRect and iconsFullWidth share the lead and width constants, so
 * a change there moves the drawing and the clickable width together.
 */
#include "gui/table/icon_cell.h"

#include <cmath>
#include <map>
#include <utility>

#include <QPainter>
#include <QSvgRenderer>

#include "core/model/song.h"

namespace Tulk {

int iconCount(boost::shared_ptr<ISong> const& song) {
  if (!song) return 0;
  return song->uintForKey("notInLibrary") == 0 ? 1 : 0;
}

double iconsFullWidth(int count) { return kIconLead + count * kIconWidth; }

// The lead counts towards the icons: one icon has a full width of 18, so a click at 2 hits it. At
// 18 the division gives 1, which the clamp brings back to 0.
std::optional<int> iconHitIndex(double dx, double fullWidth, int count) {
  if (count <= 0 || dx < 0 || dx > fullWidth) return std::nullopt;
  int const index = static_cast<int>(dx / (fullWidth / count));
  return index < count ? index : count - 1;
}

QRect iconRect(QRect const& cell, int index) {
  // floor matters for a cell lower than the icon: height 14 gives -0.5 and so -1, where a plain
  // cast would give 0.
  int const base = static_cast<int>(std::floor((cell.height() - kIconHeight) * 0.5));
  int const x = cell.x() + static_cast<int>(kIconLead) + index * kIconWidth;
  return QRect(x, cell.y() + base, kIconWidth, kIconHeight);
}

QString ratingIconName(std::uint32_t rating) {
  return rating == 1 ? QStringLiteral("thumbsdown") : QStringLiteral("thumbsup");
}

bool isRated(std::uint32_t rating) { return rating == 1 || rating == 5; }

QColor ratingIconTint(std::uint32_t rating) {
  if (isRated(rating)) return QColor(0, 103, 210);
  return QColor(120, 134, 160);
}

QPixmap iconPixmap(QString const& name, QColor const& tint) {
  // A few pictures in a few tints: each drawn once.
  static std::map<std::pair<QString, QRgb>, QPixmap> cache;
  std::pair<QString, QRgb> const key(name, tint.isValid() ? tint.rgba() : 0u);
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  QPixmap pixmap(kIconWidth, kIconHeight);
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(QStringLiteral(":/images/%1.svg").arg(name));
  QPainter painter(&pixmap);
  renderer.render(&painter, QRectF(0, 0, kIconWidth, kIconHeight));
  if (tint.isValid()) {
    // SourceIn keeps the alpha already drawn and replaces the colour, so soft edges survive the
    // tint.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), tint);
  }
  painter.end();
  cache.emplace(key, pixmap);
  return pixmap;
}

}  // namespace Tulk
