#include "ui/dateedit.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSignalBlocker>
#include <QValidator>

#include <algorithm>
#include <optional>

#include "common/dates.h"
#include "common/msg.h"

namespace korvan {
namespace {

// Where each section of "dd.MM.yyyy" begins, and its width.
constexpr int kSectionStart[] = {0, 3, 6};
constexpr int kSectionWidth[] = {2, 2, 4};

bool isSeparator(QChar c) { return c == u'.' || c == u',' || c == u'/' || c == u'-'; }
bool isKey(QChar c) { return (c >= u'0' && c <= u'9') || isSeparator(c); }

// The typed keys split into day, month and year from the section the typing
// began in. A full day or month moves on by itself, and a separator right
// after it is the one the user types there anyway.
struct Typed {
  QString section[3];
  int next = 0;           // the section the next key goes to; 3 past the year
  bool bad = false;       // no date whatever follows
  bool complete = false;  // the year has its four digits
};

Typed readTyped(const QString& keys, int start) {
  Typed t;
  int s = start;
  bool movedOn = false;
  for (const QChar c : keys) {
    if (isSeparator(c)) {
      if (movedOn) {
        movedOn = false;
        continue;
      }
      if (s > 2 || t.section[s].isEmpty()) {
        t.bad = true;
        break;
      }
      ++s;
      continue;
    }
    movedOn = false;
    if (s > 2 || t.section[s].size() == kSectionWidth[s]) {
      t.bad = true;
      break;
    }
    t.section[s] += c;
    if (s < 2 && t.section[s].size() == kSectionWidth[s]) {
      ++s;
      movedOn = true;
    }
  }
  t.next = s;
  t.complete = !t.bad && s == 2 && t.section[2].size() == 4;
  return t;
}

// Whether the typed sections can still make a date: a day and a month in
// their ranges once no more digits can follow, a four-digit year among the
// editor's years. Whether the day exists in its month is not asked here.
bool fits(const Typed& t, int minYear, int maxYear) {
  if (t.bad) return false;
  for (int i = 0; i < 2; ++i) {
    const QString& v = t.section[i];
    const bool closed = v.size() == 2 || t.next > i;
    if (!v.isEmpty() && closed && (v.toInt() < 1 || v.toInt() > (i == 0 ? 31 : 12))) return false;
  }
  const QString& year = t.section[2];
  if (year.size() == 4) return year.toInt() >= minYear && year.toInt() <= maxYear;
  return t.next <= 2 || year.isEmpty() || year.size() == 2;
}

// The date typed; a section not typed keeps the base's. Nothing when the
// keys are no date; an invalid QDate when the numbers name no day.
std::optional<QDate> dateOf(const Typed& t, const QDate& base) {
  if (t.bad) return std::nullopt;
  const int day = t.section[0].isEmpty() ? base.day() : t.section[0].toInt();
  const int month = t.section[1].isEmpty() ? base.month() : t.section[1].toInt();
  int year = base.year();
  if (t.section[2].size() == 2) year = fullYear(t.section[2].toInt());
  else if (t.section[2].size() == 4) year = t.section[2].toInt();
  else if (!t.section[2].isEmpty()) return std::nullopt;
  return QDate(year, month, day);
}

// How the keys are read: from the section the typing began in, or from the
// day when only that reading still fits (a whole date typed from the month
// or the year on). `undecided`: the other reading fits as well, so a date
// complete in this one is not taken before the next key or the typing's end.
struct Reading {
  Typed typed;
  int start = 0;
  bool undecided = false;
};

Reading readKeys(const QString& keys, int start, int minYear, int maxYear) {
  const Typed own = readTyped(keys, start);
  if (start == 0) return {own, 0, false};
  const Typed fromDay = readTyped(keys, 0);
  const bool ownFits = fits(own, minYear, maxYear);
  const bool dayFits = fits(fromDay, minYear, maxYear);
  if (ownFits) return {own, start, dayFits};
  if (dayFits || (own.bad && !fromDay.bad)) return {fromDay, 0, false};
  return {own, start, false};
}

// A pasted or dropped text as keys: blanks around it and beside a separator
// ("15. 3. 2023."), and format characters a copy from a page brings along,
// left out. Nothing when anything else is in it.
std::optional<QString> keysOf(const QString& text) {
  QString s;
  for (const QChar c : text)
    if (c.category() != QChar::Other_Format) s += c;
  s = s.trimmed();
  QString keys;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (c.isSpace()) {
      qsizetype j = i;
      while (j < s.size() && s[j].isSpace()) ++j;
      if (!isSeparator(s[i - 1]) && !isSeparator(s[j])) return std::nullopt;
      i = j - 1;
      continue;
    }
    if (!isKey(c)) return std::nullopt;
    keys += c;
  }
  return keys;
}

// Whether a menu item was connected to that slot of the line edit; it is
// not any more. The toolkit connects its items either way.
template <typename Slot>
bool cutFrom(QAction* item, QLineEdit* edit, Slot slot, const char* slotSignature) {
  return QObject::disconnect(item, &QAction::triggered, edit, slot) ||
         QObject::disconnect(item, SIGNAL(triggered()), edit, slotSignature);
}

// A pasted text as the refusal names it: on one line, and not a page long.
QString shownText(const QString& text) {
  constexpr qsizetype kLongest = 40;
  const QString line = text.simplified();
  return line.size() > kLongest ? line.left(kLongest) + QChar(0x2026) : line;
}

}  // namespace

