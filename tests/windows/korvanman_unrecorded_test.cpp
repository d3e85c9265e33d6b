// An invoice the system registered while the local store could not take it
// (its folder or tables read-only, from the start or once the upload was
// answered; no store and a read-only program folder): the status dialog names
// it with its id and the reason, nothing ends the program, and the manager's
// next download of new invoices records it.
#include <functional>

#include "einvoice/salji_fixture.h"
#include "einvoice/ui/invoicesend.h"
#include "support/ordinaryuser.h"
#include "windows/korvanman_fixture.h"

namespace korvan::test {
namespace {

class UnrecordedSend : public KorvanmanTest {
 protected:
  void SetUp() override {
    KorvanmanTest::SetUp();
    const QString docs = GETAPPPATH() + "docs";
    ASSERT_TRUE(QDir().mkpath(docs));
    record.cFN_XML_FULL = docs + "/R-15.xml";
    writeFile(record.cFN_XML_FULL, smallDocument());
    record.cBRDOK = "R-15";
    record.cKOMIT_NAZIV = "Kupac d.o.o.";
    record.dDATUM_IZDAVANJA = QDate(2024, 3, 5);
    record.WZA_UPLATU = 10;
  }
  void TearDown() override {
    writable();
    KorvanmanTest::TearDown();
  }
  QString baze() const { return GETAPPPATH() + "BAZE"; }
  void writable() {
    setMode(QDir(GETAPPPATH()).absolutePath(), 0777);
    if (QFileInfo::exists(baze())) setMode(baze(), 0777);
    openToAll(dir.path());
  }
  // Takes the rights to write away from the store's folder (and its tables).
  void readOnlyStore(bool tables) {
    if (tables) setFilesMode(baze(), 0444);
    setMode(baze(), 0555);
  }

  MyERACUN record;
};

TEST_F(UnrecordedSend, ARegisteredInvoiceTheStoreCannotTakeIsNamedAndTheNextDownloadRecordsIt) {
  enum When { Before, OnceAnswered };
  struct Case {
    const char* name;
    bool store;                    // the store exists before the send
    When when;
    std::function<void()> breakIt;
    QString reason;                // what the dialog's reason holds
  };
  const QList<Case> cases = {
      {"tables read-only", true, Before, [this] { readOnlyStore(true); },
       u8s("Greška lokalne baze eFaktura: Greška pri otvaranju tabele: ")},
      {"folder read-only: no journal can be made", true, Before, [this] { readOnlyStore(false); },
       u8s("Izmena nije upisana u bazu.")},
      {"made read-only once the upload was answered", true, OnceAnswered,
       [this] { readOnlyStore(true); }, u8s("(DOS Error 5: pristup nije dozvoljen)")},
      {"no store in a read-only program folder", false, Before,
       [] { setMode(QDir(GETAPPPATH()).absolutePath(), 0555); }, u8s("Baza INVOICE nije otvorena.")},
  };
  const QString status = R"({"InvoiceId":9001,"Status":"Sent"})";
  peer.script("GET", "sales-invoice", {PeerAnswer::json(status.toUtf8())});
  peer.script("POST", "sales-invoice/ids", {PeerAnswer::json(R"({"SalesInvoiceIds":[9001]})")});
  peer.document("sales", 9001, salesEnvelope(9001));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dbf::closeAllAreas();
    writable();
    QDir(baze()).removeRecursively();
    QFile::remove(record.cFN_XML_FULL + ".txt");
    if (c.store) {
      ASSERT_TRUE(EFMDB_OTVORI_BAZE());
      EFMDB_ZATVORI_BAZE();
    }
    ASSERT_TRUE(openToAll(dir.path()));
    if (c.when == Before) c.breakIt();
    boxes.shown.clear();

    StatusOutcome shown;
    bool sent = true;
    {
      OrdinaryUserFiles asUser;
      confirm();
      if (c.when == OnceAnswered)
        onDialog(u8s("Status poslatog XML eRačuna"), [&](QDialog*) { asUser.asBefore([&] { c.breakIt(); }); });
      finishStatus(shown);
      sent = ERACUNI_SALJI(nullptr, QApplication::font(), record, efmAccount("KLJUC", false), {}, {},
                           recordInStore(record));
    }
    writable();
    EXPECT_FALSE(sent);
    EXPECT_TRUE(shown.text.startsWith(u8s("XML fajl je registrovan pod Id 9001, ali nije upisan u lokalnu bazu!\n")))
        << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains(c.reason)) << shown.text.toStdString();
    EXPECT_TRUE(shown.text.endsWith(u8s("Preuzmite ga u 'Upravljanje eFakturama' (\"Preuzmi samo nove sa sajta (F2)\") "
                                        "kada baza bude dostupna. Ne šaljite ga ponovo!")))
        << shown.text.toStdString();
    EXPECT_EQ(shown.light, ":/res/crveno.png");
    EXPECT_EQ(shown.button, "Razumem");
    EXPECT_TRUE(shown.whole) << "the dialog grows to show every line";
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(QFile(record.cFN_XML_FULL + ".txt").open(QIODevice::ReadOnly), true) << "this send's status is kept";
    EXPECT_FALSE(EFMDB_POSTOJI_INVOICE({}, "I", 9001));

