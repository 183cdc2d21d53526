/*
 * Joins two radio buttons, each with a number field, to the settings in both directions. An
 * observer on each key paints the stored value into its control with signals blocked; a click or a
 * finished edit goes the other way, into the settings. The widget keeps no copy of the values:
 * after an edit, taken or refused, the field is filled again from the settings and not from the
 * typed text.
 */
#include "gui/prefs/recently_added_choice.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>

#include "core/contracts/settings_keys.h"
#include "gui/common/settings_observer.h"

namespace Tulk {

// Text that is no number, a number too large for long and one outside the range all end as
// nullopt. With 1 to 3650, " 30 " gives 30, while "", "2.5", "0" and "3651" give none.
std::optional<long> wholeNumberInRange(QString const& text, long minimum, long maximum) {
  bool ok = false;
  long const value = text.trimmed().toLong(&ok);
  if (!ok || value < minimum || value > maximum) return std::nullopt;
  return value;
}

RecentlyAddedChoice::RecentlyAddedChoice(SettingsObserver& settings, QWidget* parent)
    : QWidget(parent),
      _settings(settings),
      _byDays(new QRadioButton(tr("The songs added in the last"), this)),
      _bySongs(new QRadioButton(tr("The last"), this)),
      _days(new QLineEdit(this)),
      _songs(new QLineEdit(this)),
      _message(new QLabel(this)) {
  setObjectName(QStringLiteral("recentlyAddedChoice"));
  _byDays->setObjectName(QStringLiteral("recentlyAddedByDays"));
  _bySongs->setObjectName(QStringLiteral("recentlyAddedBySongs"));
  _days->setObjectName(QString::fromLatin1(kShowLastDaysCountKey));
  _songs->setObjectName(QString::fromLatin1(kShowLastItemsCountKey));
  _message->setObjectName(QStringLiteral("recentlyAddedMessage"));
  _message->setWordWrap(true);

  QGridLayout* const grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(new QLabel(tr("Recently Added shows:"), this), 0, 0, 1, 3);
  grid->addWidget(_byDays, 1, 0);
  grid->addWidget(_days, 1, 1);
  grid->addWidget(new QLabel(tr("days"), this), 1, 2);
  grid->addWidget(_bySongs, 2, 0);
  grid->addWidget(_songs, 2, 1);
  grid->addWidget(new QLabel(tr("songs added"), this), 2, 2);
  grid->addWidget(_message, 3, 0, 1, 3);
  // Spare width goes to the last column, so each field stays beside its label.
  grid->setColumnStretch(2, 1);
  // Wide enough for the largest number taken, no wider.
  int const fieldWidth = QFontMetrics(_days->font()).horizontalAdvance(QStringLiteral("000000")) +
                         _days->textMargins().left() + _days->textMargins().right() + 16;
  _days->setFixedWidth(fieldWidth);
  _songs->setFixedWidth(fieldWidth);

  // The group is exclusive: checking one button unchecks the other, so the observer below only has
  // to check the right one.
  QButtonGroup* const group = new QButtonGroup(this);
  group->addButton(_byDays);
  group->addButton(_bySongs);
  QPointer<QRadioButton> const bySongs(_bySongs);
  QPointer<QRadioButton> const byDays(_byDays);
  _settings.observe(kShowLastItemsKey, this, [this, bySongs, byDays] {
    if (!bySongs || !byDays) return;
    bool const songs = _settings.boolForKey(kShowLastItemsKey);
    // Both are blocked, since checking one button also changes the other.
    QSignalBlocker const blockSongs(bySongs.data());
    QSignalBlocker const blockDays(byDays.data());
    (songs ? bySongs : byDays)->setChecked(true);
  });
  // Clicks only: a choice shown from the settings is no edit.
  connect(_byDays, &QRadioButton::clicked, this, [this] {
    // A click on the button already chosen writes nothing.
    if (_settings.boolForKey(kShowLastItemsKey)) _settings.setBool(kShowLastItemsKey, false);
  });
  connect(_bySongs, &QRadioButton::clicked, this, [this] {
    if (!_settings.boolForKey(kShowLastItemsKey)) _settings.setBool(kShowLastItemsKey, true);
  });

  // The limits that check the number also fill the refusal text, so the two agree.
  bindField(_days, kShowLastDaysCountKey, kMinimumDays, kMaximumDays,
            tr("The number of days is a whole number from %1 to %2.")
                .arg(kMinimumDays)
                .arg(kMaximumDays));
  bindField(_songs, kShowLastItemsCountKey, kMinimumSongs, kMaximumSongs,
            tr("The number of songs is a whole number from %1 to %2.")
                .arg(kMinimumSongs)
                .arg(kMaximumSongs));
}

// The handlers run long after this call has returned, so they capture key, limits and refusal by
// value.
void RecentlyAddedChoice::bindField(QLineEdit* field, std::string const& key, long minimum,
                                    long maximum, QString const& refusal) {
  QPointer<QLineEdit> const guarded(field);
  _settings.observe(key, field, [this, guarded, key] {
    if (guarded) showStored(guarded, key);
  });
  connect(field, &QLineEdit::editingFinished, this,
          [this, guarded, key, minimum, maximum, refusal] {
            if (!guarded) return;
            std::optional<long> const number =
                wholeNumberInRange(guarded->text(), minimum, maximum);
            if (!number) {
              _message->setText(refusal);
              showStored(guarded, key);
              return;
            }
            // Both fields share this one line, so a good number in either clears a refusal left by
            // the other.
            _message->clear();
            if (_settings.integerForKey(key) != *number) _settings.setIntegerForKey(key, *number);
            // Needed even when nothing was written: with 30 stored, "030" equals the stored
            // number, and only this call turns the text back into "30".
            showStored(guarded, key);
          });
}

// The range is checked for typed numbers only; a stored number is shown as it is.
void RecentlyAddedChoice::showStored(QLineEdit* field, std::string const& key) {
  QSignalBlocker const blocker(field);
  field->setText(QString::number(_settings.integerForKey(key)));
}

}  // namespace Tulk