DateEdit::DateEdit(QWidget* parent) : QDateEdit(parent) {
  setCalendarPopup(true);
  setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  // The typed keys are read here as a whole; the toolkit only shows them.
  setKeyboardTracking(false);
  // A drop lands on the editor itself (its line edit takes none) and is read
  // here; a middle click's selection paste is caught on its way to the line edit.
  setAcceptDrops(true);
  lineEdit()->installEventFilter(this);
  connect(this, &QDateTimeEdit::dateChanged, this, [this] {
    if (typing_ && !taking_) stopTyping();
  });
}

void DateEdit::setEmpty() {
  if (specialValueText().isEmpty()) setSpecialValueText(QStringLiteral(" "));
  setDate(minimumDate());
  if (typing_) stopTyping();
}

bool DateEdit::isEmpty() const { return !specialValueText().isEmpty() && date() == minimumDate(); }

void DateEdit::beginTyping() {
  typing_ = true;
  typed_.clear();
  const QLineEdit* edit = lineEdit();
  const bool all = edit->hasSelectedText() && edit->selectedText() == edit->text();
  switch (isEmpty() || all ? QDateTimeEdit::DaySection : currentSection()) {
    case QDateTimeEdit::MonthSection: startSection_ = 1; break;
    case QDateTimeEdit::YearSection: startSection_ = 2; break;
    default: startSection_ = 0; break;
  }
  prefix_ = isEmpty() ? QString() : text().left(kSectionStart[startSection_]);
}

void DateEdit::showTyped() {
  const Reading r = readKeys(typed_, startSection_, minimumDate().year(), maximumDate().year());
  // Shown as typed: the validator would put its own reading in place, and so
  // would the spin box on hearing of the new text or cursor.
  QLineEdit* edit = lineEdit();
  const QSignalBlocker quiet(edit);
  QPointer<const QValidator> validator = edit->validator();
  edit->setValidator(nullptr);
  edit->setText((r.start == startSection_ ? prefix_ : QString()) + typed_);
  edit->setValidator(validator);
  edit->setCursorPosition(int(edit->text().size()));
}

void DateEdit::stopTyping() {
  typing_ = false;
  typed_.clear();
  QLineEdit* edit = lineEdit();
  QPointer<const QValidator> validator = edit->validator();
  edit->setValidator(nullptr);
  edit->setText(isEmpty() ? specialValueText() : textFromDateTime(dateTime()));
  edit->setValidator(validator);
}

void DateEdit::refuse(const QString& shown, bool noSuchDay) {
  QString text = noSuchDay ? QString::fromUtf8("Datum \"%1\" ne postoji!").arg(shown)
                           : QString::fromUtf8("Datum \"%1\" nije ispravno unet!").arg(shown);
  text += QString::fromUtf8("\nDatum se unosi kao 15.03.2023, 5.3.2023, 15.3.23 ili 15032023.");
  text += isEmpty() ? QString::fromUtf8("\nDatum ostaje neupisan.")
                    : QString::fromUtf8("\nOstaje %1.").arg(textFromDateTime(dateTime()));
  MSG(text);
}

