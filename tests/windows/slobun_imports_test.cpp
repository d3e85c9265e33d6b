// The free entry window's imports offscreen: the lines of a fixed-layout
// workbook through the fake backend, the clipboard dialog, and the buyer from
// the register against a local page server.
#include <QApplication>
#include <QClipboard>
#include <QSet>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include "common/picture.h"
#include "settings/preuznbs.h"
#include "slobun_fixture.h"
#include "ui/textlimit.h"
#include "support/cursorwatch.h"
#include "support/peer.h"
#include "ui/modal.h"
#include "windows/izsrc_cells.h"
#include "windows/slobun_tables.h"
#include "windows/winparts.h"

using namespace korvan;
using namespace korvan::test;
using platform::CellPos;

namespace {

// Row values of the grid, by field.
QStringList rowOf(MySLOBUN* w, int row, const QStringList& fields) {
  // Gives the shown texts of one grid row, counted from 1, in the order of the fields asked for.
  QStringList out;
  for (const QString& f : fields) out << w->VRATI_STR_VREDNOST(f, row);
  return out;
}

// The order in which the expected rows below list their values.
const QStringList kFields = {"ART_SIFRA", "ART_NAZIV", "ART_BARKOD", "ART_JMERE", "KOLICINA", "CENB",
                             "VREDB",     "RABATP",    "STOPA",      "OSN",       "VREDP"};

class SlobunImport : public SlobunTest {
 protected:
  // A workbook of the fixed layout, rows 1 to 5 used: a header row, two
  // lines, a blank row and a line whose code is a date.
  QString fourLines() {
    // Resets the book on every call, so a case that spoils it starts from the same workbook.
    // Columns C, AZ, BA, E, T, J and AB hold the code, name, unit, quantity, price, discount and
    // rate. Row 1 is a header and is not imported.
    const QString path = workbook("stavke.xlsx");
    FakeWorkbooks::Book& b = books.book(path);
    b = FakeWorkbooks::Book();
    b.usedRows = 5;
    b.put("C1", textCell("Sifra")).put("AZ1", textCell("Naziv")).put("E1", textCell("Kolicina"));
    b.put("C2", numberCell(12345)).put("AZ2", textCell("  Olovka  ")).put("BA2", textCell("kom"));
    b.put("E2", numberCell(3)).put("T2", numberCell(100)).put("J2", numberCell(10)).put("AB2", numberCell(20));
    b.put("C3", numberCell(12.6)).put("AZ3", textFormula("Gumica")).put("BA3", textCell("kg"));
    b.put("E3", textCell("2,5")).put("T3", numberCell(4)).put("AB3", numberCell(0.2, "20%"));
    b.put("C5", dateCell(QDate(2022, 12, 1), "01.12.22")).put("AZ5", textCell("Papir"));
    b.put("E5", numberFormula(1)).put("T5", numberCell(0.5)).put("AB5", numberCell(10));
    // The barcode's column (D) is never read.
    b.put("D2", textCell("8600000000001"));
    return path;
  }
  // Opens the workbook window with something typed in its fields and grid.
  MySLOBUN* filled() {
    MySLOBUN* w = open(true);
    w->oleBRDOK->setText("15/2022");
    w->oleKOMIT_NAZIV->setText("Kupac doo");
    type(w, 1, "ART_NAZIV", "Stara stavka");
    type(w, 1, "KOLICINA", "1");
    type(w, 1, "CENB", "50");
    type(w, 7, "CENB", "8");
    return w;
  }
  // Queues the file dialog's answer before the click, since the click opens the dialog.
  void import(MySLOBUN* w, const QString& path) {
    files.answers << QStringList{path};
    w->obIMP_YT->click();
    // The box shown before the file dialog took the activation and is gone;
    // a desktop's window manager hands it back, offscreen the test does.
    for (int i = 0; i < 3; ++i) {
      // Deferred deletes and events are run three times, so the boxes closed during the import are
      // gone before the main window is activated.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
    mw->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mw));
  }
  // The grid as the user left it in filled().
  static void expectUntouched(MySLOBUN* w) {
    // The 20 rows the window opened with, and the values filled() typed.
    EXPECT_EQ(w->oTABELA->rowCount(), 20);
    EXPECT_EQ(cell(w, 1, "ART_NAZIV"), "Stara stavka");
    EXPECT_EQ(cell(w, 1, "VREDP"), "60,00");
    EXPECT_EQ(cell(w, 7, "CENB"), "8,0000");
  }
};

