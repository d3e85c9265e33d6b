// The UBL writer: the golden document of a full invoice, the layout, the
// variants by element path, number formats, escaping and unit codes.
#include <QDirIterator>

#include <cmath>

#include "common/money.h"
#include "common/picture.h"
#include "common/presenter.h"
#include "einvoice/myeracun.h"
#include "einvoice/ublwriter.h"
#include "fixture.h"
#include "xmlpaths.h"
#include "support/scriptedpresenter.h"

using namespace korvan;
using namespace korvan::test;

namespace {

// Path prefixes for XmlPaths, written from the root element down and joined with "/". kLine
// matches every invoice line and kSub every tax subtotal, so values() on them gives one entry per
// matching element in document order: two lines give {"SS", "SS"}.
const QString kInv = "Invoice/";
const QString kLine = "Invoice/cac:InvoiceLine/";
const QString kSub = "Invoice/cac:TaxTotal/cac:TaxSubtotal/";

// Each test writes into its own temporary directory, and TearDown validates whatever XML ended up
// there.
class WriterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  // Every .xml left in the directory, by any test of the fixture, must give an empty schemaErrors
  // result. So a test that checks a single element still validates the whole document. A refused
  // record leaves no file, so it adds nothing to check.
  void TearDown() override {
    QDirIterator it(dir.path(), {"*.xml"}, QDir::Files);
    while (it.hasNext()) {
      const QString f = it.next();
      EXPECT_EQ(schemaErrors(f), QString()) << f.toStdString();
    }
  }

  // A small complete record; tests change what they look at.
  MyERACUN record() {
    // The figures agree with each other: one item at 100 is a base of 100, and 20% VAT on it is
    // 20, so the total and the amount due are 120. A VatEntry holds the rate, the taxable amount
    // and the VAT, in that order.
    MyERACUN r;
    // The PDF path is set but no file is made here, and a plain record gets no
    // AdditionalDocumentReference. PdfIsEmbeddedUnderItsBaseName writes the file when it needs
    // one.
    r.cFN_PDF_FULL = dir.filePath("Racun.pdf");
    r.cBRDOK = "7/2022";
    r.dDATUM_IZDAVANJA = QDate(2022, 12, 14);
    r.dVALUTA_PLACANJA = QDate(2022, 12, 24);
    r.dDATUM_PROMETA = QDate(2022, 12, 14);
    r.cFIRMA_NAZIV = "Prodavac";
    r.cFIRMA_PIB = "100200300";
    r.cFIRMA_ZIRO = "160-1";
    r.cKOMIT_NAZIV = "Kupac";
    r.cKOMIT_PIB = "101112131";
    InvoiceLine l;
    l.ART_NAZIV = "Roba";
    l.KOLICINA = 1;
    l.CENB = 100;
    l.VREDB = 100;
    l.OSN = 100;
    l.STOPA = 20;
    r.aPROMENE = {l};
    r.aPDV = {{20, 100, 20}};
    r.WVREDB = 100;
    r.WVREDP = r.WZA_UPLATU = 120;
    return r;
  }

  // Writes the record and reads the document back.
  QByteArray write(MyERACUN& r) {
    // While boxes lives it collects the messages PisiXML shows, so a refused write prints its
    // warning text in the failure.
    ScriptedPresenter boxes;
    EXPECT_TRUE(r.PisiXML()) << boxes.texts().join(" / ").toStdString();
    // PisiXML fills in cFN_XML_FULL from the PDF path, so Racun.pdf in the directory gives
    // Racun.xml next to it.
    return readFile(r.cFN_XML_FULL);
  }

  QTemporaryDir dir;
};

