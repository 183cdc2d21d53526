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
  QRectF const text = title->textRect();
  ASSERT_GT(text.width(), 10);
  EXPECT_NEAR(text.center().x(), 150, 0.5) << "taken as centred";
  struct Step {
    char const* name;
    QPointF at;  // in the title; none: the mouse leaves it
    bool highlighted;
  };
  Step const steps[] = {
      {"margin beside the text", QPointF(5, 8), false},
      {"over the text", text.center(), true},
      {"back to the margin", QPointF(295, 8), false},
      {"over the text again", text.center(), true},
      {"leaving the field", QPointF(-1, -1), false},
  };
  for (Step const& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.at.x() < 0) {
      leave(title);
    } else {
      moveMouse(title, step.at);
    }
    EXPECT_EQ(title->isHighlighted(), step.highlighted);
    EXPECT_EQ(line->isHighlighted(), step.highlighted) << "siblings follow";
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
    HighlightingTextField hovered;
    hovered.resize(200, 16);
    hovered.setText("Hovered");
    moveMouse(&hovered, hovered.textRect().center());
    EXPECT_TRUE(other.isHighlighted());
  }
  EXPECT_FALSE(other.isHighlighted());
}

TEST_F(ThemedControlsTest, LinkButtonAndClickableImage) {
  LinkButton link("Feedback");
  EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
  ClickableImageView image;
  image.resize(40, 40);
  QSignalSpy clicks(&image, &ClickableImageView::clicked);
  QTest::mouseClick(&image, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
  QTest::mouseClick(&image, Qt::RightButton);
  EXPECT_EQ(clicks.count(), 1);
}

TEST_F(ThemedControlsTest, AlbumArtSitsInTheGradientBorder) {
  AlbumArtView view;
  view.resize(100, 100);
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
    ThemeManager const& theme = ThemeManager::sharedManager();
    QWidget holder;
    holder.resize(120, 60);
    QWidget* view = new QWidget(&holder);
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
    for (int value : {0, 50, 100}) {
      slider.setValue(value);
      QRectF const knob = slider.knobImageRect();
      EXPECT_EQ(knob.size(), QSizeF(c.size, c.size));
      EXPECT_TRUE(QRectF(slider.rect()).contains(knob)) << value << ": " << knob.x() << "," << knob.y();
    }
  }
}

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
