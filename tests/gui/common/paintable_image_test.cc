// Core paintables as Qt images: what becomes an image, at what size, and
// how a tint shows.
#include "gui/common/paintable_image.h"

#include <QBuffer>
#include <QSvgRenderer>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/app/bitmap_image.h"
#include "core/app/gradient.h"
#include "core/contracts/color.h"
#include "core/contracts/named_image.h"

namespace Tulk {
namespace {

// Paints a solid red image and writes it in the given format to memory, so the cases work on real
// encoded bytes of a known size without any files on disk.
Gui::BitmapImage encoded(QSize size, char const* format) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return Gui::BitmapImage(bytes.begin(), bytes.end());
}

TEST(PaintableImageTest, WhatBecomesAnImageAndAtWhatSize) {
  std::string const none;
  std::string const junk = "<html>not an image</html>";
  // The drawing's own size is read from the resource, so the two drawing cases follow the file if
  // it is redrawn. A resource that cannot be loaded gives an invalid size, and the assertion then
  // stops the test before the cases are built on it.
  QSize const thumb = QSvgRenderer(QStringLiteral(":/images/thumbsup.svg")).defaultSize();
  ASSERT_TRUE(thumb.isValid());
  struct Case {
    char const* what;
    boost::shared_ptr<Gui::IPaintable> paintable;
    // Zero asks for the image's own size. Another value is the side of a square the image is
    // fitted into with its proportions kept: 400x200 at 100 becomes 100x50, and 60x240 at 120
    // becomes 30x120. A bitmap that already fits, such as 30x20 at 100, keeps its size.
    int dimension;
    QSize size;  // empty: a null image
  };
  Case const cases[] = {
      {"colour", boost::make_shared<Gui::Color>(1, 0, 0, 1), 0, QSize()},
      {"gradient", boost::make_shared<Gui::Gradient>(Gui::Color(0, 0, 0, 1), Gui::Color(1, 1, 1, 1)), 0,
       QSize()},
      {"no bytes", boost::make_shared<Gui::BitmapImage>(none.begin(), none.end()), 0, QSize()},
      {"not an image", boost::make_shared<Gui::BitmapImage>(junk.begin(), junk.end()), 100, QSize()},
      {"no such name", boost::make_shared<Gui::NamedImage>("no-such-image"), 0, QSize()},
      {"png", boost::make_shared<Gui::BitmapImage>(encoded(QSize(3, 2), "PNG")), 0, QSize(3, 2)},
      {"large jpeg, own size", boost::make_shared<Gui::BitmapImage>(encoded(QSize(400, 200), "JPEG")), 0,
       QSize(400, 200)},
      {"large jpeg fitted", boost::make_shared<Gui::BitmapImage>(encoded(QSize(400, 200), "JPEG")), 100,
       QSize(100, 50)},
      {"tall png fitted", boost::make_shared<Gui::BitmapImage>(encoded(QSize(60, 240), "PNG")), 120,
       QSize(30, 120)},
      {"small png not enlarged", boost::make_shared<Gui::BitmapImage>(encoded(QSize(30, 20), "PNG")), 100,
       QSize(30, 20)},
      {"drawing, own size", boost::make_shared<Gui::NamedImage>("thumbsup"), 0, thumb},
      {"drawing fitted", boost::make_shared<Gui::NamedImage>("thumbsup"), thumb.width() / 2,
       thumb.scaled(thumb.width() / 2, thumb.width() / 2, Qt::KeepAspectRatio)},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    QImage const image = imageFromPaintable(c.paintable, c.dimension);
    // A default QSize is -1 by -1, which counts as empty, so cases that give QSize() expect a null
    // image.
    EXPECT_EQ(image.isNull(), c.size.isEmpty());
    if (!c.size.isEmpty()) {
      EXPECT_EQ(image.size(), c.size);
    }
  }
  // A null pointer is accepted and gives a null image, like a paintable that has no picture.
  EXPECT_TRUE(imageFromPaintable(boost::shared_ptr<Gui::IPaintable>()).isNull());
}

TEST(PaintableImageTest, ATintColoursTheOpaquePixelsOnly) {
  // Both images are converted to the same format with alpha, so their pixels can be compared
  // directly.
  QImage const plain =
      imageFromPaintable(Gui::NamedImage("thumbsup"), 0).convertToFormat(QImage::Format_ARGB32);
  QImage const tinted = imageFromPaintable(Gui::NamedImage("thumbsup", Gui::Color(0, 0, 1, 1)), 0)
                            .convertToFormat(QImage::Format_ARGB32);
  // The loops take their bounds from the plain image and read both, so a different size has to
  // stop the test here.
  ASSERT_EQ(tinted.size(), plain.size());
  int opaque = 0;
  int clear = 0;
  for (int y = 0; y < plain.height(); ++y) {
    for (int x = 0; x < plain.width(); ++x) {
      QColor const before = plain.pixelColor(x, y);
      QColor const after = tinted.pixelColor(x, y);
      // The tint must leave the shape alone. Pixels that are partly transparent, as on smooth
      // edges, are checked for their alpha but not for their colour.
      EXPECT_EQ(after.alpha(), before.alpha());
      if (before.alpha() == 255) {
        ++opaque;
        // An opaque pixel takes exactly the tint, whatever colour the drawing had there; nothing
        // of the old colour is mixed in.
        EXPECT_EQ(after, QColor(Qt::blue));
      } else if (before.alpha() == 0) {
        ++clear;
      }
    }
  }
  // The drawing has both kinds of pixels, so both rules were seen.
  EXPECT_GT(opaque, 0);
  EXPECT_GT(clear, 0);
}

// Parts outside 0..1 (a theme's arithmetic can overshoot) are held to the
// nearest end, each on its own; the no-colour alpha of -1 gives a clear one.
TEST(PaintableImageTest, CoreColoursBecomeQtsWithEachPartHeldToZeroToOne) {
  struct Case {
    Gui::Color color;
    QColor expected;
  } const cases[] = {
      {Gui::Color(0.2f, 0.4f, 0.6f, 0.8f), QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.8f)},
      {Gui::Color(-0.5f, 1.5f, 0.5f, 1), QColor::fromRgbF(0, 1, 0.5f, 1)},
      {Gui::Color(1, 0, 2, 3), QColor::fromRgbF(1, 0, 1, 1)},
      {Gui::Color(), QColor::fromRgbF(0, 0, 0, 0)},
  };
  for (Case const& c : cases) {
    // The cases have no names, so the expected colour in hex, alpha first, tells them apart: the
    // second one shows as #ff00ff80.
    SCOPED_TRACE(c.expected.name(QColor::HexArgb).toStdString());
    EXPECT_EQ(toQColor(c.color), c.expected);
  }
}

}  // namespace
}  // namespace Tulk