TEST_F(SlobunImport, TheLinesOfTheFixedColumnsReplaceTheGrid) {
  MySLOBUN* w = filled();
  // Every cell is read under the wait cursor.
  QSet<int> shapes;
  // Records the override cursor's shape at every cell read, or −1 when none is set.
  books.onRead = [&shapes] {
    const QCursor* c = QApplication::overrideCursor();
    shapes << (c ? int(c->shape()) : -1);
  };
  import(w, fourLines());
  books.onRead = nullptr;
  ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
  // Every read saw the wait cursor, and no override is left after the import.
  EXPECT_EQ(shapes, QSet<int>{int(Qt::WaitCursor)});
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  ASSERT_EQ(files.requests.size(), 1);
  EXPECT_EQ(files.requests[0].title, "Izaberite fajl");
  EXPECT_EQ(files.requests[0].nameFilters, QStringList{"*.xls *.XLS *.xlsx *.XLSX *.xlsb *.XLSB"});

  // The five used rows, less the header.
  ASSERT_EQ(w->oTABELA->rowCount(), 4) << "rows 2 to 5, exactly";
  // 3 × 100 = 300, less 10 % is 270, and plus 20 % is 324.
  EXPECT_EQ(rowOf(w, 1, kFields), QStringList({"12345", "Olovka", "", "kom", "3,000", "100,0000", "300,00",
                                               "10,00", "20,00", "270,00", "324,00"}));
  // The code 12.6 shows as 13. The quantity "2,5" × 4 = 10, and the 0.2 cell is taken as a 0.20 %
  // rate: 10 × 1.002 = 10.02.
  EXPECT_EQ(rowOf(w, 2, kFields), QStringList({"13", "Gumica", "", "kg", "2,500", "4,0000", "10,00", "", "0,20",
                                               "10,00", "10,02"}))
      << "12.6 as a code, a text quantity, the rate taken as the cell's 0.2";
  EXPECT_EQ(rowOf(w, 3, kFields), QStringList(11, QString())) << "a blank row is a blank line";
  // A date code shows as a full date. 1 × 0.5 = 0.50, and plus 10 % is 0.55.
  EXPECT_EQ(rowOf(w, 4, kFields), QStringList({"01.12.2022", "Papir", "", "", "1,000", "0,5000", "0,50", "",
                                               "10,00", "0,50", "0,55"}));
  // 324.00 + 10.02 + 0.55 = 334.57, right-aligned in 18 characters.
  EXPECT_EQ(total(w), "Ukupno: " + QString(12, ' ') + "334,57");
  // Every row keeps its number, so the user's edits recompute it.
  EXPECT_EQ(w->oTABELA->item(3, KOLONA_PO_POLJU(w->aKOLONE, "OSN"))->whatsThis(), "4");
  type(w, 2, "KOLICINA", "5");
  // 5 × 4 = 20, and at 0.20 % that is 20.04.
  EXPECT_EQ(cell(w, 2, "VREDP"), "20,04");

  EXPECT_EQ(w->oleBRDOK->text(), "15/2022");
  EXPECT_EQ(w->oleKOMIT_NAZIV->text(), "Kupac doo");
  // One open, one close, and one hold for the window, so the next import does not start the office
  // again.
  EXPECT_EQ(books.opened.size(), 1);
  EXPECT_EQ(books.closed, 1);
  EXPECT_EQ(books.holds, 1) << "the office is kept for the next import";
}

