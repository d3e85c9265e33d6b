/*
 * Grid arithmetic for the free-entry window, with no widgets: the columns, the display and reading
 * of numbers, and the recomputing of a line's amounts. SLOBUN_MENJANA checks a typed value, then
 * dependent recomputes the others through RowMath, which reads and writes cells by field name and
 * remembers the first cell that cannot be shown. Only a list of writes and an error come back, as
 * a SlobunEdit, for the caller to apply. SLOBUN_ZAVISNE drops the writes on such an error, while
 * SLOBUN_ZAVISNE_UPISANE keeps them.
 */
#include "windows/slobun_grid.h"

#include <cmath>

#include "common/money.h"
#include "common/numbers.h"

namespace korvan {

QList<MyKOLONA> SLOBUN_KOLONE(bool lYT) {
  auto k = [](const char* f, const char* c, const char* t, int len, int dec) {
    return MyKOLONA::New(QString::fromLatin1(f), QString::fromUtf8(c), QString::fromLatin1(t), len, dec);
  };
  // Workbook mode widens the code to 20 and narrows the barcode to 7; the order fixes the column
  // indexes that the window and dependent rely on.
  return {k("ART_SIFRA", "Šifra\nartikla", "C", lYT ? 20 : 10, 0),
          k("ART_NAZIV", "Naziv", "C", 30, 0),
          k("ART_BARKOD", "Barkod", "C", lYT ? 7 : 13, 0),
          k("ART_JMERE", "J.m.", "C", 5, 0),
          k("KOLICINA", "Količina", "N", 12, 3),
          k("CENB", "Cena bez\nPDV-a", "N", 12, 4),
          k("VREDB", "Vrednost\nbez PDV-a", "N", 14, 2),
          k("RABATP", "Rabat %", "N", 7, 2),
          k("STOPA", "PDV %", "N", 7, 2),
          k("OSN", "Osnovica\nPDV-a", "N", 14, 2),
          k("VREDP", "Vrednost\nsa PDV-om", "N", 14, 2)};
}

QString SLOBUN_PRIKAZ(const MyKOLONA& k, double value) {
  // Trimmed, so cells hold the number without the picture's padding, and the same text is what
  // writeCell checks.
  return TRANSFORM(value, FORMIRAJ_PICT(k.DUZ, k.DEC, true, false)).trimmed();
}

double SLOBUN_VREDNOST(const QString& shown) { return INTELI_VAL(shown); }

QString SLOBUN_NE_STAJE(const QList<MyKOLONA>& k, int row, int column) {
  // Line breaks in captions become spaces; an out-of-range column gives an empty caption rather
  // than failing.
  const QString caption = column >= 0 && column < k.size() ? QString(k[column].NASLOV).replace('\n', ' ') : QString();
  return QString::fromUtf8("U %1. redu tabele, u koloni \"%2\", broj ne staje u prikaz (******)!").arg(row).arg(caption);
}

namespace {

// A value past every picture: what a cell computed from asterisks shows.
constexpr double kUnknown = 1e300;

// Reads and writes one row by field name, refusing asterisks on either side;
// keeping them, the writes stand and show asterisks where a value is not known.
class RowMath {
 public:
  // The columns and the row are held by reference, so both must outlive the RowMath.
  RowMath(const QList<MyKOLONA>& k, const QStringList& row, int rowNumber, bool keep = false)
      : k_(k), row_(row), rowNumber_(rowNumber), keep_(keep) {}

  double read(const char* field) {
    const int c = KOLONA_PO_POLJU(k_, QString::fromLatin1(field));
    // An unknown column, or a row shorter than the columns, reads as 0.
    if (c < 0 || c >= row_.size()) return 0;
    if (PICTURE_OVERFLOW(row_[c])) {
      fail(c);
      unknown_ = true;
    }
    return SLOBUN_VREDNOST(row_[c]);
  }
  void write(const char* field, double value) {
    const int c = KOLONA_PO_POLJU(k_, QString::fromLatin1(field));
    if (c < 0) return;
    // Once any read has seen asterisks, every write becomes kUnknown, so the cells it writes show
    // asterisks instead of a value computed from a wrong number.
    if (unknown_) value = kUnknown;
    const QString shown = SLOBUN_PRIKAZ(k_[c], value);
    if (PICTURE_OVERFLOW(shown)) fail(c);
    out_.writes.append({c, value, shown});
  }
  SlobunEdit result() {
    // Without keep, any failure empties the writes and the caller changes nothing; the error text
    // is returned either way.
    if (!out_.error.isEmpty() && !keep_) out_.writes.clear();
    return out_;
  }

