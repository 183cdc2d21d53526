// How the visual theme reaches the views that do not ask it as they paint:
// palettes, the sidebar's rows, and the re-application after a change.
#include <QApplication>
#include <QCheckBox>
#include <QStyleOptionButton>
#include <QImage>
#include <QPainter>
#include <QStyle>

#include <gtest/gtest.h>

#include "gui/look/theme_manager.h"
#include "gui/look/painters.h"
#include "gui/look/sidebar_row_painter.h"
#include "gui/look/theme_change.h"
#include "gui/look/theme_cocoa.h"
#include "gui/look/theme_modern_dark.h"
#include "gui/look/themed_palettes.h"
#include "tests/gui/look/theme_choosing_test.h"

namespace Tulk {
namespace {

using M = ThemeManager;

using ThemeApplicationTest = ThemeChoosingTest;

TEST_F(ThemeApplicationTest, RegisteredLooksFollowEveryChangeWhileTheirOwnerLives) {
  choose("ThemeCocoa");
  std::vector<QString> seen;
  auto* owner = new QObject;
  applyThemeNowAndOnChange(owner, [&] { seen.push_back(M::sharedManager().className()); });
  ASSERT_EQ(seen, std::vector<QString>{"ThemeCocoa"}) << "applied at once";
  choose("ThemeModernDark");
  EXPECT_EQ(seen.back(), "ThemeModernDark");
  EXPECT_EQ(QApplication::palette().color(QPalette::Base), M::white(46)) << "the program's palette too";
  delete owner;
  choose("ThemeCocoa");
  EXPECT_EQ(seen.size(), 2u) << "nothing runs for an owner that is gone";
  EXPECT_EQ(QApplication::palette().color(QPalette::Base),
            QApplication::style()->standardPalette().color(QPalette::Base));
}

// The largest difference in grey between the pixels of area and colour.
int mostContrast(QImage const& image, QRect const& area, QColor const& colour) {
  int most = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      most = std::max(most, std::abs(qGray(image.pixel(x, y)) - qGray(colour.rgb())));
    }
  }
  return most;
}

// A check box as the program draws it, in a window of the program's
// palette: its box stands out from the window, ticked or not, in both
// themes, and a tick stands out from the box.
TEST_F(ThemeApplicationTest, CheckBoxesShowTheirBoxInEitherTheme) {
  for (char const* name : {"ThemeCocoa", "ThemeModernDark"}) {
    SCOPED_TRACE(name);
    choose(name);
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(120, 30);
    auto* box = new QCheckBox(QStringLiteral("Scrobble"), &window);
    box->move(5, 5);
    box->resize(box->sizeHint());
    QStyleOptionButton option;
    option.initFrom(box);
    QRect const indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).translated(box->pos());
    ASSERT_FALSE(indicator.isEmpty());
    QColor const behind = window.palette().color(QPalette::Window);
    QImage const unticked = window.grab().toImage();
    EXPECT_GE(mostContrast(unticked, indicator, behind), 40) << "an unticked box is seen";
    box->setChecked(true);
    QImage const ticked = window.grab().toImage();
    QColor const face = box->palette().color(QPalette::Base);
    EXPECT_GE(mostContrast(ticked, indicator.adjusted(3, 3, -3, -3), face), 60) << "the tick is seen";
  }
}

TEST_F(ThemeApplicationTest, PalettesTakeTheThemesColours) {
  ThemeModernDark const dark;
  ThemeCocoa const light;
  QPalette const standard = QApplication::style()->standardPalette();
  EXPECT_EQ(themedApplicationPalette(light, standard), standard);
  QPalette const program = themedApplicationPalette(dark, standard);
  EXPECT_EQ(program.color(QPalette::Active, QPalette::Text), M::white(207));
  EXPECT_EQ(program.color(QPalette::Active, QPalette::Highlight), M::rgb(83, 121, 198));
  EXPECT_NE(program.color(QPalette::Disabled, QPalette::Text), M::white(207));

  struct Case {
    ThemeManager const& theme;
    QColor base;
    QColor alternate;
    QColor text;
    QColor selection;
    QColor sidebar;
  };
  Case const cases[] = {
      {dark, M::white(46), M::white(40), M::white(207), M::rgb(83, 121, 198), M::white(19)},
      {light, M::white(255), M::rgb(243, 246, 250), Qt::black, M::rgb(217, 225, 224),
       M::rgb(208, 216, 225)},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.theme.className().toStdString());
    QPalette const table = songTablePalette(c.theme, standard);
    EXPECT_EQ(table.color(QPalette::Active, QPalette::Base), c.base);
    EXPECT_EQ(table.color(QPalette::Active, QPalette::AlternateBase), c.alternate);
    EXPECT_EQ(table.color(QPalette::Active, QPalette::Text), c.text);
    EXPECT_EQ(table.color(QPalette::Inactive, QPalette::Highlight), c.selection);
    EXPECT_EQ(table.color(QPalette::Active, QPalette::HighlightedText), c.text);
    EXPECT_EQ(sidebarPalette(c.theme, standard).color(QPalette::Active, QPalette::Base), c.sidebar);
  }
  // The album-art pane: the sidebar colour a tenth of the way to black.
  EXPECT_EQ(albumArtPaneColor(light).toRgb(), QColor::fromRgbF(208 * 0.9 / 255, 216 * 0.9 / 255,
                                                               225 * 0.9 / 255).toRgb());
}