// A line whose value does not fit its column shows asterisks, never empty
// amounts: the total shows them too, and the invoice is not made of it.
TEST_F(SlobunImport, ALineThatDoesNotFitShowsAsterisksAndStopsTheBuild) {
  // The second line is 99999 × 9999999, about 1e12: too wide for the value column. It lands in the
  // grid's row 2.
  const QString path = workbook("veliko.xlsx");
  FakeWorkbooks::Book& b = books.book(path);
  b.usedRows = 3;
  b.put("AZ2", textCell("Malo")).put("E2", numberCell(2)).put("T2", numberCell(10)).put("AB2", numberCell(20));
  b.put("AZ3", textCell("Veliko")).put("E3", numberCell(99999)).put("T3", numberCell(9999999)).put("AB3", numberCell(20));
  MySLOBUN* w = filled();
  import(w, path);
  const QString refusal =
      QString::fromUtf8("U 2. redu tabele, u koloni \"Vrednost bez PDV-a\", broj ne staje u prikaz (******)!");
  EXPECT_EQ(boxes.texts(), QStringList{refusal}) << "one box for the import";
  // From VREDB on: 2 × 10 = 20 with no discount, and plus 20 % is 24.
  EXPECT_EQ(rowOf(w, 1, kFields).mid(6), QStringList({"20,00", "", "20,00", "20,00", "24,00"}));
  const QString stars = "***********,**";
  // From KOLICINA on: the typed quantity and price show, and every amount derived from them shows
  // asterisks.
  EXPECT_EQ(rowOf(w, 2, kFields).mid(4), QStringList({"99999,000", "9999999,0000", stars, "", "20,00", stars, stars}));
  EXPECT_TRUE(PICTURE_OVERFLOW(total(w))) << total(w).toStdString();
  boxes.shown.clear();
  // The build returns nothing and shows one box that begins with the same refusal.
  EXPECT_EQ(w->NAPRAVI_XML(true), nullptr);
  ASSERT_EQ(boxes.shown.size(), 1);
  EXPECT_TRUE(boxes.texts()[0].startsWith(refusal)) << boxes.texts()[0].toStdString();
}

TEST_F(SlobunImport, TheGridIsSizedToTheLinesRead) {
  // The INI limits rows to 3, yet an import sizes the grid to the rows it read.
  writeFile(ini, sellerIni("T") + "[SLOBUN]\r\nMAX_RED=3\r\n");
  // Used rows against grid rows: the header is not counted, and 1 or 0 used rows give an empty
  // grid.
  const QList<std::pair<int, int>> cases = {{30, 29}, {2, 1}, {1, 0}, {0, 0}};
  MySLOBUN* w = open(true);
  for (const auto& [used, rows] : cases) {
    SCOPED_TRACE(used);
    const QString path = workbook(QString("r%1.xls").arg(used));
    books.book(path).usedRows = used;
    // Puts a price in the last used row, or in row 2 when fewer rows are used, so the grid's last
    // row can be checked.
    books.book(path).put(QString("T%1").arg(qMax(used, 2)), numberCell(7));
    import(w, path);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(w->oTABELA->rowCount(), rows);
    if (rows) {
      EXPECT_EQ(cell(w, rows, "CENB"), "7,0000");
    }
  }
  // Four imports into one window hold the office once.
  EXPECT_EQ(books.holds, 1) << "held once for the window";
  w->ZAVRSI(false);
  // Lets the closed window be deleted, which releases the hold.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(books.holds, 0) << "the office goes with the window";
}

