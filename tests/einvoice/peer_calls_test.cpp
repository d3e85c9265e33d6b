// The service calls on single e-invoices against the HTTPS peer: what each
// request carries and how each answer ends.
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include "common/apppath.h"
#include "common/presenter.h"
#include "einvoice/libefm2.h"
#include "einvoice/libefman.h"
#include "support/peer.h"
#include "support/scriptedpresenter.h"

namespace korvan::test {
namespace {

// Builds the envelope the document call answers with, using CRLF line endings. direction picks the
// id tag, so "Sales" gives env:SalesInvoiceId and "Purchase" gives env:PurchaseInvoiceId. ubl goes
// into DocumentBody unchanged, and the PDF part is the same fixed value for every envelope.
QByteArray envelope(const char* direction, const char* id, const QByteArray& ubl) {
  return QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<env:DocumentEnvelope>\r\n<env:DocumentHeader><env:") +
         direction + "InvoiceId>" + id + "</env:" + direction + "InvoiceId></env:DocumentHeader>\r\n" +
         "<env:DocumentBody>" + ubl + "</env:DocumentBody>\r\n<env:DocumentPdf>JVBERg==</env:DocumentPdf>\r\n" +
         "</env:DocumentEnvelope>\r\n";
}

// Each field here is checked by position in DocumentHeaderIsReadLiterally. The customer name keeps
// its escaped "&amp;", and the test expects that text back as it stands rather than unescaped.
// Type code 380 is expected to come out as "Račun".
const QByteArray kUbl =
    "<Invoice><cbc:ID>R-15/24</cbc:ID><cbc:IssueDate>2024-03-05</cbc:IssueDate>"
    "<cbc:DueDate>2024-04-04</cbc:DueDate><cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>"
    "<cac:InvoicePeriod><cbc:ActualDeliveryDate>2024-03-01</cbc:ActualDeliveryDate></cac:InvoicePeriod>"
    "<cac:AccountingSupplierParty><cac:Party><cac:PartyLegalEntity><cbc:RegistrationName>Prodavac</cbc:RegistrationName>"
    "</cac:PartyLegalEntity></cac:Party></cac:AccountingSupplierParty>"
    "<cac:AccountingCustomerParty><cac:Party><cac:PartyLegalEntity><cbc:RegistrationName>A &amp; B</cbc:RegistrationName>"
    "</cac:PartyLegalEntity></cac:Party></cac:AccountingCustomerParty>"
    "<cac:LegalMonetaryTotal><cbc:PayableAmount currencyID=\"RSD\">1234.50</cbc:PayableAmount></cac:LegalMonetaryTotal>"
    "</Invoice>";

// Each test gets its own temporary program folder and a started HTTPS peer. It also gets a
// ScriptedPresenter, whose shown list and texts() are the messages the calls put up.
class PeerCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SET_APPPATH(app.path());
    // A peer that fails to start ends the test here, with the peer's own error text.
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
  }
  // The newest request the peer got. QList::value returns a default PeerRequest when nothing has
  // arrived yet, so it does not crash.
  PeerRequest last() const { return peer.requests().value(peer.requests().size() - 1); }
  QTemporaryDir app;
  Peer peer;
  ScriptedPresenter boxes;
};