// Builds from raw rows, as entered, rather than from record(), so the parsing of decimal commas
// ("2,5", "100,0000"), the seller ini and the attachment all reach the document. With
// KORVAN_UPDATE_GOLDEN set, the golden file is overwritten with the current output before the
// comparison, which then passes trivially.
TEST_F(WriterTest, FullInvoiceMatchesTheGoldenDocument) {
  // The first row's name needs escaping ("&", "<", ">") and it carries a discount. The three rows
  // use the units KOM, SAT and KG, which the unit table maps to H87, HUR and KGM.
  const QList<Row> rows = {
      {{"ART_SIFRA", "A-100"}, {"ART_NAZIV", "Kabl & utičnica <2m>"}, {"ART_BARKOD", "8600123456789"},
       {"ART_JMERE", "KOM"}, {"KOLICINA", "3"}, {"CENB", "100,0000"}, {"RABATP", "10"}, {"STOPA", "20"}},
      {{"ART_SIFRA", "U-7"}, {"ART_NAZIV", "Prevoz"}, {"ART_JMERE", "SAT"}, {"KOLICINA", "2,5"},
       {"CENB", "10,125"}, {"STOPA", "10"}},
      {{"ART_SIFRA", "A-200"}, {"ART_NAZIV", "Kutija"}, {"ART_JMERE", "KG"}, {"KOLICINA", "1,250"},
       {"CENB", "80"}, {"STOPA", "20"}}};
  Build b;
  b.ini = dir.filePath("aplik.ini");
  writeFile(b.ini, sellerIni("T"));
  // A space and a non-ASCII letter in the PDF name carry through to the XML name checked below.
  b.pdf = dir.filePath("Račun 7.pdf");
  writeFile(b.pdf, fakePdf());
  b.kJbkjs = "12345";
  // The "&" in the CSV name has to come out escaped in the attachment's filename attribute.
  const QString csv = dir.filePath("Specifikacija & cene.csv");
  writeFile(csv, "Naziv;Cena\r\nKabl;100\r\n");
  AttachEntry a;
  ASSERT_TRUE(ATTACH_FROM_FILE(csv, a));
  b.attach = AttachList{a};
  ScriptedPresenter boxes;
  // core either returns a record or leaves it null and explains why in refusal.
  const InvoiceBuild built = b.core(rows);
  const std::unique_ptr<MyERACUN>& r = built.record;
  ASSERT_TRUE(r) << built.refusal.toStdString();
  EXPECT_TRUE(boxes.shown.isEmpty());
  EXPECT_EQ(r->cFN_XML_FULL, dir.filePath("Račun 7.xml"));

  const QString golden = QStringLiteral(KORVAN_SOURCE_DIR "/tests/einvoice/data/full_invoice.xml");
  const QByteArray doc = readFile(r->cFN_XML_FULL);
  if (qEnvironmentVariableIsSet("KORVAN_UPDATE_GOLDEN")) writeFile(golden, doc);
  EXPECT_EQ(doc, readFile(golden)) << "written: " << r->cFN_XML_FULL.toStdString();
}

