/*
 * Builds the playback widgets in one row, connects the user's actions to the controller, and
 * provides the setters through which the controller shows its state. A click or slider move goes
 * out to the controller, and what comes back through a setter is applied with the widget's signals
 * blocked wherever a change could look like the user's. The constructor creates every widget
 * before it hands itself to the controller, and the destructor withdraws that pointer, so the
 * controller must outlive this object. The current song's lines are kept because their colours are
 * written into the rich text, which applyTheme has to rebuild.
 */
#include "gui/controls/playback_widgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "gui/controls/playback_controls_controller.h"
#include "gui/look/album_art_view.h"
#include "gui/look/highlighting_text_field.h"
#include "gui/look/image_tinting.h"
#include "gui/look/painters.h"
#include "gui/look/theme_manager.h"
#include "gui/look/theme_change.h"
#include "gui/look/themed_button.h"
#include "gui/look/themed_slider.h"
#include "core/app/i_theme.h"

namespace Tulk {
namespace {

ThemedButton* makeButton(QWidget* parent, char const* name, char const* image,
                         ThemedButton::Shape shape = ThemedButton::Round) {
  ThemedButton* const button = new ThemedButton(shape, parent);
  button->setObjectName(QLatin1String(name));
  button->setImageName(QLatin1String(image));
  return button;
}

// The label belongs to parent. Label may be a QLabel subclass, so the clickable song lines get the
// same setup as the time labels and speaker icons.
template <typename Label = QLabel>
Label* makeLabel(QWidget* parent, char const* name) {
  Label* const label = new Label(parent);
  label->setObjectName(QLatin1String(name));
  label->setAlignment(Qt::AlignCenter);
  // QLabel's default format guesses whether a text is markup; with plain text a title such as
  // "<b>" shows as written.
  label->setTextFormat(Qt::PlainText);
  label->setMinimumWidth(0);
  return label;
}

void setTextColor(QLabel* label, QColor const& color) {
  // Works on a copy and changes one role, so the label keeps its other palette colours.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
}

QFont boldFont(QFont font, double points) {
  font.setBold(true);
  font.setPointSizeF(points);
  return font;
}

// The now-playing lines' colour: the theme's text colour, or a dark grey in
// the light theme.
QColor lineColor() {
  return ThemeManager::sharedManager().isDark() ? ThemeManager::sharedManager().textColor() : ThemeManager::white(63);
}

// A speaker icon at its own size (no scaling), sharp at the screen's ratio.
QPixmap speakerIcon(QString const& name, qreal ratio) {
  // The first load only tells the icon's logical size. A 10 by 12 icon at ratio 2 is then loaded
  // at 20 by 24 pixels.
  QImage const plain = imageNamed(name);
  QImage image = imageNamed(name, (QSizeF(plain.size()) * ratio).toSize());
  // Makes Qt paint the larger image at its logical size; without it the icon would appear ratio
  // times too big.
  image.setDevicePixelRatio(ratio);
  return QPixmap::fromImage(image);
}

// What the core theme gives when there is none.
constexpr double kDefaultSecondaryAlpha = 0.5;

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
  // Unlike play and shuffle, this button is not made checkable here; setRepeatState does that when
  // it is first called.
  _repeat = makeButton(this, "repeatButton", "repeatsmall", ThemedButton::Rect);
  _repeat->setToolTip(tr("Repeat"));
  _share = makeButton(this, "shareButton", "share", ThemedButton::Rect);
  _share->setSystemSupplied(true);
  _share->setToolTip(tr("Share"));
  _shuffle->setCorrected(true);
  _repeat->setCorrected(true);

  _position = new ThemedSlider(ThemedSlider::Position, Qt::Horizontal, this);
  _position->setObjectName(QStringLiteral("playbackPositionSlider"));
  _position->setRange(0, kPositionMaximum);
  // A click or a drag seeks once, where the button is released; the keys
  // and the wheel seek at each step.
  _position->setTracking(false);
  _position->setMinimumWidth(104);
  _position->setMaximumWidth(200);
  _volumeHolder = new QWidget(this);
  _volumeHolder->setObjectName(QStringLiteral("volumeHolder"));
  // The slider and both icons are children of the holder, so whoever places the holder moves all
  // three together.
  _volume = new ThemedSlider(ThemedSlider::Volume, Qt::Horizontal, _volumeHolder);
  _volume->setObjectName(QStringLiteral("volumeSlider"));
  _volume->setRange(0, 100);
  _volume->setFixedWidth(70);
  _volumeIcon = makeLabel(_volumeHolder, "volumeIcon");
  _volumeIconMax = makeLabel(_volumeHolder, "volumeIconMax");
  QHBoxLayout* const volume = new QHBoxLayout(_volumeHolder);
  volume->setContentsMargins(0, 0, 0, 0);
  volume->setSpacing(2);
  volume->addWidget(_volumeIcon);
  volume->addWidget(_volume);
  volume->addWidget(_volumeIconMax);
  _volumeHolder->setFixedHeight(ThemedSlider::kVolumeHeight);

