#include "ui/dateedit.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QValidator>

#include <optional>

#include "common/dates.h"
#include "common/msg.h"

namespace korvan {
namespace {

// Where each section of "dd.MM.yyyy" begins, and its width.
constexpr int kSectionStart[] = {0, 3, 6};
constexpr int kSectionWidth[] = {2, 2, 4};

bool isSeparator(QChar c) { return c == u'.' || c == u',' || c == u'/' || c == u'-'; }

// The typed keys split into day, month and year from the section the typing
// began in. A full day or month moves on by itself, and a separator right
// after it is the one the user types there anyway.
struct Typed {
  QString section[3];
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
  t.complete = !t.bad && s == 2 && t.section[2].size() == 4;
  return t;
}

// The date typed; a section not typed keeps the base's. Nothing when the
// keys are no date; an invalid QDate when the numbers name no day.
std::optional<QDate> dateOf(const Typed& t, const QDate& base) {
  if (t.bad) return std::nullopt;
  const int day = t.section[0].isEmpty() ? base.day() : t.section[0].toInt();
  const int month = t.section[1].isEmpty() ? base.month() : t.section[1].toInt();
  int year = base.year();
  if (t.section[2].size() == 2) year = 2000 + t.section[2].toInt();
  else if (t.section[2].size() == 4) year = t.section[2].toInt();
  else if (!t.section[2].isEmpty()) return std::nullopt;
  return QDate(year, month, day);
}

}  // namespace

DateEdit::DateEdit(QWidget* parent) : QDateEdit(parent) {
  setCalendarPopup(true);
  setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  // The typed keys are read here as a whole; the toolkit only shows them.
  setKeyboardTracking(false);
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

void DateEdit::showTyped() {
  // Shown as typed: the validator would put its own reading in place.
  QLineEdit* edit = lineEdit();
  QPointer<const QValidator> validator = edit->validator();
  edit->setValidator(nullptr);
  edit->setText(prefix_ + typed_);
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

bool DateEdit::commitTyped() {
  if (!typing_) return true;
  const QString shown = prefix_ + typed_;
  const Typed t = readTyped(typed_, startSection_);
  const bool wasEmpty = isEmpty();
  const std::optional<QDate> d = dateOf(t, wasEmpty ? TODAY() : date());
  stopTyping();
  const bool fits = d && d->isValid() && *d >= minimumDate() && *d <= maximumDate() &&
                    !(*d == minimumDate() && !specialValueText().isEmpty());
  if (fits) {
    taking_ = true;
    setDate(*d);
    taking_ = false;
    stopTyping();  // shown anew even when the date did not change
    setCurrentSection(QDateTimeEdit::YearSection);
    return true;
  }
  QString text = d ? QString::fromUtf8("Datum \"%1\" ne postoji!").arg(shown)
                   : QString::fromUtf8("Datum \"%1\" nije ispravno unet!").arg(shown);
  text += QString::fromUtf8("\nDatum se unosi kao 15.03.2023, 5.3.2023, 15.3.23 ili 15032023.");
  text += wasEmpty ? QString::fromUtf8("\nDatum ostaje neupisan.")
                   : QString::fromUtf8("\nOstaje %1.").arg(textFromDateTime(dateTime()));
  MSG(text);
  return false;
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
  const QString keyText = event->text();
  const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  const QChar c = keyText.size() == 1 ? keyText[0] : QChar();
  const bool digit = plain && c >= u'0' && c <= u'9';
  const bool separator = plain && isSeparator(c);
  const bool afterTaken = justTaken_;
  justTaken_ = false;
  if (!isReadOnly() && (digit || separator)) {
    event->accept();
    if (!typing_) {
      // The separator typed after a date that was taken at its last digit.
      if (separator && afterTaken) return;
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
    typed_ += c;
    // A whole date typed from the month or the year on is read from the day.
    if (startSection_ > 0 && readTyped(typed_, startSection_).bad && !readTyped(typed_, 0).bad) {
      startSection_ = 0;
      prefix_.clear();
    }
    if (readTyped(typed_, startSection_).complete) justTaken_ = commitTyped();
    else showTyped();
    return;
  }
  if (typing_) {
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

}  // namespace korvan
