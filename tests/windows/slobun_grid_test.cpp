// The free-entry line grid's recomputation, on rows of shown texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/picture.h"
#include "windows/slobun_grid.h"

using namespace korvan;

namespace {

// The columns of the window without the workbook import, built once and shared by every test in
// the file. The row helpers and the expected texts index cells by these columns.
const QList<MyKOLONA>& kolone() {
  static const QList<MyKOLONA> k = SLOBUN_KOLONE(false);
  return k;
}

// Gives the index of a field's column in kolone(). ColumnsTotalsAndRowCounts also uses it to index
// the workbook layout's list, so that check assumes both lists hold these fields at the same
// positions.
int col(const char* field) { return KOLONA_PO_POLJU(kolone(), QString::fromLatin1(field)); }

// One grid row as the window holds it: texts by column, edits applied as the
// window applies them.
struct Row {
  // Eleven columns, the count ColumnsTotalsAndRowCounts asserts for this layout.
  QStringList cells = QStringList(11, QString());
  QStringList lastWrites;  // fields of the last edit, in write order
  // Holds the refusal text of the last edit; it is empty when the edit was taken.
  QString lastError;

  // Runs the window's edit rule for row 1 and applies every returned write to the shown texts. It
  // records the written fields in the order they came. It returns the row, so edits can be
  // chained.
  Row& type(const char* field, const QString& text) {
    // The row number only goes into a refusal's text: row 1 gives "U 1. redu", and row 4 in the
    // last check of ValuesThatDoNotFitUndoTheEdit gives "U 4. redu".
    const SlobunEdit e = SLOBUN_MENJANA(kolone(), cells, 1, col(field), text);
    lastError = e.error;
    lastWrites.clear();
    for (const SlobunCell& c : e.writes) {
      cells[c.column] = c.shown;
      lastWrites << kolone()[c.column].POLJE;
    }
    return *this;
  }
  QString operator[](const char* field) const { return cells[col(field)]; }
};

struct Typed {
  const char* field;
  const char* text;
};

struct Expected {
  const char* field;
  const char* shown;
};

struct Case {
  const char* name;
  QList<Typed> typed;
  QList<Expected> shown;
};

TEST(SlobunGrid, RowsRecomputeFromWhatWasTyped) {
  // A quantity of 2 at a price of 100 gives VREDB 200. Less the 10 % discount that is OSN 180, and
  // with the 20 % rate VREDP is 216.
  const QList<Typed> base = {{"KOLICINA", "2"}, {"CENB", "100"}, {"RABATP", "10"}, {"STOPA", "20"}};
  // Returns the base edits followed by the extra ones, so a case starts from the 2 × 100, 10 %, 20
  // % row.
  auto with = [&](QList<Typed> more) {
    QList<Typed> all = base;
    all += more;
    return all;
  };
  // Backward cases divide from the rounded amounts. For "240 into the value with VAT", OSN = 240 /
  // 1.2 = 200, VREDB = 200 / 0.9 = 222.22, and CENB = 222.22 / 2 = 111.11. For "100 into the
  // base", VREDB = 111.11, and CENB = 111.11 / 2 = 55.555, shown with four decimals. When a
  // quantity of 0 or a 100 % discount leaves nothing to divide by, the amounts behind it stay
  // empty.
  const Case cases[] = {
      {"forward with discount", base,
       {{"VREDB", "200,00"}, {"OSN", "180,00"}, {"VREDP", "216,00"}, {"KOLICINA", "2,000"}, {"CENB", "100,0000"}}},
      {"2 x 100 at 10 %", {{"KOLICINA", "2"}, {"CENB", "100"}, {"STOPA", "10"}},
       {{"VREDB", "200,00"}, {"OSN", "200,00"}, {"VREDP", "220,00"}}},
      {"2 x 100 at 20 %", {{"KOLICINA", "2"}, {"CENB", "100"}, {"STOPA", "20"}},
       {{"VREDB", "200,00"}, {"OSN", "200,00"}, {"VREDP", "240,00"}}},
      {"240 into the value with VAT", with({{"VREDP", "240"}}),
       {{"OSN", "200,00"}, {"VREDB", "222,22"}, {"CENB", "111,1100"}, {"KOLICINA", "2,000"},
        {"RABATP", "10,00"}, {"STOPA", "20,00"}}},
      {"100 into the base", with({{"OSN", "100"}}),
       {{"VREDB", "111,11"}, {"CENB", "55,5550"}, {"VREDP", "120,00"}}},
      {"value before discount typed", with({{"VREDB", "300"}}),
       {{"CENB", "150,0000"}, {"OSN", "270,00"}, {"VREDP", "324,00"}}},
      {"a changed rate goes forward from the price again", with({{"VREDP", "240"}, {"STOPA", "10"}}),
       {{"VREDB", "222,22"}, {"OSN", "200,00"}, {"VREDP", "220,00"}, {"CENB", "111,1100"}}},
      {"thousands with points", {{"CENB", "1.234,5"}}, {{"CENB", "1234,5000"}}},
      {"thousands with commas", {{"CENB", "1,234.5"}}, {{"CENB", "1234,5000"}}},
      {"a quantity with a point", {{"KOLICINA", "1.5"}}, {{"KOLICINA", "1,500"}}},
      {"zero shows empty", {{"KOLICINA", "0"}}, {{"KOLICINA", ""}, {"VREDB", ""}, {"VREDP", ""}}},
      {"quantity 0, value typed", {{"STOPA", "20"}, {"VREDP", "120"}},
       {{"OSN", "100,00"}, {"VREDB", "100,00"}, {"CENB", ""}}},
      {"discount 100, value typed", {{"KOLICINA", "2"}, {"RABATP", "100"}, {"STOPA", "20"}, {"VREDP", "120"}},
       {{"OSN", "100,00"}, {"VREDB", ""}, {"CENB", ""}}},
      {"half cent: 1 x 1,005", {{"KOLICINA", "1"}, {"CENB", "1,005"}}, {{"VREDB", "1,01"}, {"OSN", "1,01"}}},
      {"half cent: 2 x 10,005", {{"KOLICINA", "2"}, {"CENB", "10,005"}}, {{"VREDB", "20,01"}, {"VREDP", "20,01"}}},
      {"negative line", {{"KOLICINA", "-1"}, {"CENB", "100"}, {"STOPA", "20"}},
       {{"VREDB", "-100,00"}, {"VREDP", "-120,00"}}},
      {"text column changes no amount", {{"KOLICINA", "2"}, {"CENB", "5"}, {"ART_NAZIV", "12"}},
       {{"VREDB", "10,00"}, {"OSN", "10,00"}}},
  };
  // Each case starts from a fresh empty row and types its edits in order. Only the fields the case
  // lists are compared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Row r;
    for (const Typed& t : c.typed) {
      r.type(t.field, QString::fromUtf8(t.text));
      // A refused edit stops the case, since every later expectation rests on it.
      ASSERT_TRUE(r.lastError.isEmpty()) << t.field << ": " << r.lastError.toStdString();
    }
    for (const Expected& e : c.shown) EXPECT_EQ(r[e.field], QString::fromUtf8(e.shown)) << e.field;
  }
}