// A read that fails shows one box with the failure. A failure before any line is read leaves the
// grid as it was. A later one keeps the lines read before it.
TEST_F(SlobunImport, AFailedReadKeepsWhatCameBeforeIt) {
  struct Case {
    const char* name;
    std::function<void(FakeWorkbooks::Book&)> spoil;
    int lines;  // -1: the grid as it was
    QString box;
  };
  const QList<Case> cases = {
      {"the first line's first cell", [](FakeWorkbooks::Book& b) { b.failAt = CellPos{2, 1}; }, -1,
       "IndexOutOfBoundsException\ngetCellByPosition\nthe cell position is not on the sheet\n{\"2\", \"1\"}"},
      {"the workbook cannot be opened", [](FakeWorkbooks::Book& b) { b.failOpen = true; }, -1,
       "no file\nloadComponentFromURL\nthe workbook could not be loaded\n{\"" + work + "/stavke.xlsx\"}"},
      {"the third line's quantity", [](FakeWorkbooks::Book& b) { b.failAt = CellPos{4, 3}; }, 2,
       "IndexOutOfBoundsException\ngetCellByPosition\nthe cell position is not on the sheet\n{\"4\", \"3\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MySLOBUN* w = filled();
    boxes.shown.clear();
    const QString path = fourLines();
    c.spoil(books.book(path));
    const int closedBefore = books.closed;
    import(w, path);
    EXPECT_EQ(boxes.texts(), QStringList{c.box});
    if (c.lines < 0) {
      expectUntouched(w);
    } else {
      ASSERT_EQ(w->oTABELA->rowCount(), c.lines);
      EXPECT_EQ(cell(w, 1, "VREDP"), "324,00");
      EXPECT_EQ(cell(w, 2, "ART_SIFRA"), "13");
      EXPECT_EQ(total(w), "Ukupno: " + QString(12, ' ') + "334,02");
    }
    EXPECT_EQ(w->oleBRDOK->text(), "15/2022");
    // A workbook that was opened is closed even on failure; one that failed to open adds no close.
    EXPECT_EQ(books.closed, closedBefore + (books.book(path).failOpen ? 0 : 1)) << "an opened workbook is closed";
    // No workbook stays open and no override cursor is left.
    EXPECT_EQ(books.openNow, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    w->ZAVRSI(false);
  }
}

TEST_F(SlobunImport, NoWorkbookChosenOrNoneThereLeavesTheGrid) {
  MySLOBUN* w = filled();
  w->obIMP_YT->click();  // cancelled
  EXPECT_TRUE(boxes.shown.isEmpty());
  expectUntouched(w);
  import(w, work + "/nema.xlsx");  // a typed name
  // A name typed in the dialog that does not exist is refused before any workbook is opened.
  EXPECT_EQ(boxes.texts(), QStringList{"Ne postoji XLS fajl!"});
  expectUntouched(w);
  EXPECT_TRUE(books.opened.isEmpty());
}

// The clipboard dialog: driven as the user does, with its keys.
class SlobunClipboard : public SlobunTest {
 protected:
  // Empties the clipboard, so the next test does not start from this one's text.
  void TearDown() override {
    QGuiApplication::clipboard()->clear();
    SlobunTest::TearDown();
  }
  // A key as the user presses it; a button's shortcut clicks it a moment later.
  static void press(QWidget* on, Qt::Key key) {
    // Finds the button whose shortcut is the key; when several match, the last one found is taken.
    // It waits up to 5 s for the focus and the active window. The button must go down at once and
    // be released within 5 s, after which events are run.
    QPushButton* target = nullptr;
    for (QPushButton* b : on->window()->findChildren<QPushButton*>())
      if (b->shortcut() == QKeySequence(key)) target = b;
    ASSERT_NE(target, nullptr);
    // A busy machine may hand the focus over late; the key goes where it is.
    ASSERT_TRUE(QTest::qWaitFor(
        [on] { return on->hasFocus() && QApplication::activeWindow() == on->window(); }, 5000));
    QTest::keyClick(on, key);
    EXPECT_TRUE(target->isDown()) << "the key reached no button";
    EXPECT_TRUE(QTest::qWaitFor([target] { return !target->isDown(); }, 5000));
    QCoreApplication::processEvents();
  }
  static QTextEdit* pane(QWidget* d) { return d->findChild<QTextEdit*>("oteCLIPB"); }
  // Selects the first occurrence of the part, which the test asserts exists.
  static void select(QTextEdit* p, const QString& part) {
    const int at = p->toPlainText().indexOf(part);
    ASSERT_GE(at, 0);
    QTextCursor c(p->document());
    c.setPosition(at);
    c.setPosition(at + int(part.size()), QTextCursor::KeepAnchor);
    p->setTextCursor(c);
  }
};

const QString kBuyerText = QString::fromUtf8("Kupac: Petrović i sin doo\nUlica: Knez Mihailova 5\n11000 Beograd\nPIB 101234567");

// The callback given to whenActive drives the dialog that the click at the end opens.
TEST_F(SlobunClipboard, KeysCopyTheSelectionIntoTheBuyerFields) {
  MySLOBUN* w = open(true);
  w->oleKOMIT_JBKJS->setText("12345");
  QGuiApplication::clipboard()->setText(kBuyerText);
  QStringList during;
  whenActive([&](QWidget* d) {
    EXPECT_EQ(d->windowTitle(), "Podaci kupca iz ClipBoard-a");
    EXPECT_EQ(d->size(), QSize(400, 400));
    EXPECT_FALSE(d->windowIcon().isNull());
    QTextEdit* p = pane(d);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->toPlainText(), kBuyerText);
    EXPECT_FALSE(p->acceptRichText());
    // A column count of 80 times the dialog's character width.
    EXPECT_EQ(p->lineWrapMode(), QTextEdit::FixedColumnWidth);
    // The wrap column is 80 characters, measured with the dialog's character width.
    EXPECT_EQ(p->lineWrapColumnOrWidth(), int(80 * NPOINTSIZE(d)));
    EXPECT_EQ(p->font().family(), courierFont().family());
    // The buttons down the left, their keys in their captions.
    auto* grid = qobject_cast<QGridLayout*>(d->layout());
    ASSERT_NE(grid, nullptr);
    QStringList captions;
    // Rows 0 to 7 of the first column hold one button each, with shortcuts F1 to F8 in turn.
    for (int r = 0; r < 8; ++r) {
      auto* b = qobject_cast<QPushButton*>(grid->itemAtPosition(r, 0)->widget());
      captions << b->text();
      EXPECT_EQ(b->shortcut(), QKeySequence(Qt::Key_F1 + r));
    }
    EXPECT_EQ(captions, QStringList({"PIB (F1)", "Naziv (F2)", "Mesto (F3)", QString::fromUtf8("Poštanski broj (F4)"),
                                     "Adresa (F5)", QString::fromUtf8("Matični broj (F6)"), "JBKJS (F7)",
                                     "E-mail (F8)"}));
    EXPECT_EQ(grid->itemAtPosition(0, 1)->widget(), p);
    QPushButton* close = button(d, "Zatvori");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isDefault());
    // The text pane sits beside the buttons at row 0, and the default close button is at row 20.
    EXPECT_EQ(grid->itemAtPosition(20, 0)->widget(), close);

    p->setFocus();
    select(p, "11000");
    press(p, Qt::Key_F4);

    select(p, "101234567");
    press(p, Qt::Key_F1);
    select(p, "Beograd");
    press(p, Qt::Key_F3);
    // The field values are captured while the dialog is still open.
    during << w->oleKOMIT_POST_BROJ->text() << w->oleKOMIT_PIB->text() << w->oleKOMIT_MESTO->text();
    // Back to the postcode, so that it is the last copied.
    select(p, "11000");
    press(p, Qt::Key_F4);
    close->click();
  });
  w->obKOMIT_IZ_CLIPB->click();
  // Each key copies the selection into its field at once, not when the dialog closes.
  EXPECT_EQ(during, QStringList({"11000", "101234567", "Beograd"})) << "the fields change while it is open";
  EXPECT_EQ(w->oleKOMIT_POST_BROJ->text(), "11000");
  // The clipboard holds the last selection copied.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "11000") << "the last selection stays on the clipboard";
  EXPECT_EQ(w->oleKOMIT_JBKJS->text(), "12345");
  EXPECT_EQ(w->oleKOMIT_NAZIV->text(), "");
  EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(SlobunClipboard, EachKeyFillsItsOwnField) {
  MySLOBUN* w = open(true);
  w->oleUGOVOR->setText("U-7");
  // F1 to F8 fill PIB, name, place, postcode, address, registration number, JBKJS and e-mail in
  // turn. The contract field has no key and keeps its text.
  const QStringList parts = {"101234567", QString::fromUtf8("Petrović doo"), "Beograd", "11000",
                             "Knez Mihailova 5", "07654321", "54321", "kupac@x.rs"};
  QGuiApplication::clipboard()->setText(parts.join(" | "));
  whenActive([&](QWidget* d) {
    QTextEdit* p = pane(d);
    p->setFocus();
    for (int i = 0; i < parts.size(); ++i) {
      SCOPED_TRACE(i + 1);
      select(p, parts[i]);
      press(p, Qt::Key(Qt::Key_F1 + i));
    }
    button(d, "Zatvori")->click();
  });
  w->obKOMIT_IZ_CLIPB->click();
  EXPECT_EQ(QStringList({w->oleKOMIT_PIB->text(), w->oleKOMIT_NAZIV->text(), w->oleKOMIT_MESTO->text(),
                         w->oleKOMIT_POST_BROJ->text(), w->oleKOMIT_ADRESA->text(), w->oleKOMIT_MATBROJ->text(),
                         w->oleKOMIT_JBKJS->text(), w->oleKOMIT_EMAIL->text()}),
            parts);
  EXPECT_EQ(w->oleUGOVOR->text(), "U-7");
  EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(SlobunClipboard, WithoutASelectionTheFieldTakesTheWholeText) {
  MySLOBUN* w = open(true);
  QGuiApplication::clipboard()->setText(kBuyerText);
  whenActive([&](QWidget* d) {
    pane(d)->setFocus();
    press(pane(d), Qt::Key_F2);
    button(d, "Zatvori")->click();
  });
  w->obKOMIT_IZ_CLIPB->click();
  // One line in the field, every break a blank; the clipboard keeps the text as it was.
  EXPECT_EQ(w->oleKOMIT_NAZIV->text(), QString(kBuyerText).replace('\n', ' '));
  EXPECT_TRUE(boxes.shown.isEmpty());
  // Finishing the field stores it under its INI key, and no box is shown.
  finish(w->oleKOMIT_NAZIV, w->oleKOMIT_NAZIV->text());
  EXPECT_TRUE(boxes.shown.isEmpty()) << "the field's INI key takes it: " << boxes.texts().join('|').toStdString();
  EXPECT_EQ(iniValue("SLOBUN", "KOMIT_NAZIV"), QString(kBuyerText).replace('\n', ' '));
  // The clipboard keeps the text with its line breaks.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), kBuyerText);
}

// A selection longer than the field keeps (the buyer table's PIB: 20 bytes)
// is cut there, and told; one that fits is not.
TEST_F(SlobunClipboard, ASelectionLongerThanTheFieldIsCutAndTold) {
  MySLOBUN* w = open(true);
  QGuiApplication::clipboard()->setText("PIB 101234567 / 2023-0001-AB-XY-0099 kraj");
  QStringList told;
  whenActive([&](QWidget* d) {
    QTextEdit* p = pane(d);
    p->setFocus();
    select(p, "101234567");
    press(p, Qt::Key_F1);
    told << boxes.texts();
    select(p, "101234567 / 2023-0001-AB-XY-0099");
    press(p, Qt::Key_F1);
    told << boxes.texts();
    button(d, "Zatvori")->click();
  });
  w->obKOMIT_IZ_CLIPB->click();
  // The PIB keeps 20 characters: "101234567 / 2023-000".
  EXPECT_EQ(w->oleKOMIT_PIB->text(), "101234567 / 2023-000");
  // told collects the boxes after each key. The first selection fit and showed none, so the one
  // message belongs to the second.
  EXPECT_EQ(told, QStringList{TEXT_CUT_MESSAGE()}) << "only the second was cut";
}

TEST_F(SlobunClipboard, AnEmptyClipboardOpensNothing) {
  MySLOBUN* w = open(true);
  // A null text and an empty one are both treated as nothing copied.
  for (const QString& text : {QString(), QString("")}) {
    QGuiApplication::clipboard()->setText(text);
    boxes.shown.clear();
    // Were a dialog to open, it would be closed and the test failed.
    QTimer::singleShot(2000, [] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        ADD_FAILURE() << "a dialog opened";
        d->reject();
      }
    });
    w->obKOMIT_IZ_CLIPB->click();
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("Nije ništa kopirano u ClipBoard!")});
  }
}

