/*
 * Turns a register result page into company values. The page is cut into lines and each line is
 * matched against the label rules. A matching line takes its value from a line a set distance
 * below, decoded by NBS_DEKODIRAJ. Unsorted, one Record gathers everything; sorted, each
 * opening-date label closes a Record, and the records are ordered by NBS_DATUM's date before being
 * merged.
 */
#include "settings/nbspage.h"

#include <QList>
#include <QStringList>

#include <algorithm>

#include "common/files.h"

namespace korvan {
namespace {

enum class Field { None, Name, Address, Account, Place, Number, Date };

// A label to look for, the field it fills, and how many lines below the label line the value lies;
// offset 1 is the very next line.
struct Rule {
  const char* label;
  Field field;
  int offset;
};

// Checked in this order; the first label found in a line decides.
const Rule kRules[] = {
    {"<a href=\"#5\"", Field::Name, 1},   {">Adresa:", Field::Address, 2},
    {">Ra&#269;un:", Field::Account, 3},   {">Mesto:", Field::Place, 2},
    {">Mati&#269;ni broj:", Field::Number, 12}, {">Datum otvaranja:", Field::Date, 3},
};

// One account block: dateText is the raw opening-date value and date is its parsed form, used only
// for sorting.
struct Record {
  NbsCompany values;  // accounts holds the block's one account
  QString dateText;
  QDate date;
};

QString* target(Record& r, Field f) {
  switch (f) {
    case Field::Name: return &r.values.name;
    case Field::Address: return &r.values.address;
    case Field::Account: return &r.values.accounts;
    case Field::Place: return &r.values.place;
    case Field::Number: return &r.values.registrationNumber;
    case Field::Date: return &r.dateText;
    case Field::None: break;
  }
  return nullptr;
}

// Sets *to from the empty state only; a value holding "COVID19" is no value.
void take(QString* to, const QString& value) {
  // A first value holding COVID19 leaves the field empty, so a later occurrence can still fill it.
  if (!to->isEmpty()) return;
  *to = value.contains(QLatin1String("COVID19")) ? QString() : value;
}

// *to replaced only by a value that is there.
void keep(QString& to, const QString& value) {
  if (!value.isEmpty()) to = value;
}

QStringList pageLines(const QString& page) {
  // A single CR LF anywhere on the page makes CR LF the separator handed to GET_MEMO; otherwise LF
  // is used.
  const bool crlf = page.contains(QLatin1String("\r\n"));
  return GET_MEMO(page, nullptr, crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"));
}

}  // namespace

QString NBS_DEKODIRAJ(const QString& text) {
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    if (text[i] != u'&') {
      out += text[i++];
      continue;
    }
    // A reference name is at most nine characters long, because the semicolon must lie within ten
    // characters of the "&".
    const qsizetype semi = text.indexOf(u';', i + 1);
    const QString name = semi > i && semi - i <= 10 ? text.mid(i + 1, semi - i - 1) : QString();
    QString decoded;
    if (name == QLatin1String("amp")) {
      decoded = QStringLiteral("&");
    } else if (name == QLatin1String("quot")) {
      decoded = QStringLiteral("\"");
    } else if (name == QLatin1String("lt")) {
      decoded = QStringLiteral("<");
    } else if (name == QLatin1String("gt")) {
      decoded = QStringLiteral(">");
    } else if (name.size() > 1 && name[0] == u'#') {
      // "&#269;" reads 269 in decimal and "&#x10D;" reads 10D in hexadecimal. An explicit sign,
      // zero, a value past 0x10FFFF or a surrogate gives nothing.
      const bool hex = name[1] == u'x' || name[1] == u'X';
      const QString digits = name.mid(hex ? 2 : 1);
      bool ok = !digits.isEmpty() && !digits.startsWith(u'+') && !digits.startsWith(u'-');
      const uint code = ok ? digits.toUInt(&ok, hex ? 16 : 10) : 0;
      if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
        const char32_t c = code;
        decoded = QString::fromUcs4(&c, 1);
      }
    }
    // An unknown or rejected reference copies just the "&", and scanning resumes on the next
    // character, so the rest stays as written.
    if (decoded.isEmpty()) {
      out += text[i++];
      continue;
    }
    out += decoded;
    // Scanning resumes after the semicolon, so decoded text is never examined again: "&amp;lt;"
    // yields "&lt;".
    i = semi + 1;
  }
  return out;
}

QDate NBS_DATUM(const QString& text) {
  static const QList<QPair<QString, QString>> months = {
      {"Jan", "01"}, {"Feb", "02"}, {"Mar", "03"}, {"Apr", "04"}, {"May", "05"}, {"Maj", "05"}, {"Jun", "06"},
      {"Jul", "07"}, {"Avg", "08"}, {"Sep", "09"}, {"Oct", "10"}, {"Okt", "10"}, {"Nov", "11"}, {"Dec", "12"}};
  const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
  // Example: "Sun Jan 02 00:00:00 CET 2005" gives month "01", day "02" and year "2005", so 2
  // January 2005.
  if (words.size() != 6) return QDate();
  QString month;
  for (const auto& [word, number] : months)
    if (word.compare(words[1], Qt::CaseInsensitive) == 0) month = number;
  if (month.isEmpty()) return QDate();
  const QString day = words[2].rightJustified(2, u'0');
  const QString year = words[5];
  if (day.size() != 2 || year.size() != 4) return QDate();
  for (const QChar c : day + year)
    if (c < u'0' || c > u'9') return QDate();
  return QDate(year.toInt(), month.toInt(), day.toInt());
}

NbsCompany NBS_CITAJ_STRANU(const QString& page, bool sorted) {
  const QStringList lines = pageLines(page);
  Record current;
  QStringList accounts;  // unsorted: every account line
  QList<Record> records;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();
    const Rule* rule = nullptr;
    for (const Rule& r : kRules)
      if (line.contains(QLatin1String(r.label))) {
        rule = &r;
        break;
      }
    if (!rule) continue;
    // The name's label counts only together with "formaa"; without it the line gives nothing.
    if (rule->field == Field::Name && !line.contains(QLatin1String("formaa"))) continue;
    // A line past the last gives nothing, but a date label still closes its block.
    const qsizetype at = i + rule->offset;
    if (at < lines.size()) {
      const QString value = NBS_DEKODIRAJ(lines[at].trimmed());
      // Unsorted mode lists every account line; sorted mode keeps only each block's first account,
      // through take.
      if (rule->field == Field::Account && !sorted) accounts << value;
      else take(target(current, rule->field), value);
    }
    // A block is kept even when its date value lay past the last line. Values after the last date
    // label belong to no record and are dropped.
    if (rule->field == Field::Date && sorted) {
      current.date = NBS_DATUM(current.dateText);
      records << current;
      current = Record();
    }
  }
  if (!sorted) {
    NbsCompany out = current.values;
    out.accounts = accounts.join(u'\n');
    return out;
  }
  // Newest first; an empty date is older than any; equal dates keep page order.
  std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    // Example: dates of 2010, none and 2015 sort as 2015, 2010, none.
    if (!a.date.isValid()) return false;
    if (!b.date.isValid()) return true;
    return a.date > b.date;
  });
  NbsCompany out;
  QStringList found;
  for (const Record& r : records) {
    keep(out.name, r.values.name);
    keep(out.address, r.values.address);
    keep(out.place, r.values.place);
    keep(out.registrationNumber, r.values.registrationNumber);
    if (!r.values.accounts.isEmpty()) found << r.values.accounts;
  }
  out.accounts = found.join(u'\n');
  return out;
}

}  // namespace korvan