// Each edit first sets quantity 3 and price 7, so every rule has amounts to recompute. The typed
// field comes first in the writes, then its dependents in the rule's order. A code column writes
// nothing, not even itself.
TEST(SlobunGrid, EachRuleWritesInItsOrder) {
  const QList<std::pair<const char*, QStringList>> cases = {
      {"KOLICINA", {"KOLICINA", "VREDB", "OSN", "VREDP"}},
      {"RABATP", {"RABATP", "VREDB", "OSN", "VREDP"}},
      {"VREDP", {"VREDP", "OSN", "VREDB", "CENB"}},
      {"OSN", {"OSN", "VREDB", "CENB", "VREDP"}},
      {"VREDB", {"VREDB", "CENB", "OSN", "VREDP"}},
      {"ART_SIFRA", {}},
  };
  for (const auto& [field, order] : cases) {
    SCOPED_TRACE(field);
    Row r;
    r.type("KOLICINA", "3").type("CENB", "7");
    r.type(field, "5");
    EXPECT_EQ(r.lastWrites, order);
  }
  // A field that is no amount recomputes nothing.
  EXPECT_TRUE(SLOBUN_ZAVISNE(kolone(), QStringList(11, "1"), 1, "ART_NAZIV").writes.isEmpty());
}

// A refused edit returns only the refusal: no cell changes, not even the typed one.
TEST(SlobunGrid, ValuesThatDoNotFitUndoTheEdit) {
  // %1 is the caption of the column whose value does not fit; the row number is 1 because
  // Row::type always edits row 1.
  const QString refusal = QString::fromUtf8("U 1. redu tabele, u koloni \"%1\", broj ne staje u prikaz (******)!");
  struct Overflow {
    const char* name;
    QList<Typed> before;
    Typed edit;
    const char* caption;
  };
  // More digits than any double holds: the value reads as infinite.
  const std::string past(330, '9');
  // 99999999 × 9999999 is about 1e15, and 99999999 / 0.001 is 1e11. Both have more whole digits
  // than the amount columns show; ColumnsTotalsAndRowCounts shows 99999999999,99 as the largest
  // that fits.
  const Overflow cases[] = {
      {"typed quantity too long", {}, {"KOLICINA", "123456789012"}, "Količina"},
      {"typed price past every number", {}, {"CENB", past.c_str()}, "Cena bez PDV-a"},
      {"computed value too long", {{"KOLICINA", "99999999"}}, {"CENB", "9999999"}, "Vrednost bez PDV-a"},
      {"backward price too long", {{"KOLICINA", "0,001"}}, {"VREDB", "99999999"}, "Cena bez PDV-a"},
  };
  for (const Overflow& c : cases) {
    SCOPED_TRACE(c.name);
    Row r;
    for (const Typed& t : c.before) r.type(t.field, t.text);
    // The shown texts after the setup edits; the refused edit must leave exactly these.
    const QStringList before = r.cells;
    r.type(c.edit.field, c.edit.text);
    EXPECT_EQ(r.lastError, refusal.arg(QString::fromUtf8(c.caption)));
    EXPECT_TRUE(r.lastWrites.isEmpty());
    EXPECT_EQ(r.cells, before) << "nothing of a refused edit is written";
  }

  // A row that already shows asterisks (an import) is never computed from 0.
  QStringList shown(11, QString());
  // A price that already shows asterisks is unknown, so a quantity typed beside it is refused for
  // the price column.
  shown[col("CENB")] = "*********";
  const SlobunEdit e = SLOBUN_MENJANA(kolone(), shown, 4, col("KOLICINA"), "2");
  EXPECT_EQ(e.error, QString::fromUtf8("U 4. redu tabele, u koloni \"Cena bez PDV-a\", broj ne staje u prikaz (******)!"));
  EXPECT_TRUE(e.writes.isEmpty());
}