  _title = makeLabel<HighlightingTextField>(this, "songTitle");
  _artistAlbum = makeLabel<HighlightingTextField>(this, "songAlbumArtist");
  // Replaces the plain text format set by makeLabel, since this line carries two colours. Whatever
  // goes into it must be escaped, as artistAlbumHtml does.
  _artistAlbum->setTextFormat(Qt::RichText);
  _elapsed = makeLabel(this, "songElapsed");
  _remaining = makeLabel(this, "songRemaining");
  _art = new AlbumArtView(this);
  _art->setObjectName(QStringLiteral("albumArtImageWell"));
  _art->setMinimumSize(36, 36);

  QVBoxLayout* const lines = new QVBoxLayout;
  lines->setSpacing(0);
  lines->addWidget(_title);
  lines->addWidget(_artistAlbum);
  QHBoxLayout* const row = new QHBoxLayout(this);
  row->setContentsMargins(4, 0, 4, 0);
  for (QWidget* widget : {static_cast<QWidget*>(_prev), static_cast<QWidget*>(_play),
                          static_cast<QWidget*>(_next), _volumeHolder}) {
    row->addWidget(widget);
  }
  row->addWidget(_art);
  // The stretch of 1 gives spare width to the two text lines before the other widgets, which are
  // added without a stretch.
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
  // The button has toggled itself by the time clicked is emitted, so checked is the new state.
  connect(_shuffle, &ThemedButton::clicked, this,
          [this](bool checked) { _controller->shufflePressed(checked); });
  connect(_repeat, &ThemedButton::clicked, this, [this]() { _controller->repeatClicked(); });
  // Sharing does not go to the controller: the click is passed on as this widget's own signal.
  connect(_share, &ThemedButton::clicked, this, &PlaybackWidgets::shareClicked);
  // A click on the playing song's lines or picture shows it in the table.
  connect(_title, &HighlightingTextField::clicked, this, [this]() { _controller->jumpToSong(); });
  connect(_artistAlbum, &HighlightingTextField::clicked, this, [this]() { _controller->jumpToSong(); });
  connect(_art, &AlbumArtView::clicked, this, [this]() { _controller->jumpToSong(); });
  // valueChanged is also emitted when the program sets a value, which is why the setters for both
  // sliders block signals first.
  connect(_position, &ThemedSlider::valueChanged, this, [this](int value) {
    _controller->positionChange(value, kPositionMaximum);
  });
  connect(_volume, &ThemedSlider::valueChanged, this,
          [this](int value) { _controller->volumeChange(value); });