// Paints one 100 x 24 row on a fill of 1, 2, 3 and answers the picture.
QImage row(ThemeManager const& theme, SidebarRowKind kind, bool selected,
           QRect const& dirty = QRect(0, 0, 100, 24)) {
  QImage image(100, 24, QImage::Format_RGB32);
  image.fill(QColor(1, 2, 3));
  QPainter painter(&image);
  paintSidebarRow(painter, theme, QRect(0, 0, 100, 24), dirty, kind, selected);
  return image;
}

TEST_F(ThemeApplicationTest, SidebarRowsInEachTheme) {
  ThemeModernDark const dark;
  ThemeCocoa const light;
  QColor const untouched(1, 2, 3);

  QImage const playlist = row(dark, SidebarRowKind::Playlist, false);
  EXPECT_EQ(playlist.pixelColor(50, 0), M::white(37)) << "top line";
  EXPECT_EQ(playlist.pixelColor(50, 12), M::white(29)) << "fill";
  EXPECT_EQ(playlist.pixelColor(50, 23), M::white(7)) << "bottom line";
  // A header's category gradient runs upwards: the lighter end on top.
  QImage const header = row(dark, SidebarRowKind::Header, false);
  EXPECT_GT(qGray(header.pixel(50, 2)), qGray(header.pixel(50, 21)));
  // A repaint of the middle alone draws no edge lines.
  EXPECT_EQ(row(dark, SidebarRowKind::Playlist, false, QRect(0, 8, 100, 8)).pixelColor(50, 0), untouched);

  // The light theme leaves the sidebar's background, but selects the same way.
  EXPECT_EQ(row(light, SidebarRowKind::Playlist, false).pixelColor(50, 12), untouched);
  EXPECT_EQ(row(light, SidebarRowKind::Header, false).pixelColor(50, 12), untouched);
  EXPECT_EQ(row(light, SidebarRowKind::Spacer, true).pixelColor(50, 12), untouched);
  QImage const selected = row(light, SidebarRowKind::Playlist, true);
  QRgb const border = M::rgb(92, 0.5066667 * 255, 196).rgb();
  EXPECT_EQ(selected.pixel(0, 12), border);
  EXPECT_EQ(selected.pixel(99, 12), border);
  EXPECT_EQ(selected.pixel(50, 23), border);
  EXPECT_NE(selected.pixelColor(50, 12), untouched);

  EXPECT_EQ(sidebarTextColor(dark, SidebarRowKind::Playlist, false), M::white(207));
  EXPECT_EQ(sidebarTextColor(dark, SidebarRowKind::Header, false), QColor(Qt::white));
  EXPECT_EQ(sidebarTextColor(light, SidebarRowKind::Playlist, false), QColor(Qt::black));
  EXPECT_EQ(sidebarTextColor(light, SidebarRowKind::Playlist, true), QColor(Qt::white));
}

TEST_F(ThemeApplicationTest, ReversedStopsRunFromTheOtherEnd) {
  QGradientStops const stops{{0.0, Qt::black}, {0.25, Qt::red}, {1.0, Qt::white}};
  QGradientStops const expected{{0.0, Qt::white}, {0.75, Qt::red}, {1.0, Qt::black}};
  EXPECT_EQ(Gui::reversedStops(stops), expected);
  EXPECT_TRUE(Gui::reversedStops(QGradientStops()).isEmpty());
}

}  // namespace
}  // namespace Tulk