TEST_F(PeerCallTest, StatusInBothDirectionsAndItsFailures) {
  // "I" reads the sales side and the false flag the normal host. With nothing scripted, the test
  // expects the status word "Poslato".
  EXPECT_EQ(EFM_GET_STATUS("I", 77, efmAccount("K", false)), "Poslato");
  EXPECT_EQ(last().path, "/api/publicApi/sales-invoice");
  EXPECT_EQ(last().query, "invoiceId=77");
  // "U" switches the path to purchase-invoice, and the true flag sends to the demo host, as the
  // Host header checked below shows.
  EXPECT_EQ(EFM_GET_STATUS("U", 78, efmAccount("K", true)), QString::fromUtf8("Viđeno"));
  EXPECT_EQ(last().path, "/api/publicApi/purchase-invoice");
  EXPECT_EQ(last().header("Host"), peer.hostFor("demoefaktura.mfin.gov.rs"));
  EXPECT_TRUE(boxes.shown.isEmpty());

  struct Case {
    PeerAnswer answer;
    const char* box;
  };
  // An error object and a bare ErrorCode both count as "no Status tag". The server text added
  // after the newline is the Message when there is one, else the ErrorCode. A non-JSON answer gets
  // the one-line message with no server text.
  for (const Case& c : {Case{PeerAnswer::errorObject("E", "Pogrešan API ključ", 401),
                             "Greška pri obradi odgovora servera: Ne postoji tag 'Status'!\nOdgovor servera: Pogrešan API ključ"},
                        Case{PeerAnswer::json("{\"ErrorCode\":\"E17\"}", 404),
                             "Greška pri obradi odgovora servera: Ne postoji tag 'Status'!\nOdgovor servera: E17"},
                        Case{PeerAnswer::nonJson(), "Greška pri obradi odgovora servera: Odgovor nije JSON fajl!"}}) {
    boxes.shown.clear();
    // Scripting again for each case replaces the answer, so the cases do not depend on one
    // another.
    peer.script("GET", "sales-invoice", {c.answer});
    EXPECT_EQ(EFM_GET_STATUS("I", 77, efmAccount("K", false)), "");
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.box)});
  }
  boxes.shown.clear();
  // A negative id gives an empty status and exactly one box. The box text is not pinned here.
  EXPECT_EQ(EFM_GET_STATUS("I", -1, efmAccount("K", false)), "");
  EXPECT_EQ(boxes.shown.size(), 1);
  // With nobody listening the call fails before any answer, and the box names the transfer program
  // instead of an answer problem.
  peer.stopServer();
  boxes.shown.clear();
  EXPECT_EQ(EFM_GET_STATUS("I", 77, efmAccount("K", false)), "");
  EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("Greška pri pozivanju 'curl.exe'!")});
}

TEST_F(PeerCallTest, DocumentHeaderIsReadLiterally) {
  // The envelope carries "123.0" while 123 is asked for. The call still succeeds, so the id
  // comparison does not require the same text.
  peer.script("GET", "sales-invoice/xml", {PeerAnswer::json(envelope("Sales", "123.0", kUbl))});
  QVariantList header;
  bool missing = false;
  ASSERT_TRUE(EFM_OBRADI_INVOICE("I", 123, header, efmAccount("K", false), missing));
  EXPECT_FALSE(missing);
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join("|").toStdString();
  // The header has ten slots: id, delivery date, number, issue date, type name, payable, party
  // name, due date, the whole envelope and the status word.
  ASSERT_EQ(header.size(), 10);
  EXPECT_EQ(header[0].toLongLong(), 123);
  EXPECT_EQ(header[1].toDate(), QDate(2024, 3, 1));
  EXPECT_EQ(header[2].toString(), "R-15/24");
  EXPECT_EQ(header[3].toDate(), QDate(2024, 3, 5));
  EXPECT_EQ(header[4].toString(), QString::fromUtf8("Račun"));
  EXPECT_DOUBLE_EQ(header[5].toDouble(), 1234.5);
  EXPECT_EQ(header[6].toString(), "A &amp; B");
  EXPECT_EQ(header[7].toDate(), QDate(2024, 4, 4));
  EXPECT_EQ(header[8].toString().toUtf8(), envelope("Sales", "123.0", kUbl));
  EXPECT_EQ(header[9].toString(), "Poslato");
  const auto reqs = peer.requests();
  // The document is fetched first and its status second, both on the sales side. The status
  // request goes to the path without "/xml".
  ASSERT_EQ(reqs.size(), 2);
  EXPECT_EQ(reqs[0].path, "/api/publicApi/sales-invoice/xml");
  EXPECT_EQ(reqs[0].header("accept"), "*/*");
  EXPECT_EQ(reqs[1].path, "/api/publicApi/sales-invoice");
}

