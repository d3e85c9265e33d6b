// Building the e-invoice from the window (the real builder) and the send
// sequence up to the client, which a recorder stands in for.
#include "einvoice/efmdbdbf.h"
#include "izsrc_fixture.h"
#include "support/typeddates.h"

using namespace korvan;
using namespace korvan::test;

namespace {

// Tests that drive the import window's e-invoice build and its send button. The fixture's ready()
// loads a one-line workbook, optionally with a PDF of the same base name beside it, fills the
// header fields by hand and clears shown messages. Tests then call NAPRAVI_XML directly or click
// the build or send buttons. On a send, the window's arguments go to sender, which records each
// call into calls. When the window passes a success action, sender runs it with the next queued
// status from answers, so tests can check what a successful send leaves in the store.
struct SendCall {
  QString key;
  bool testMode = false;
  bool offerRegister = false;
  QString number;
  bool hasAction = false;
};

class IzsrcXml : public IzsrcTest {
 protected:
  // Every send reaches this lambda. It checks that the parent is the fixture's main window and
  // records the key, test flag, register offer, document number and whether an action came. It
  // then runs the action with the built XML path and the first queued answer. Answers are consumed
  // one per send, and with none queued the action is not run. It always returns true.
  SendRecorder sender{[this](QWidget* main, const MyERACUN& r, const EfmAccount& account,
                              const SendSuccessAction& action, bool offer) {
    EXPECT_EQ(main, mw.data());
    calls.append({account.apiKey, account.testMode, offer, r.cBRDOK, bool(action)});
    if (action && !answers.isEmpty()) action(r.cFN_XML_FULL, answers.takeFirst());
    return true;
  }};

  // A window that has read a small workbook (its twin PDF beside it), with
  // the fields then edited by hand.
  MyIZSRC* ready(bool ods, const QString& base, bool twin = true) {
    // The extension picks the workbook format, and it must match the open(ods) below so the window
    // reads it with the matching reader.
    src = workbook(base + (ods ? ".ods" : ".xlsx"));
    // The PDF path is set even when twin is false, so tests can check that nothing exists there;
    // with twin true the window pairs it with the workbook by base name.
    pdf = work + "/" + base + ".pdf";
    if (twin) writeFile(pdf, "%PDF-1.4\n% the invoice\n%%EOF\n");
    // Row 5 holds the only line: name, quantity 2, price 100. The settings point the first and
    // last data rows at 5, map columns A, B and C to name, quantity and base price, and leave the
    // unit unmapped.
    books.book(src).put("A5", textCell("Usluga")).put("B5", numberCell(2)).put("C5", numberCell(100));
    MyIZSRC* w = open(ods);
    settings(w, {{"POC_RED", "5"}, {"KRAJ_RED", "5"}, {"ART_NAZIV", "A"}, {"KOLICINA", "B"}, {"CENB", "C"},
                 {"ART_JMERE", ""}});
    choose(w, src);
    EXPECT_TRUE(w->lUCITANO);
    // The header is edited after the read, so the builds check that the window's current fields,
    // not workbook cells, reach the document.
    w->oleBRDOK->setText("R-15/2022");
    w->odteDATDOK->setDate(QDate(2022, 12, 10));
    w->odteVALUTA->setDate(QDate(2022, 12, 25));
    w->odteDATPROM->setDate(QDate(2022, 11, 30));
    w->oleOPERATER->setText("Ana");
    w->oleNARUDZBENICA->setText("NAR-11");
    w->oleOTPREMNICA->setText("OTP-7");
    w->oleUGOVOR->setText("UG-3");
    w->oleKOMIT_NAZIV->setText(QString::fromUtf8("Kupac Ćirić d.o.o."));
    w->oleKOMIT_MESTO->setText("Beograd");
    w->oleKOMIT_ADRESA->setText(QString::fromUtf8("Kneza Miloša 10"));
    w->oleKOMIT_PIB->setText("101112131");
    w->oleKOMIT_MATBROJ->setText("07654321");
    w->oleKOMIT_POST_BROJ->setText("11000");
    w->oleKOMIT_EMAIL->setText("nabavka@kupac.rs");
    w->oleKOMIT_JBKJS->setText("");
    // Clearing here means each test's message checks see only what its own actions show, not the
    // messages of the read.
    boxes.shown.clear();
    return w;
  }

