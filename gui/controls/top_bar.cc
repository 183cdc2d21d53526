/*
 * Builds the bar's widgets, shows in them what a playback controller reports, and passes user
 * actions back to it, except the share click, which leaves as a signal. Vertical places are set
 * once and later shifted for full screen. Horizontal places are recomputed by resizeTopViews(),
 * which measures the widgets, runs layoutTopBar() and moves them. layoutBar() wraps that step and
 * places the search field first, because the rest is measured from it. Setters for checked states
 * and slider values block the widget's signals, so a shown value does not return as a user action.
 */
#include "gui/controls/top_bar.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTextDocumentFragment>

#include "core/contracts/settings_keys.h"
#include "gui/common/settings_observer.h"
#include "gui/controls/playback_controls_controller.h"
#include "gui/look/album_art_view.h"
#include "gui/look/device_pixel_image.h"
#include "gui/look/highlighting_text_field.h"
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

// Plain text by default, so a song title containing "<b>" shows literally. The artist/album line
// is switched to rich text afterwards and relies on escaping instead.
template <typename Label = QLabel>
Label* makeLabel(QWidget* parent, char const* name) {
  Label* const label = new Label(parent);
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

// The now-playing lines' colour: the theme's text colour, or a dark grey in
// the light theme.
QColor lineColor() {
  return ThemeManager::sharedManager().isDark() ? ThemeManager::sharedManager().textColor() : ThemeManager::white(63);
}

// A speaker icon at its own size (no scaling), sharp at the screen's ratio.
QPixmap speakerIcon(QString const& name, qreal ratio) {
  return QPixmap::fromImage(imageNamedForRatio(name, ratio));
}

// What the core theme gives when there is none.
constexpr double kDefaultSecondaryAlpha = 0.5;

constexpr int kButtonSize = 30;
constexpr int kSearchFieldWidth = 170;
// The search field ends this far before the left end of the share
// button's room.
constexpr int kSearchFieldRightMargin = 4;
constexpr int kShareButtonSize = 24;
constexpr int kTimeLabelWidth = 42;

// The volume control right after the next button of the standard layout.
int volumeHolderHomeX() { return 46 + 34 + 38 + kButtonSize + TopBarMetrics::kVolumeHolderGap; }

void moveBy(QWidget* widget, int dy) {
  if (widget) widget->move(widget->x(), widget->y() + dy);
}

// The width of the words a label shows (not the markup of a rich text), in
// the font of fontOf.
double textWidth(QLabel const* label, QLabel const* fontOf) {
  // Measuring the raw HTML would count its tags. Artist A and album B measure as four characters,
  // the two letters and the two spaces between them, not as the whole markup.
  QString text = label->text();
  if (label->textFormat() == Qt::RichText ||
      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
    text = QTextDocumentFragment::fromHtml(text).toPlainText();
  }
  return QFontMetricsF(fontOf->font()).horizontalAdvance(text);
}

}  // namespace

TopBar::TopBar(SettingsObserver* settings, QWidget* parent)
    : QWidget(parent), _settings(settings) {
  setObjectName(QStringLiteral("topBar"));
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
  _shuffle->setCorrected(true);
  _repeat->setCorrected(true);

  _position = new ThemedSlider(ThemedSlider::Position, Qt::Horizontal, this);
  _position->setObjectName(QStringLiteral("playbackPositionSlider"));
  _position->setRange(0, kPositionMaximum);
  // A click or a drag seeks once, where the button is released; the keys
  // and the wheel seek at each step.
  _position->setTracking(false);
  // The same limits as kMinimumSliderWidth and kMaximumSliderWidth in the layout. If they
  // differed, Qt would clamp the computed width and the slider would no longer end where the
  // remaining label starts.
  _position->setMinimumWidth(104);
  _position->setMaximumWidth(200);
  _volumeHolder = new QWidget(this);
  _volumeHolder->setObjectName(QStringLiteral("volumeHolder"));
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
  _artistAlbum->setTextFormat(Qt::RichText);
  _elapsed = makeLabel(this, "songElapsed");
  _remaining = makeLabel(this, "songRemaining");
  _art = new AlbumArtView(this);
  _art->setObjectName(QStringLiteral("albumArtImageWell"));
  _art->setMinimumSize(36, 36);

  connect(_share, &ThemedButton::clicked, this, &TopBar::shareClicked);

  // The theme callback needs every widget in place: applyTheme() touches the labels, the icons and
  // the art, then lays out the bar. placeDefaultTopItems() follows and fixes the sizes that the
  // layout reads, such as the next button's width.
  applyThemeNowAndOnChange(this, [this]() { applyTheme(); });
  placeDefaultTopItems();
  // Without settings neither callback is registered, so both controls stay shown and
  // applyShowShareButton() can use _settings without a null check.
  if (_settings) {
    _settings->observe(kShowVolumeKey, this, [this]() { applyShowVolume(); });
    _settings->observe(kShowShareButtonKey, this, [this]() { applyShowShareButton(); });
  }
}