// A row the program wrote is recomputed whole: no amount is left empty
// beside it, what does not fit or cannot be known shows asterisks.
TEST(SlobunGrid, AWrittenRowShowsAsterisksWhereAnAmountDoesNotFit) {
  // The rows here are numbered 2, so the refusal names the second row.
  const QString refusal = QString::fromUtf8("U 2. redu tabele, u koloni \"%1\", broj ne staje u prikaz (******)!");
  struct Case {
    const char* name;
    QList<Typed> cells;  // as written, before the recomputation
    const char* field;
    const char* caption;
    QStringList expected;  // VREDB, OSN, VREDP, CENB after it
  };
  // Eleven digits, a comma and two decimals: the width of the amount columns when a value does not
  // fit.
  const QString stars = "***********,**";
  // 99999 × 9999999 is about 1e12, past the value column's width. The amounts after it show
  // asterisks as well, while the price keeps its text. When VREDP shows asterisks, the backward
  // price shows them too, at the price's own width.
  const Case cases[] = {
      {"value too large", {{"KOLICINA", "99999"}, {"CENB", "9999999,0000"}, {"STOPA", "20,00"}}, "CENB",
       "Vrednost bez PDV-a", {stars, stars, stars, "9999999,0000"}},
      {"quantity shows asterisks", {{"KOLICINA", "********,***"}, {"CENB", "5,0000"}}, "CENB", "Količina",
       {stars, stars, stars, "5,0000"}},
      {"value with VAT shows asterisks", {{"KOLICINA", "1,000"}, {"VREDP", "***********,**"}}, "VREDP", "Vrednost sa PDV-om",
       {stars, stars, stars, "*******,****"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList row(11, QString());
    for (const Typed& t : c.cells) row[col(t.field)] = t.text;
    // Recomputes a row the program wrote, as after an import, from the named field. Its writes are
    // applied like typed ones.
    const SlobunEdit e = SLOBUN_ZAVISNE_UPISANE(kolone(), row, 2, c.field);
    EXPECT_EQ(e.error, refusal.arg(QString::fromUtf8(c.caption)));
    for (const SlobunCell& w : e.writes) row[w.column] = w.shown;
    EXPECT_EQ((QStringList{row[col("VREDB")], row[col("OSN")], row[col("VREDP")], row[col("CENB")]}), c.expected);
  }
  // A row that fits is written as a typed one would be: each cell in its
  // column (the three amounts differ, so a cell in another column shows).
  QStringList row(11, QString());
  row[col("KOLICINA")] = "2,000";
  row[col("CENB")] = "100,0000";
  row[col("RABATP")] = "10,00";
  row[col("STOPA")] = "20,00";
  // Lists the writes as field=text, in their order, so the two paths can be compared.
  auto written = [](const SlobunEdit& e) {
    std::vector<std::string> cells;
    for (const SlobunCell& w : e.writes) cells.push_back((kolone()[w.column].POLJE + "=" + w.shown).toStdString());
    return cells;
  };
  const SlobunEdit e = SLOBUN_ZAVISNE_UPISANE(kolone(), row, 1, "CENB");
  EXPECT_TRUE(e.error.isEmpty());
  // 2 × 100 = 200, less 10 % is 180, and plus 20 % is 216. Only the dependent amounts are written,
  // not the price itself.
  EXPECT_EQ(written(e), (std::vector<std::string>{"VREDB=200,00", "OSN=180,00", "VREDP=216,00"}));
  // A row that fits gives the same writes as the typed path.
  EXPECT_EQ(written(e), written(SLOBUN_ZAVISNE(kolone(), row, 1, "CENB")));
}

TEST(SlobunGrid, ColumnsTotalsAndRowCounts) {
  const QList<MyKOLONA> free = SLOBUN_KOLONE(false), yt = SLOBUN_KOLONE(true);
  ASSERT_EQ(free.size(), 11);
  int sum = 0;
  for (const MyKOLONA& k : free) sum += k.DUZ;
  // The widths of the eleven columns add up to 138. The workbook layout widens the code to 20 and
  // narrows the barcode to 7.
  EXPECT_EQ(sum, 138);
  EXPECT_EQ(free[col("ART_JMERE")].DUZ, 5);
  EXPECT_EQ(yt[col("ART_SIFRA")].DUZ, 20);
  EXPECT_EQ(yt[col("ART_BARKOD")].DUZ, 7);
  EXPECT_EQ(free[col("ART_SIFRA")].DUZ, 10);
  EXPECT_EQ(free[col("ART_BARKOD")].DUZ, 13);

  EXPECT_EQ(SLOBUN_PRIKAZ(free[col("STOPA")], 20), "20,00");
  // A zero shows as an empty cell; 1e11 and infinity need a twelfth whole digit and show
  // asterisks.
  EXPECT_EQ(SLOBUN_PRIKAZ(free[col("STOPA")], 0), "");
  EXPECT_EQ(SLOBUN_PRIKAZ(free[col("VREDP")], 99999999999.99), "99999999999,99");
  EXPECT_EQ(SLOBUN_PRIKAZ(free[col("VREDP")], 100000000000.0), "***********,**");
  EXPECT_EQ(SLOBUN_PRIKAZ(free[col("VREDP")], INFINITY), "***********,**");
  EXPECT_EQ(SLOBUN_PRIKAZ(free[col("STOPA")], NAN), "****,**") << "no blank for a value that is no number";

  // The label is followed by the amount right-aligned in 18 characters: 14 blanks before "0,00", 6
  // before "1.234.567,89". Thousands are grouped with points.
  EXPECT_EQ(SLOBUN_ZBIR_TEKST(0), "Ukupno: " + QString(14, ' ') + "0,00");
  EXPECT_EQ(SLOBUN_ZBIR_TEKST(1234567.891), "Ukupno: " + QString(6, ' ') + "1.234.567,89");
  // 216 + empty + (−16) = 200: an empty cell counts as zero.
  EXPECT_EQ(SLOBUN_ZBIR_TEKST(QStringList{"216,00", "", "-16,00"}), SLOBUN_ZBIR_TEKST(200));
  // A value showing asterisks makes the sum unknown, never a sum without it.
  const QString unknown = SLOBUN_ZBIR_TEKST(QStringList{"216,00", "**************"});
  EXPECT_TRUE(PICTURE_OVERFLOW(unknown)) << unknown.toStdString();
  EXPECT_FALSE(unknown.contains("216"));

  // The text becomes a row count: empty, non-numeric and negative texts give 0, the count is
  // capped at 1000, and "7.9" is cut to 7.
  const QList<std::pair<const char*, int>> rows = {{"20", 20}, {"5", 5},       {"", 0},
                                                   {"abc", 0}, {"-3", 0},      {"1000", 1000},
                                                   {"99999999999", 1000},      {"7.9", 7}};
  for (const auto& [text, n] : rows) EXPECT_EQ(SLOBUN_MAX_RED(text), n) << text;
  // The default rate is 20 for the workbook window and 0 for the other.
  EXPECT_EQ(SLOBUN_STOPA(true), 20);
  EXPECT_EQ(SLOBUN_STOPA(false), 0);
}

}  // namespace