TEST_F(PeerCallTest, IncomingDocumentTakesTheSupplierAndNamesMissingElements) {
  QByteArray ubl = kUbl;
  // Removing the type code shows a missing element is reported in a box but does not fail the
  // read.
  ubl.replace("<cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>", "");
  peer.script("GET", "purchase-invoice/xml", {PeerAnswer::json(envelope("Purchase", "9", ubl))});
  QVariantList header;
  bool missing = false;
  ASSERT_TRUE(EFM_OBRADI_INVOICE("U", 9, header, efmAccount("K", false), missing));
  // On the purchase side the party slot takes the supplier's name, not the customer's.
  EXPECT_EQ(header[6].toString(), "Prodavac");
  EXPECT_EQ(header[4].toString(), "");
  EXPECT_EQ(header[9].toString(), QString::fromUtf8("Viđeno"));
  EXPECT_EQ(boxes.texts(), QStringList{"Ne postoji 'cbc:InvoiceTypeCode' tag!"});
}

TEST_F(PeerCallTest, FailedStatusLeavesTheStatusAbsent) {
  peer.script("GET", "sales-invoice/xml", {PeerAnswer::json(envelope("Sales", "123", kUbl))});
  // Both paths get scripts, so only the status call fails.
  peer.script("GET", "sales-invoice", {PeerAnswer::errorObject("E", "x", 500)});
  QVariantList header;
  bool missing = false;
  ASSERT_TRUE(EFM_OBRADI_INVOICE("I", 123, header, efmAccount("K", false), missing));
  ASSERT_EQ(header.size(), 10);
  // A failed status leaves slot 9 null, not an empty string. A caller can tell "no status" from an
  // empty word, and the rest of the header is still filled.
  EXPECT_TRUE(header[9].isNull());
  EXPECT_EQ(header[2].toString(), "R-15/24");
}

