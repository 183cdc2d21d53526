// The small themed controls and frames: the hover-highlighting text fields,
// the link button, the clickable image and album art views, the frame
// lines, the split view's divider, the volume knob and the corrected
// buttons, each in both visual themes where the theme matters.
#include <QApplication>
#include <QGraphicsEffect>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "gui/look/album_art_view.h"
#include "gui/look/elided_runs.h"
#include "gui/look/highlighting_text_field.h"
#include "gui/look/light_scroll_frame.h"
#include "gui/look/light_top_bottom_view.h"
#include "gui/look/light_view.h"
#include "gui/look/link_button.h"
#include "gui/look/theme_change.h"
#include "gui/look/theme_manager.h"
#include "gui/look/themed_button.h"
#include "gui/look/themed_slider.h"
#include "gui/look/themed_split_view.h"
#include "tests/gui/look/theme_choosing_test.h"

namespace Tulk {
namespace {

using ThemedControlsTest = ThemeChoosingTest;

// Delivers a buttonless move straight to the widget, so hover handling runs wherever the real
// pointer is. The position is in the widget's own coordinates. sendEvent returns only after the
// event is handled, so the caller can check the outcome at once.
void moveMouse(QWidget* field, QPointF const& at) {
  QMouseEvent move(QEvent::MouseMove, at, field->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(field, &move);
}

void leave(QWidget* field) {
  QEvent gone(QEvent::Leave);
  QApplication::sendEvent(field, &gone);
}

TEST_F(ThemedControlsTest, HighlightingFieldsHighlightTogetherOnlyOverTheText) {
  QWidget window;
  auto* title = new HighlightingTextField(&window);
  auto* line = new HighlightingTextField(&window);
  title->setGeometry(0, 0, 300, 16);
  line->setGeometry(0, 20, 300, 16);
  title->setText("Silver Window");
  line->setText("Amber Orchard");
  QTest::qWait(10);  // every field starts not hovered
  // The field is 300 wide, so centred text has its middle at 150. The margin points at x 5 and x
  // 295 in the steps rely on this: they have to fall outside the text rectangle.
  QRectF const text = title->textRect();
  ASSERT_GT(text.width(), 10);
  EXPECT_NEAR(text.center().x(), 150, 0.5) << "taken as centred";
  struct Step {
    char const* name;
    QPointF at;  // in the title; none: the mouse leaves it
    bool highlighted;
  };
  // The steps run in order on the same two fields, each starting from the state the previous one
  // left. That covers both ways out of the highlight: back to the margin inside the field, and out
  // of the field straight from the text.
  Step const steps[] = {
      {"margin beside the text", QPointF(5, 8), false},
      {"over the text", text.center(), true},
      {"back to the margin", QPointF(295, 8), false},
      {"over the text again", text.center(), true},
      {"leaving the field", QPointF(-1, -1), false},
  };
  for (Step const& step : steps) {
    SCOPED_TRACE(step.name);
    // A negative x is only a marker: that step sends a Leave event, and its point is never used as
    // a mouse position.
    if (step.at.x() < 0) {
      leave(title);
    } else {
      moveMouse(title, step.at);
    }
    EXPECT_EQ(title->isHighlighted(), step.highlighted);
    EXPECT_EQ(line->isHighlighted(), step.highlighted) << "siblings follow";
    // The graphics effect must be gone, not merely inactive, once the highlight ends.
    EXPECT_EQ(title->graphicsEffect() != nullptr, step.highlighted);
  }
  // The text itself is never changed by highlighting.
  EXPECT_EQ(title->text(), "Silver Window");
  EXPECT_EQ(line->text(), "Amber Orchard");
}

TEST_F(ThemedControlsTest, AHighlightingFieldWithTextReportsAClickOnly) {
  HighlightingTextField field;
  field.resize(200, 16);
  QSignalSpy clicks(&field, &HighlightingTextField::clicked);
  // Without a position, mouseClick presses and releases at the widget's centre, so the same click
  // is first tried on an empty field and then repeated once there is text.
  QTest::mouseClick(&field, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 0) << "empty text";
  field.setText("Title");
  QTest::mouseClick(&field, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_FALSE(field.hasSelectedText());
  // A field that goes while hovered leaves nobody highlighted.
  HighlightingTextField other;
  other.resize(200, 16);
  other.setText("Other");
  {
    // The inner scope destroys this field while it is still hovered and without a Leave event, so
    // its destruction alone has to end the shared highlight. Neither field has a parent here, yet
    // they still highlight together.
    HighlightingTextField hovered;
    hovered.resize(200, 16);
    hovered.setText("Hovered");
    moveMouse(&hovered, hovered.textRect().center());
    EXPECT_TRUE(other.isHighlighted());
  }
  EXPECT_FALSE(other.isHighlighted());
}

// A line too long for its width keeps its start and ends in an ellipsis,
// run by run: what fits whole stays whole, the run that does not fit is
// cut, later ones are dropped.
TEST(ElidedRunsTest, RunsFitWholeOrAreCutWithAnEllipsis) {
  // The runs and the width helper use the same font, so the limits measured below are comparable
  // with what elideRuns measures.
  QFont const font = QApplication::font();
  QString const ellipsis(QChar(0x2026));
  auto width = [&font](QString const& text) { return QFontMetricsF(font).horizontalAdvance(text); };
  std::vector<TextRun> const line = {{"Artist", font, Qt::red}, {"  ", font, QColor()},
                                     {"Album", font, Qt::blue}};
  double const all = runsWidth(line);
  struct Case {
    char const* name;
    double width;
    std::vector<QString> texts;  // "…" stands for any cut ending in the ellipsis
  };
  // The limits are measured rather than fixed, so the cases do not depend on the font of the
  // machine. One unit less than the full width already forces a cut in the last run, and one unit
  // less than the ellipsis leaves no run at all.
  Case const cases[] = {
      {"fits", all, {"Artist", "  ", "Album"}},
      {"the album is cut", all - 1, {"Artist", "  ", "…"}},
      {"the artist is cut, the rest dropped", width("Art") + width(ellipsis), {"…"}},
      {"room for the ellipsis alone", width(ellipsis), {ellipsis}},
      {"no room at all", width(ellipsis) - 1, {}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TextRun> const shown = elideRuns(line, c.width);
    ASSERT_EQ(shown.size(), c.texts.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      // A cut run must be a beginning of its source run plus the ellipsis; how many letters
      // survive is left open. A bare ellipsis takes the exact comparison instead. Comparing with
      // line[i] works because runs are dropped only from the end, so the indexes still match.
      if (c.texts[i] == QStringLiteral("…") && shown[i].text != ellipsis) {
        EXPECT_TRUE(shown[i].text.endsWith(ellipsis)) << shown[i].text.toStdString();
        EXPECT_TRUE(line[i].text.startsWith(shown[i].text.chopped(1)));
      } else {
        EXPECT_EQ(shown[i].text, c.texts[i]);
      }
      EXPECT_EQ(shown[i].color, line[i].color) << "each run keeps its colour";
    }
    EXPECT_LE(runsWidth(shown), c.width);
  }
}

TEST_F(ThemedControlsTest, ALongNowPlayingLineShowsItsStartAndAnEllipsis) {
  QString const ellipsis(QChar(0x2026));
  HighlightingTextField title;
  title.setAlignment(Qt::AlignCenter);
  // 150 is the limit for both texts: the short one must come back as it is, the long one cut to at
  // most that width.
  title.resize(150, 16);
  title.setText("Short");
  ASSERT_EQ(title.shownRuns().size(), 1u);
  EXPECT_EQ(title.shownRuns()[0].text, "Short") << "a text that fits is left whole";
  QString const longTitle = "The Very Long Name Of A Song That Has Many Words In It";
  title.setText(longTitle);
  std::vector<TextRun> shown = title.shownRuns();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].text.endsWith(ellipsis));
  EXPECT_TRUE(longTitle.startsWith(shown[0].text.chopped(1)));
  EXPECT_LE(runsWidth(shown), 150);
  EXPECT_EQ(title.text(), longTitle) << "the field keeps the whole text";

  // The artist and album line: the artist whole in its colour, the album
  // cut in its own.
  HighlightingTextField line;
  line.setAlignment(Qt::AlignCenter);
  line.setTextFormat(Qt::RichText);
  line.setFont(QApplication::font());
  // The two bold parts and the spaces between them must come out as three runs, each with its own
  // text, font and colour.
  line.setText("<b style=\"color:rgba(255,0,0,1.00)\">Artist</b>&nbsp;&nbsp;"
               "<b style=\"color:rgba(0,0,255,1.00)\">An Album With A Rather Long Name</b>");
  std::vector<TextRun> const whole = line.runs();
  ASSERT_EQ(whole.size(), 3u);
  EXPECT_EQ(whole[1].text, "  ");
  line.resize(int(runsWidth(whole)) - 30, 16);
  shown = line.shownRuns();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, "Artist");
  EXPECT_EQ(shown[0].color, QColor(255, 0, 0));
  EXPECT_TRUE(shown[0].font.bold());
  EXPECT_TRUE(shown[2].text.endsWith(ellipsis));
  EXPECT_EQ(shown[2].color, QColor(0, 0, 255));
  // Painting the cut line shows its start at the field's left edge.
  QImage const picture = line.grab().toImage();
  // Looks for the leftmost column with a clearly red pixel, the artist's colour; the limits on
  // green and blue rule out the album's blue and a grey or white background. The inner break
  // leaves only the column, and the outer condition then stops the search. If nothing is found,
  // the value stays at -1, which the check for less than 4 alone would accept.
  int firstInk = -1;
  for (int x = 0; x < picture.width() && firstInk < 0; ++x) {
    for (int y = 0; y < picture.height(); ++y) {
      QColor const pixel = picture.pixelColor(x, y);
      if (pixel.red() > 150 && pixel.blue() < 100 && pixel.green() < 100) {
        firstInk = x;
        break;
      }
    }
  }
  EXPECT_GE(firstInk, 0);
  EXPECT_LT(firstInk, 4) << "the artist starts at the left edge";
}

TEST_F(ThemedControlsTest, LinkButtonAndClickableImage) {
  LinkButton link("Feedback");
  EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
  ClickableImageView image;
  image.resize(40, 40);
  QSignalSpy clicks(&image, &ClickableImageView::clicked);
  QTest::mouseClick(&image, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
  // The count stays at 1: a right click must not add to the left click before it.
  QTest::mouseClick(&image, Qt::RightButton);
  EXPECT_EQ(clicks.count(), 1);
}

TEST_F(ThemedControlsTest, AlbumArtSitsInTheGradientBorder) {
  AlbumArtView view;
  view.resize(100, 100);
  // The 10 by 10 picture must be enlarged to fill the inside of the border. In a view of 100 by
  // 100 that inside runs from 5 to 95, so (6, 6) lies just within the picture's corner and (2, 50)
  // within the left bar. Reading pixels at widget coordinates presumes a device pixel ratio of 1.
  QImage red(10, 10, QImage::Format_RGB32);
  red.fill(Qt::red);
  view.setImage(red);
  QImage const shot = view.grab().toImage();
  QGradientStops const border = ThemeManager::sharedManager().albumArtBorderGradient();
  // Bottom bar in the first colour, top bar in the last, the picture inside.
  EXPECT_EQ(QColor(shot.pixel(50, 97)), border.first().second.toRgb());
  EXPECT_EQ(QColor(shot.pixel(50, 2)), border.last().second.toRgb());
  EXPECT_EQ(QColor(shot.pixel(50, 50)), QColor(Qt::red));
  EXPECT_EQ(QColor(shot.pixel(6, 6)), QColor(Qt::red));
  EXPECT_NE(QColor(shot.pixel(2, 50)), QColor(Qt::red)) << "the side bars";
}

TEST_F(ThemedControlsTest, FrameLinesAndDividerTakeTheThemesColours) {
  for (char const* name : {"ThemeCocoa", "ThemeModernDark"}) {
    SCOPED_TRACE(name);
    choose(name);
    // The expected colours are read after the choice, so they belong to the theme under test.
    ThemeManager const& theme = ThemeManager::sharedManager();
    QWidget holder;
    holder.resize(120, 60);
    QWidget* view = new QWidget(&holder);
    // The view covers rows 0 to 29 and the bar rows 30 to 59, so rows 30 and 59 are the bar's own
    // first and last. The grey frame is the bar's lowest five points: it starts at 25 within the
    // bar, row 55 of the holder, and the bottom line covers its last row.
    view->setGeometry(0, 0, 120, 30);
    LightScrollFrame::install(view);
    LightTopBottomView* bar = new LightTopBottomView(&holder);
    bar->setGeometry(0, 30, 120, 30);
    QImage const shot = holder.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(60, 0)), theme.playlistsBackgroundColor().toRgb()) << "frame line";
    EXPECT_EQ(QColor(shot.pixel(0, 15)), theme.playlistsBackgroundColor().toRgb());
    EXPECT_EQ(QColor(shot.pixel(60, 30)), theme.frameColor().toRgb()) << "bar's top line";
    EXPECT_EQ(QColor(shot.pixel(60, 59)), theme.frameColor().toRgb()) << "bar's bottom line";
    EXPECT_EQ(QColor(shot.pixel(60, 55)), QColor::fromRgbF(0.6f, 0.6f, 0.6f).toRgb()) << "grey frame";
    EXPECT_EQ(ThemedSplitView::dividerColor(), theme.playlistsBackgroundColor());
  }
  EXPECT_EQ(LightTopBottomView::greyFrame(QSizeF(120, 26)), QRectF(0, 21, 120, 5));
}

TEST_F(ThemedControlsTest, TheVolumeKnobStaysWholeInsideTheSliderInBothThemes) {
  struct Case {
    char const* theme;
    double size;
  };
  for (Case const& c : {Case{"ThemeCocoa", 29}, Case{"ThemeModernDark", 22}}) {
    SCOPED_TRACE(c.theme);
    choose(c.theme);
    ThemedSlider slider(ThemedSlider::Volume);
    slider.setRange(0, 100);
    slider.resize(90, ThemedSlider::kVolumeHeight);
    // The two ends matter most, since a knob larger than the travel allows for would stick out
    // there; 50 covers the middle.
    for (int value : {0, 50, 100}) {
      slider.setValue(value);
      QRectF const knob = slider.knobImageRect();
      EXPECT_EQ(knob.size(), QSizeF(c.size, c.size));
      EXPECT_TRUE(QRectF(slider.rect()).contains(knob)) << value << ": " << knob.x() << "," << knob.y();
    }
  }
}

// Only the interior used for layout grows, from 19 to 21 high; the origin and the width stay as
// they are, although both buttons have the same widget size.
TEST_F(ThemedControlsTest, CorrectedButtonsLayOutTwoPointsTaller) {
  ThemedButton plain(ThemedButton::Rect);
  plain.resize(30, 19);
  ThemedButton corrected(ThemedButton::Rect);
  corrected.resize(30, 19);
  corrected.setCorrected(true);
  EXPECT_EQ(plain.interiorFrame(), QRectF(0, 0, 30, 19));
  EXPECT_EQ(corrected.interiorFrame(), QRectF(0, 0, 30, 21));
}

}  // namespace
}  // namespace Tulk