 private:
  void fail(int column) {
    // Only the first failing column is named.
    if (out_.error.isEmpty()) out_.error = SLOBUN_NE_STAJE(k_, rowNumber_, column);
  }
  const QList<MyKOLONA>& k_;
  const QStringList& row_;
  int rowNumber_;
  bool keep_;
  bool unknown_ = false;  // a cell read showed asterisks
  SlobunEdit out_;
};

double R2(double v) { return ROUND(v, 2); }
double R4(double v) { return ROUND(v, 4); }

}  // namespace

namespace {

// Forward fields rebuild the amounts, for example 3 × 12.5 = 37.50, less 10% = 33.75, plus 20% =
// 40.50. Edited amounts work back to the price: VREDP 40.50 gives OSN 33.75, VREDB 37.50 and, for
// quantity 3, CENB 12.5. Any other field gives an empty edit.
SlobunEdit dependent(RowMath& m, const QString& field) {
  const bool forward = field == u"KOLICINA" || field == u"CENB" || field == u"RABATP" || field == u"STOPA";
  const bool backward = field == u"VREDP" || field == u"OSN" || field == u"VREDB";
  if (!forward && !backward) return {};
  // All four inputs are read before any write, so asterisks in any of them make every write
  // unknown, even one that does not use that input.
  const double q = m.read("KOLICINA"), c = m.read("CENB"), r = m.read("RABATP"), s = m.read("STOPA");
  if (forward) {
    const double b = R2(q * c);
    const double o = R2(b * (1 - r / 100));
    const double v = R2(o * (1 + s / 100));
    m.write("VREDB", b);
    m.write("OSN", o);
    m.write("VREDP", v);
  } else if (field == u"VREDP") {
    const double v = m.read("VREDP");
    const double o = R2(DIV0(v, 1 + s / 100));
    const double b = R2(DIV0(o, 1 - r / 100));
    m.write("OSN", o);
    m.write("VREDB", b);
    m.write("CENB", R4(DIV0(b, q)));
  } else if (field == u"OSN") {
    const double o = m.read("OSN");
    const double b = R2(DIV0(o, 1 - r / 100));
    m.write("VREDB", b);
    m.write("CENB", R4(DIV0(b, q)));
    m.write("VREDP", R2(o * (1 + s / 100)));
  } else {
    const double b = m.read("VREDB");
    const double o = R2(b * (1 - r / 100));
    m.write("CENB", R4(DIV0(b, q)));
    m.write("OSN", o);
    m.write("VREDP", R2(o * (1 + s / 100)));
  }
  return m.result();
}

}  // namespace

SlobunEdit SLOBUN_ZAVISNE(const QList<MyKOLONA>& k, const QStringList& row, int rowNumber,
                          const QString& field) {
  RowMath m(k, row, rowNumber);
  return dependent(m, field);
}

SlobunEdit SLOBUN_ZAVISNE_UPISANE(const QList<MyKOLONA>& k, const QStringList& row, int rowNumber,
                                  const QString& field) {
  RowMath m(k, row, rowNumber, true);
  return dependent(m, field);
}

SlobunEdit SLOBUN_MENJANA(const QList<MyKOLONA>& k, const QStringList& row, int rowNumber,
                          int column, const QString& typed) {
  // Non-numeric or out-of-range columns give an empty edit with no error.
  if (column < 0 || column >= k.size() || k[column].TIP != u"N") return {};
  const double value = SLOBUN_VREDNOST(typed);
  const QString shown = SLOBUN_PRIKAZ(k[column], value);
  // Both the typed text and its display are checked, so asterisks typed in, or a value too wide
  // for the column, are refused with no writes.
  if (PICTURE_OVERFLOW(shown) || PICTURE_OVERFLOW(typed)) return {{}, SLOBUN_NE_STAJE(k, rowNumber, column)};
  QStringList after = row;
  while (after.size() < k.size()) after.append(QString());
  // The copy holds the displayed text, so RowMath reads the edited value as the column shows it.
  after[column] = shown;
  SlobunEdit dependent = SLOBUN_ZAVISNE(k, after, rowNumber, k[column].POLJE);
  if (!dependent.error.isEmpty()) return dependent;
  // The edited cell comes first; MENJANA_CELIJA sets it on the item itself rather than through
  // writeCell.
  dependent.writes.prepend({column, value, shown});
  return dependent;
}

QString SLOBUN_ZBIR_TEKST(double total) {
  return QStringLiteral("Ukupno: ") + TRANSFORM(total, QStringLiteral("@E 999,999,999,999.99"));
}

QString SLOBUN_ZBIR_TEKST(const QStringList& shownValues) {
  double total = 0;
  for (const QString& v : shownValues) {
    if (PICTURE_OVERFLOW(v)) return SLOBUN_ZBIR_TEKST(1e15);  // past the picture: asterisks
    total += SLOBUN_VREDNOST(v);
  }
  return SLOBUN_ZBIR_TEKST(total);
}

int SLOBUN_MAX_RED(const QString& text) {
  const double n = VAL(text);
  // NaN, infinity and values not above 0 give 0 rows; "25.7" gives 25 and "5000" is capped at
  // 1000.
  if (!std::isfinite(n) || n <= 0) return 0;
  return n >= 1000 ? 1000 : int(n);
}

// The grid's starting STOPA: 20 for a VAT-registered firm, 0 otherwise.
double SLOBUN_STOPA(bool registered) { return registered ? 20 : 0; }

}  // namespace korvan
