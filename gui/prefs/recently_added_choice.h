// The general pane's choice of what the Recently Added list holds: the
// songs added in the last "ShowLastDaysCount" days, or the last
// "ShowLastItemsCount" songs added ("ShowLastItems" picks which). Each
// control writes its key at once; a number is written when its field is
// left or Return is pressed. A number outside its range, or no number, is
// refused: the line under the choice says why and the field shows the
// stored number again.
//
// The controls show the stored values, whoever wrote them, with their
// signals blocked: showing a value writes nothing.
//
// Thread safety: GUI thread only.
#ifndef TULK_GUI_PREFS_RECENTLY_ADDED_CHOICE_H_
#define TULK_GUI_PREFS_RECENTLY_ADDED_CHOICE_H_

#include <optional>
#include <string>

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace Tulk {

class SettingsObserver;

// The whole number a field holds when it lies within [minimum, maximum]
// (spaces around it allowed); none otherwise.
std::optional<long> wholeNumberInRange(QString const& text, long minimum, long maximum);

class RecentlyAddedChoice : public QWidget {
  Q_OBJECT

 public:
  static constexpr long kMinimumDays = 1;
  static constexpr long kMaximumDays = 3650;
  static constexpr long kMinimumSongs = 1;
  static constexpr long kMaximumSongs = 50000;

  // settings outlives the widget.
  explicit RecentlyAddedChoice(SettingsObserver& settings, QWidget* parent = nullptr);

  QRadioButton* byDays() const { return _byDays; }
  QRadioButton* bySongs() const { return _bySongs; }
  QLineEdit* daysField() const { return _days; }
  QLineEdit* songsField() const { return _songs; }
  // Why the last number was refused; empty once a number was taken.
  QLabel* message() const { return _message; }

 private:
  void bindField(QLineEdit* field, std::string const& key, long minimum, long maximum,
                 QString const& refusal);
  void showStored(QLineEdit* field, std::string const& key);

  SettingsObserver& _settings;
  QRadioButton* _byDays;
  QRadioButton* _bySongs;
  QLineEdit* _days;
  QLineEdit* _songs;
  QLabel* _message;
};

}  // namespace Tulk

#endif  // TULK_GUI_PREFS_RECENTLY_ADDED_CHOICE_H_