  // Must follow the creation of all widgets, because the setters use these pointers unchecked and
  // the members have no initial values. It also precedes the theme, since applyTheme calls back
  // into the controller.
  _controller->setView(this);
  applyThemeNowAndOnChange(this, [this]() { applyTheme(); });
}

// The theme may be null, which brings back the default time font and album alpha. The shared
// pointer keeps the theme alive for later runs of applyTheme.
void PlaybackWidgets::setCoreTheme(boost::shared_ptr<Gui::ITheme> const& theme) {
  _coreTheme = theme;
  applyTheme();
}

// Can run any number of times: it reads the current theme afresh and sets each property outright,
// adding nothing to an earlier run.
void PlaybackWidgets::applyTheme() {
  ThemeManager const& theme = ThemeManager::sharedManager();
  _title->setFont(boldFont(QApplication::font(), 12));
  _artistAlbum->setFont(boldFont(QApplication::font(), 11));
  setTextColor(_title, lineColor());
  setTextColor(_artistAlbum, lineColor());
  QFont timeFont = boldFont(QApplication::font(), 10);
  if (_coreTheme) {
    bool known = false;
    QFont const font = Gui::toQFont(_coreTheme->timeTextStyle().font(), &known);
    // A core theme whose font cannot be resolved leaves the bold 10-point default in place.
    if (known) timeFont = font;
  }
  for (QLabel* time : {_elapsed, _remaining}) {
    time->setFont(timeFont);
    setTextColor(time, theme.buttonContentColorLight());
  }
  QPalette art = _art->palette();
  art.setColor(QPalette::Window, Qt::transparent);
  _art->setPalette(art);
  // In the dark theme the small icon is "volume-zero-moderndark", in the light one plain
  // "volume-zero".
  QString const suffix = ThemeManager::sharedManager().isDark() ? QStringLiteral("-moderndark") : QString();
  _volumeIcon->setPixmap(speakerIcon(QStringLiteral("volume-zero") + suffix, devicePixelRatioF()));
  _volumeIconMax->setPixmap(speakerIcon(QStringLiteral("volume") + suffix, devicePixelRatioF()));
  // A new palette cannot recolour this label, because the colours sit in its HTML. The text is
  // made again from the stored lines.
  _artistAlbum->setText(artistAlbumHtml(_lines));
  emit nowPlayingLinesChanged();
  // The transport images follow the theme (the controller picks them).
  _controller->setDarkTheme(ThemeManager::sharedManager().isDark());
}

// The controller holds a plain pointer to this view and would otherwise call into a destroyed
// widget.
PlaybackWidgets::~PlaybackWidgets() { _controller->setView(nullptr); }

// Chooses the album's alpha and leaves the rest to the static overload. An invalid secondary
// colour counts as none, so the alpha stays 0.5.
QString PlaybackWidgets::artistAlbumHtml(NowPlayingLines const& lines) const {
  double alpha = kDefaultSecondaryAlpha;
  if (_coreTheme) {
    Gui::Color const secondary = _coreTheme->secondaryTextStyle().color();
    if (secondary.isValid()) alpha = secondary.alpha();
  }
  return artistAlbumHtml(lines, alpha);
}

QString PlaybackWidgets::artistAlbumHtml(NowPlayingLines const& lines, double secondaryAlpha) {
  // Names go into rich text, so "A&B" has to become "A&amp;B" and a "<" must not open a tag.
  QString const artist = QString::fromStdString(lines.artist).toHtmlEscaped();
  QString const album = QString::fromStdString(lines.album).toHtmlEscaped();
  // The album in the dimmer colour: grey 120 in the light theme, the text
  // colour at the core theme's secondary alpha in the dark one.
  QColor const artistColor = lineColor();
  QColor albumColor = ThemeManager::white(120);
  // Only the dark theme uses secondaryAlpha; in the light one the album stays opaque grey.
  if (ThemeManager::sharedManager().isDark()) {
    albumColor = ThemeManager::sharedManager().textColor();
    albumColor.setAlphaF(static_cast<float>(secondaryAlpha));
  }
  // Half-transparent white gives "rgba(255,255,255,0.50)". The decimal sign is a point in every
  // locale, as CSS needs.
  auto css = [](QColor const& color) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 2);
  };
  // All four values go into one arg call, which replaces in a single pass. With chained calls, a
  // "%4" inside an artist's name would be taken for a placeholder. The spaces are non-breaking
  // because HTML merges ordinary ones.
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

// The play button is left out on purpose of this switch: its enabled state does not change here.
void PlaybackWidgets::setTransportEnabled(bool enabled) {
  _prev->setEnabled(enabled);
  _next->setEnabled(enabled);
  _share->setEnabled(enabled);
}

void PlaybackWidgets::setPositionRatio(double ratio) {
  // Showing the player's position is no move of the user's, and waits
  // while the user holds the knob.
  QSignalBlocker const blocker(_position);
  // Adding 0.5 before the cast rounds to the nearest step: 0.2507 gives 250.7, then 251.2, and so
  // step 251.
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

// Zero is off, a positive state is on, and a negative one is on and mixed. So -1 sets both the
// mixed and the checked flag.
void PlaybackWidgets::setRepeatState(int state) {
  // Repeating one song is the mixed state: on, with a small "1".
  _repeat->setDown(false);
  // Has to come before setChecked, which Qt ignores on a button that is not checkable.
  _repeat->setCheckable(true);
  _repeat->setMixed(state < 0);
  QSignalBlocker const blocker(_repeat);
  _repeat->setChecked(state != 0);
}

void PlaybackWidgets::setNowPlayingLines(NowPlayingLines const& lines) {
  // Stored for applyTheme, which rebuilds the second line when colours change without a new song.
  _lines = lines;
  _title->setText(QString::fromStdString(lines.title));
  _artistAlbum->setText(artistAlbumHtml(lines));
  // Emitted after both texts are set, so a listener that measures the labels sees the new widths.
  emit nowPlayingLinesChanged();
}

void PlaybackWidgets::setAlbumArt(QImage const& image) { _art->setImage(image); }

// The longer side in device pixels, with any fraction cut off: a 36 by 40 well at ratio 2 gives
// 80.
int PlaybackWidgets::albumArtSize() const {
  qreal const ratio = devicePixelRatioF();
  return static_cast<int>(qMax(_art->width(), _art->height()) * ratio);
}

void PlaybackWidgets::setVolumeValue(int value) {
  // Without the blocker, showing the controller's volume would send it straight back through
  // volumeChange.
  QSignalBlocker const blocker(_volume);
  _volume->setValue(value);
}

}  // namespace Tulk
