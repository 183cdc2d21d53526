// The song table with what belongs to it on screen: the table view, the
// message over an empty list (a child of the table, as wide as it, kept
// centred when the table is resized) and the song count under it.
//
// GUI thread only.
#ifndef TULK_GUI_TABLE_SONG_TABLE_PANE_H_
#define TULK_GUI_TABLE_SONG_TABLE_PANE_H_

#include <QWidget>

class QLabel;

namespace Tulk {

class BigMessageView;
class SongTableView;

class SongTablePane : public QWidget {
  Q_OBJECT

 public:
  explicit SongTablePane(QWidget* parent = nullptr);

  SongTableView* table() const { return _table; }
  BigMessageView* bigMessage() const { return _bigMessage; }
  QLabel* countLabel() const { return _countLabel; }

  // Gives the message the table's width, keeping its height and top.
  void centerBigMessage();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  SongTableView* _table;
  BigMessageView* _bigMessage;
  QLabel* _countLabel;
};

}  // namespace Tulk

#endif  // TULK_GUI_TABLE_SONG_TABLE_PANE_H_
