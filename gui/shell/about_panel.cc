#include "gui/shell/about_panel.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Tulk {

namespace {

constexpr int kIconSize = 64;
// A window menu or close button with its margin, on each side of a centred
// title.
constexpr int kTitleBarButtonsRoom = 2 * 80;
constexpr int kSmallestWidth = 300;

}  // namespace

QString programVersion() { return QStringLiteral(TULK_VERSION); }

int aboutPanelWidth(int titleTextWidth) {
  return std::max(kSmallestWidth, titleTextWidth + kTitleBarButtonsRoom);
}

QDialog* showAboutPanel(QWidget* parent) {
  // A dialog with a title and a close button only: nothing to minimise or
  // maximise.
  auto* panel = new QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowCloseButtonHint);
  panel->setObjectName(QStringLiteral("aboutPanel"));
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->setWindowTitle(QObject::tr("About Tulk"));

  QIcon const icon = QApplication::windowIcon().isNull() ? QIcon(QStringLiteral(":/images/miniicon.svg"))
                                                         : QApplication::windowIcon();
  auto* picture = new QLabel(panel);
  picture->setObjectName(QStringLiteral("aboutIcon"));
  picture->setPixmap(icon.pixmap(kIconSize, kIconSize));
  auto* name = new QLabel(QStringLiteral("<b>Tulk</b>"), panel);
  name->setObjectName(QStringLiteral("aboutName"));
  name->setTextFormat(Qt::RichText);
  auto* version = new QLabel(QObject::tr("Version %1").arg(programVersion()), panel);
  version->setObjectName(QStringLiteral("aboutVersion"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, panel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, panel, &QDialog::accept);

  auto* words = new QVBoxLayout;
  words->addWidget(name);
  words->addWidget(version);
  words->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(picture, 0, Qt::AlignTop);
  top->addLayout(words, 1);
  auto* layout = new QVBoxLayout(panel);
  layout->addLayout(top);
  layout->addWidget(buttons);
  // The title bar's font is the window system's; the one Qt keeps for
  // title bars stands in for it.
  QFontMetrics const titleFont(QApplication::font("QMdiSubWindowTitleBar"));
  QMargins const margins = layout->contentsMargins();
  int const width = aboutPanelWidth(titleFont.horizontalAdvance(panel->windowTitle()));
  layout->addSpacerItem(new QSpacerItem(width - margins.left() - margins.right(), 0,
                                        QSizePolicy::Fixed, QSizePolicy::Minimum));
  // One size, so that the window system offers no resizing.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  panel->open();
  return panel;
}

}  // namespace Tulk
