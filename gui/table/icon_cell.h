// The icon cells of the song table: the thumbs icon of the "rating" column
// and the faint instant-mix icon of the "currentInstant" column.
//
// A cell draws its icons from x = 4 in a row, each 14 x 15 at the vertical
// middle; a click hits an icon when it lands between the cell's left edge
// and the end of the last icon. Only the rating icon does anything when
// clicked. A song whose "notInLibrary" value is not 0 shows no icon and
// ignores clicks.
//
// Plain functions over geometry and songs; painting on the GUI thread.
#ifndef TULK_GUI_TABLE_ICON_CELL_H_
#define TULK_GUI_TABLE_ICON_CELL_H_

#include <cstdint>
#include <optional>

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <boost/shared_ptr.hpp>

namespace Tulk {

class ISong;

inline constexpr double kIconLead = 4.0;
inline constexpr int kIconWidth = 14;
inline constexpr int kIconHeight = 15;

// 1 for a song in the library, 0 without a song or for one outside it.
int iconCount(boost::shared_ptr<ISong> const& song);

// The width the icons take, the lead included.
double iconsFullWidth(int count);

// The icon a click at dx (from the cell's left edge) lands on; none to the
// right of the icons, left of the cell or without icons.
std::optional<int> iconHitIndex(double dx, double fullWidth, int count);

// Where icon i is drawn in a cell.
QRect iconRect(QRect const& cell, int index);

// The rating picture of the default theme: "thumbsdown" for 1, otherwise
// "thumbsup"; blue (0, 103, 210) for a rating of 1 or 5, grey-blue
// (120, 134, 160) for any other.
QString ratingIconName(std::uint32_t rating);
QColor ratingIconTint(std::uint32_t rating);
// Thumbs up (5) or down (1): the ratings shown in the highlight colour.
bool isRated(std::uint32_t rating);

// The named image (":/images/<name>.svg") at icon size, every opaque pixel
// in tint (an invalid tint leaves the image's own colours).
QPixmap iconPixmap(QString const& name, QColor const& tint = QColor());

// The instant-mix icon's opacity.
inline constexpr double kInstantIconAlpha = 0.3;

}  // namespace Tulk

#endif  // TULK_GUI_TABLE_ICON_CELL_H_