    // The store can be written again: the next download of new invoices records it.
    MyKORVANMAN* w = open();
    w->obPREUZMI_NOVE->click();
    const int row = rowOf(w, 9001);
    ASSERT_GE(row, 0);
    EXPECT_EQ(cell(w, row, "BRDOK"), "R-9001");
    EXPECT_EQ(cell(w, row, "STATUS"), "Poslato");
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
    w->oWND->close();
  }
}

// The manager's writes after the system acted: a cancel whose answer was lost
// and whose refresh finds the store read-only, and a download into a
// read-only store. Each tells the store's reason and the window goes on.
TEST_F(UnrecordedSend, TheManagersWritesIntoAReadOnlyStoreAreToldAndTheWindowGoesOn) {
  const QString storeError = u8s("Greška lokalne baze eFaktura: ");
  const QString denied = u8s("(DOS Error 5: pristup nije dozvoljen)");
  store("I", 11, sentUbl(), "K");
  ASSERT_TRUE(openToAll(dir.path()));
  peer.script("POST", "sales-invoice/cancel", {PeerAnswer::dropped()});
  peer.script("POST", "sales-invoice/ids", {PeerAnswer::json(R"({"SalesInvoiceIds":[12]})")});
  peer.document("sales", 11, salesEnvelope(11));
  peer.document("sales", 12, salesEnvelope(12));
  MyKORVANMAN* w = open();
  OrdinaryUserFiles asUser;

  // The cancel's answer is lost; by the time it is told the store has become read-only.
  select(w, 11);
  boxes.answers = {1};
  boxes.onShow = [&](const Box& b) {
    if (b.text.startsWith(u8s("Odgovor servera na otkazivanje")))
      asUser.asBefore([this] { readOnlyStore(true); });
    return -1;
  };
  answerText(u8s("Greška"));
  w->obOTKAZI_PRIHVATI->click();
  boxes.onShow = {};
  QStringList texts = boxes.texts();
  ASSERT_GE(texts.size(), 3) << texts.join('|').toStdString();
  EXPECT_TRUE(texts[1].startsWith(u8s("Odgovor servera na otkazivanje dokumenta Id 11 nije stigao")));
  EXPECT_TRUE(texts[2].startsWith(storeError) && texts[2].contains(denied)) << texts[2].toStdString();
  // (The peer's log is the test runner's to read.)
  QStringList asked;
  asUser.asBefore([&] { asked = calls(); });
  EXPECT_EQ(asked.filter("sales-invoice/xml?invoiceId=11").size(), 1) << "the refresh was fetched";

  // A download of new invoices into the read-only store fetches nothing and says why.
  boxes.shown.clear();
  w->obPREUZMI_NOVE->click();
  texts = boxes.texts();
  ASSERT_FALSE(texts.isEmpty());
  for (const QString& t : texts) EXPECT_TRUE(t.startsWith(storeError) && t.contains(denied)) << t.toStdString();
  asUser.asBefore([&] { asked = calls(); });
  EXPECT_TRUE(asked.filter("invoiceId=12").isEmpty());
  EXPECT_TRUE(w->oWND && w->oWND->isVisible());

  // Writable again: the next download records the new invoice.
  asUser.asBefore([this] { writable(); });
  boxes.shown.clear();
  w->obPREUZMI_NOVE->click();
  EXPECT_GE(rowOf(w, 12), 0);
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
}

}  // namespace
}  // namespace korvan::test
