#pragma once
// The date editor of every window and dialog: a QDateEdit showing
// "dd.MM.yyyy" with a calendar pop-up, that takes a date typed the way
// Serbian users write it. Digits and separators (".", ",", "/", "-") typed
// into it are collected and read as a whole, from the section the cursor is
// in: "15.03.2023", "5.3.2023", "15.3.23" (the year's last two digits mean
// 20yy) and digits only "15032023" or "150323" all give exactly that date; a
// section left out keeps what the editor showed. The typed date is taken
// when its year has four digits, on Enter, Tab or any other key, on a click
// or a wheel turn, and when the focus leaves. A date that does not exist, or
// text that is no date, is refused: the editor goes back to the date it
// showed and MSG says so with the text as typed; no date is ever put in its
// place silently. Backspace takes back the last key; Esc drops the typing.
//
// An editor may also hold no date (isEmpty): it then shows a blank, and its
// calendar opens on today's month.
#include <QDate>
#include <QDateEdit>
#include <QString>

class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace korvan {

class DateEdit : public QDateEdit {
  Q_OBJECT

 public:
  explicit DateEdit(QWidget* parent = nullptr);

  // No date: the lowest date, shown as a blank.
  void setEmpty();
  bool isEmpty() const;

  // Takes what was typed and not yet taken. True when nothing was pending or
  // the typed date was taken; false after the refusal's message.
  bool commitTyped();
  // True while typed keys wait to be taken.
  bool typing() const { return typing_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void showTyped();
  void stopTyping();  // drops the typed keys and shows the date again

  bool typing_ = false;
  bool taking_ = false;     // a date being set by commitTyped
  bool justTaken_ = false;  // the last key completed a date
  int startSection_ = 0;  // 0 day, 1 month, 2 year: where the typing began
  QString prefix_;        // the shown sections before it
  QString typed_;
};

}  // namespace korvan