// Two accounts separated by a newline, plus a trailing newline, must give exactly two
// PayeeFinancialAccount IDs with the "RS" prefix. The trailing empty part adds nothing.
TEST_F(WriterTest, LayoutIsUtf8WithoutBomOneItemPerCrLfLine) {
  MyERACUN r = record();
  r.cFIRMA_ZIRO = "160-1\n205-2\n";
  const QByteArray doc = write(r);
  ASSERT_FALSE(doc.isEmpty());
  // The XML declaration comes first, with no byte order mark before it, and a blank CRLF line
  // follows it.
  EXPECT_TRUE(doc.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n\r\n<Invoice xmlns:cac="));
  EXPECT_TRUE(doc.endsWith("</Invoice>\r\n"));
  // Decoding and encoding again gives back the same bytes only if the document is valid UTF-8.
  EXPECT_TRUE(QString::fromUtf8(doc).toUtf8() == doc);
  // Splitting on '\n' leaves one empty piece after the final CRLF. The loop below skips that piece
  // and requires every other piece to end in '\r'.
  const QList<QByteArray> lines = doc.split('\n');
  EXPECT_TRUE(lines.last().isEmpty());
  for (int i = 0; i + 1 < lines.size(); ++i) {
    const QByteArray l = lines[i];
    EXPECT_TRUE(l.endsWith('\r')) << "line " << i + 1;
    // Allowing at most one "</" per trimmed line means no two elements are closed on the same
    // line.
    const QByteArray s = l.trimmed();
    // One element, one group tag, or one comment line per line.
    EXPECT_LE(s.count("</"), 1) << s.constData();
  }
  // The issue date is written once, in ISO form from QDate(2022, 12, 14), alone on its line.
  int issueLines = 0;
  for (const QByteArray& l : lines)
    if (l.contains("<cbc:IssueDate>")) {
      ++issueLines;
      EXPECT_EQ(l.trimmed(), "<cbc:IssueDate>2022-12-14</cbc:IssueDate>");
    }
  EXPECT_EQ(issueLines, 1);
  EXPECT_EQ(XmlPaths(doc).values(kInv + "cac:PaymentMeans/cac:PayeeFinancialAccount/cbc:ID"),
            (QStringList{"RS160-1", "RS205-2"}));
}

// A seller marked "N" with no chosen category gets SS in both subtotals (one per aPDV entry, at 20
// and 10) and on both lines. The exemption code PDV-RS-33 goes into each subtotal. The lines still
// keep their own rates, 20 and 10.
TEST_F(WriterTest, SmallTaxpayerWithoutCategoryGetsSsAndPdvRs33InEverySubtotal) {
  MyERACUN r = record();
  r.cFIRMA_OBVPDV = "N";
  InvoiceLine l2 = r.aPROMENE[0];
  l2.STOPA = 10;
  r.aPROMENE << l2;
  r.aPDV << VatEntry{10, 100, 10};
  const XmlPaths x(write(r));
  EXPECT_EQ(x.values(kSub + "cac:TaxCategory/cbc:ID"), (QStringList{"SS", "SS"}));
  EXPECT_EQ(x.values(kSub + "cac:TaxCategory/cbc:TaxExemptionReasonCode"), (QStringList{"PDV-RS-33", "PDV-RS-33"}));
  EXPECT_EQ(x.values(kLine + "cac:Item/cac:ClassifiedTaxCategory/cbc:ID"), (QStringList{"SS", "SS"}));
  EXPECT_EQ(x.values(kLine + "cac:Item/cac:ClassifiedTaxCategory/cbc:Percent"), (QStringList{"20", "10"}));
}

// Category N is written in the subtotal and on the line. The exemption string appears exactly once
// in the whole document, which shows it sits only in the subtotal.
TEST_F(WriterTest, ChosenCategoryEverywhereExemptionOnlyInSubtotals) {
  MyERACUN r = record();
  r.cTAX_CAT = "N";
  r.cTAX_EXEM = "PDV-RS-6-1-1 (BN)";
  const QByteArray doc = write(r);
  const XmlPaths x(doc);
  EXPECT_EQ(x.values(kSub + "cac:TaxCategory/cbc:ID"), QStringList{"N"});
  EXPECT_EQ(x.values(kSub + "cac:TaxCategory/cbc:TaxExemptionReasonCode"), QStringList{"PDV-RS-6-1-1 (BN)"});
  EXPECT_EQ(x.values(kLine + "cac:Item/cac:ClassifiedTaxCategory/cbc:ID"), QStringList{"N"});
  EXPECT_EQ(doc.count("PDV-RS-6-1-1 (BN)"), 1);
}

// The default record has an empty cFIRMA_OBVPDV and no category, which gives S with no exemption
// code.
TEST_F(WriterTest, RegisteredSellerStandardCategoryHasNoExemption) {
  MyERACUN r = record();
  const XmlPaths x(write(r));
  EXPECT_EQ(x.values(kSub + "cac:TaxCategory/cbc:ID"), QStringList{"S"});
  EXPECT_EQ(x.count(kSub + "cac:TaxCategory/cbc:TaxExemptionReasonCode"), 0);
}

// An explicit S wins even for a seller marked "N", and the exemption it was given is dropped.
// Counting the substring "TaxExemptionReason" covers both the code element and any reason element.
TEST_F(WriterTest, StandardCategoryNeverCarriesAnExemptionWhateverTheSeller) {
  for (const char* seller : {"", "N"}) {
    SCOPED_TRACE(seller);
    MyERACUN r = record();
    r.cFIRMA_OBVPDV = seller;
    r.cTAX_CAT = "S";
    r.cTAX_EXEM = "PDV-RS-33";
    const QByteArray doc = write(r);
    EXPECT_EQ(XmlPaths(doc).values(kSub + "cac:TaxCategory/cbc:ID"), QStringList{"S"});
    EXPECT_EQ(doc.count("TaxExemptionReason"), 0);
  }
}

// By default the buyer is identified as "9948:" followed by the tax number. Once cKOMIT_JBKJS is
// set it takes over as "JBKJS:12345". The second write overwrites the same file.
TEST_F(WriterTest, BuyerIdentificationByJbkjsOrTaxNumber) {
  MyERACUN r = record();
  const QString id = "Invoice/cac:AccountingCustomerParty/cac:Party/cac:PartyIdentification/cbc:ID";
  EXPECT_EQ(XmlPaths(write(r)).values(id), QStringList{"9948:101112131"});
  r.cKOMIT_JBKJS = "12345";
  EXPECT_EQ(XmlPaths(write(r)).values(id), QStringList{"JBKJS:12345"});
}

// With RABATP at 0 no AllowanceCharge is written. With 10% on 3 × 100 the base is 300.00 (VREDB)
// and the amount is 30.00, which equals both 10% of 300 and 300 − 270 (OSN). The percent is
// written in percent format, so it reads "10".
TEST_F(WriterTest, DiscountGivesAnAllowanceOnlyWhenNotZero) {
  MyERACUN r = record();
  const XmlPaths none(write(r));
  EXPECT_EQ(none.count(kLine + "cac:AllowanceCharge"), 0);
  InvoiceLine& l = r.aPROMENE[0];
  l.KOLICINA = 3;
  l.VREDB = 300;
  l.OSN = 270;
  l.RABATP = 10;
  const XmlPaths x(write(r));
  const QString ac = kLine + "cac:AllowanceCharge/";
  EXPECT_EQ(x.values(ac + "cbc:ChargeIndicator"), QStringList{"false"});
  EXPECT_EQ(x.values(ac + "cbc:AllowanceChargeReason"), QStringList{"Rabat"});
  EXPECT_EQ(x.values(ac + "cbc:MultiplierFactorNumeric"), QStringList{"10"});
  EXPECT_EQ(x.values(ac + "cbc:Amount"), QStringList{"30.00"});
  EXPECT_EQ(x.values(ac + "cbc:BaseAmount"), QStringList{"300.00"});
  EXPECT_EQ(x.attrs(ac + "cbc:Amount@currencyID"), QStringList{"RSD"});
}

// Each element gets its own format. The quantity 2.5 stays "2.5", the price 10.125 becomes the
// amount "10.13", the base quantity is a fixed 1, and the percent 8.5 stays "8.5". A VAT of 0 is
// "0.00". AllowanceTotalAmount is written as "0.00" even when no line has a discount. M2 maps to
// MTK on both unitCode attributes.
TEST_F(WriterTest, NumbersAreWrittenInTheirFormats) {
  MyERACUN r = record();
  InvoiceLine& l = r.aPROMENE[0];
  l.KOLICINA = 2.5;
  l.CENB = 10.125;
  l.STOPA = 8.5;
  l.ART_JMERE = "M2";
  r.aPDV = {{8.5, 1234.5, 0}};
  const XmlPaths x(write(r));
  EXPECT_EQ(x.values(kLine + "cbc:InvoicedQuantity"), QStringList{"2.5"});
  EXPECT_EQ(x.attrs(kLine + "cbc:InvoicedQuantity@unitCode"), QStringList{"MTK"});
  EXPECT_EQ(x.attrs(kLine + "cac:Price/cbc:BaseQuantity@unitCode"), QStringList{"MTK"});
  EXPECT_EQ(x.values(kLine + "cac:Price/cbc:PriceAmount"), QStringList{"10.13"});
  EXPECT_EQ(x.values(kLine + "cac:Price/cbc:BaseQuantity"), QStringList{"1"});
  EXPECT_EQ(x.values(kLine + "cac:Item/cac:ClassifiedTaxCategory/cbc:Percent"), QStringList{"8.5"});
  EXPECT_EQ(x.values(kSub + "cbc:TaxableAmount"), QStringList{"1234.50"});
  EXPECT_EQ(x.values(kSub + "cbc:TaxAmount"), QStringList{"0.00"});
  EXPECT_EQ(x.values(kInv + "cac:LegalMonetaryTotal/cbc:AllowanceTotalAmount"), QStringList{"0.00"});
}

// Amounts always have two decimals. Quantities keep up to three decimals and percents up to two,
// with trailing zeros dropped. Halves round away from zero: 10.125 to 10.13, 1.0005 to 1.001 as a
// quantity, and -2.005 to -2.01. A negative value that rounds to zero is written without a minus
// sign, so -0.001 becomes "0.00" and "0", yet it stays "-0.001" as a quantity.
TEST(UblFormats, NumberFormatTable) {
  const struct {
    double v;
    const char *amount, *quantity, *percent;
  } cases[] = {
      {0, "0.00", "0", "0"},
      {3, "3.00", "3", "3"},
      {2.5, "2.50", "2.5", "2.5"},
      {1234.5, "1234.50", "1234.5", "1234.5"},
      {10.125, "10.13", "10.125", "10.13"},
      {1.0005, "1.00", "1.001", "1"},
      {-2.005, "-2.01", "-2.005", "-2.01"},
      {-0.001, "0.00", "-0.001", "0"},
      {12345678901.5, "12345678901.50", "12345678901.5", "12345678901.5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UBL_AMOUNT(c.v), c.amount) << c.v;
    EXPECT_EQ(UBL_QUANTITY(c.v), c.quantity) << c.v;
    EXPECT_EQ(UBL_PERCENT(c.v), c.percent) << c.v;
  }
}

// Matching ignores surrounding spaces (" T " gives TNE) but not case: "KG" gives KGM while "kg"
// falls back to H87. Empty and unknown units also give H87. With the second argument true, the
// mapping runs backwards, and an unknown code gives "".
TEST(UblFormats, UnitTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"KOM", "H87"}, {"kom", "H87"}, {"kg", "H87"},   {"KG", "KGM"},   {"KOMAD", "H87"}, {"METAR", "MTR"},
      {"M2", "MTK"},  {"", "H87"},    {" T ", "TNE"},  {"TONA", "TNE"}, {"GR", "GRM"},    {"LITAR", "LTR"},
      {"SAT", "HUR"}, {"DAN", "DAY"}, {"MES", "MON"},  {"GOD", "ANN"},  {"MM", "MMT"},    {"KM", "KMT"},
      {"M3", "MTQ"},  {"MIN", "MIN"}, {"xyz", "H87"},
  };
  for (const auto& [unit, code] : cases) EXPECT_EQ(ER_PRETVORI_JMERE(unit), code) << unit;
  EXPECT_EQ(ER_PRETVORI_JMERE("TNE", true), "T");
  EXPECT_EQ(ER_PRETVORI_JMERE("MTR", true), "M");
  EXPECT_EQ(ER_PRETVORI_JMERE("ZZZ", true), "");
}