  QString src, pdf;
  // One entry per send, appended by sender in call order.
  QList<SendCall> calls;
  QStringList answers;  // status answers the client hands its success action
};

TEST_F(IzsrcXml, TypedDatesAreTheDocumentsDates) {
  writeFile(ini, sellerIni("F"));
  MyIZSRC* w = ready(false, "r15");
  typeEveryCase(w->odteDATPROM, boxes);
  // What the editor holds is what the document gets.
  typeDate(w->odteDATPROM, "5.3.2023");
  // true is the quiet build used by sending: it shows no notice, so boxes hold only errors, which
  // the assertion prints if the build returns null.
  const std::unique_ptr<MyERACUN> r = w->NAPRAVI_XML(true);
  ASSERT_NE(r, nullptr) << boxes.texts().join('|').toStdString();
  EXPECT_EQ(r->dDATUM_PROMETA, QDate(2023, 3, 5));
}

TEST_F(IzsrcXml, TheValuesHandedToTheBuilder) {
  writeFile(ini, sellerIni("F"));
  const QString extra = work + "/uslovi.pdf";
  writeFile(extra, "%PDF-1.4 terms");
  // A .att file with the workbook's base name lists extra attachment paths, one per CRLF line;
  // here it names the single terms PDF expected in aATTACH.
  writeFile(work + "/r15.att", (extra + "\r\n").toUtf8());
  MyIZSRC* w = ready(false, "r15");
  ASSERT_EQ(w->cFAJL_PDF, pdf);
  // The user corrects a line after the read.
  w->oTABELA->item(0, KOLONA_PO_POLJU(w->aKOLONE, "KOLICINA"))->setText("3");

  // false is the build the button runs: it writes r15.xml beside the workbook and shows one link
  // notice.
  const std::unique_ptr<MyERACUN> r = w->NAPRAVI_XML(false);
  ASSERT_NE(r, nullptr) << boxes.texts().join('|').toStdString();
  EXPECT_EQ(r->cBRDOK, "R-15/2022");
  EXPECT_EQ(r->dDATUM_IZDAVANJA, QDate(2022, 12, 10));
  EXPECT_EQ(r->dVALUTA_PLACANJA, QDate(2022, 12, 25));
  EXPECT_EQ(r->cOZN_OPERATERA, "Ana");
  EXPECT_EQ(r->dDATUM_PROMETA, QDate(2022, 11, 30));
  EXPECT_EQ(r->cOTPREMNICA, "OTP-7");
  EXPECT_EQ(r->cUGOVOR, "UG-3");
  EXPECT_EQ(r->cNARUDZBENICA, "NAR-11");
  EXPECT_EQ(r->cKOMIT_NAZIV, QString::fromUtf8("Kupac Ćirić d.o.o."));
  EXPECT_EQ(r->cKOMIT_MESTO, "Beograd");
  EXPECT_EQ(r->cKOMIT_ADRESA, QString::fromUtf8("Kneza Miloša 10"));
  EXPECT_EQ(r->cKOMIT_PIB, "101112131");
  EXPECT_EQ(r->cKOMIT_MATBROJ, "07654321");
  EXPECT_EQ(r->cKOMIT_POST_BROJ, "11000");
  EXPECT_EQ(r->cKOMIT_EMAIL, "nabavka@kupac.rs");
  EXPECT_EQ(r->cKOMIT_JBKJS, "");
  // The seller's data comes from the ini written by sellerIni, not from any window field.
  EXPECT_EQ(r->cFIRMA_PIB, "100200300") << "the seller from aplik.ini";
  EXPECT_EQ(r->cFN_PDF_FULL, pdf);
  EXPECT_EQ(r->cFN_XML_FULL, work + "/r15.xml");
  // The PDF is embedded as the base64 of its exact bytes.
  EXPECT_EQ(r->cBASE64_PDF, readFile(pdf).toBase64());
  ASSERT_EQ(r->aPROMENE.size(), 1);
  EXPECT_EQ(r->aPROMENE[0].ART_NAZIV, "Usluga");
  EXPECT_DOUBLE_EQ(r->aPROMENE[0].KOLICINA, 3) << "the table as edited";
  EXPECT_DOUBLE_EQ(r->aPROMENE[0].CENB, 100);
  EXPECT_EQ(r->cTAX_CAT, "SS");
  EXPECT_EQ(r->cTAX_EXEM, "PDV-RS-33");
  ASSERT_TRUE(r->aATTACH.has_value());
  ASSERT_EQ(r->aATTACH->size(), 1);
  EXPECT_EQ(r->aATTACH->at(0).name, "uslovi.pdf");
  EXPECT_TRUE(QFileInfo::exists(work + "/r15.xml"));
  EXPECT_EQ(boxes.count(BoxKind::Link), 1) << "the notice that the document was made";

  // The button builds the same; a send builds quietly.
  boxes.shown.clear();
  w->obPRAVI_XML->click();
  EXPECT_EQ(boxes.count(BoxKind::Link), 1);
  boxes.shown.clear();
  // The quiet variant still returns the document but shows nothing.
  EXPECT_NE(w->NAPRAVI_XML(true), nullptr);
  EXPECT_EQ(boxes.shown.size(), 0);
}

// A due-date cell that gives no date never passes on the date an earlier
// workbook gave: the build waits until the user sets it or a read gives one.
TEST_F(IzsrcXml, ADateCellWithoutADateIsNotReadUntilSet) {
  const QString first = workbook("prvi.xlsx"), second = workbook("drugi.xlsx");
  writeFile(work + "/prvi.pdf", "%PDF-1.4\n");
  writeFile(work + "/drugi.pdf", "%PDF-1.4\n");
  for (const QString& path : {first, second})
    books.book(path).put("A5", textCell("Usluga")).put("B5", numberCell(2)).put("C5", numberCell(100));
  // Only the first workbook's D1 holds a date text; the second's D1 holds text that reads as no
  // date.
  books.book(first).put("D1", textCell("14.02.2025"));
  books.book(second).put("D1", textCell("bez datuma"));
  MyIZSRC* w = open(false);
  settings(w, {{"VALUTA", "D1"}, {"POC_RED", "5"}, {"KRAJ_RED", "5"}, {"ART_NAZIV", "A"}, {"KOLICINA", "B"},
               {"CENB", "C"}});
  choose(w, first);
  EXPECT_EQ(w->odteVALUTA->date(), QDate(2025, 2, 14));
  choose(w, second);
  // After a cell with no date is read, the editor is blanked instead of keeping the date of the
  // earlier workbook.
  EXPECT_EQ(w->odteVALUTA->text(), " ") << "shown as not read";
  boxes.shown.clear();
  // The build refuses, naming the field and cell, and writes no XML.
  EXPECT_EQ(w->NAPRAVI_XML(true), nullptr);
  EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("Nije pročitan datum \"Valuta plaćanja\": ćelija D1 ne sadrži "
                                                         "datum!\nUpišite datum ili ponovo učitajte fajl sa datumom u "
                                                         "toj ćeliji.")});
  EXPECT_FALSE(QFileInfo::exists(work + "/drugi.xml"));

  // The user sets the date.
  boxes.shown.clear();
  typeDate(w->odteVALUTA, "20.02.2025");
  std::unique_ptr<MyERACUN> r = w->NAPRAVI_XML(true);
  ASSERT_NE(r, nullptr) << boxes.texts().join('|').toStdString();
  EXPECT_EQ(r->dVALUTA_PLACANJA, QDate(2025, 2, 20));

  // Not read again, then a read that gives the date.
  w->obRELOAD->click();
  EXPECT_EQ(w->NAPRAVI_XML(true), nullptr);
  books.book(second).put("D1", textCell("01.03.2025"));
  w->obRELOAD->click();
  r = w->NAPRAVI_XML(true);
  ASSERT_NE(r, nullptr) << boxes.texts().join('|').toStdString();
  EXPECT_EQ(r->dVALUTA_PLACANJA, QDate(2025, 3, 1));
  EXPECT_EQ(r->dDATUM_IZDAVANJA, QDate(2022, 12, 14)) << "a date without an address is today's";
}