TEST_F(PeerCallTest, DocumentFailures) {
  struct Case {
    const char* name;
    qint64 id;
    PeerAnswer answer;
    QStringList boxes;
    bool missing;
  };
  // Only the "not found" answer sets missing, and its box names the id that was asked for (12),
  // not the one in the server text. Error objects and bare codes are reported as XML parse
  // failures, followed by the server's text. An answer without the envelope id gives two boxes.
  const QList<Case> cases = {
      {"not found", 12, PeerAnswer::json("Not found UBL file for invoice Id 123", 404), {"Ne postoji fajl sa Id 12"}, true},
      {"other id", 124, PeerAnswer::json(envelope("Sales", "123", kUbl)),
       {QString::fromUtf8("Nije dobijen isti Id!\nDobijen: 123\nTražen : 124")}, false},
      {"broken", 5, PeerAnswer::json("<a><b></a>"), {QString::fromUtf8("Greška pri parsiranju XML fajla:          2")}, false},
      {"error object", 5, PeerAnswer::errorObject("Unauthorized", "Pogrešan API ključ", 401),
       {QString::fromUtf8("Greška pri parsiranju XML fajla:          5\nOdgovor servera: Pogrešan API ključ")}, false},
      {"error code only", 5, PeerAnswer::json("{\"ErrorCode\":\"E17\"}", 404),
       {QString::fromUtf8("Greška pri parsiranju XML fajla:          5\nOdgovor servera: E17")}, false},
      {"no envelope id", 5, PeerAnswer::json(kUbl),
       {"Ne postoji 'env:SalesInvoiceId' tag!", "Nije ispravno formatiran fajl!"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.shown.clear();
    peer.script("GET", "sales-invoice/xml", {c.answer});
    QVariantList header;
    bool missing = false;
    // Every case must fail, whatever boxes it shows.
    EXPECT_FALSE(EFM_OBRADI_INVOICE("I", c.id, header, efmAccount("K", false), missing));
    EXPECT_EQ(missing, c.missing);
    EXPECT_EQ(boxes.texts(), c.boxes) << boxes.texts().join(u'|').toStdString();
  }
}

TEST_F(PeerCallTest, CancelAndAcceptBodiesArriveAsValidJson) {
  // The reason holds a quote, a backslash, non-ASCII letters and a newline, so the body only
  // parses if all of them are escaped.
  const QString reason = QString::fromUtf8("Pogrešan \"iznos\" \\ ćao\n2. red");
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* path;
    QStringList keys;
  };
  const QList<Case> cases = {
      {"cancel", [&] { EFM_OTKAZI_DOK(false, 41, reason, efmAccount("K", false)); }, "sales-invoice/cancel",
       {"invoiceId", "cancelComments"}},
      {"storno", [&] { EFM_OTKAZI_DOK(true, 41, reason, efmAccount("K", false)); }, "sales-invoice/storno",
       {"invoiceId", "stornoComment"}},
      {"reject", [&] { EFM_PRIHV_ODBIJ_DOK(false, 41, reason, efmAccount("K", false)); },
       "purchase-invoice/acceptRejectPurchaseInvoice", {"invoiceId", "accepted", "comment"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.call();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join("|").toStdString();
    const PeerRequest r = last();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, QStringLiteral("/api/publicApi/") + c.path);
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    // Zero-initialised, so err.error reads as NoError only if fromJson itself reports it.
    QJsonParseError err{};
    const QJsonObject o = QJsonDocument::fromJson(r.body, &err).object();
    ASSERT_EQ(err.error, QJsonParseError::NoError) << r.body.toStdString();
    EXPECT_EQ(o.value("invoiceId").toInt(), 41);
    EXPECT_EQ(o.value(c.keys.last()).toString(), reason);
    QStringList order;
    // Records where each quoted key first appears in the raw body. This checks the key order of
    // the text, which a parsed QJsonObject would not keep.
    for (const QString& k : c.keys) order << QString::number(r.body.indexOf("\"" + k.toUtf8() + "\""));
    QStringList sorted = order;
    // Sorted as numbers rather than strings, because a string sort would put "120" before "45".
    // The order is right only if the positions already rise.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(order, sorted);
  }
  // The last request is the "reject" case, so "accepted" must be false.
  EXPECT_FALSE(QJsonDocument::fromJson(last().body).object().value("accepted").toBool());
}

TEST_F(PeerCallTest, RefusedCancelAndAcceptShowTheAnswer) {
  // The cancel is refused with an error object, and the accept is answered with Success false.
  // Each gets its own message, and the raw answer is shown after the newline.
  peer.script("POST", "sales-invoice/cancel", {PeerAnswer::errorObject("E", "Ne moze")});
  peer.script("POST", "purchase-invoice/acceptRejectPurchaseInvoice", {PeerAnswer::json(R"({"Success":false})")});
  EFM_OTKAZI_DOK(false, 41, "", efmAccount("K", false));
  EFM_PRIHV_ODBIJ_DOK(true, 41, "", efmAccount("K", false));
  EXPECT_EQ(boxes.texts(), QStringList({QString::fromUtf8("Server je vratio grešu:\n{\"ErrorCode\":\"E\",\"Message\":\"Ne moze\"}"),
                                        "Nije uspelo, odgovor servera:\n{\"Success\":false}"}));
  // toString("absent") returns "absent" when the key is missing. Getting "" proves an empty reason
  // is still sent as an empty "comment".
  EXPECT_EQ(QJsonDocument::fromJson(last().body).object().value("comment").toString("absent"), "");
}

// The system may have applied an action whose answer was lost (cut, dropped,
// a proxy's page instead): the message names the action and the invoice and
// asks for its status before the action is repeated. A request that never
// left is "not sent".
TEST_F(PeerCallTest, AnActionWhoseAnswerIsLostSaysItMayHaveBeenApplied) {
  // Shared tail of every "may have been applied" message. It names the status action to run before
  // trying again.
  const QString check = QString::fromUtf8(" dokumenta Id 41 je možda izvršeno. Osvežite njegov status "
                                          "(\"Ažuriraj status (F3)\") pre nego što ga ponovite!");
  // Builds the lost-answer message for an action. The lower-case noun goes in the first sentence
  // and the capitalised one starts the second, which is then followed by check.
  const auto lost = [&](const char* noun, const char* capital) {
    return QString::fromUtf8("Odgovor servera na %1 dokumenta Id 41 nije stigao: veza je prekinuta ili je isteklo "
                             "vreme čekanja, a zahtev je već poslat!\n")
               .arg(noun) +
           capital + check;
  };
  // A page that is not JSON, such as a proxy's, also leads to check, but under the not-JSON line
  // instead of the lost-answer line.
  const QString notJson = QString::fromUtf8("Greška pri obradi odgovora servera: Odgovor nije JSON fajl!\n");
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* path;
    PeerAnswer answer;
    QString box;
  };
  const EfmAccount k = efmAccount("K", false);
  // The first case is written out in full, so the helpers lost() and check are pinned against
  // literal text as well.
  const QList<Case> cases = {
      {"cancel, dropped", [&] { EFM_OTKAZI_DOK(false, 41, "", k); }, "sales-invoice/cancel", PeerAnswer::dropped(),
       QString::fromUtf8("Odgovor servera na otkazivanje dokumenta Id 41 nije stigao: veza je prekinuta ili je "
                         "isteklo vreme čekanja, a zahtev je već poslat!\nOtkazivanje dokumenta Id 41 je možda "
                         "izvršeno. Osvežite njegov status (\"Ažuriraj status (F3)\") pre nego što ga ponovite!")},
      {"storno, cut", [&] { EFM_OTKAZI_DOK(true, 41, "", k); }, "sales-invoice/storno", PeerAnswer::cut(5),
       lost("storniranje", "Storniranje")},
      {"accept, dropped", [&] { EFM_PRIHV_ODBIJ_DOK(true, 41, "", k); },
       "purchase-invoice/acceptRejectPurchaseInvoice", PeerAnswer::dropped(), lost("prihvatanje", "Prihvatanje")},
      {"reject, cut", [&] { EFM_PRIHV_ODBIJ_DOK(false, 41, "razlog", k); },
       "purchase-invoice/acceptRejectPurchaseInvoice", PeerAnswer::cut(3), lost("odbijanje", "Odbijanje")},
      {"cancel, a proxy's page", [&] { EFM_OTKAZI_DOK(false, 41, "", k); }, "sales-invoice/cancel",
       PeerAnswer::nonJson(), notJson + "Otkazivanje" + check},
      {"reject, a proxy's page", [&] { EFM_PRIHV_ODBIJ_DOK(false, 41, "", k); },
       "purchase-invoice/acceptRejectPurchaseInvoice", PeerAnswer::html("<html>Gateway</html>", 504),
       notJson + "Odbijanje" + check},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.shown.clear();
    peer.script("POST", c.path, {c.answer});
    // Counted before the call so a retry would show up. Each action must reach the peer exactly
    // once.
    const int before = int(peer.requests().size());
    c.call();
    EXPECT_EQ(peer.requests().size(), before + 1) << "sent once, never repeated";
    EXPECT_EQ(boxes.texts(), QStringList{c.box});
  }
  // Nobody listening: the request never left.
  peer.stopServer();
  boxes.shown.clear();
  EFM_PRIHV_ODBIJ_DOK(true, 41, "", k);
  EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("Greška pri pozivanju 'curl.exe'!\n"
                                                         "Zahtev za prihvatanje dokumenta Id 41 nije poslat.")});
}