// A controller that went first has cleared the QPointer; a living one is told to let go of the bar
// before the widgets are destroyed.
TopBar::~TopBar() {
  if (_controller) _controller->setView(nullptr);
}

// Call at most once: a second call would add a second set of connections, and each click would
// then be forwarded twice. The theme may have been applied while there was no controller, which is
// why the dark flag is handed over at the end.
void TopBar::setController(PlaybackControlsController* controller) {
  _controller = controller;
  // The connections end with the controller. A click has changed the play
  // button's state already: the controller flips its own and acts.
  connect(_play, &ThemedButton::clicked, controller, [controller]() { controller->togglePlay(); });
  connect(_prev, &ThemedButton::clicked, controller, [controller]() { controller->prev(); });
  connect(_next, &ThemedButton::clicked, controller, [controller]() { controller->next(); });
  connect(_shuffle, &ThemedButton::clicked, controller,
          [controller](bool checked) { controller->shufflePressed(checked); });
  connect(_repeat, &ThemedButton::clicked, controller, [controller]() { controller->repeatClicked(); });
  // A click on the playing song's lines or picture shows it in the table.
  auto const jump = [controller]() { controller->jumpToSong(); };
  connect(_title, &HighlightingTextField::clicked, controller, jump);
  connect(_artistAlbum, &HighlightingTextField::clicked, controller, jump);
  connect(_art, &AlbumArtView::clicked, controller, jump);
  connect(_position, &ThemedSlider::valueChanged, controller, [controller](int value) {
    controller->positionChange(value, kPositionMaximum);
  });
  connect(_volume, &ThemedSlider::valueChanged, controller,
          [controller](int value) { controller->volumeChange(value); });
  // The transport images follow the theme (the controller picks them).
  controller->setDarkTheme(_darkTheme);
}

// setParent() hides the widget, so show() has to follow. The field is placed before the relayout
// because resizeTopViews() reads the field's own x. Null only forgets the field; later layouts use
// the x it would have had.
void TopBar::setSearchField(QWidget* field) {
  _searchField = field;
  if (!field) return;
  field->setParent(this);
  placeSearchField();
  field->show();
  resizeTopViews();
}

void TopBar::setCoreTheme(boost::shared_ptr<Gui::ITheme> const& theme) {
  _coreTheme = theme;
  applyTheme();
}

// The fonts are set before layoutBar() because the text widths are measured with them, and
// _darkTheme because it decides the buttons' places. The artist/album line is rebuilt from _lines
// since its colours are written into the markup, where a palette change cannot reach them.
void TopBar::applyTheme() {
  ThemeManager const& theme = ThemeManager::sharedManager();
  _title->setFont(boldFont(QApplication::font(), 12));
  _artistAlbum->setFont(boldFont(QApplication::font(), 11));
  setTextColor(_title, lineColor());
  setTextColor(_artistAlbum, lineColor());
  QFont timeFont = boldFont(QApplication::font(), 10);
  if (_coreTheme) {
    bool known = false;
    QFont const font = Gui::toQFont(_coreTheme->timeTextStyle().font(), &known);
    if (known) timeFont = font;
  }
  for (QLabel* time : {_elapsed, _remaining}) {
    time->setFont(timeFont);
    setTextColor(time, theme.buttonContentColorLight());
  }
  QPalette art = _art->palette();
  art.setColor(QPalette::Window, Qt::transparent);
  _art->setPalette(art);
  QString const suffix = ThemeManager::sharedManager().isDark() ? QStringLiteral("-moderndark") : QString();
  _volumeIcon->setPixmap(speakerIcon(QStringLiteral("volume-zero") + suffix, devicePixelRatioF()));
  _volumeIconMax->setPixmap(speakerIcon(QStringLiteral("volume") + suffix, devicePixelRatioF()));
  _artistAlbum->setText(artistAlbumHtml(_lines));
  _darkTheme = theme.isDark();
  // The transport images follow the theme (the controller picks them).
  if (_controller) _controller->setDarkTheme(_darkTheme);
  // The lines' widths and the dark theme's places drive the layout.
  layoutBar();
}