// A quantity cell that shows the asterisks of a number too large for it is
// no 0: the table shows them and the build names the cell.
TEST_F(IzsrcXml, AQuantityShowingAsterisksStopsTheBuild) {
  // Both workbook readers must treat the asterisk text the same way.
  for (bool ods : {false, true}) {
    SCOPED_TRACE(ods ? "ODS" : "XLS");
    MyIZSRC* w = ready(ods, ods ? "zvezdice-o" : "zvezdice-x");
    // A number too wide for its column displays as asterisks; this text in the quantity cell
    // reproduces that display.
    books.book(src).put("B5", textCell("********,***"));
    w->obRELOAD->click();
    // The table keeps the raw asterisk text instead of turning it into 0.
    EXPECT_EQ(cell(w, 0, "KOLICINA"), "********,***");
    boxes.shown.clear();
    EXPECT_EQ(w->NAPRAVI_XML(true), nullptr);
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("U 1. redu tabele, u koloni \"Količina\", broj ne staje u "
                                                           "prikaz (******)!\nXML fajl nije napravljen.")});
    // The XML would go beside the workbook under its complete base name; it must not have been
    // written.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(src).path() + "/" + QFileInfo(src).completeBaseName() + ".xml"));
  }
}

TEST_F(IzsrcXml, WithoutAPdfTheWorkbookNamesTheDocument) {
  // twin false: no PDF beside the workbook, so cFAJL_PDF stays empty.
  MyIZSRC* w = ready(true, "bez pdf", false);
  ASSERT_EQ(w->cFAJL_PDF, "");
  const QString question = QString::fromUtf8("Nije izabran PDF fajl!\nDa li sigurno želite pravljenje XML fajla?");
  // Answer 0 declines the build-anyway question; the build returns null and writes no file.
  boxes.answers = {0};
  EXPECT_EQ(w->NAPRAVI_XML(false), nullptr);
  EXPECT_EQ(boxes.texts(), QStringList{question});
  EXPECT_FALSE(QFileInfo::exists(work + "/bez pdf.xml"));

  boxes.shown.clear();
  boxes.answers = {1};
  const std::unique_ptr<MyERACUN> r = w->NAPRAVI_XML(true);
  ASSERT_NE(r, nullptr) << boxes.texts().join('|').toStdString();
  // Without a PDF, the PDF name is the workbook path with a fixed suffix, the XML is named after
  // the workbook and no PDF bytes are embedded.
  EXPECT_EQ(r->cFN_PDF_FULL, src + "NESTO STO NE POSTOJI");
  EXPECT_EQ(r->cFN_XML_FULL, work + "/bez pdf.xml");
  EXPECT_EQ(r->cBASE64_PDF, QByteArray());
  EXPECT_TRUE(QFileInfo::exists(work + "/bez pdf.xml"));
}