bool DateEdit::commitTyped() {
  if (!typing_) return true;
  const Reading r = readKeys(typed_, startSection_, minimumDate().year(), maximumDate().year());
  const QString shown = (r.start == startSection_ ? prefix_ : QString()) + typed_;
  const std::optional<QDate> d = dateOf(r.typed, isEmpty() ? TODAY() : date());
  stopTyping();
  const bool fitsEditor = d && d->isValid() && *d >= minimumDate() && *d <= maximumDate() &&
                          !(*d == minimumDate() && !specialValueText().isEmpty());
  if (fitsEditor) {
    taking_ = true;
    setDate(*d);
    taking_ = false;
    stopTyping();  // shown anew even when the date did not change
    setCurrentSection(QDateTimeEdit::YearSection);
    return true;
  }
  refuse(shown, d.has_value());
  return false;
}

bool DateEdit::takeText(const QString& text) {
  if (isReadOnly()) return false;
  justTaken_ = false;
  const std::optional<QString> keys = keysOf(text);
  if (!keys || keys->isEmpty()) {
    if (typing_) stopTyping();
    refuse(shownText(text), false);
    return false;
  }
  if (!typing_) beginTyping();
  typed_ += *keys;
  return commitTyped();
}

void DateEdit::typeKey(QChar c) {
  const bool afterTaken = justTaken_;
  justTaken_ = false;
  if (!typing_) {
    // The separator typed after a date that was taken at its last digit.
    if (isSeparator(c) && afterTaken) return;
    beginTyping();
  }
  typed_ += c;
  const Reading r = readKeys(typed_, startSection_, minimumDate().year(), maximumDate().year());
  if (r.typed.complete && !r.undecided) justTaken_ = commitTyped();
  else showTyped();
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Paste)) {
    event->accept();
    takeText(QGuiApplication::clipboard()->text());
    return;
  }
  const QString keyText = event->text();
  const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  const QChar c = keyText.size() == 1 ? keyText[0] : QChar();
  if (!isReadOnly() && plain && isKey(c)) {
    event->accept();
    typeKey(c);
    return;
  }
  // A modifier pressed on its own (the Ctrl of Ctrl+V, the Shift of a
  // layout's digits) ends nothing.
  const bool modifierOnly = event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control ||
                            event->key() == Qt::Key_Alt || event->key() == Qt::Key_AltGr ||
                            event->key() == Qt::Key_Meta || event->key() == Qt::Key_CapsLock ||
                            event->key() == Qt::Key_NumLock;
  if (!modifierOnly) justTaken_ = false;
  if (typing_ && !modifierOnly) {
    if (event->key() == Qt::Key_Backspace) {
      typed_.chop(1);
      if (typed_.isEmpty()) stopTyping();
      else showTyped();
      event->accept();
      return;
    }
    if (event->key() == Qt::Key_Escape) {
      stopTyping();
      event->accept();
      return;
    }
    if (!commitTyped()) {
      event->accept();
      return;
    }
  }
  QDateEdit::keyPressEvent(event);
}

bool DateEdit::event(QEvent* event) {
  // Keys an input method commits are typed keys, taken here: the spin box
  // gives its input method events to the line edit without calling
  // inputMethodEvent. Whatever else an input method composes goes on, and the
  // toolkit takes no letters into a date. Several characters committed at
  // once that are not all keys (an input method's clipboard, a phrase) are
  // read as a paste: the date they give, or the refusal. A composition the
  // same event starts goes on without the committed text.
  if (event->type() == QEvent::InputMethod && !isReadOnly()) {
    auto* im = static_cast<QInputMethodEvent*>(event);
    const QString committed = im->commitString();
    const bool keys = std::all_of(committed.begin(), committed.end(), isKey);
    if (!committed.isEmpty() && (keys || committed.size() > 1)) {
      event->accept();
      if (keys) {
        for (const QChar c : committed) typeKey(c);
      } else {
        takeText(committed);
      }
      if (!im->preeditString().isEmpty()) {
        QInputMethodEvent composing(im->preeditString(), im->attributes());
        QDateEdit::event(&composing);
      }
      return true;
    }
  }
  return QDateEdit::event(event);
}