QString TopBar::artistAlbumHtml(NowPlayingLines const& lines) const {
  double alpha = kDefaultSecondaryAlpha;
  if (_coreTheme) {
    Gui::Color const secondary = _coreTheme->secondaryTextStyle().color();
    // An invalid colour leaves the default of 0.5. The value matters only in the dark theme; the
    // light one uses a fixed grey.
    if (secondary.isValid()) alpha = secondary.alpha();
  }
  return artistAlbumHtml(lines, alpha);
}

QString TopBar::artistAlbumHtml(NowPlayingLines const& lines, double secondaryAlpha) {
  QString const artist = QString::fromStdString(lines.artist).toHtmlEscaped();
  QString const album = QString::fromStdString(lines.album).toHtmlEscaped();
  // The album in the dimmer colour: grey 120 in the light theme, the text
  // colour at the core theme's secondary alpha in the dark one.
  QColor const artistColor = lineColor();
  QColor albumColor = ThemeManager::white(120);
  if (ThemeManager::sharedManager().isDark()) {
    albumColor = ThemeManager::sharedManager().textColor();
    albumColor.setAlphaF(static_cast<float>(secondaryAlpha));
  }
  // Writes the alpha as a fraction with two decimals: an opaque grey of 120 becomes
  // rgba(120,120,120,1.00).
  auto css = [](QColor const& color) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 2);
  };
  // One arg() call with four strings fills the places in a single pass. Chained calls would scan
  // inserted text again, so an artist named "%4" would be replaced by the album.
  return QStringLiteral("<b style=\"color:%1\">%2</b>&nbsp;&nbsp;<b style=\"color:%3\">%4</b>")
      .arg(css(artistColor), artist, css(albumColor), album);
}

void TopBar::setPlayState(bool on) {
  QSignalBlocker const blocker(_play);
  _play->setChecked(on);
}

void TopBar::setTransportImages(TransportImages const& images) {
  _play->setImageName(QString::fromStdString(images.play));
  _prev->setImageName(QString::fromStdString(images.prev));
  _next->setImageName(QString::fromStdString(images.next));
  _next->setXOffset(images.nextOffset);
}

void TopBar::setTransportEnabled(bool enabled) {
  _prev->setEnabled(enabled);
  _next->setEnabled(enabled);
  _share->setEnabled(enabled);
}

void TopBar::setPositionRatio(double ratio) {
  // Showing the player's position is no move of the user's, and waits
  // while the user holds the knob.
  QSignalBlocker const blocker(_position);
  // Adding 0.5 before the cast rounds to the nearest step for ratios from 0 up: 0.2506 gives 251.1
  // and so 251, and 1 gives the maximum, 1000.
  _position->setValueFromProgram(static_cast<int>(ratio * kPositionMaximum + 0.5));
}

void TopBar::setElapsed(std::string const& text) {
  _elapsed->setText(QString::fromStdString(text));
}

void TopBar::setLoading(bool loading) {
  QString const tip = loading ? tr("Loading the song…") : QString();
  _elapsed->setToolTip(tip);
  _play->setToolTip(tip);
  // Nothing to seek in before the song is there.
  _position->setEnabled(!loading);
}

void TopBar::setRemaining(std::string const& text) {
  _remaining->setText(QString::fromStdString(text));
}