TEST(UblFormats, EscapingAndControlCharacters) {
  // The four special characters become entities. An existing entity is escaped again, so "&amp;"
  // becomes "&amp;amp;".
  EXPECT_EQ(IZBACI_SMETNJE_XML("A & B <C> \"D\""), "A &amp; B &lt;C&gt; &quot;D&quot;");
  EXPECT_EQ(IZBACI_SMETNJE_XML("&amp;"), "&amp;amp;");
  EXPECT_EQ(IZBACI_SMETNJE_XML(""), "");
  // C0 controls and DEL are removed, while tab, CR and LF each become one space. So "x\ty\r\nz"
  // turns into "x y  z", with two spaces for the CRLF.
  EXPECT_EQ(IZBACI_SMETNJE_XML(QString::fromUtf8("Č\x01\x1f" "x\ty\r\nz\x7f")), QString::fromUtf8("Čx y  z"));
  // A lone surrogate and the noncharacter U+FFFE are dropped. A valid surrogate pair, the emoji
  // below, is kept.
  QString lone = "a";
  lone += QChar(0xd800);
  lone += "b";
  lone += QChar(0xfffe);
  EXPECT_EQ(IZBACI_SMETNJE_XML(lone), "ab");
  EXPECT_EQ(IZBACI_SMETNJE_XML(QString::fromUtf8("😀")), QString::fromUtf8("😀"));
}

