// Scroll bars drawn with a kept groove picture look exactly as the
// program's style draws them, wherever the knob is, after a resize and
// after a palette change.
#include "gui/look/kept_groove_style.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace Tulk {
namespace {

TEST(KeptGrooveStyleTest, BarsLookAsTheStyleDrawsThem) {
  if (!KeptGrooveStyle::keepsGrooveFor(QApplication::style()))
    GTEST_SKIP() << "the program's style draws no separate groove";
  QScrollBar plain(Qt::Vertical);
  QScrollBar kept(Qt::Vertical);
  KeptGrooveStyle::install(&kept);
  ASSERT_NE(dynamic_cast<KeptGrooveStyle*>(kept.style()), nullptr);
  struct Case {
    QSize size;
    int value;
    QColor button;  // invalid: the default palette
  } const cases[] = {
      {{15, 600}, 0, QColor()},      {{15, 600}, 25000, QColor()},
      {{15, 600}, 50000, QColor()},  {{15, 300}, 10000, QColor()},  // resized
      {{15, 300}, 10000, QColor(40, 40, 40)},                      // restyled
      {{15, 300}, 49000, QColor(40, 40, 40)},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.height()) + " at " + std::to_string(c.value));
    for (QScrollBar* bar : {&plain, &kept}) {
      bar->setRange(0, 50000);
      bar->setPageStep(40);
      bar->resize(c.size);
      bar->setValue(c.value);
      QPalette palette = QApplication::palette();
      if (c.button.isValid()) palette.setColor(QPalette::Button, c.button);
      bar->setPalette(palette);
    }
    QImage const expected = plain.grab().toImage();
    EXPECT_EQ(kept.grab().toImage(), expected);
  }
}

}  // namespace
}  // namespace Tulk