void TopBar::setShuffleState(bool on) {
  QSignalBlocker const blocker(_shuffle);
  _shuffle->setChecked(on);
}

void TopBar::setRepeatState(int state) {
  // Repeating one song is the mixed state: on, with a small "1".
  _repeat->setDown(false);
  // setChecked() does nothing on a button that is not checkable, and the constructor leaves this
  // one so. A negative state gives mixed and checked, 0 unchecked, a positive one checked without
  // the mix.
  _repeat->setCheckable(true);
  _repeat->setMixed(state < 0);
  QSignalBlocker const blocker(_repeat);
  _repeat->setChecked(state != 0);
}

void TopBar::setNowPlayingLines(NowPlayingLines const& lines) {
  // Kept so that applyTheme() can rebuild the markup in new colours without asking the controller.
  _lines = lines;
  _title->setText(QString::fromStdString(lines.title));
  _artistAlbum->setText(artistAlbumHtml(lines));
  // The widths of the two lines drive the layout.
  resizeTopViews();
}

void TopBar::setAlbumArt(QImage const& image) { _art->setImage(image); }

// The longer side in device pixels, rounded down: a well of 37 by 36 at ratio 1.5 gives 55.
int TopBar::albumArtSize() const {
  qreal const ratio = devicePixelRatioF();
  return static_cast<int>(qMax(_art->width(), _art->height()) * ratio);
}

void TopBar::setVolumeValue(int value) {
  // Unblocked, valueChanged would send the controller's own volume back to it through
  // volumeChange().
  QSignalBlocker const blocker(_volume);
  _volume->setValue(value);
}

void TopBar::resizeEvent(QResizeEvent* event) {
  // A change of height alone matters too, as the share button's y is derived from it.
  QWidget::resizeEvent(event);
  layoutBar();
}

// The places the computed layout leaves alone: sizes, vertical places, the
// volume control after the next button, the search field at the right.
void TopBar::placeDefaultTopItems() {
  // The y values here are absolute, so the shift is added from the flag, while shiftTopItems()
  // moves by a difference. The buttons and texts keep their x until layoutBar() sets it at the
  // end.
  int const shift = _fullscreened ? TopBarMetrics::kFullScreenShift : 0;
  for (QWidget* button : {_prev, _play, _next}) {
    button->resize(kButtonSize, kButtonSize);
    button->move(button->x(), 3 + shift);
  }
  _title->resize(_title->width(), 16);
  _title->move(_title->x(), 2 + shift);
  _artistAlbum->resize(_artistAlbum->width(), 16);
  _artistAlbum->move(_artistAlbum->x(), 19 + shift);
  for (QLabel* label : {_elapsed, _remaining}) {
    label->resize(kTimeLabelWidth, 16);
    label->move(label->x(), 10 + shift);
  }
  _position->resize(_position->width(), 20);
  _position->move(_position->x(), 8 + shift);
  // Tall enough for the light theme's big knob, on the same middle line.
  QSize const holder = _volumeHolder->sizeHint().expandedTo(_volumeHolder->minimumSize());
  _volumeHolder->setGeometry(volumeHolderHomeX(), 2 + shift, std::max(90, holder.width()),
                             std::max(30, holder.height()));
  _share->resize(kShareButtonSize, kShareButtonSize);
  placeSearchField();
  layoutBar();
}

SharePlaces TopBar::shareRoom() const {
  // containerX stays 0, so containerWidth is also the x where the share button's room starts. A
  // bar 1000 wide gives 937 with the button shown and 1000 with it hidden.
  ShareInputs share;
  share.windowWidth = width();
  share.containerY = 0;
  share.containerHeight = height();
  share.buttonWidth = _share->width();
  share.buttonHeight = _share->height();
  share.showShare = _showShareButton;
  share.darkTheme = _darkTheme;
  return layoutShareButton(share);
}

int TopBar::searchFieldX() const {
  // With the room starting at 937 the field sits at 937 - 170 - 4 = 763; with the share button
  // hidden it moves to 826.
  return int(shareRoom().containerWidth) - kSearchFieldWidth - kSearchFieldRightMargin;
}

