// The core theme's text styles reach the views that show them: the list
// text style's font the song table's cells and (bold) its header titles,
// the secondary style's alpha the dimmed album on the second now-playing
// line, the time style's font the time labels. A test theme with other
// styles shows that nothing is fixed in the views.
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "core/app/modern_dark_theme.h"
#include "core/playback/playback_controller.h"
#include "gui/controls/playback_controls_controller.h"
#include "gui/controls/top_bar.h"
#include "gui/look/highlighting_text_field.h"
#include "gui/look/painters.h"
#include "gui/look/theme_change.h"
#include "gui/look/theme_manager.h"
#include "gui/look/themed_header_view.h"
#include "gui/table/song_table_view.h"
#include "tests/gui/controls/controls_doubles.h"
#include "tests/gui/temp_settings.h"
#include "tests/gui/look/theme_choosing_test.h"

namespace Tulk {
namespace {

// The shipped theme with the list text in kind 4 (Helvetica 14), the time
// labels in kind 2 (Helvetica 11) and the secondary text at alpha 0.25.
class TestTheme : public Gui::ModernDarkTheme {
 public:
  Gui::TextStyle listTextStyle(bool accent) override {
    Gui::TextStyle style = Gui::ModernDarkTheme::listTextStyle(accent);
    return Gui::TextStyle(4, style.color());
  }
  Gui::TextStyle timeTextStyle() override { return Gui::TextStyle(2, Gui::Color(1, 1, 1, 1)); }
  Gui::TextStyle secondaryTextStyle() override { return Gui::TextStyle(4, Gui::Color(1, 1, 1, 0.25f)); }
};

QFont bold(QFont font) {
  font.setBold(true);
  return font;
}

using CoreThemeStylesTest = ThemeChoosingTest;

TEST_F(CoreThemeStylesTest, TheListTextStyleGivesTheCellsAndHeaderTheirFont) {
  struct Case {
    char const* name;
    boost::shared_ptr<Gui::ITheme> theme;
    int kind;
  };
  Case const cases[] = {{"shipped theme", boost::make_shared<Gui::ModernDarkTheme>(), 1},
                        {"test theme", boost::make_shared<TestTheme>(), 4}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    SongTableView table;
    table.setCoreTheme(c.theme);
    QFont const expected = Gui::toQFont(c.kind);
    EXPECT_EQ(table.font(), expected);
    ThemedHeaderView* const header = qobject_cast<ThemedHeaderView*>(table.horizontalHeader());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->titleFont(), bold(expected));
  }
  // Another theme later changes both again.
  SongTableView table;
  table.setCoreTheme(boost::make_shared<Gui::ModernDarkTheme>());
  table.setCoreTheme(boost::make_shared<TestTheme>());
  EXPECT_EQ(table.font().pointSizeF(), 14);
  EXPECT_EQ(qobject_cast<ThemedHeaderView*>(table.horizontalHeader())->titleFont().pointSizeF(), 14);
}

TEST_F(CoreThemeStylesTest, TheSecondaryAlphaDimsTheAlbumAndTheTimeStyleSetsTheTimeFont) {
  choose("ThemeModernDark");
  boost::shared_ptr<ControlsApp> const app = ControlsApp::install();
  TempSettings temp;
  PlaybackControlsController controller(app, temp.settings(),
                                        ControlsHooks::real(PlaybackController::instance()));
  TopBar bar;
  controller.setView(&bar);
  NowPlayingLines lines;
  lines.artist = "Artist";
  lines.album = "Album";
  struct Case {
    char const* name;
    boost::shared_ptr<Gui::ITheme> theme;
    char const* albumColour;
    int timeKind;
  };
  Case const cases[] = {
      {"shipped theme: half alpha", boost::make_shared<Gui::ModernDarkTheme>(), "rgba(255,255,255,0.50)", 5},
      {"test theme: a quarter", boost::make_shared<TestTheme>(), "rgba(255,255,255,0.25)", 2},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    bar.setCoreTheme(c.theme);
    bar.setNowPlayingLines(lines);
    QString const shown = bar.songAlbumArtist()->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("<b style=\"color:%1\">Album</b>").arg(c.albumColour)))
        << shown.toStdString();
    // The artist keeps the full text colour.
    EXPECT_TRUE(shown.contains(QStringLiteral("<b style=\"color:rgba(255,255,255,1.00)\">Artist</b>")));
    EXPECT_EQ(bar.songElapsed()->font(), Gui::toQFont(c.timeKind));
    EXPECT_EQ(bar.songRemaining()->font(), Gui::toQFont(c.timeKind));
  }
  // The light theme dims with its own grey, whatever the core theme says.
  choose("ThemeCocoa");
  bar.setNowPlayingLines(lines);
  EXPECT_TRUE(bar.songAlbumArtist()->text().contains("rgba(120,120,120,1.00)"));
  // The time font stays the core theme's across a theme switch.
  EXPECT_EQ(bar.songElapsed()->font(), Gui::toQFont(2));
}

}  // namespace
}  // namespace Tulk
