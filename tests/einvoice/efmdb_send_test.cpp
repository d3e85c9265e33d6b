// Recording a sent invoice from its status answer.
#include "efmdb_fixture.h"

#include "common/msg.h"
#include "einvoice/myeracun.h"

#include <QFile>

using namespace korvan;
using namespace korvan::efmdbtest;

namespace {

// These are the table's fields in structure order, so each compared row lines up with `row()`.
const QStringList kFields = {"UI", "INV_ID", "BRDOK", "TIPDOK", "STATUS", "KOMITENT", "IZNOS",
                             "DATPROM", "DATIZD", "DATDOSP", "XML", "ODOBRENO", "NACINODOBR", "RAZLOGODB"};

class Send : public Store {
 protected:
  void SetUp() override {
    Store::SetUp();
    xml = dir.filePath("R-15.xml");
    QFile f(xml);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The document has non-ASCII text, to check it is stored whole in the memo field.
    f.write(u8("<Invoice><cbc:ID>R-15/2022</cbc:ID><Note>Đurđevdan</Note></Invoice>").toUtf8());
    record.cBRDOK = "R-15/2022";
    record.cKOMIT_NAZIV = u8("Kupac Šabac d.o.o.");
    // 1234.565 is stored as "       1234.57": two decimals, right-justified to IZNOS's 14
    // characters.
    record.WZA_UPLATU = 1234.565;
    record.dDATUM_PROMETA = QDate(2022, 12, 13);
    record.dDATUM_IZDAVANJA = QDate(2022, 12, 14);
    record.dVALUTA_PLACANJA = QDate(2022, 12, 29);
  }
  QStringList row(const char* status) const {
    // Dates are stored as YYYYMMDD text. TIPDOK and the user fields stay blank for a new row.
    return {"I", EFMDB_ID20(4711), padded("R-15/2022", 30), padded("", 10), padded(u8(status), 10),
            padded(u8("Kupac Šabac d.o.o."), 40), "       1234.57", "20221213", "20221214", "20221229",
            u8("<Invoice><cbc:ID>R-15/2022</cbc:ID><Note>Đurđevdan</Note></Invoice>"), "  ", padded("", 20),
            padded("", 30)};
  }
  QString xml;
  MyERACUN record;
};

TEST_F(Send, ANewIdBecomesAnOutgoingRowWithTheTranslatedStatus) {
  // A null Comment is ignored.
  EFMDB_OK_ODGOVOR_U_BAZU({}, xml, R"({"InvoiceId": 4711, "Status": "Seen", "Comment": null})", record);
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join("|").toStdString();
  EXPECT_EQ(rows("INVOICE", kFields), QList<QStringList>{row("Viđeno")});
  EXPECT_FALSE(dbf::isUsed("INVOICE"));
  EXPECT_FALSE(dbf::isUsed("FALS"));
}

TEST_F(Send, AnUnknownStatusAfterAFailedStatusCallStillRecordsTheId) {
  EFMDB_OK_ODGOVOR_U_BAZU({}, xml, R"({"InvoiceId": 4711, "Status": "Unknown"})", record);
  EXPECT_TRUE(boxes.shown.isEmpty());
  // A new row takes an unknown status word as it is.
  EXPECT_EQ(rows("INVOICE", kFields), QList<QStringList>{row("Unknown")});
}

TEST_F(Send, AnUnknownStatusDoesNotReplaceTheStatusARowHolds) {
  makeStore();
  addRow("I", 4711, {{"STATUS", "Poslato"}});
  EFMDB_OK_ODGOVOR_U_BAZU({}, xml, R"({"InvoiceId": 4711, "Status": "Unknown"})", record);
  EXPECT_TRUE(boxes.shown.isEmpty());
  // An existing row keeps its stored status when the answer's status is unknown.
  EXPECT_EQ(rows("INVOICE", kFields), QList<QStringList>{row("Poslato")});
}

TEST_F(Send, AnExistingIdIsOverwrittenAndKeepsItsTypeAndTheUsersFields) {
  makeStore();
  addRow("U", 4711, {{"BRDOK", "ulazna"}});
  addRow("I", 4711, {{"BRDOK", "R-15/2022"}, {"TIPDOK", u8("Račun")}, {"STATUS", "Poslato"}, {"IZNOS", 5.0},
                     {"XML", "<stari/>"}, {"ODOBRENO", "Da"}, {"NACINODOBR", u8("Lično")}, {"RAZLOGODB", "x"}});
  // InvoiceId also comes as text "4711". The U row with the same id is a different key and stays
  // untouched.
  EXPECT_EQ(EFMDB_OK_ODGOVOR_U_BAZU({}, xml, R"({"InvoiceId": "4711", "Status": "Approved"})", record).ishod,
            EfmdbUpis::Upisan);
  EXPECT_TRUE(boxes.shown.isEmpty());
  const QList<QStringList> got = rows("INVOICE", kFields);
  ASSERT_EQ(got.size(), 2);
  EXPECT_EQ(got[0][2].trimmed(), "ulazna");
  QStringList want = row("Odobreno");
  // The row keeps its type and user fields, while amount, XML, status and the rest are replaced
  // from this send.
  want[3] = padded(u8("Račun"), 10);
  want[11] = "Da";
  want[12] = padded(u8("Lično"), 20);
  want[13] = padded("x", 30);
  EXPECT_EQ(got[1], want);
}

// An id whose row holds another document's number came back for this send:
// that row is left as it was, and the refusal names both numbers. A row
// without a number is this send's to fill.
TEST_F(Send, ARowOfAnotherDocumentIsLeftAsItWasAndTheRefusalSaysWhy) {
  makeStore();
  addRow("I", 4711, {{"BRDOK", "R-14/2022"}, {"STATUS", "Poslato"}, {"IZNOS", 5.0}, {"XML", "<R-14/>"}});
  // Row 4711 holds document R-14/2022, not R-15/2022, so nothing is written and the outcome is
  // TudjiDokument.
  const EfmdbUpis refused = EFMDB_OK_ODGOVOR_U_BAZU({}, xml, R"({"InvoiceId": 4711, "Status": "Sent"})", record);
  EXPECT_EQ(refused.ishod, EfmdbUpis::TudjiDokument);
  EXPECT_EQ(refused.razlog, u8("Server je za ovaj fajl vratio Id 4711, a pod tim Id je u bazi dokument broj R-14/2022, a ne "
                        "R-15/2022!\nU bazu nije ništa upisano. Proverite status dokumenta R-15/2022 pre ponovnog "
                        "slanja!"));
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join("|").toStdString();
  EXPECT_EQ(rows("INVOICE", {"BRDOK", "STATUS", "IZNOS", "XML"}),
            (QList<QStringList>{{padded("R-14/2022", 30), padded("Poslato", 10), "          5.00", "<R-14/>"}}));
  EXPECT_FALSE(dbf::isUsed("INVOICE"));

  // The row is not left locked: another copy can take it at once.
  auto t = other("INVOICE");
  t->go(1);
  // The refusal released the row lock, so another handle locks it at once.
  EXPECT_TRUE(t->lock());
  t->close();

  // A row with an empty BRDOK is taken by this send and filled.
  addRow("I", 4712);
  EXPECT_EQ(EFMDB_OK_ODGOVOR_U_BAZU({}, xml, R"({"InvoiceId": 4712, "Status": "Sent"})", record).ishod,
            EfmdbUpis::Upisan);
  EXPECT_EQ(rows("INVOICE", {"INV_ID", "BRDOK"}).value(1),
            (QStringList{EFMDB_ID20(4712), padded("R-15/2022", 30)}));
}

// The lock's message is the refusal's reason, for the status dialog to show
// with the invoice's id.
TEST_F(Send, ALockedRowIsReportedAndLeftAsItWas) {
  makeStore();
  addRow("I", 4711, {{"BRDOK", "stari"}});
  auto holder = other("INVOICE");
  holder->go(1);
  ASSERT_TRUE(holder->lock());
  const EfmdbUpis u = EFMDB_OK_ODGOVOR_U_BAZU({}, xml, R"({"InvoiceId": 4711, "Status": "Sent"})", record);
  EXPECT_EQ(u.ishod, EfmdbUpis::NijeUpisan);
  // The lock text becomes the refusal's reason instead of a box.
  EXPECT_EQ(u.razlog, ERR_LOCK());
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join("|").toStdString();
  EXPECT_EQ(waits, QList<double>(8, 0.5));  // eight tries, half a second apart
  holder->close();
  EXPECT_EQ(rows("INVOICE", {"BRDOK", "STATUS"}), (QList<QStringList>{{padded("stari", 30), padded("", 10)}}));
  EXPECT_FALSE(dbf::isUsed("INVOICE"));
}

// The caller tells these as a send that was not recorded, with the reason:
// none of them may read as recorded, and none shows a box of its own.
TEST_F(Send, AnswersThatCannotBeRecordedSayWhyAndRecordNothing) {
  // Covered cases: non-JSON text, missing tags, a JSON array, server error texts appended after
  // the reason, and ids that are fractional, non-numeric, negative, zero or 9e15 (as number or as
  // text).
  const struct {
    const char* answer;
    const char* message;
  } cases[] = {
      {"<html>502</html>", "Greška pri obradi odgovora servera: Odgovor nije JSON fajl!"},
      {"", "Greška pri obradi odgovora servera: Odgovor nije JSON fajl!"},
      {R"({"Status": "Sent"})", "Greška pri obradi odgovora servera: Ne postoji tag 'InvoiceId'!"},
      {R"({"InvoiceId": 5})", "Greška pri obradi odgovora servera: Ne postoji tag 'Status'!"},
      {R"([1, 2])", "Greška pri obradi odgovora servera: Ne postoji tag 'InvoiceId'!"},
      {R"({"ErrorCode": "Unauthorized", "Message": "Pogrešan API ključ"})",
       "Greška pri obradi odgovora servera: Ne postoji tag 'InvoiceId'!\nOdgovor servera: Pogrešan API ključ"},
      {R"({"InvoiceId": 5, "ErrorCode": "E17"})",
       "Greška pri obradi odgovora servera: Ne postoji tag 'Status'!\nOdgovor servera: E17"},
      {R"({"InvoiceId": 5.5, "Status": "Sent"})", "Greška pri obradi odgovora servera: Neispravan tag 'InvoiceId'!"},
      {R"({"InvoiceId": "5 OR 1", "Status": "Sent"})", "Greška pri obradi odgovora servera: Neispravan tag 'InvoiceId'!"},
      {R"({"InvoiceId": -3, "Status": "Sent"})", "Greška pri obradi odgovora servera: Neispravan tag 'InvoiceId'!"},
      {R"({"InvoiceId": 5, "Status": null})", "Greška pri obradi odgovora servera: Neispravan tag 'Status'!"},
      {R"({"InvoiceId": 0, "Status": "Sent"})", "Greška pri obradi odgovora servera: Neispravan tag 'InvoiceId'!"},
      {R"({"InvoiceId": 9.0e15, "Status": "Sent"})", "Greška pri obradi odgovora servera: Neispravan tag 'InvoiceId'!"},
      {R"({"InvoiceId": "9000000000000000", "Status": "Sent"})",
       "Greška pri obradi odgovora servera: Neispravan tag 'InvoiceId'!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    boxes.shown.clear();
    const EfmdbUpis u = EFMDB_OK_ODGOVOR_U_BAZU({}, xml, u8(c.answer), record);
    EXPECT_EQ(u.ishod, EfmdbUpis::NijeUpisan);
    EXPECT_EQ(u.razlog, u8(c.message));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
  }
  // No case wrote a row.
  EXPECT_TRUE(rows("INVOICE", {"INV_ID"}).isEmpty());
}

TEST_F(Send, AnAmountTooLargeForTheFieldIsReportedAndTheRestRecorded) {
  makeStore();
  addRow("I", 4711, {{"IZNOS", 5.0}});
  // 1.0e12 formats as "1000000000000.00", which is 16 characters and exceeds IZNOS's width of 14.
  record.WZA_UPLATU = 1.0e12;
  EFMDB_OK_ODGOVOR_U_BAZU({}, xml, R"({"InvoiceId": 4711, "Status": "Sent"})", record);
  EXPECT_EQ(boxes.texts(),
            QStringList{u8("Iznos 1000000000000.00 e-fakture 4711 ne staje u polje IZNOS, iznos nije upisan !")});
  QStringList want = row("Poslato");
  want[6] = "          5.00";  // the amount stored before stays
  // Only the amount is skipped; every other field is written.
  EXPECT_EQ(rows("INVOICE", kFields), QList<QStringList>{want});
}

TEST_F(Send, AMissingDocumentIsReportedAndTheRowRecordedWithoutIt) {
  EFMDB_OK_ODGOVOR_U_BAZU({}, dir.filePath("nema.xml"), R"({"InvoiceId": 9, "Status": "Sent"})", record);
  // The missing file gives one box. The row is still recorded, with an empty XML field.
  EXPECT_EQ(boxes.texts(), QStringList{"NE POSTOJI DOKUMENT " + dir.filePath("nema.xml")});
  EXPECT_EQ(rows("INVOICE", {"INV_ID", "STATUS", "XML"}),
            (QList<QStringList>{{EFMDB_ID20(9), padded("Poslato", 10), ""}}));
}

}  // namespace
