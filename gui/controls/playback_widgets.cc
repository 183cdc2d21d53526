#include "gui/controls/playback_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "gui/controls/playback_controls_controller.h"
#include "gui/look/theme_manager.h"
#include "gui/look/theme_change.h"
#include "gui/look/themed_button.h"
#include "gui/look/themed_slider.h"

namespace Tulk {
namespace {

ThemedButton* makeButton(QWidget* parent, char const* name, char const* image,
                         ThemedButton::Shape shape = ThemedButton::Round) {
  ThemedButton* const button = new ThemedButton(shape, parent);
  button->setObjectName(QLatin1String(name));
  button->setImageName(QLatin1String(image));
  return button;
}

QLabel* makeLabel(QWidget* parent, char const* name) {
  QLabel* const label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setAlignment(Qt::AlignCenter);
  label->setTextFormat(Qt::PlainText);
  label->setMinimumWidth(0);
  return label;
}

void setTextColor(QLabel* label, QColor const& color) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
}

QFont boldFont(QFont font, double points) {
  font.setBold(true);
  font.setPointSizeF(points);
  return font;
}

bool darkTheme() { return !ThemeManager::sharedManager().themePrefix().isEmpty(); }

// The now-playing lines' colour: the theme's text colour, or a dark grey in
// the light theme.
QColor lineColor() {
  return darkTheme() ? ThemeManager::sharedManager().textColor() : ThemeManager::white(63);
}

}  // namespace

PlaybackWidgets::PlaybackWidgets(PlaybackControlsController* controller,
                                         QWidget* parent)
    : QWidget(parent), _controller(controller) {
  _prev = makeButton(this, "prevButton", "prev");
  _play = makeButton(this, "playButton", "play");
  _play->setCheckable(true);
  _next = makeButton(this, "nextButton", "next");
  _shuffle = makeButton(this, "shuffleButton", "shufflesmall", ThemedButton::Rect);
  _shuffle->setCheckable(true);
  _shuffle->setToolTip(tr("Shuffle"));
  _repeat = makeButton(this, "repeatButton", "repeatsmall", ThemedButton::Rect);
  _repeat->setToolTip(tr("Repeat"));
  _share = makeButton(this, "shareButton", "share", ThemedButton::Rect);
  _share->setSystemSupplied(true);
  _share->setToolTip(tr("Share"));

  _position = new ThemedSlider(ThemedSlider::Position, Qt::Horizontal, this);
  _position->setObjectName(QStringLiteral("playbackPositionSlider"));
  _position->setRange(0, kPositionMaximum);
  // A click or a drag seeks once, where the button is released; the keys
  // and the wheel seek at each step.
  _position->setTracking(false);
  _position->setMinimumWidth(104);
  _position->setMaximumWidth(200);
  _volume = new ThemedSlider(ThemedSlider::Volume, Qt::Horizontal, this);
  _volume->setObjectName(QStringLiteral("volumeSlider"));
  _volume->setRange(0, 100);
  _volume->setMaximumWidth(90);

  _title = makeLabel(this, "songTitle");
  _artistAlbum = makeLabel(this, "songAlbumArtist");
  _artistAlbum->setTextFormat(Qt::RichText);
  _elapsed = makeLabel(this, "songElapsed");
  _remaining = makeLabel(this, "songRemaining");
  _art = new QLabel(this);
  _art->setObjectName(QStringLiteral("albumArtImageWell"));
  _art->setMinimumSize(36, 36);
  _art->setScaledContents(true);

  QVBoxLayout* const lines = new QVBoxLayout;
  lines->setSpacing(0);
  lines->addWidget(_title);
  lines->addWidget(_artistAlbum);
  QHBoxLayout* const row = new QHBoxLayout(this);
  row->setContentsMargins(4, 0, 4, 0);
  for (QWidget* widget : {static_cast<QWidget*>(_prev), static_cast<QWidget*>(_play),
                          static_cast<QWidget*>(_next), static_cast<QWidget*>(_volume)}) {
    row->addWidget(widget);
  }
  row->addWidget(_art);
  row->addLayout(lines, 1);
  for (QWidget* widget : {static_cast<QWidget*>(_elapsed), static_cast<QWidget*>(_position),
                          static_cast<QWidget*>(_remaining), static_cast<QWidget*>(_shuffle),
                          static_cast<QWidget*>(_repeat), static_cast<QWidget*>(_share)}) {
    row->addWidget(widget);
  }

  // A click has changed the play button's state already: the controller
  // flips its own and acts.
  connect(_play, &ThemedButton::clicked, this, [this]() { _controller->togglePlay(); });
  connect(_prev, &ThemedButton::clicked, this, [this]() { _controller->prev(); });
  connect(_next, &ThemedButton::clicked, this, [this]() { _controller->next(); });
  connect(_shuffle, &ThemedButton::clicked, this,
          [this](bool checked) { _controller->shufflePressed(checked); });
  connect(_repeat, &ThemedButton::clicked, this, [this]() { _controller->repeatClicked(); });
  connect(_share, &ThemedButton::clicked, this, &PlaybackWidgets::shareClicked);
  connect(_position, &ThemedSlider::valueChanged, this, [this](int value) {
    _controller->positionChange(value, kPositionMaximum);
  });
  connect(_volume, &ThemedSlider::valueChanged, this,
          [this](int value) { _controller->volumeChange(value); });

  _controller->setView(this);
  applyThemeNowAndOnChange(this, [this]() { applyTheme(); });
}