bool DateEdit::focusNextPrevChild(bool next) {
  if (typing_) {
    if (!commitTyped()) return true;
    // Tab after a typed date leaves the editor.
    setCurrentSection(next ? QDateTimeEdit::YearSection : QDateTimeEdit::DaySection);
  }
  return QDateEdit::focusNextPrevChild(next);
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
  justTaken_ = false;
  commitTyped();
  QDateEdit::focusOutEvent(event);
}

void DateEdit::mousePressEvent(QMouseEvent* event) {
  justTaken_ = false;
  commitTyped();
  const bool wasEmpty = isEmpty();
  QDateEdit::mousePressEvent(event);
  // An empty editor's calendar opens on today's month, nothing chosen yet.
  if (wasEmpty && calendarPopup()) {
    const QDate today = TODAY();
    if (QCalendarWidget* c = calendarWidget()) c->setCurrentPage(today.year(), today.month());
  }
}

void DateEdit::wheelEvent(QWheelEvent* event) {
  justTaken_ = false;
  commitTyped();
  QDateEdit::wheelEvent(event);
}

void DateEdit::contextMenuEvent(QContextMenuEvent* event) {
  // The line edit's own menu, as the spin box shows it, with its paste read
  // here and its select-all selecting the whole date.
  QLineEdit* edit = lineEdit();
  QPointer<QMenu> menu = edit->createStandardContextMenu();
  if (!menu) return;
  commitTyped();
  for (QAction* a : menu->actions()) {
    if (cutFrom(a, edit, &QLineEdit::paste, SLOT(paste())))
      connect(a, &QAction::triggered, this, [this] { takeText(QGuiApplication::clipboard()->text()); });
    else if (cutFrom(a, edit, &QLineEdit::selectAll, SLOT(selectAll())))
      connect(a, &QAction::triggered, this, &QAbstractSpinBox::selectAll);
  }
  menu->addSeparator();
  const StepEnabled steps = stepEnabled();
  QAction* up = menu->addAction(QAbstractSpinBox::tr("&Step up"));
  up->setEnabled(steps & StepUpEnabled);
  QAction* down = menu->addAction(QAbstractSpinBox::tr("Step &down"));
  down->setEnabled(steps & StepDownEnabled);
  const QPointer<DateEdit> self = this;
  const QPoint at = event->reason() == QContextMenuEvent::Mouse
                        ? event->globalPos()
                        : mapToGlobal(QPoint(event->pos().x(), 0)) + QPoint(width() / 2, height() / 2);
  const QAction* chosen = menu->exec(at);
  if (self && chosen == up) stepBy(1);
  else if (self && chosen == down) stepBy(-1);
  delete menu.data();
  event->accept();
}

void DateEdit::dragEnterEvent(QDragEnterEvent* event) {
  if (!isReadOnly() && event->mimeData()->hasText()) event->acceptProposedAction();
  else event->ignore();
}

void DateEdit::dragMoveEvent(QDragMoveEvent* event) {
  if (!isReadOnly() && event->mimeData()->hasText()) event->acceptProposedAction();
  else event->ignore();
}

void DateEdit::dropEvent(QDropEvent* event) {
  if (isReadOnly() || !event->mimeData()->hasText()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  takeText(event->mimeData()->text());
}

bool DateEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lineEdit()) {
    // A click in the text takes the typing first: the toolkit would read the
    // keys shown with its own rules as the cursor moves.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
      justTaken_ = false;
      if (!commitTyped()) return true;
    }
    // The line edit pastes the X11 selection on a middle button's release;
    // with nothing selected anywhere the click (often the wheel's) pastes nothing.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
        QGuiApplication::clipboard()->supportsSelection()) {
      const QString selection = QGuiApplication::clipboard()->text(QClipboard::Selection);
      if (!selection.isEmpty()) takeText(selection);
      return true;
    }
  }
  return QDateEdit::eventFilter(watched, event);
}

}  // namespace korvan