// The buyer from the register: the page server stands for the National Bank.
class SlobunRegister : public SlobunTest {
 protected:
  void SetUp() override {
    SlobunTest::SetUp();
    // Starts the page server, and shortens the register's time limits so a failing request ends
    // quickly; TearDown puts the usual limits back.
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    NBS_SET_LIMITS({.connectSeconds = 2, .totalSeconds = 3, .stallSeconds = 3});
  }
  void TearDown() override {
    NBS_SET_LIMITS({.connectSeconds = 4, .totalSeconds = 30, .stallSeconds = 30});
    SlobunTest::TearDown();
  }
  // Asks the register for pib through the button; the PIB dialog's start text goes to start.
  void lookUp(MySLOBUN* w, const QString& pib, QString* start = nullptr) {
    whenActive([&](QWidget* ask) {
      EXPECT_EQ(ask->windowTitle(), "Podaci od NBS");
      QLineEdit* e = ask->findChild<QLineEdit*>("EDIT_1_1_1");
      ASSERT_NE(e, nullptr);
      if (start) *start = e->text();
      e->setText(pib);
      button(ask, "Ok")->click();
    });
    w->obKOMIT_OD_NBS->click();
  }
  QStringList buyer(MySLOBUN* w) const {
    return {w->oleKOMIT_PIB->text(),    w->oleKOMIT_NAZIV->text(),   w->oleKOMIT_MESTO->text(),
            w->oleKOMIT_POST_BROJ->text(), w->oleKOMIT_ADRESA->text(), w->oleKOMIT_MATBROJ->text(),
            w->oleKOMIT_JBKJS->text(),  w->oleKOMIT_EMAIL->text(),   w->oleUGOVOR->text()};
  }
  MySLOBUN* filledBuyer() {
    // The window without the workbook import, with all nine buyer fields filled from before.
    MySLOBUN* w = open(false);
    const QStringList values = before;
    QList<QLineEdit*> edits = {w->oleKOMIT_PIB,    w->oleKOMIT_NAZIV,  w->oleKOMIT_MESTO,
                               w->oleKOMIT_POST_BROJ, w->oleKOMIT_ADRESA, w->oleKOMIT_MATBROJ,
                               w->oleKOMIT_JBKJS,  w->oleKOMIT_EMAIL,  w->oleUGOVOR};
    for (int i = 0; i < edits.size(); ++i) edits[i]->setText(values[i]);
    return w;
  }
  const QStringList before = {"100000001", "Stari kupac", QString::fromUtf8("Niš"), "18000", "Stara 1", "1",
                              "12345", "kupac@x.rs", "U-7"};
  Peer peer{registerPeerHosts()};
};