// The PDF taken with the workbook was deleted before the build: no document
// goes out without it.
TEST_F(IzsrcXml, APdfDeletedSinceItWasTakenStopsTheBuild) {
  // A key is given so the send gets past its key check and reaches the build.
  writeFile(ini, sellerIni("T") + "API_KLJUC=kljuc\r\n");
  MyIZSRC* w = ready(false, "obrisan");
  ASSERT_EQ(w->cFAJL_PDF, pdf);
  ASSERT_TRUE(QFile::remove(pdf));
  EXPECT_EQ(w->NAPRAVI_XML(false), nullptr);
  EXPECT_EQ(boxes.texts(), QStringList{"Ne postoji PDF fajl!\n" + pdf});
  boxes.shown.clear();
  // The send shows the build's own message and then its failure message, and the client is never
  // called.
  w->obSALJI_XML->click();
  EXPECT_EQ(boxes.texts(), (QStringList{"Ne postoji PDF fajl!\n" + pdf,
                                        QString::fromUtf8("Desila se greška pri pravljenju XML-a, fajl NIJE POSLAT!")}));
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(work + "/obrisan.xml"));
}

TEST_F(IzsrcXml, BuildingSavesTheSettingsAndNeedsAWorkbook) {
  for (bool ods : {false, true}) {
    MyIZSRC* w = open(ods);
    // The window writes its settings to the reader's ini section, IZXLS or IZODS, under CEL_ plus
    // the field name, even though the build then stops for lack of a workbook.
    settings(w, {{"BRDOK", "C3"}});
    EXPECT_EQ(w->NAPRAVI_XML(false), nullptr);
    EXPECT_EQ(boxes.shown.last().text, QString("Nije izabran %1 fajl!").arg(ods ? "ODS" : "XLS"));
    EXPECT_EQ(iniValue(ods ? "IZODS" : "IZXLS", "CEL_BRDOK"), "C3");
  }
}