TEST_F(PeerCallTest, ListCallsSendAnEmptyBody) {
  // List calls are POSTs that carry no payload. The answer is handed back through the pointer as
  // raw bytes.
  peer.script("POST", "purchase-invoice/ids", {PeerAnswer::json(R"({"PurchaseInvoiceIds":[5,6]})")});
  QByteArray answer;
  ASSERT_TRUE(efm::run(efm::idsCall("U"), efmAccount("K", false), &answer));
  EXPECT_EQ(answer, R"({"PurchaseInvoiceIds":[5,6]})");
  EXPECT_EQ(last().path, "/api/publicApi/purchase-invoice/ids");
  EXPECT_TRUE(last().body.isEmpty());
  // Content-Length 0 is sent even when the body is empty.
  EXPECT_EQ(last().header("Content-Length"), "0");
  // The date goes into the query as yyyy-MM-dd. With nothing scripted for changes the test expects
  // "[]".
  ASSERT_TRUE(efm::run(efm::changesCall("I", QDate(2024, 2, 29)), efmAccount("K", false), &answer));
  EXPECT_EQ(last().path, "/api/publicApi/sales-invoice/changes");
  EXPECT_EQ(last().queryValue("date"), "2024-02-29");
  EXPECT_EQ(answer, "[]");
}

}  // namespace
}  // namespace korvan::test