// Text from the record is trimmed and has its control characters removed before escaping: the name
// loses its outer spaces and the \x02, and the document number " 7&8 " becomes "7&8". An empty
// XmlPaths error means the document still parses.
TEST_F(WriterTest, TextFromTheRecordIsEscapedAndTheDocumentStaysWellFormed) {
  MyERACUN r = record();
  r.aPROMENE[0].ART_NAZIV = QString::fromUtf8("  Šraf & matica <M8> \"DIN\"\x02 ");
  r.cKOMIT_NAZIV = "A<B>&C";
  r.cBRDOK = " 7&8 ";
  r.aATTACH = AttachList{{"cene <&> \"x\".pdf", QString::fromLatin1(fakePdf().toBase64()), std::nullopt}};
  const QByteArray doc = write(r);
  const XmlPaths x(doc);
  EXPECT_EQ(x.error, QString());
  EXPECT_EQ(x.values(kLine + "cac:Item/cbc:Name"), QStringList{QString::fromUtf8("Šraf & matica <M8> \"DIN\"")});
  EXPECT_EQ(x.values(kInv + "cbc:ID"), QStringList{"7&8"});
  EXPECT_EQ(x.values(kInv + "cac:AccountingCustomerParty/cac:Party/cac:PartyName/cbc:Name"), QStringList{"A<B>&C"});
  EXPECT_EQ(x.attrs(kInv + "cac:AdditionalDocumentReference/cac:Attachment/cbc:EmbeddedDocumentBinaryObject@filename"),
            QStringList{"cene <&> \"x\".pdf"});
  // Inside the attribute the quote is escaped too, so the raw bytes show &quot;.
  EXPECT_TRUE(doc.contains("filename=\"cene &lt;&amp;&gt; &quot;x&quot;.pdf\""));
}