TEST_F(IzsrcXml, SendSequence) {
  MyIZSRC* w = ready(false, "slanje");
  settings(w, {{"BRDOK", "D4"}});

  // No key: nothing built, no settings written.
  w->obSALJI_XML->click();
  EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("Nije unet 'API ključ' u opciji 'Podaci firme'!")});
  // "<absent>" is what iniValue reports for a missing key.
  EXPECT_EQ(iniValue("IZXLS", "CEL_BRDOK"), "<absent>");
  EXPECT_FALSE(QFileInfo::exists(work + "/slanje.xml"));
  EXPECT_TRUE(calls.isEmpty());

  // With a key: settings written, the document built quietly, then the client.
  writeFile(ini, sellerIni("T") + "API_KLJUC=pravi-kljuc\r\nAPI_KLJUC_DEMO=demo-kljuc\r\n");
  boxes.shown.clear();
  w->oleKOMIT_JBKJS->setText("   ");
  // This send's success action consumes the one queued answer; its InvoiceId becomes the stored
  // invoice id.
  answers << R"({"InvoiceId": 9001, "Status": "Sent", "Comment": null})";
  w->obSALJI_XML->click();
  EXPECT_EQ(boxes.shown.size(), 0) << boxes.texts().join('|').toStdString();
  EXPECT_EQ(iniValue("IZXLS", "CEL_BRDOK"), "D4");
  EXPECT_TRUE(QFileInfo::exists(work + "/slanje.xml"));
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].key, "pravi-kljuc");
  EXPECT_FALSE(calls[0].testMode);
  EXPECT_FALSE(calls[0].offerRegister) << "a JBKJS of blanks is none";
  EXPECT_EQ(calls[0].number, "R-15/2022");
  EXPECT_TRUE(calls[0].hasAction);
  // The success action records the invoice in the store.
  EXPECT_TRUE(EFMDB_POSTOJI_INVOICE({}, "I", 9001));
  qint64 id = 0;
  QString stored, partner;
  QDate issued;
  // Record 1 is read back with its id, stored XML text, issue date and partner, and the stores are
  // closed before the checks.
  ASSERT_TRUE(EFMDB_UZMI_IZ_BAZE({}, 1, &id, &stored, &issued, &partner));
  EFMDB_ZATVORI_BAZE();
  EXPECT_EQ(id, 9001);
  EXPECT_EQ(stored, QString::fromUtf8(readFile(work + "/slanje.xml")));
  EXPECT_EQ(issued, QDate(2022, 12, 10));
  EXPECT_EQ(partner, QString::fromUtf8("Kupac Ćirić d.o.o."));

  // Test mode: the demo key; a buyer with a JBKJS gets the register question.
  writeFile(GETAPPPATH() + "TEST.!!!", "");
  w->oleKOMIT_JBKJS->setText("12345");
  w->obSALJI_XML->click();
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(calls[1].key, "demo-kljuc");
  EXPECT_TRUE(calls[1].testMode);
  EXPECT_TRUE(calls[1].offerRegister);

  // Declining the build without a PDF ends with the failure message.
  w->cFAJL_PDF.clear();
  boxes.shown.clear();
  boxes.answers = {0};
  w->obSALJI_XML->click();
  EXPECT_EQ(boxes.texts(), (QStringList{QString::fromUtf8("Nije izabran PDF fajl!\nDa li sigurno želite pravljenje XML fajla?"),
                                        QString::fromUtf8("Desila se greška pri pravljenju XML-a, fajl NIJE POSLAT!")}));
  // No third call: the send stops after the failed build.
  EXPECT_EQ(calls.size(), 2);
}

}  // namespace
