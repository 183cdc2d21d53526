// The picture of one album-browser cell, made from the covers delivered so
// far: none gives no picture, one is shown as it is, two or three (at most
// the first three) lie centred on one another in a d x d square, each
// turned by at most 20 degrees. The turns alternate in direction from one
// cover to the next and depend only on the title, so equal titles with as
// many covers look the same; all covers share one scale, chosen so that
// the most turned one still fits the square. Later covers lie over earlier
// ones.
#ifndef TULK_GUI_ALBUMS_ALBUM_PICTURE_H_
#define TULK_GUI_ALBUMS_ALBUM_PICTURE_H_

#include <vector>

#include <QImage>
#include <QString>

namespace Tulk {

struct CoverTurns {
  std::vector<float> degrees;  // one per cover, in cover order
  float scale = 1.0f;
};

// At most three covers are used.
int const kMostCoversShown = 3;

// The turns for count covers under title.
CoverTurns coverTurns(QString const& title, int count);

// The cell picture from the delivered covers (null images are skipped);
// a null image when there is none.
QImage albumPicture(std::vector<QImage> const& covers, QString const& title, int dimension);

}  // namespace Tulk

#endif  // TULK_GUI_ALBUMS_ALBUM_PICTURE_H_