// The register's answer: the name, address, place and registration number that the window reads
// from it.
const QByteArray kPage =
    "<a href=\"#5\" class=\"formaa\">\r\nNOVA &#262;ELIJA DOO\r\n>Adresa:\r\n\r\nNova 2\r\n>Mesto:\r\n\r\nBeograd\r\n"
    ">Mati&#269;ni broj:\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n07654321\r\n"
    ">Ra&#269;un:\r\n\r\n\r\n160-1-11\r\n>Datum otvaranja:\r\n\r\n\r\nMon Jan 05 00:00:00 CET 2015\r\n";

TEST_F(SlobunRegister, AFoundCompanyOverwritesFiveFieldsAndKeepsTheRest) {
  test::PeerAnswer slow = test::PeerAnswer::html(kPage);
  // The answer is delayed 500 ms, so the cursor can be checked while the request runs.
  slow.delayMs = 500;
  peer.scriptPath("GET", kRegisterPath, {slow});
  MySLOBUN* w = filledBuyer();
  // While curl runs, timers fire under the wait cursor.
  const test::CursorAtFirstRequest cursor(peer);
  QString start;
  lookUp(w, "101234567", &start);
  EXPECT_EQ(start, "100000001") << "the dialog starts from the buyer's PIB";
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
  // PIB, name, place, address and registration number are taken from the register. Postcode,
  // JBKJS, e-mail and contract keep what was typed.
  EXPECT_EQ(buyer(w), QStringList({"101234567", QString::fromUtf8("NOVA ĆELIJA DOO"), "Beograd", "18000", "Nova 2",
                                   "07654321", "12345", "kupac@x.rs", "U-7"}));
  EXPECT_EQ(cursor.shape(), int(Qt::WaitCursor));
  ASSERT_EQ(peer.requests().size(), 1);
  EXPECT_EQ(peer.requests()[0].queryValue("pib"), "101234567");
}

