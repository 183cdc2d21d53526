// The album grid's values: the model's roles and when asking for them sets
// art in motion; the delegate drawing whatever model's values it is given.
#include "gui/albums/album_browser_model.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

#include "gui/albums/album_delegate.h"
#include "gui/albums/picture_maker.h"
#include "core/base/global_locale.h"
#include "tests/gui/albums/album_doubles.h"
#include "tests/support/fake_app.h"

namespace Tulk {
namespace {

TEST(AlbumBrowserModelTest, TextsAreTypedValuesAndOnlyThePictureAsksForArt) {
  Base::initGlobalLocale();
  auto app = FakeApp::install();
  auto stash = boost::make_shared<RecordingStash>();
  app->setAlbumArtStash(stash);
  QObject context;
  auto maker = std::make_shared<PictureMaker>();
  AlbumBrowserModel model([&](SongGrouping const& grouping) {
    return std::make_shared<AlbumItem>(grouping, &context, AlbumItem::Refresh(), maker);
  });
  model.setGroupings(std::make_shared<std::vector<SongGrouping> const>(
      std::vector<SongGrouping>{grouping("Blue", {"Blue", "Hejira"}), grouping("Court")}));

  QModelIndex const first = model.index(0);
  QModelIndex const second = model.index(1);
  EXPECT_EQ(first.data(Qt::DisplayRole), QVariant(QStringLiteral("Blue")));
  EXPECT_EQ(first.data(AlbumBrowserModel::SubtitleRole), QVariant(QStringLiteral("Artist")));
  EXPECT_EQ(second.data(Qt::ToolTipRole), QVariant(QStringLiteral("Court")));
  // Before the grid has a size there is no picture and nothing is asked for.
  EXPECT_FALSE(first.data(Qt::DecorationRole).isValid());
  EXPECT_TRUE(stash->requests.empty());

  model.setPictureDimension(64);
  QVariant const picture = first.data(Qt::DecorationRole);
  EXPECT_EQ(picture.typeId(), QMetaType::QImage);
  EXPECT_TRUE(picture.value<QImage>().isNull());  // no art has come yet
  // One request per album of the cell asked for, at the dimension; the
  // other cell asks for nothing.
  ASSERT_EQ(stash->requests.size(), 2u);
  EXPECT_EQ(stash->requests[0].album, "Blue");
  EXPECT_EQ(stash->requests[1].album, "Hejira");
  for (auto const& request : stash->requests) EXPECT_EQ(request.size, 64);
  model.item(1);
  EXPECT_EQ(second.data(Qt::DisplayRole), QVariant(QStringLiteral("Court")));
  EXPECT_EQ(stash->requests.size(), 2u);

  // Delivered art becomes the cell's picture, made off the GUI thread.
  stash->requests[0].promise->deliver(RecordingStash::cover(Qt::red, 64));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !first.data(Qt::DecorationRole).value<QImage>().isNull(); }, 20000));
}

TEST(AlbumDelegateTest, DrawsTheModelsValuesAndTheSelection) {
  QImage cover(10, 10, QImage::Format_ARGB32);
  cover.fill(Qt::red);
  QStandardItemModel model(1, 1);
  model.setData(model.index(0, 0), cover, Qt::DecorationRole);
  AlbumDelegate delegate;
  auto paint = [&](QString const& title, bool selected) {
    QImage canvas(100, 120, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    model.setData(model.index(0, 0), title, Qt::DisplayRole);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 100, 120);
    option.decorationSize = QSize(60, 60);
    option.state = selected ? QStyle::State_Selected : QStyle::State_None;
    QPainter painter(&canvas);
    delegate.paint(&painter, option, model.index(0, 0));
    return canvas;
  };
  // The square of 60 is centred at the top: x 20 to 79.
  QImage const plain = paint(QStringLiteral("Blue"), false);
  EXPECT_EQ(plain.pixelColor(50, 30), QColor(Qt::red));
  EXPECT_EQ(plain.pixelColor(20, 0), QColor(Qt::red));
  EXPECT_EQ(plain.pixelColor(18, 30), QColor(Qt::white));
  QImage const selected = paint(QStringLiteral("Blue"), true);
  EXPECT_EQ(selected.pixelColor(18, 30), QColor(81, 121, 198));
  // The title is drawn under the square.
  QImage const untitled = paint(QString(), false);
  EXPECT_EQ(untitled.copy(0, 0, 100, 60), plain.copy(0, 0, 100, 60));
  EXPECT_NE(untitled, plain);
}

}  // namespace
}  // namespace Tulk
