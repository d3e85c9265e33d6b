#pragma once
// The date editor of every window and dialog: a QDateEdit showing
// "dd.MM.yyyy" with a calendar pop-up, that takes a date typed the way
// Serbian users write it. Digits and separators (".", ",", "/", "-") typed
// into it are collected and read as a whole, from the section the cursor is
// in: "15.03.2023", "5.3.2023", "15.3.23" (a short year through fullYear of
// common/dates.h) and digits only "15032023" or "150323" all give exactly
// that date; a section left out keeps what the editor showed. Keys typed from
// the month or the year section that make a whole date only when read from
// the day are read from the day ("15032023" typed in the year section); while
// both readings still fit, the typing waits for the next key or its end. The
// typed date is taken when its year has four digits, on Enter, Tab or any
// other key (a modifier alone is none), on a click or a wheel turn, and when
// the focus leaves. A date
// that does not exist, or text that is no date, is refused: the editor goes
// back to the date it showed and MSG says so with the text as typed; no date
// is ever put in its place silently. Backspace takes back the last key; Esc
// drops the typing.
//
// Digits and separators an input method commits are typed keys; other text
// of several characters it commits at once is read as a paste. A paste (the
// paste keys, the context menu, the X11 selection on a middle click) and a
// dropped text are read as those keys typed and ended: the date they give, or
// the same refusal. Blanks around the text and beside its separators, and
// invisible format characters, are left out; any other text ("Datum:
// 10.12.2026", an empty clipboard) is refused with its message. None of them
// reaches the toolkit's own reading, which would put another day in place of
// one that does not exist.
//
// An editor may also hold no date (isEmpty): it then shows a blank, and its
// calendar opens on today's month.
#include <QDate>
#include <QDateEdit>
#include <QString>

class QContextMenuEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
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

  // Reads a text as keys typed after those pending and ended, as a paste or a
  // drop does. True when the date it gives was taken; false after the
  // refusal's message, or in a read-only editor, which takes no text.
  bool takeText(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void beginTyping();
  void typeKey(QChar c);  // a digit or a separator, typed
  void showTyped();
  void stopTyping();  // drops the typed keys and shows the date again
  void refuse(const QString& shown, bool noSuchDay);

  bool typing_ = false;
  bool taking_ = false;     // a date being set by commitTyped
  bool justTaken_ = false;  // the last key completed a date
  int startSection_ = 0;  // 0 day, 1 month, 2 year: where the typing began
  QString prefix_;        // the shown sections before it
  QString typed_;
};

}  // namespace korvan