void PlaybackWidgets::applyTheme() {
  ThemeManager const& theme = ThemeManager::sharedManager();
  _title->setFont(boldFont(_title->font(), 12));
  _artistAlbum->setFont(boldFont(_artistAlbum->font(), 11));
  setTextColor(_title, lineColor());
  setTextColor(_artistAlbum, lineColor());
  for (QLabel* time : {_elapsed, _remaining}) {
    time->setFont(boldFont(time->font(), 10));
    setTextColor(time, theme.buttonContentColorLight());
  }
  QPalette art = _art->palette();
  art.setColor(QPalette::Window, Qt::transparent);
  _art->setPalette(art);
  _artistAlbum->setText(artistAlbumHtml(_lines));
  // The transport images follow the theme (the controller picks them).
  _controller->setDarkTheme(darkTheme());
}

PlaybackWidgets::~PlaybackWidgets() { _controller->setView(nullptr); }

QString PlaybackWidgets::artistAlbumHtml(NowPlayingLines const& lines) {
  QString const artist = QString::fromStdString(lines.artist).toHtmlEscaped();
  QString const album = QString::fromStdString(lines.album).toHtmlEscaped();
  // The album in the dimmer colour: grey 120 in the light theme, the text
  // colour at half strength in the dark one.
  QColor const artistColor = lineColor();
  QColor albumColor = ThemeManager::white(120);
  if (darkTheme()) {
    albumColor = ThemeManager::sharedManager().textColor();
    albumColor.setAlphaF(0.5);
  }
  auto css = [](QColor const& color) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 2);
  };
  return QStringLiteral("<b style=\"color:%1\">%2</b>&nbsp;&nbsp;<b style=\"color:%3\">%4</b>")
      .arg(css(artistColor), artist, css(albumColor), album);
}

void PlaybackWidgets::setPlayState(bool on) {
  QSignalBlocker const blocker(_play);
  _play->setChecked(on);
}

void PlaybackWidgets::setTransportImages(TransportImages const& images) {
  _play->setImageName(QString::fromStdString(images.play));
  _prev->setImageName(QString::fromStdString(images.prev));
  _next->setImageName(QString::fromStdString(images.next));
  _next->setXOffset(images.nextOffset);
}

void PlaybackWidgets::setTransportEnabled(bool enabled) {
  _prev->setEnabled(enabled);
  _next->setEnabled(enabled);
  _share->setEnabled(enabled);
}

void PlaybackWidgets::setPositionRatio(double ratio) {
  // Showing the player's position is no move of the user's, and waits
  // while the user holds the knob.
  QSignalBlocker const blocker(_position);
  _position->setValueFromProgram(static_cast<int>(ratio * kPositionMaximum + 0.5));
}

void PlaybackWidgets::setElapsed(std::string const& text) {
  _elapsed->setText(QString::fromStdString(text));
}

void PlaybackWidgets::setRemaining(std::string const& text) {
  _remaining->setText(QString::fromStdString(text));
}

void PlaybackWidgets::setShuffleState(bool on) {
  QSignalBlocker const blocker(_shuffle);
  _shuffle->setChecked(on);
}

void PlaybackWidgets::setRepeatState(int state) {
  // Repeating one song is the mixed state: on, with a small "1".
  _repeat->setDown(false);
  _repeat->setCheckable(true);
  _repeat->setMixed(state < 0);
  QSignalBlocker const blocker(_repeat);
  _repeat->setChecked(state != 0);
}

void PlaybackWidgets::setNowPlayingLines(NowPlayingLines const& lines) {
  _lines = lines;
  _title->setText(QString::fromStdString(lines.title));
  _artistAlbum->setText(artistAlbumHtml(lines));
}

void PlaybackWidgets::setAlbumArt(QImage const& image) {
  _art->setPixmap(QPixmap::fromImage(image));
}

int PlaybackWidgets::albumArtSize() const {
  qreal const ratio = devicePixelRatioF();
  return static_cast<int>(qMax(_art->width(), _art->height()) * ratio);
}

void PlaybackWidgets::setVolumeValue(int value) {
  QSignalBlocker const blocker(_volume);
  _volume->setValue(value);
}

}  // namespace Tulk