// With no account the whole PaymentMeans group is left out, but its comment line stays, followed
// directly by the two-space-indented TaxTotal.
TEST_F(WriterTest, EmptyAccountGivesNoPaymentMeansButKeepsTheComment) {
  MyERACUN r = record();
  r.cFIRMA_ZIRO = "";
  const QByteArray doc = write(r);
  EXPECT_EQ(XmlPaths(doc).count(kInv + "cac:PaymentMeans"), 0);
  EXPECT_TRUE(doc.contains("<!--Podaci o uslovima placanja-->\r\n  <cac:TaxTotal>"));
}

// An upper-case ".PDF" still gives "Račun 7.xml". The embedded filename gets a lower-case ".pdf",
// and the reference ID is the base name alone. cBASE64_PDF holds the file's bytes in base64, and
// decoding the embedded element gives back those same bytes.
TEST_F(WriterTest, PdfIsEmbeddedUnderItsBaseName) {
  MyERACUN r = record();
  r.cFN_PDF_FULL = dir.filePath(QString::fromUtf8("Račun 7.PDF"));
  const QByteArray pdf = fakePdf("seven");
  writeFile(r.cFN_PDF_FULL, pdf);
  const XmlPaths x(write(r));
  EXPECT_EQ(r.cFN_XML_FULL, dir.filePath(QString::fromUtf8("Račun 7.xml")));
  EXPECT_EQ(r.cBASE64_PDF, pdf.toBase64());
  const QString ref = kInv + "cac:AdditionalDocumentReference/";
  EXPECT_EQ(x.values(ref + "cbc:ID"), QStringList{QString::fromUtf8("Račun 7")});
  EXPECT_EQ(x.values(ref + "cbc:DocumentType"), QStringList{QString::fromUtf8("VIZUALIZACIJA ORIGINALNOG RAČUNA")});
  EXPECT_EQ(x.attrs(ref + "cac:Attachment/cbc:EmbeddedDocumentBinaryObject@filename"),
            QStringList{QString::fromUtf8("Račun 7.pdf")});
  EXPECT_EQ(x.attrs(ref + "cac:Attachment/cbc:EmbeddedDocumentBinaryObject@mimeCode"), QStringList{"application/pdf"});
  EXPECT_EQ(QByteArray::fromBase64(x.values(ref + "cac:Attachment/cbc:EmbeddedDocumentBinaryObject").value(0).toLatin1()),
            pdf);
}