void TopBar::placeSearchField() {
  if (!_searchField) return;
  int const shift = _fullscreened ? TopBarMetrics::kFullScreenShift : 0;
  // A field handed over during full screen starts at y 10 instead of 6, so the later shift back by
  // 4 returns it to 6.
  _searchField->setGeometry(searchFieldX(), 6 + shift, kSearchFieldWidth, 24);
}

void TopBar::layoutBar() {
  SharePlaces const room = shareRoom();
  _share->move(int(room.buttonX), int(room.buttonY));
  if (_searchField) _searchField->move(searchFieldX(), _searchField->y());
  resizeTopViews();
}

bool TopBar::showVolume() const { return _settings ? _settings->boolForKey(kShowVolumeKey) : true; }

void TopBar::applyShowVolume() {
  _volumeHolder->setVisible(showVolume());
  resizeTopViews();
}

void TopBar::applyShowShareButton() {
  _showShareButton = _settings->boolForKey(kShowShareButtonKey);
  _share->setVisible(_showShareButton);
  // Hidden, the button leaves its room to the rest of the bar.
  layoutBar();
}

void TopBar::resizeTopViews() {
  TopBarInputs in;
  in.darkTheme = _darkTheme;
  in.fullscreened = _fullscreened;
  // Taken from the setting and not from isVisible(), which is also false while the window itself
  // has not been shown.
  in.showVolume = showVolume();
  in.titleTextWidth = textWidth(_title, _title);
  in.artistTextWidth = textWidth(_artistAlbum, _title);
  // The home place, not the current one. In the dark theme the layout pushes the holder from 156
  // to 171, and feeding 171 back would keep it there after a return to the light theme.
  in.volumeHolderX = volumeHolderHomeX();
  in.volumeHolderWidth = _volumeHolder->width();
  in.nextButtonWidth = _next->width();
  in.searchFieldX = _searchField ? _searchField->x() : searchFieldX();
  in.elapsedWidth = _elapsed->width();
  TopBarPlaces const out = layoutTopBar(in);
  _prev->move(int(out.previousX), _prev->y());
  _play->move(int(out.playX), _play->y());
  _next->move(int(out.nextX), _next->y());
  _volumeHolder->move(int(out.volumeHolderX), _volumeHolder->y());
  // In a narrow bar the layout's text width can be negative, and the lines then get zero width.
  // From here on the local name hides the textWidth() helper.
  int const textWidth = std::max(0, int(out.textWidth));
  _title->setGeometry(int(out.titleX), _title->y(), textWidth, _title->height());
  _artistAlbum->setGeometry(int(out.artistX), _artistAlbum->y(), textWidth, _artistAlbum->height());
  _elapsed->move(int(out.elapsedX), _elapsed->y());
  _position->setGeometry(int(out.sliderX), _position->y(), int(out.sliderWidth), _position->height());
  _remaining->move(int(out.remainingX), _remaining->y());
}

void TopBar::enterFullScreenLayout() {
  // The flag lets the relative shift happen once: two enters move the widgets down by 4, not 8,
  // and one exit brings them back. The horizontal layout runs either way, since full screen starts
  // the light theme's buttons at 61 instead of 46.
  if (!_fullscreened) {
    _fullscreened = true;
    shiftTopItems(TopBarMetrics::kFullScreenShift);
  }
  resizeTopViews();
}

void TopBar::exitFullScreenLayout() {
  if (_fullscreened) {
    _fullscreened = false;
    shiftTopItems(-TopBarMetrics::kFullScreenShift);
  }
  resizeTopViews();
}

void TopBar::shiftTopItems(int dy) {
  // The share button is left out because layoutBar() derives its y from the bar's height. The
  // shuffle and repeat buttons and the art are not laid out by the bar at all.
  for (QWidget* item : {static_cast<QWidget*>(_prev), static_cast<QWidget*>(_play),
                        static_cast<QWidget*>(_next), static_cast<QWidget*>(_title),
                        static_cast<QWidget*>(_artistAlbum), static_cast<QWidget*>(_elapsed),
                        static_cast<QWidget*>(_position), static_cast<QWidget*>(_remaining),
                        _volumeHolder, _searchField.data()}) {
    moveBy(item, dy);
  }
}

}  // namespace Tulk
