/*
 * Converts dates to and from the program's texts ("dd.mm.yyyy", "dd.mm.yy", "YYYY-MM-DD",
 * "YYYYMMDD") and finds month and year bounds. The null QDate is the empty date in both
 * directions. Two pieces of process-wide state drive it: an optional clock that TODAY uses instead
 * of the system date, and an optional fixed epoch year. EPOCH follows TODAY unless the epoch is
 * fixed, and fullYear follows EPOCH, so a test clock also moves how CTOD reads a two-digit year.
 */
#include "common/dates.h"

#include "common/numbers.h"

namespace korvan {
namespace {

// Empty until SET_TODAY_CLOCK installs a function.
std::function<QDate()>& clock() {
  static std::function<QDate()> c;
  return c;
}

// 0 means not fixed, and EPOCH then follows TODAY's year.
int fixedEpoch = 0;

// Only ASCII 0-9 count; every other character, Unicode digits included, gives -1.
int digit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9' ? c.unicode() - u'0' : -1; }

// Reads up to maxDigits digits at text[pos]; returns the count read.
int readDigits(const QString& text, qsizetype& pos, int maxDigits, int& value) {
  // pos is left on the first character not read, so the caller can check what follows; with
  // maxDigits 2, "123" reads 12 and stops at "3".
  int n = 0;
  value = 0;
  while (pos < text.size() && n < maxDigits && digit(text[pos]) >= 0) {
    value = value * 10 + digit(text[pos]);
    ++pos;
    ++n;
  }
  return n;
}

QString twoDigits(int n) { return QString::number(n).rightJustified(2, u'0'); }

QDate yearStart(int year) { return year > 0 ? QDate(year, 1, 1) : QDate(); }
QDate yearEnd(int year) { return year > 0 ? QDate(year, 12, 31) : QDate(); }

}  // namespace

QDate TODAY() { return clock() ? clock()() : QDate::currentDate(); }
void SET_TODAY_CLOCK(std::function<QDate()> c) { clock() = std::move(c); }

int EPOCH() { return fixedEpoch ? fixedEpoch : TODAY().year() - 90; }
void SET_EPOCH(int year) { fixedEpoch = year; }

// With EPOCH() 1940, 40 gives 1900 + 40 = 1940 and stays, while 39 gives 1939, below the epoch, so
// it becomes 2039; the years read are 1940..2039.
int fullYear(int shortYear) {
  const int epoch = EPOCH();
  const int year = epoch / 100 * 100 + shortYear;
  return year < epoch ? year + 100 : year;
}

QString DTOC(const QDate& date) {
  if (!date.isValid()) return QStringLiteral("  .  .    ");
  // Written in place: tables show it for every row.
  int year = 0, month = 0, day = 0;
  date.getDate(&year, &month, &day);
  if (year < 0 || year > 9999)
    return twoDigits(day) + u'.' + twoDigits(month) + u'.' + QString::number(year).rightJustified(4, u'0');
  // Ten characters: two for the day, a dot, two for the month, a dot, four for the year; every
  // slot is filled below.
  QString out(10, Qt::Uninitialized);
  char16_t* p = reinterpret_cast<char16_t*>(out.data());
  // Digits are written from the right end of the slot: day 7 with two digits puts '7' in p[1],
  // then '0' in p[0], and p moves past both.
  const auto put = [&p](int value, int digits) {
    for (int i = digits - 1; i >= 0; --i, value /= 10) p[i] = char16_t(u'0' + value % 10);
    p += digits;
  };
  put(day, 2);
  *p++ = u'.';
  put(month, 2);
  *p++ = u'.';
  put(year, 4);
  return out;
}

// Trace "5.3.25": day 5, the '.' skipped as separator, month 3, then year 25 as two digits through
// fullYear. It fails on a third digit where a separator belongs ("123.4.2020"), on a year of 0, 3
// or more than 4 digits, and on anything but a blank right after the year.
QDate CTOD(const QString& text) {
  qsizetype pos = 0;
  while (pos < text.size() && text[pos].isSpace()) ++pos;
  int day = 0, month = 0, year = 0;
  if (readDigits(text, pos, 2, day) == 0 || pos >= text.size() || digit(text[pos]) >= 0)
    return {};
  ++pos;
  if (readDigits(text, pos, 2, month) == 0 || pos >= text.size() || digit(text[pos]) >= 0)
    return {};
  ++pos;
  const int yearDigits = readDigits(text, pos, 4, year);
  if (pos < text.size() && !text[pos].isSpace()) return {};
  if (yearDigits == 1 || yearDigits == 2) {
    year = fullYear(year);
  } else if (yearDigits != 4) {
    return {};
  }
  const QDate d(year, month, day);
  return d.isValid() ? d : QDate();
}

QString DTOC_(const QDate& date) {
  if (!date.isValid()) return QStringLiteral("  .  .  ");
  return twoDigits(date.day()) + u'.' + twoDigits(date.month()) + u'.' +
         twoDigits(date.year() % 100);
}

QString DTOCMYS(const QDate& date) {
  if (!date.isValid()) return QStringLiteral("0000-00-00");
  return QString::number(date.year()).rightJustified(4, u'0') + u'-' + twoDigits(date.month()) +
         u'-' + twoDigits(date.day());
}

// The dashes are checked at fixed places before the digits, so a one-digit month fails. Characters
// past the tenth are ignored, and the "0000-00-00" that DTOCMYS writes reads back as the empty
// date.
QDate MYSTOD(const QString& text) {
  if (text.size() < 10 || text[4] != u'-' || text[7] != u'-') return {};
  qsizetype pos = 0;
  int year = 0, month = 0, day = 0;
  if (readDigits(text, pos, 4, year) != 4) return {};
  pos = 5;
  if (readDigits(text, pos, 2, month) != 2) return {};
  pos = 8;
  if (readDigits(text, pos, 2, day) != 2) return {};
  const QDate d(year, month, day);
  return d.isValid() && year > 0 ? d : QDate();
}

// Exactly eight characters, all digits, with no separators.
QDate STOD(const QString& text) {
  if (text.size() != 8) return {};
  qsizetype pos = 0;
  int year = 0, month = 0, day = 0;
  if (readDigits(text, pos, 4, year) != 4 || readDigits(text, pos, 2, month) != 2 ||
      readDigits(text, pos, 2, day) != 2)
    return {};
  const QDate d(year, month, day);
  return d.isValid() && year > 0 ? d : QDate();
}

QDate BOM(const QDate& date) {
  return date.isValid() ? QDate(date.year(), date.month(), 1) : QDate();
}

QDate EOM(const QDate& date) {
  // daysInMonth follows leap years.
  return date.isValid() ? QDate(date.year(), date.month(), date.daysInMonth()) : QDate();
}

QDate BOY(const QDate& date) { return date.isValid() ? yearStart(date.year()) : QDate(); }
QDate EOY(const QDate& date) { return date.isValid() ? yearEnd(date.year()) : QDate(); }
QDate DFDOY(const QDate& date) { return BOY(date); }
QDate DLDOY(const QDate& date) { return EOY(date); }
// A year text whose value is zero or negative gives the empty date, through yearStart.
QDate DFDOY(const QString& year) { return yearStart(static_cast<int>(VAL(year))); }
QDate DLDOY(const QString& year) { return yearEnd(static_cast<int>(VAL(year))); }

}  // namespace korvan