// A register name longer than the buyer table keeps is cut at a whole
// letter where the table cuts it, and the user is told which field was cut.
TEST_F(SlobunRegister, ANameLongerThanTheTableKeepsIsCutAndTold) {
  const QString name = QString::fromUtf8("JAVNO KOMUNALNO PREDUZEĆE ZA PROIZVODNJU I DISTRIBUCIJU TOPLOTNE ENERGIJE "
                                         "GRADA NIŠA DOO");
  QByteArray page = kPage;
  page.replace("NOVA &#262;ELIJA DOO", name.toUtf8());
  peer.scriptPath("GET", kRegisterPath, {test::PeerAnswer::html(page)});
  MySLOBUN* w = filledBuyer();
  lookUp(w, "101234567");
  const QString kept = w->oleKOMIT_NAZIV->text();
  EXPECT_TRUE(name.startsWith(kept)) << kept.toStdString();
  EXPECT_LT(kept.size(), name.size());
  // The width of NAZIV in the buyer table, in bytes.
  int width = 0;
  for (const dbf::FieldDef& f : KOMIT_STRUKTURA())
    if (f.name == "NAZIV") width = f.len;
  ASSERT_GT(width, 0);
  EXPECT_LE(kept.toUtf8().size(), width);
  // A two-byte letter at the edge may leave one byte unused, never more.
  EXPECT_GT(kept.toUtf8().size(), width - 2) << "cut only at the width, a whole letter kept";
  EXPECT_EQ(w->oleKOMIT_ADRESA->text(), "Nova 2");
  ASSERT_EQ(boxes.texts().size(), 1);
  EXPECT_EQ(boxes.texts()[0], QString::fromUtf8("Podaci od NBS su duži nego što ih tabela kupaca čuva, pa su "
                                                "skraćeni:\nNaziv kupca\nProverite ih pre pravljenja XML fajla!"));
}