TEST_F(WriterTest, AttachmentMimeCodeFollowsTheRealType) {
  // Both archives start with the ZIP local header signature, followed by 26 zero bytes that fill
  // out the 30-byte header. Then comes the first entry name: for ODS it is "mimetype" followed by
  // its content, and for XLSX it is "[Content_Types].xml" with "xl/workbook.xml" further on.
  QByteArray ods("PK\x03\x04", 4);
  ods += QByteArray(26, '\0') + "mimetypeapplication/vnd.oasis.opendocument.spreadsheet" + QByteArray(40, 'x');
  QByteArray xlsx("PK\x03\x04", 4);
  xlsx += QByteArray(26, '\0') + "[Content_Types].xml" + QByteArray(20, 'x') + "xl/workbook.xml";
  const struct {
    const char* name;
    QByteArray bytes;
    const char* mime;
  } cases[] = {
      {"a.pdf", fakePdf(), "application/pdf"},
      {"b.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "image/png"},
      {"c.JPG", QByteArray("\xff\xd8\xff\xe0\0\x10JFIF", 10), "image/jpeg"},
      {"d.csv", "a;b\r\n1;2\r\n", "text/csv"},
      {"e.xlsx", xlsx, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"f.ods", ods, "application/vnd.oasis.opendocument.spreadsheet"},
  };
  MyERACUN r = record();
  AttachList list;
  // Each case is checked on its own and then attached, so the written mimeCode values must come
  // out in the same order as the cases.
  for (const auto& c : cases) {
    EXPECT_EQ(ATTACH_MIME(c.name, c.bytes), c.mime) << c.name;
    list.append({c.name, QString::fromLatin1(c.bytes.toBase64()), std::nullopt});
  }
  r.aATTACH = list;
  const XmlPaths x(write(r));
  QStringList mimes;
  for (const auto& c : cases) mimes << c.mime;
  EXPECT_EQ(x.attrs(kInv + "cac:AdditionalDocumentReference/cac:Attachment/cbc:EmbeddedDocumentBinaryObject@mimeCode"),
            mimes);
  // Only the PDF visualisation carries a DocumentType, so plain attachments have none.
  EXPECT_EQ(x.count(kInv + "cac:AdditionalDocumentReference/cbc:DocumentType"), 0);
  // Other kinds of file have no type to give.
  EXPECT_EQ(ATTACH_MIME("x.pdf", "plain text"), "");
  EXPECT_EQ(ATTACH_MIME("x.csv", QByteArray("a\0b", 3)), "");
  EXPECT_EQ(ATTACH_MIME("x.zip", QByteArray("PK\x03\x04 other", 10)), "");
}

// Each optional field adds one Note, in the order comment, time of issue, operator mark,
// responsible person. The last two both come from "Ana". The order reference is trimmed from " N1
// " to "N1".
TEST_F(WriterTest, OptionalNotesAndReferences) {
  MyERACUN r = record();
  const XmlPaths plain(write(r));
  EXPECT_EQ(plain.count(kInv + "cbc:Note"), 0);
  EXPECT_EQ(plain.count(kInv + "cac:OrderReference"), 0);
  EXPECT_EQ(plain.count(kInv + "cac:ContractDocumentReference"), 0);
  EXPECT_EQ(plain.count(kInv + "cac:AdditionalDocumentReference"), 0);
  r.cKOMENTAR = "Hvala";
  r.cVREME_IZDAVANJA = "10:15";
  r.cOZN_OPERATERA = r.cNAZIV_OPERATERA = "Ana";
  r.cNARUDZBENICA = " N1 ";
  r.cOTPREMNICA = "O1";
  r.cUGOVOR = "U1";
  const XmlPaths x(write(r));
  EXPECT_EQ(x.values(kInv + "cbc:Note"),
            (QStringList{"Hvala", "Vreme izdavanja: 10:15", "Oznaka operatera: Ana", "Odgovorna osoba: Ana"}));
  EXPECT_EQ(x.values(kInv + "cac:OrderReference/cbc:ID"), QStringList{"N1"});
  EXPECT_EQ(x.values(kInv + "cac:DespatchDocumentReference/cbc:ID"), QStringList{"O1"});
  EXPECT_EQ(x.values(kInv + "cac:ContractDocumentReference/cbc:ID"), QStringList{"U1"});
}

// A null delivery date refuses the write. The test expects exactly one warning and no XML file.
TEST_F(WriterTest, RefusedRecordLeavesNoFileAndNeverWritesZeroDates) {
  MyERACUN r = record();
  r.dDATUM_PROMETA = QDate();
  ScriptedPresenter boxes;
  EXPECT_FALSE(r.PisiXML());
  EXPECT_EQ(boxes.count(BoxKind::Warning), 1);
  EXPECT_FALSE(QFile::exists(r.cFN_XML_FULL));
}

// A line figure that is not finite gives a message naming the line by its 1-based number ("Stavka
// 1"). A bad total or VAT sum gives the "Ukupan iznos" message instead. Either way there is
// exactly one warning and no file.
TEST_F(WriterTest, AFigureThatIsNoNumberRefusesTheDocument) {
  struct Case {
    const char* name;
    void (*spoil)(MyERACUN&);
    const char* message;
  };
  const Case cases[] = {
      {"infinite price", [](MyERACUN& r) { r.aPROMENE[0].CENB = INFINITY; }, "Stavka 1 ima iznos"},
      {"base not a number", [](MyERACUN& r) { r.aPROMENE[0].OSN = NAN; }, "Stavka 1 ima iznos"},
      {"total overflowed", [](MyERACUN& r) { r.WVREDP = r.WZA_UPLATU = INFINITY; }, "Ukupan iznos"},
      {"VAT sum overflowed", [](MyERACUN& r) { r.aPDV[0].PDV = -INFINITY; }, "Ukupan iznos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MyERACUN r = record();
    c.spoil(r);
    ScriptedPresenter boxes;
    EXPECT_FALSE(r.PisiXML());
    ASSERT_EQ(boxes.count(BoxKind::Warning), 1);
    EXPECT_TRUE(boxes.texts().value(0).startsWith(c.message)) << boxes.texts().value(0).toStdString();
    EXPECT_FALSE(QFile::exists(r.cFN_XML_FULL));
  }
}

// Large values keep every digit and round half away from zero; values that
// are no number show the overflow mark in pictures.
TEST(UblFormats, LargeAndNonFiniteValuesThroughRoundAmountAndPictures) {
  const char* wide = "@E 99,999,999,999,999.99";
  // amount is nullptr only for values that are not finite or are 1e300. The writer refuses these
  // before it formats anything, so UBL_AMOUNT is not checked for them.
  const struct {
    double v;
    int decimals;
    double rounded;  // ROUND(v, decimals)
    const char* amount;  // UBL_AMOUNT(v); nullptr: not written (refused before)
    const char* picture;
    const char* shown;  // TRANSFORM(v, picture)
  } cases[] = {
      {1e13, 2, 1e13, "10000000000000.00", wide, "10.000.000.000.000,00"},
      {2e12, 3, 2e12, "2000000000000.00", "9999999999999.999", "2000000000000.000"},
      {123456789012.5, 4, 123456789012.5, "123456789012.50", "999999999999.9999", "123456789012.5000"},
      {12.5, 14, 12.5, "12.50", "99.99999999999999", "12.50000000000000"},
      {-0.1, 14, -0.1, "-0.10", "99.99999999999999", "-0.10000000000000"},
      {9999999999999.99, 2, 9999999999999.99, "9999999999999.99", wide, " 9.999.999.999.999,99"},
      // Exactly halfway in binary, too large for the scaled integer: still away from zero.
      {45035996273704.125, 2, 45035996273704.13, "45035996273704.13", wide, "45.035.996.273.704,13"},
      {-45035996273704.125, 2, -45035996273704.13, "-45035996273704.13", "@E 999,999,999,999,999.99",
       "-45.035.996.273.704,13"},
      {99999999999999.99, 1, 1e14, "99999999999999.98", "@E 999,999,999,999,999.9", "100.000.000.000.000,0"},
      // Fifteen digits kept: the sixteenth, a 5, rounds away from zero everywhere.
      {3681782045719.925, 2, 3681782045719.93, "3681782045719.93", wide, " 3.681.782.045.719,93"},
      {-3681782045719.925, 2, -3681782045719.93, "-3681782045719.93", wide, "-3.681.782.045.719,93"},
      {123456789012344.5, 0, 123456789012345, "123456789012344.50", "@E 999,999,999,999,999", "123.456.789.012.345"},
      {1e300, 2, 1e300, nullptr, wide, "**.***.***.***.***,**"},
      {INFINITY, 2, INFINITY, nullptr, wide, "**.***.***.***.***,**"},
      {-INFINITY, 2, -INFINITY, nullptr, "@EZ 999.99", "***,**"},
      {NAN, 2, NAN, nullptr, "@Z 999.99", "***.**"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::number(c.v, 'g', 17).toStdString() + " to " + std::to_string(c.decimals));
    // ROUND is compared exactly, except for NaN, which never equals itself and is tested with
    // isnan.
    const double r = ROUND(c.v, c.decimals);
    if (std::isnan(c.rounded)) {
      EXPECT_TRUE(std::isnan(r));
    } else {
      EXPECT_EQ(r, c.rounded);
    }
    if (c.amount) {
      EXPECT_EQ(UBL_AMOUNT(c.v), c.amount);
    }
    EXPECT_EQ(TRANSFORM(c.v, c.picture), c.shown);
    // Stars are expected exactly for values that are not finite or are above 1e20; every finite
    // case up to 1e14 fits its picture.
    EXPECT_EQ(PICTURE_OVERFLOW(TRANSFORM(c.v, c.picture)), !std::isfinite(c.v) || c.v > 1e20);
  }
}

// Only the extension of the last path part is replaced. A dot in a folder ("b.c") is left alone, a
// name without a dot gets ".xml" appended, everything after the last dot goes ("F.xlsNESTO STO NE
// POSTOJI" becomes "F.xml"), and backslash paths work too. UBL_PDF_BASE strips only the last
// extension.
TEST(UblNames, DocumentNameFromThePdfPath) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a/b/Racun 7.pdf", "/a/b/Racun 7.xml"},
      {"/a/b.c/Racun", "/a/b.c/Racun.xml"},
      {"/a/x.tar.pdf", "/a/x.tar.xml"},
      {"/a/F.xlsNESTO STO NE POSTOJI", "/a/F.xml"},
      {"C:\\Fakture\\R1.pdf", "C:\\Fakture\\R1.xml"},
  };
  for (const auto& [pdf, xml] : cases) EXPECT_EQ(UBL_XML_NAME(pdf), xml) << pdf;
  EXPECT_EQ(UBL_PDF_BASE("/a/x.tar.pdf"), "x.tar");
}

}  // namespace
