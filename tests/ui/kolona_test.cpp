// Column descriptors, the width rule and one value becoming one table cell.
#include <QApplication>
#include <QBrush>
#include <QDate>
#include <QPoint>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <memory>

#include "ui/kolona.h"
#include "ui/stdqtw.h"

namespace korvan {
namespace {

TEST(MyKolona, DefaultsAndFirstFiveArguments) {
  // The arguments are the field, a caption that may span lines, a type letter, the width and the
  // decimals.
  const MyKOLONA k(QStringLiteral("CENB"), QStringLiteral("Cena bez\nPDV-a"), QStringLiteral("N"), 12, 4);
  EXPECT_EQ(k.POLJE, QStringLiteral("CENB"));
  EXPECT_EQ(k.DEC, 4);
  // The defaults are checked: visible, no total, not on the same row, no alignment override,
  // enabled unset, and both totals zero.
  EXPECT_TRUE(k.lVIDLJIVA);
  EXPECT_FALSE(k.lTOTAL);
  EXPECT_FALSE(k.lU_ISTOM_REDU);
  EXPECT_TRUE(k.cALIGN.isEmpty());
  EXPECT_FALSE(k.lENABLED.has_value());
  EXPECT_EQ(k.aTOTAL[0], 0);
  EXPECT_EQ(k.aTOTAL[1], 0);
  // The four-argument New leaves the decimals at 0.
  EXPECT_EQ(MyKOLONA::New(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("C"), 3).DEC, 0);
}

TEST(MyKolona, CaptionWidthIsTheLongestLine) {
  struct Case { QString caption; int width; QString first; };
  // The width is the letter count of the longest caption line, and the first line is the text
  // before the first newline. "Šifra\nartikla" has lines of 5 and 7, so 7; an empty caption gives
  // 0 and an empty first line.
  const QList<Case> cases = {
      {QString::fromUtf8("Šifra\nartikla"), 7, QString::fromUtf8("Šifra")},
      {QStringLiteral("Odobreno?"), 9, QStringLiteral("Odobreno?")},
      {QString::fromUtf8("Količina"), 8, QString::fromUtf8("Količina")},  // letters, not bytes
      {QStringLiteral("a\nbcd\nef"), 3, QStringLiteral("a")},
      {QString(), 0, QString()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(STDQTW_SIRINA_NASLOVA(c.caption), c.width) << c.caption.toStdString();
    EXPECT_EQ(NASLOV_PRVI_RED(c.caption), c.first) << c.caption.toStdString();
  }
}

TEST(MyKolona, PointSizeIsTheMeanOfAverageAndMaximumWidth) {
  QTableWidget t;
  QFont f(QStringLiteral("DejaVu Sans"), 10);
  t.setFont(f);
  const QFontMetrics fm(f);
  // The average width counts twice and the maximum once. An average of 6 and a maximum of 12 would
  // give (12 + 12) / 3 = 8.
  EXPECT_DOUBLE_EQ(NPOINTSIZE(&t), (2.0 * fm.averageCharWidth() + fm.maxWidth()) / 3.0);
  f.setPointSize(20);
  t.setFont(f);
  const double big = NPOINTSIZE(&t);
  f.setPointSize(10);
  t.setFont(f);
  // A 20-point font must give more than the same font at 10 points.
  EXPECT_GT(big, NPOINTSIZE(&t));
  // A null table gives 0.
  EXPECT_EQ(NPOINTSIZE(nullptr), 0);
}

TEST(MyKolona, WhatsThisNeedsACellAndACurrentRow) {
  QTableWidget t(2, 2);
  auto* cell = new QTableWidgetItem(QStringLiteral("x"));
  cell->setWhatsThis(QStringLiteral("17"));
  t.setItem(1, 1, cell);
  // Clears the current cell, so the table has no current row.
  t.setCurrentCell(-1, -1);
  // A null cell never counts. The third argument lets a cell count without a current row; without
  // it, a current row must exist.
  EXPECT_FALSE(IMA_WHATSTHIS(nullptr, &t));
  EXPECT_FALSE(IMA_WHATSTHIS(nullptr, &t, true));
  EXPECT_FALSE(IMA_WHATSTHIS(cell, &t));
  EXPECT_TRUE(IMA_WHATSTHIS(cell, &t, true));
  // The current row 0 is not the cell's row 1, and the cell still counts.
  t.setCurrentCell(0, 0);
  EXPECT_TRUE(IMA_WHATSTHIS(cell, &t));
}

// A window object, never shown, fills a table of its own.
class Cells : public ::testing::Test {
 protected:
  void SetUp() override {
    // w gets three null pointers, the application font and the text "Proba". The table is handed
    // to each call separately.
    w.New(nullptr, nullptr, nullptr, QApplication::font(), QStringLiteral("Proba"));
    // Eight columns cover types C, N, L, D and M. CENA has 2 decimals, KOL 0 and SRED 3; KOL is 5
    // wide, so larger numbers overflow.
    kolone = {
        MyKOLONA(QStringLiteral("NAZIV"), QStringLiteral("Naziv"), QStringLiteral("C"), 30),
        MyKOLONA(QStringLiteral("DESNO"), QStringLiteral("Desno"), QStringLiteral("C"), 5),
        MyKOLONA(QStringLiteral("CENA"), QStringLiteral("Cena"), QStringLiteral("N"), 12, 2),
        MyKOLONA(QStringLiteral("KOL"), QStringLiteral("Kol"), QStringLiteral("N"), 5, 0),
        MyKOLONA(QStringLiteral("OK"), QStringLiteral("Ok"), QStringLiteral("L"), 1),
        MyKOLONA(QStringLiteral("DAT"), QStringLiteral("Datum"), QStringLiteral("D"), 10),
        MyKOLONA(QStringLiteral("OPIS"), QStringLiteral("Opis"), QStringLiteral("M"), 40),
        MyKOLONA(QStringLiteral("SRED"), QStringLiteral("Sred"), QStringLiteral("N"), 8, 3),
    };
    // Overrides on DESNO, DAT and SRED set R, L and C, giving cases where cALIGN moves a column
    // off its default.
    kolone[1].cALIGN = QStringLiteral("R");
    kolone[5].cALIGN = QStringLiteral("L");
    kolone[7].cALIGN = QStringLiteral("C");
    table.setColumnCount(int(kolone.size()));
    // Three rows, so row index 3 is out of range for the missing-cell test.
    table.setRowCount(3);
  }
  MyQTW w;
  QList<MyKOLONA> kolone;
  QTableWidget table;
};

// These are the TextAlignmentRole values compared. kUnset, 0, means the cell stores no alignment,
// as happens for text columns.
constexpr int R = int(Qt::AlignRight | Qt::AlignVCenter);
constexpr int L = int(Qt::AlignLeft | Qt::AlignVCenter);
constexpr int C = int(Qt::AlignHCenter | Qt::AlignVCenter);
constexpr int kUnset = 0;

TEST_F(Cells, ValuesBecomeCellTextAndAlignment) {
  struct Case {
    // Names a column by field or by 1-based number.
    KolonaRef column;
    QVariant value;
    bool sepHilj, bezDecim;
    std::optional<int> align;
    QString text;
    int alignment;
    const char* what;
  };
  // cALIGN applies only when the column is named by field. Numbers use a decimal comma, and zero
  // is blank. -7.125 at 2 decimals gives -7,13. 123456 does not fit KOL's width 5 and shows five
  // stars. With bezDecim, 12.5 gives "12,5" and 12.0 gives "12". Dates read dd.MM.yyyy, centred by
  // default.
  const QList<Case> cases = {
      {"NAZIV", QString::fromUtf8("Čaj"), false, false, {}, QString::fromUtf8("Čaj"), kUnset, "text"},
      {"NAZIV", QByteArray("Mleko"), false, false, {}, QStringLiteral("Mleko"), kUnset, "byte text"},
      {"DESNO", QStringLiteral("x"), false, false, {}, QStringLiteral("x"), R, "cALIGN R by name"},
      {2, QStringLiteral("x"), false, false, {}, QStringLiteral("x"), kUnset, "cALIGN ignored by number"},
      {"DESNO", QStringLiteral("x"), false, false, C, QStringLiteral("x"), C, "argument beats cALIGN"},
      {"OPIS", QStringLiteral("a\r\nb\rc"), false, false, {}, QStringLiteral("a\nbc"), kUnset, "memo drops CR"},
      {"NAZIV", QStringLiteral("a\r\nb"), false, false, {}, QStringLiteral("a\r\nb"), kUnset, "text keeps CR"},
      {"CENA", 0.0, false, false, {}, QString(), R, "zero is blank"},
      {"CENA", 1234.5, false, false, {}, QStringLiteral("1234,50"), R, "number"},
      {"CENA", 1234.5, true, false, {}, QStringLiteral("1.234,50"), R, "thousands"},
      {"CENA", -7.125, false, false, {}, QStringLiteral("-7,13"), R, "negative, rounded"},
      {"CENA", 12.5, false, true, {}, QStringLiteral("12,5"), R, "trailing zero blanked"},
      {"CENA", 12.0, false, true, {}, QStringLiteral("12"), R, "all decimals blanked"},
      {"KOL", 12.0, false, true, {}, QStringLiteral("12"), R, "no decimals: picture alone"},
      {"KOL", 7, false, false, {}, QStringLiteral("7"), R, "int"},
      {"KOL", qlonglong(123456), false, false, {}, QStringLiteral("*****"), R, "overflow"},
      {"SRED", 1.5, false, false, {}, QStringLiteral("1,500"), C, "number centred by cALIGN"},
      {4, 3.0, false, false, L, QStringLiteral("3"), L, "number by number with argument"},
      {"DAT", QDate(2023, 3, 5), false, false, {}, QStringLiteral("05.03.2023"), L, "date by cALIGN"},
      {6, QDate(2023, 3, 5), false, false, {}, QStringLiteral("05.03.2023"), C, "date centred"},
      {"NAZIV", QVariant(), false, false, {}, QString(), kUnset, "absent"},
      {"NAZIV", QPoint(1, 2), false, false, {}, QString(), kUnset, "other type"},
  };
  for (const Case& c : cases) {
    w.lSEP_HILJ = c.sepHilj;
    w.lBEZ_DECIM = c.bezDecim;
    // After the row come the hidden text, background, foreground, alignment, editable flag, font
    // and table; braces leave the optional ones empty.
    QTableWidgetItem* item = w.POSTAVI_KOLONU(kolone, c.column, c.value, 1, {}, {}, {}, c.align,
                                              false, {}, &table);
    ASSERT_NE(item, nullptr) << c.what;
    // Turns the reference into a 0-based column: a lookup by field, or the number minus 1.
    const int col = c.column.byName ? KOLONA_PO_POLJU(kolone, c.column.field) : c.column.number - 1;
    EXPECT_EQ(table.item(1, col), item) << c.what;
    EXPECT_EQ(item->text(), c.text) << c.what;
    EXPECT_EQ(item->data(Qt::TextAlignmentRole).toInt(), c.alignment) << c.what;
    // Every case here passes editable false, so the cell must not be editable but must stay
    // enabled.
    EXPECT_FALSE(item->flags() & Qt::ItemIsEditable) << c.what;
    EXPECT_TRUE(item->flags() & Qt::ItemIsEnabled) << c.what;
  }
}

TEST_F(Cells, LogicalIsACheckBoxDisabledUnlessEditable) {
  QTableWidgetItem* yes = w.POSTAVI_KOLONU(kolone, "OK", true, 0, {}, {}, {}, {}, false, {}, &table);
  QTableWidgetItem* no = w.POSTAVI_KOLONU(kolone, "OK", false, 1, {}, {}, {}, {}, false, {}, &table);
  QTableWidgetItem* ed = w.POSTAVI_KOLONU(kolone, "OK", true, 2, {}, {}, {}, {}, true, {}, &table);
  ASSERT_TRUE(yes && no && ed);
  EXPECT_EQ(yes->checkState(), Qt::Checked);
  EXPECT_EQ(no->checkState(), Qt::Unchecked);
  EXPECT_TRUE(yes->text().isEmpty());
  // An uneditable logical cell has no text, is neither enabled nor editable, and carries its value
  // only as a check state.
  EXPECT_FALSE(yes->flags() & (Qt::ItemIsEditable | Qt::ItemIsEnabled));
  EXPECT_TRUE(ed->flags() & Qt::ItemIsEnabled);
  // An editable one is enabled and user-checkable.
  EXPECT_TRUE(ed->flags() & Qt::ItemIsUserCheckable);
}

TEST_F(Cells, EditableHiddenTextColoursAndFont) {
  QFont bold = QApplication::font();
  bold.setBold(true);
  QTableWidgetItem* item =
      w.POSTAVI_KOLONU(kolone, "NAZIV", QStringLiteral("a"), 0, QStringLiteral("42"),
                       QBrush(Qt::yellow), QBrush(Qt::blue), {}, true, bold, &table);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->flags() & Qt::ItemIsEditable);
  EXPECT_EQ(item->whatsThis(), QStringLiteral("42"));
  EXPECT_EQ(item->background().color(), QColor(Qt::yellow));
  EXPECT_EQ(item->foreground().color(), QColor(Qt::blue));
  EXPECT_TRUE(item->font().bold());
  // Only a text is kept as the hidden record number.
  QTableWidgetItem* num = w.POSTAVI_KOLONU(kolone, "NAZIV", QStringLiteral("b"), 1, 42,
                                           {}, {}, {}, false, {}, &table);
  EXPECT_TRUE(num->whatsThis().isEmpty());
}

TEST_F(Cells, KeptAlignmentTagAndBackgroundReadLikeRolesAndGiveWayToLaterOnes) {
  // The cell keeps its alignment, tag and background itself. Reads through the model must show
  // them, a clone must copy them, and later setters must replace them.
  QTableWidgetItem* item = w.POSTAVI_KOLONU(kolone, "CENA", 5.0, 0, QStringLiteral("17"), QBrush(Qt::yellow), {},
                                            {}, false, {}, &table);
  ASSERT_NE(item, nullptr);
  const QModelIndex at = table.model()->index(0, 2);
  // The view reads through the model.
  EXPECT_EQ(table.model()->data(at, Qt::TextAlignmentRole).toInt(), R);
  EXPECT_EQ(table.model()->data(at, Qt::WhatsThisRole).toString(), "17");
  EXPECT_EQ(table.model()->data(at, Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::yellow));
  // The clone must carry the kept values independently of the original.
  std::unique_ptr<QTableWidgetItem> copy(item->clone());
  EXPECT_EQ(copy->textAlignment(), R);
  EXPECT_EQ(copy->whatsThis(), "17");
  EXPECT_EQ(copy->background().color(), QColor(Qt::yellow));
  int changes = 0;
  // Connected after the cell is placed, so only the three later setters are counted.
  QObject::connect(table.model(), &QAbstractItemModel::dataChanged, [&changes] { ++changes; });
  item->setTextAlignment(Qt::AlignLeft);
  item->setWhatsThis(QStringLiteral("18"));
  item->setBackground(QBrush(Qt::red));
  EXPECT_EQ(changes, 3) << "the table hears of each later change";
  EXPECT_EQ(item->textAlignment(), int(Qt::AlignLeft));
  EXPECT_EQ(item->whatsThis(), "18");
  EXPECT_EQ(item->background().color(), QColor(Qt::red));
  // An invalid QVariant clears the role.
  item->setData(Qt::BackgroundRole, QVariant());
  EXPECT_EQ(item->background().style(), Qt::NoBrush) << "a cleared background is gone, not the kept one again";
  EXPECT_EQ(copy->whatsThis(), "17") << "a copy keeps its own";
  EXPECT_EQ(copy->background().color(), QColor(Qt::yellow));
}

TEST_F(Cells, MissingColumnOrRowMakesNoCell) {
  // An unknown field, column number 0 or 9 (there are eight), row 3 of 3, or no table argument
  // each give nullptr.
  EXPECT_EQ(w.POSTAVI_KOLONU(kolone, "NEMA", 1.0, 0, {}, {}, {}, {}, false, {}, &table), nullptr);
  EXPECT_EQ(w.POSTAVI_KOLONU(kolone, 0, 1.0, 0, {}, {}, {}, {}, false, {}, &table), nullptr);
  EXPECT_EQ(w.POSTAVI_KOLONU(kolone, 9, 1.0, 0, {}, {}, {}, {}, false, {}, &table), nullptr);
  EXPECT_EQ(w.POSTAVI_KOLONU(kolone, "CENA", 1.0, 3, {}, {}, {}, {}, false, {}, &table), nullptr);
  EXPECT_EQ(w.POSTAVI_KOLONU(kolone, "CENA", 1.0, 0), nullptr);  // the window has no table
  // Every cell must still be empty, so no failed call left an item behind.
  for (int r = 0; r < table.rowCount(); ++r)
    for (int c = 0; c < table.columnCount(); ++c) EXPECT_EQ(table.item(r, c), nullptr);
}

TEST_F(Cells, FieldNamesCompareExactly) {
  // The field lookup is exact, case included, and 0-based: CENA is at 2, and "cena" gives -1.
  EXPECT_EQ(KOLONA_PO_POLJU(kolone, QStringLiteral("CENA")), 2);
  EXPECT_EQ(KOLONA_PO_POLJU(kolone, QStringLiteral("cena")), -1);
}

}  // namespace
}  // namespace korvan