TEST_F(SlobunRegister, FailuresLeaveTheBuyerAsItWas) {
  struct Case {
    const char* name;
    QString pib;
    test::PeerAnswer answer;
    QStringList boxes;
    int requests;
  };
  // A PIB that is not digits is refused without a request. An empty PIB gives neither a box nor a
  // request.
  const QList<Case> cases = {
      {"not in the register", "101234567", test::PeerAnswer::html("<html>nema</html>"), {NBS_ERR_NEMA()}, 1},
      {"server error", "101234567", test::PeerAnswer::html("x", 500),
       {NBS_ERR_CURL() + QString::fromUtf8("\nServer je vratio grešku HTTP 500.")}, 1},
      {"not digits", "10123x", test::PeerAnswer::html(kPage), {NBS_ERR_CIFRE()}, 0},
      {"empty PIB", "", test::PeerAnswer::html(kPage), {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.shown.clear();
    // The server is shared by all cases, so requests are counted from this point.
    const qsizetype asked = peer.requests().size();
    peer.scriptPath("GET", kRegisterPath, {c.answer});
    MySLOBUN* w = filledBuyer();
    lookUp(w, c.pib);
    EXPECT_EQ(boxes.texts(), c.boxes);
    EXPECT_EQ(buyer(w), before);
    EXPECT_EQ(peer.requests().size() - asked, c.requests);
    // Every failure leaves the buyer fields unchanged and no override cursor set.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    w->ZAVRSI(false);
  }
}

}  // namespace
