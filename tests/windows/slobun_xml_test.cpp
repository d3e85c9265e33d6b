// The free-entry window's document builds: the names in TMP, the checks of
// both modes, the saved buyer and articles, and the send's first step.
#include <QFileInfo>

#include "common/dbf/dbftest.h"
#include "einvoice/xmlpaths.h"
#include "support/recordingshell.h"
#include "support/typeddates.h"

#include "common/dbf/workarea.h"
#include "slobun_fixture.h"
#include "windows/slobun_tables.h"

using namespace korvan;
using namespace korvan::test;

namespace {

// Fixture for the free-entry window's builds: typed() fills a window, buyers() and articles() read
// back what a build saved, and tmpFiles() shows what it left in TMP.
class SlobunXml : public SlobunTest {
 protected:
  // A window with a buyer and two lines, one of them with a value.
  MySLOBUN* typed(bool yt, const QString& year = "2022", const QString& number = "15") {
    // The yt flag picks the mode; the asterisk test traces true as "workbook" and false as "free",
    // and the empty-field messages differ between the two.
    MySLOBUN* w = open(yt);
    w->oleGODINA->setText(year);
    w->oleBRDOK->setText(number);
    // A non-blank PIB is what lets the build save this buyer; a PIB of only spaces saves none.
    w->oleKOMIT_PIB->setText("101112131");
    w->oleKOMIT_NAZIV->setText(QString::fromUtf8("Kupac Ćirić"));
    w->oleKOMIT_MESTO->setText("Beograd");
    w->oleKOMIT_ADRESA->setText("Ulica 1");
    w->oleKOMIT_POST_BROJ->setText("11000");
    w->oleUGOVOR->setText("UG-1");
    // Row 1 gets quantity 2 and price 100, so it has a value and becomes the one saved article;
    // row 2 has only a name and is left out.
    type(w, 1, "ART_SIFRA", "A1");
    type(w, 1, "ART_NAZIV", "Usluga");
    type(w, 1, "ART_JMERE", "kom");
    type(w, 1, "KOLICINA", "2");
    type(w, 1, "CENB", "100");
    type(w, 2, "ART_NAZIV", "Bez vrednosti");
    return w;
  }
  // If the table cannot be opened, this returns an empty list, which reads the same as a table
  // with no buyers.
  QList<SlobunKupac> buyers() {
    bool opened = false;
    if (!OTVORI_KOMIT_TABELU(opened)) return {};
    QList<SlobunKupac> all = SVI_KOMITENTI();
    ZATVORI_AKO("KOMIT", opened);
    return all;
  }
  QList<SlobunArtikal> articles() {
    bool opened = false;
    if (!OTVORI_ART_TABELU(opened)) return {};
    QList<SlobunArtikal> all = SVI_ARTIKLI();
    ZATVORI_AKO("ART", opened);
    return all;
  }
  // Only files are listed, so a directory inside TMP never shows up; the list is sorted so it can
  // be compared with literal lists.
  QStringList tmpFiles() const {
    QStringList l = QDir(GETAPPPATH() + "TMP").entryList(QDir::Files);
    l.sort();
    return l;
  }
};

TEST_F(SlobunXml, TypedDatesAreTheDocumentsDates) {
  MySLOBUN* w = typed(true);
  // Whatever is typed first, the text typed last into the editor decides the document's due date.
  typeEveryCase(w->odteVALUTA, boxes);
  // What the editor holds is what the document gets.
  typeDate(w->odteVALUTA, "15.3.23");
  // "15.3.23" must come out as 2023-03-15, with the two-digit year read as 2023, both in the
  // result and as the ISO DueDate in the XML.
  const std::unique_ptr<MyERACUN> r = w->NAPRAVI_XML(true);
  ASSERT_NE(r, nullptr) << boxes.texts().join("|").toStdString();
  EXPECT_EQ(r->dVALUTA_PLACANJA, QDate(2023, 3, 15));
  EXPECT_TRUE(readFile(r->cFN_XML_FULL).contains("<cbc:DueDate>2023-03-15</cbc:DueDate>"));
}

TEST_F(SlobunXml, WorkbookModeNamesTheDocumentAfterYearAndNumber) {
  // A number typed with spaces, " 15 ", still gives the file "2022 15.xml": year, a space, then
  // the trimmed number.
  MySLOBUN* w = typed(true, "2022", " 15 ");
  const std::unique_ptr<MyERACUN> r = w->NAPRAVI_XML(true);
  ASSERT_NE(r, nullptr) << boxes.texts().join("|").toStdString();
  EXPECT_EQ(r->cFN_XML_FULL, tmp("2022 15.xml"));
  // In workbook mode no PDF is written and none is embedded, so TMP holds the XML alone.
  EXPECT_EQ(tmpFiles(), QStringList{"2022 15.xml"}) << "no PDF in workbook mode";
  EXPECT_FALSE(readFile(tmp("2022 15.xml")).contains("EmbeddedDocumentBinaryObject"));
  EXPECT_TRUE(readFile(tmp("2022 15.xml")).contains("Usluga"));
  // The buyer and the line with a value were saved; the line without one not.
  const QList<SlobunKupac> k = buyers();
  ASSERT_EQ(k.size(), 1);
  EXPECT_EQ(k[0].naziv, QString::fromUtf8("Kupac Ćirić"));
  EXPECT_EQ(k[0].ugovor, "UG-1");
  const QList<SlobunArtikal> a = articles();
  ASSERT_EQ(a.size(), 1);
  EXPECT_EQ(a[0].sifra, "A1");
  EXPECT_DOUBLE_EQ(a[0].cenb, 100);
  // A rate of 20 is stored even though no rate was typed in the row.
  EXPECT_DOUBLE_EQ(a[0].stopa, 20);
}

TEST_F(SlobunXml, TypedTextsNeverLeaveTmp) {
  struct Case {
    const char* year;
    const char* number;
    const char* file;
  };
  // Slashes and backslashes in the name become "-", and characters such as ':', '*', tab, '?' and
  // '"' are dropped: "20:2*2" and "1\t5?\"" give "2022 15.xml".
  const Case cases[] = {
      {"../x", "15", "..-x 15.xml"},
      {"2022", "../../etc/a", "2022 ..-..-etc-a.xml"},
      {"2022", "a\\b", "2022 a-b.xml"},
      {"20:2*2", "1\t5?\"", "2022 15.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    MySLOBUN* w = typed(true, QString::fromUtf8(c.year), QString::fromUtf8(c.number));
    const std::unique_ptr<MyERACUN> r = w->NAPRAVI_XML(true);
    ASSERT_NE(r, nullptr) << boxes.texts().join("|").toStdString();
    EXPECT_EQ(r->cFN_XML_FULL, tmp(c.file));
    EXPECT_TRUE(QFileInfo::exists(tmp(c.file)));
    // The document keeps the number as typed.
    EXPECT_EQ(r->cBRDOK.trimmed(), (QString::fromUtf8(c.number) + "/" + QString::fromUtf8(c.year)).trimmed());
    // The file is removed so each case starts with an empty TMP.
    QFile::remove(tmp(c.file));
    w->ZAVRSI(false);
  }
  // The application folder ends with only aplik.ini, so no case wrote a file outside TMP.
  EXPECT_EQ(QDir(GETAPPPATH()).entryList(QDir::Files), QStringList{"aplik.ini"});
}

TEST_F(SlobunXml, EmptyYearOrNumberStopsTheBuildAfterSaving) {
  struct Case {
    bool yt;
    const char* year;
    const char* number;
    QString message;
  };
  const Case cases[] = {
      {true, "", "15", "Ne sme prazna godina!"},
      {true, "2022", "", QString::fromUtf8("Ne sme prazan broj dokumenta!")},
      {false, "", "15", "Ne sme prazno polje 'Godina'!"},
      {false, "2022", "", "Ne sme prazno polje 'Broj dokumenta'!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    boxes.shown.clear();
    MySLOBUN* w = typed(c.yt, c.year, c.number);
    // The build returns null and shows exactly one box, the message for the missing field, with no
    // yes/no question after it.
    EXPECT_EQ(w->NAPRAVI_XML(true), nullptr);
    EXPECT_EQ(boxes.texts(), QStringList{c.message}) << "no question follows";
    EXPECT_TRUE(tmpFiles().isEmpty());
    // The buyer is written before the year and number are checked, so each case still finds one
    // buyer.
    EXPECT_EQ(buyers().size(), 1) << "the buyer is saved before the checks";
    w->ZAVRSI(false);
  }
}

TEST_F(SlobunXml, FreeModePrintsSilentlyAndEmbedsThatPdf) {
  RecordingShell shell;
  MySLOBUN* w = typed(false);
  // In free mode the build first writes the printout without opening it, then embeds that same
  // PDF.
  w->obPRAVI_XML->click();
  EXPECT_EQ(tmpFiles(), (QStringList{"2022 15.pdf", "2022 15.xml"}));
  EXPECT_TRUE(shell.calls.isEmpty()) << "the silent printout is not opened";
  EXPECT_EQ(boxes.count(BoxKind::YesNo), 0);
  const QByteArray pdf = readFile(tmp("2022 15.pdf"));
  ASSERT_TRUE(pdf.startsWith("%PDF"));
  const XmlPaths x(readFile(tmp("2022 15.xml")));
  // Decoding the base64 attachment must give back the PDF file byte for byte.
  EXPECT_EQ(QByteArray::fromBase64(
                x.values("Invoice/cac:AdditionalDocumentReference/cac:Attachment/cbc:EmbeddedDocumentBinaryObject")
                    .value(0)
                    .toLatin1()),
            pdf);

  // "Napravi PDF fajl" writes and opens the printout and builds nothing.
  QFile::remove(tmp("2022 15.xml"));
  // With the XML removed, the PDF button leaves only the PDF and makes exactly one shell call, on
  // that file.
  w->obPRAVI_PDF->click();
  ASSERT_EQ(shell.calls.size(), 1);
  EXPECT_EQ(shell.calls[0].target, tmp("2022 15.pdf"));
  EXPECT_EQ(tmpFiles(), QStringList{"2022 15.pdf"});
}

TEST_F(SlobunXml, APrintoutThatCannotBeWrittenAsksFirst) {
  RecordingShell shell;
  // An older printout of that name, and no room for the new one beside it.
  writeFile(tmp("2022 15.pdf"), "older");
  // The directory takes the name of the side file the printout is written through, so the new PDF
  // cannot be written and the older one stays.
  ASSERT_TRUE(QDir(GETAPPPATH() + "TMP").mkdir(".2022 15.pdf.part"));
  MySLOBUN* w = typed(false);
  w->obPRAVI_PDF->click();
  EXPECT_EQ(boxes.texts(), QStringList{"Nije napravljen PDF fajl!"});
  EXPECT_TRUE(shell.calls.isEmpty()) << "nothing is opened";

  boxes.shown.clear();
  // Answer 0 declines the yes/no question, so the build returns null and no XML appears.
  boxes.answers << 0;
  EXPECT_EQ(w->NAPRAVI_XML(true), nullptr);
  ASSERT_EQ(boxes.shown.size(), 1);
  EXPECT_EQ(boxes.shown[0].kind, BoxKind::YesNo);
  EXPECT_EQ(boxes.shown[0].text, QString::fromUtf8("Nije napravljen PDF fajl!\nDa li sigurno želite pravljenje XML fajla?"));
  EXPECT_FALSE(QFileInfo::exists(tmp("2022 15.xml")));

  boxes.shown.clear();
  // Answer 1 goes on: the XML is built without an attachment, and the older PDF is left as it was.
  boxes.answers << 1;
  const std::unique_ptr<MyERACUN> r = w->NAPRAVI_XML(true);
  ASSERT_NE(r, nullptr) << boxes.texts().join("|").toStdString();
  EXPECT_EQ(r->cFN_XML_FULL, tmp("2022 15.xml"));
  EXPECT_FALSE(readFile(tmp("2022 15.xml")).contains("EmbeddedDocumentBinaryObject")) << "the older file is not this one";
  EXPECT_EQ(readFile(tmp("2022 15.pdf")), "older");
}

TEST_F(SlobunXml, AnEmptyPibSavesNoBuyerButTheArticles) {
  MySLOBUN* w = typed(true);
  w->oleKOMIT_PIB->setText("   ");
  // Row 3 has quantity 0, so like row 2 it has no value and is not saved.
  type(w, 3, "ART_NAZIV", "Nula");
  type(w, 3, "KOLICINA", "0");
  ASSERT_NE(w->NAPRAVI_XML(true), nullptr) << boxes.texts().join("|").toStdString();
  EXPECT_TRUE(buyers().isEmpty());
  const QList<SlobunArtikal> a = articles();
  ASSERT_EQ(a.size(), 1) << "rows without a value are not saved";
  EXPECT_EQ(a[0].naziv, "Usluga");
}

TEST_F(SlobunXml, ABuyerHeldByAnotherProcessIsReportedAndTheBuildGoesOn) {
  bool opened = false;
  ASSERT_TRUE(OTVORI_KOMIT_TABELU(opened));
  // The stored buyer shares typed()'s PIB 101112131, so the window's save meets the record the
  // child holds.
  ASSERT_EQ(UPISI_KOMIT({.naziv = "Stari", .pib = "101112131"}), SlogIshod::Upisan);
  ZATVORI_AKO("KOMIT", opened);
  const QString ready = dir.filePath("ready"), stop = dir.filePath("stop");
  // The child signals through READY once it holds the record and lets go when STOP appears.
  const qint64 child = dbf::test::startChild("SlobunTablesChild.DISABLED_HoldRecord",
                                             {"APP=" + GETAPPPATH(), "READY=" + ready, "STOP=" + stop});
  dbf::test::waitForFile(ready);
  ASSERT_TRUE(QFileInfo::exists(ready));

  MySLOBUN* w = typed(true);
  // The locked record is reported in a single box, yet the build still returns a document.
  EXPECT_NE(w->NAPRAVI_XML(true), nullptr);
  EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("Slog je zaključan !")});
  dbf::test::touch(stop);
  EXPECT_EQ(dbf::test::waitChild(child), 0);
  ASSERT_EQ(buyers().size(), 1);
  // The held buyer keeps its old name "Stari" because the window's version is never written.
  EXPECT_EQ(buyers()[0].naziv, "Stari") << "the held buyer is not written";
  EXPECT_EQ(articles().size(), 1) << "the articles are still saved";
}

TEST_F(SlobunXml, ACellShowingAsterisksStopsTheBuild) {
  for (bool yt : {true, false}) {
    SCOPED_TRACE(yt ? "workbook" : "free");
    boxes.shown.clear();
    MySLOBUN* w = typed(yt);
    // As an import may leave it: a value too large for its column.
    w->lPROGRAMSKI = true;
    w->PISI_VREDNOST("OSN", 1e12, 1);
    w->lPROGRAMSKI = false;
    // 1e12 does not fit the "Osnovica PDV-a" column of row 1, and NE_STAJE names that row and
    // column.
    EXPECT_EQ(w->NE_STAJE(), QString::fromUtf8("U 1. redu tabele, u koloni \"Osnovica PDV-a\", broj ne staje u prikaz (******)!"));
    EXPECT_EQ(w->NAPRAVI_XML(true), nullptr);
    ASSERT_EQ(boxes.shown.size(), 1) << "no question after the refusal";
    // The single box shown opens with the same NE_STAJE text.
    EXPECT_TRUE(boxes.shown[0].text.startsWith(w->NE_STAJE()));
    EXPECT_TRUE(tmpFiles().isEmpty());
    w->ZAVRSI(false);
  }
  // The article of that row was saved before the refusal; a price showing
  // asterisks never replaces the stored one.
  ASSERT_EQ(articles().size(), 1);
  MySLOBUN* w = typed(true);
  w->lPROGRAMSKI = true;
  // A price of 1e9 overflows the CENB picture, which the next line confirms.
  w->PISI_VREDNOST("CENB", 1e9, 1);
  w->lPROGRAMSKI = false;
  ASSERT_TRUE(PICTURE_OVERFLOW(cell(w, 1, "CENB")));
  // Only the article table is checked afterwards; the stored price must stay at 100.
  w->NAPRAVI_XML(true);
  const QList<SlobunArtikal> a = articles();
  ASSERT_EQ(a.size(), 1);
  EXPECT_DOUBLE_EQ(a[0].cenb, 100);
}

TEST_F(SlobunXml, SendingNeedsTheKey) {
  MySLOBUN* w = typed(true);
  // Without an API key in the ini, the send stops with that message before any build, so TMP stays
  // empty.
  w->obSALJI_XML->click();
  EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("Nije unet 'API ključ' u opciji 'Podaci firme'!")});
  EXPECT_TRUE(tmpFiles().isEmpty());
  // With a key, a build that stops says that nothing was sent.
  writeFile(ini, sellerIni("T") + "API_KLJUC=k\r\n");
  boxes.shown.clear();
  w->oleBRDOK->clear();
  w->obSALJI_XML->click();
  EXPECT_EQ(boxes.texts(), (QStringList{QString::fromUtf8("Ne sme prazan broj dokumenta!"),
                                        QString::fromUtf8("Desila se greška pri pravljenju XML-a, fajl NIJE POSLAT!")}));
}

}  // namespace
