/*
 * Builds the row of playback buttons, sliders and labels and links it both ways with the
 * controller. User input goes out through the connections made in the constructor, and the
 * player's state comes back through the setters. Setters for checked states and slider values
 * block the widget's signals meanwhile, so that showing a state does not report it as a new one.
 * The bar registers as the controller's view once built and withdraws when destroyed, so the
 * controller must outlive it.
 */
#include "app/controls/playback_controls_bar.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/controls/playback_controls_controller.h"

namespace Tulk {
namespace {

// The name is a file in the program's resources, without folder or ending: "prev" becomes
// ":/images/prev.svg".
QIcon namedIcon(std::string const& name) {
  return QIcon(QStringLiteral(":/images/%1.svg").arg(QString::fromStdString(name)));
}

QToolButton* makeButton(QWidget* parent, char const* name, char const* image) {
  QToolButton* const button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setAutoRaise(true);
  button->setIcon(namedIcon(image));
  button->setIconSize(QSize(24, 24));
  return button;
}

QLabel* makeLabel(QWidget* parent, char const* name) {
  QLabel* const label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setAlignment(Qt::AlignCenter);
  // Left to itself a label guesses the format, and a song title that looks like markup would be
  // rendered instead of shown as written.
  label->setTextFormat(Qt::PlainText);
  label->setMinimumWidth(0);
  return label;
}

}  // namespace

PlaybackControlsBar::PlaybackControlsBar(PlaybackControlsController* controller,
                                         QWidget* parent)
    : QWidget(parent), _controller(controller) {
  _prev = makeButton(this, "prevButton", "prev");
  _play = makeButton(this, "playButton", "play");
  _play->setCheckable(true);
  _next = makeButton(this, "nextButton", "next");
  _shuffle = makeButton(this, "shuffleButton", "shufflesmall");
  _shuffle->setCheckable(true);
  _shuffle->setToolTip(tr("Shuffle"));
  _repeat = makeButton(this, "repeatButton", "repeatsmall");
  _repeat->setToolTip(tr("Repeat"));
  _share = makeButton(this, "shareButton", "share");
  _share->setToolTip(tr("Share"));

  _position = new QSlider(Qt::Horizontal, this);
  _position->setObjectName(QStringLiteral("playbackPositionSlider"));
  _position->setRange(0, kPositionMaximum);
  _position->setMinimumWidth(104);
  _position->setMaximumWidth(200);
  _volume = new QSlider(Qt::Horizontal, this);
  _volume->setObjectName(QStringLiteral("volumeSlider"));
  _volume->setRange(0, 100);
  _volume->setMaximumWidth(90);

  _title = makeLabel(this, "songTitle");
  _artistAlbum = makeLabel(this, "songAlbumArtist");
  // Overrides makeLabel's plain text, as artistAlbumHtml supplies markup for this label.
  _artistAlbum->setTextFormat(Qt::RichText);
  _elapsed = makeLabel(this, "songElapsed");
  _remaining = makeLabel(this, "songRemaining");
  _art = new QLabel(this);
  _art->setObjectName(QStringLiteral("albumArtImageWell"));
  _art->setMinimumSize(36, 36);
  // The pixmap is stretched to the label, so art made at albumArtSize() device pixels still fills
  // just the label's own area.
  _art->setScaledContents(true);

  QVBoxLayout* const lines = new QVBoxLayout;
  lines->setSpacing(0);
  lines->addWidget(_title);
  lines->addWidget(_artistAlbum);
  QHBoxLayout* const row = new QHBoxLayout(this);
  row->setContentsMargins(4, 0, 4, 0);
  // The lists here and below give the order from left to right. The casts bring the different
  // widget classes to one type, which the braced list needs.
  for (QWidget* widget : {static_cast<QWidget*>(_prev), static_cast<QWidget*>(_play),
                          static_cast<QWidget*>(_next), static_cast<QWidget*>(_volume)}) {
    row->addWidget(widget);
  }
  row->addWidget(_art);
  // The text lines have the row's only stretch factor, so they are first to take spare width.
  row->addLayout(lines, 1);
  for (QWidget* widget : {static_cast<QWidget*>(_elapsed), static_cast<QWidget*>(_position),
                          static_cast<QWidget*>(_remaining), static_cast<QWidget*>(_shuffle),
                          static_cast<QWidget*>(_repeat), static_cast<QWidget*>(_share)}) {
    row->addWidget(widget);
  }

  // A click has changed the play button's state already: the controller
  // flips its own and acts.
  connect(_play, &QToolButton::clicked, this, [this]() { _controller->togglePlay(); });
  connect(_prev, &QToolButton::clicked, this, [this]() { _controller->prev(); });
  connect(_next, &QToolButton::clicked, this, [this]() { _controller->next(); });
  // The button's state after the click goes along, so the controller is told the wanted state
  // rather than asked to flip its own.
  connect(_shuffle, &QToolButton::clicked, this,
          [this](bool checked) { _controller->shufflePressed(checked); });
  connect(_repeat, &QToolButton::clicked, this, [this]() { _controller->repeatClicked(); });
  connect(_share, &QToolButton::clicked, this, &PlaybackControlsBar::shareClicked);
  // valueChanged fires for program changes as well as the user's, which is why setPositionRatio
  // has to block it. The maximum goes along so that the controller can read the value as a share
  // of the range.
  connect(_position, &QSlider::valueChanged, this, [this](int value) {
    _controller->positionChange(value, kPositionMaximum);
  });
  connect(_volume, &QSlider::valueChanged, this,
          [this](int value) { _controller->volumeChange(value); });

  // Comes last because the controller may call the setters from here on, and they use the widgets
  // without checking for null.
  _controller->setView(this);
}

// The child widgets still exist here, since QWidget's destructor deletes them afterwards; the
// controller lets go of the view before they vanish.
PlaybackControlsBar::~PlaybackControlsBar() { _controller->setView(nullptr); }

// Names are escaped before they enter the markup: "A & B" becomes "A &amp; B". Both go into a
// single arg() call, which fills the two places in one pass, so a "%2" inside an artist's name
// stays text.
QString PlaybackControlsBar::artistAlbumHtml(NowPlayingLines const& lines) {
  QString const artist = QString::fromStdString(lines.artist).toHtmlEscaped();
  QString const album = QString::fromStdString(lines.album).toHtmlEscaped();
  // Default theme: grey 63 for the artist, 120 for the album.
  return QStringLiteral(
             "<b style=\"color:#3f3f3f\">%1</b>&nbsp;&nbsp;<b style=\"color:#787878\">%2</b>")
      .arg(artist, album);
}

// setChecked does not emit clicked, so togglePlay is not called from here; the blocker silences
// the toggled signal too.
void PlaybackControlsBar::setPlayState(bool on) {
  QSignalBlocker const blocker(_play);
  _play->setChecked(on);
}

void PlaybackControlsBar::setTransportImages(TransportImages const& images) {
  _play->setIcon(namedIcon(images.play));
  _prev->setIcon(namedIcon(images.prev));
  _next->setIcon(namedIcon(images.next));
  // An offset of 3 pads the icon by 3 pixels from the left; zero removes the style sheet, and with
  // it an earlier padding.
  _next->setStyleSheet(images.nextOffset
                           ? QStringLiteral("QToolButton { padding-left: %1px; }").arg(images.nextOffset)
                           : QString());
}

void PlaybackControlsBar::setTransportEnabled(bool enabled) {
  _prev->setEnabled(enabled);
  _next->setEnabled(enabled);
  _share->setEnabled(enabled);
}

void PlaybackControlsBar::setPositionRatio(double ratio) {
  // Showing the player's position is no move of the user's.
  QSignalBlocker const blocker(_position);
  // Adding 0.5 before the cut rounds to the nearest step. Were the maximum 1000, a ratio of 0.4567
  // would give 457.2 and so 457, not 456.
  _position->setValue(static_cast<int>(ratio * kPositionMaximum + 0.5));
}

void PlaybackControlsBar::setElapsed(std::string const& text) {
  _elapsed->setText(QString::fromStdString(text));
}

void PlaybackControlsBar::setRemaining(std::string const& text) {
  _remaining->setText(QString::fromStdString(text));
}

void PlaybackControlsBar::setShuffleState(bool on) {
  QSignalBlocker const blocker(_shuffle);
  _shuffle->setChecked(on);
}

// Three looks come from the sign: 0 is unchecked with the plain icon, a positive state is checked
// with the plain icon, and a negative one is checked with the "repeatone" icon.
void PlaybackControlsBar::setRepeatState(int state) {
  _repeat->setIcon(namedIcon(state < 0 ? "repeatone" : "repeatsmall"));
  _repeat->setDown(false);
  // setChecked has no effect on a button that is not checkable, so this must precede it.
  _repeat->setCheckable(true);
  QSignalBlocker const blocker(_repeat);
  _repeat->setChecked(state != 0);
}

void PlaybackControlsBar::setNowPlayingLines(NowPlayingLines const& lines) {
  _title->setText(QString::fromStdString(lines.title));
  _artistAlbum->setText(artistAlbumHtml(lines));
}

void PlaybackControlsBar::setAlbumArt(QImage const& image) {
  _art->setPixmap(QPixmap::fromImage(image));
}

// The art's side in device pixels, from the label's longer side: a label of 36 by 40 on a display
// with ratio 1.5 asks for 60.
int PlaybackControlsBar::albumArtSize() const {
  qreal const ratio = devicePixelRatioF();
  return static_cast<int>(qMax(_art->width(), _art->height()) * ratio);
}

// Without the blocker the shown value would go back to the controller as a volumeChange. The
// slider keeps to its range, so 130 shows as 100.
void PlaybackControlsBar::setVolumeValue(int value) {
  QSignalBlocker const blocker(_volume);
  _volume->setValue(value);
}

}  // namespace Tulk
