// Whole sends against the HTTPS peer: the two requests, what they carry, the
// status dialog's outcomes and what is recorded.
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <string>

#include "einvoice/salji_fixture.h"
#include "einvoice/ui/er_salji_internal.h"
#include "einvoice/ui/invoicesend.h"
#include "support/rootrights.h"

namespace korvan::test {
namespace {

using SendTest = SendFixture;

// This answer must come back byte for byte in the .txt file beside the document and as the answer
// passed to the success action.
const QByteArray kStatus = R"({"InvoiceId":9001,"Status":"Sent","Comment":null,"CirStatus":"Sent"})";

TEST_F(SendTest, FullSendMakesTwoRequestsAndRecordsTheStatusOnce) {
  peer.script("GET", "sales-invoice", {PeerAnswer::json(kStatus)});
  QString shownText, light;
  confirm();
  // The label named "text" and the "icon" property of the label named "light" are read while the
  // status dialog is still open. The dialog must also be exactly 400 by 200.
  finishStatus([&](QDialog* d) {
    shownText = d->findChild<QLabel*>(QStringLiteral("text"))->text();
    light = d->findChild<QLabel*>(QStringLiteral("light"))->property("icon").toString();
    EXPECT_EQ(d->size(), QSize(400, 200));
  });
  EXPECT_TRUE(send());

  const auto all = peer.requests();
  // Exactly two requests are made, the upload first and then the status.
  ASSERT_EQ(all.size(), 2);
  const PeerRequest& up = all[0];
  EXPECT_EQ(up.method, "POST");
  EXPECT_EQ(up.path, "/api/publicApi/sales-invoice/ubl/upload");
  EXPECT_EQ(up.queryValue("sendToCir"), "No");
  // A requestId is 14 digits, a dash, 12 uppercase hex digits, a dash and one or more digits.
  EXPECT_TRUE(QRegularExpression("^[0-9]{14}-[0-9A-F]{12}-[0-9]+$").match(up.queryValue("requestId")).hasMatch())
      << up.queryValue("requestId").toStdString();
  EXPECT_EQ(up.header("ApiKey"), "tajni-kljuc-42");
  EXPECT_EQ(up.header("accept"), "text/plain");
  EXPECT_TRUE(up.header("Content-Type").startsWith("multipart/form-data; boundary="));
  // The body holds a single part, ublFile, carrying only the document's base name, type text/xml,
  // and the document's bytes unchanged.
  const auto parts = parseMultipart(up);
  ASSERT_EQ(parts.size(), 1);
  EXPECT_EQ(parts[0].name, "ublFile");
  EXPECT_EQ(parts[0].filename, "R-15.xml");
  EXPECT_EQ(parts[0].type, "text/xml");
  EXPECT_EQ(parts[0].data, smallDocument());

  const PeerRequest& st = all[1];
  EXPECT_EQ(st.method, "GET");
  EXPECT_EQ(st.path, "/api/publicApi/sales-invoice");
  // The status request asks for the id that the upload's answer named.
  EXPECT_EQ(st.query, "invoiceId=9001");
  EXPECT_EQ(st.header("ApiKey"), "tajni-kljuc-42");

  EXPECT_EQ(shownText, QStringLiteral("XML fajl je uspešno registrovan."));
  EXPECT_EQ(light, ":/res/zeleno.png");
  QFile beside(record.cFN_XML_FULL + ".txt");
  ASSERT_TRUE(beside.open(QIODevice::ReadOnly));
  EXPECT_EQ(beside.readAll(), kStatus);
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions[0].first, record.cFN_XML_FULL);
  EXPECT_EQ(actions[0].second, QString::fromUtf8(kStatus));
  EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(SendTest, TestModeAndRegisterChoiceReachTheRequest) {
  struct Case {
    bool offer;
    bool untick;
    const char* expected;
  };
  // The three cases are: offered and left ticked gives "Yes"; offered and unticked gives "No"; not
  // offered gives "No" with no checkbox at all.
  for (const Case c : {Case{true, false, "Yes"}, Case{true, true, "No"}, Case{false, false, "No"}}) {
    SCOPED_TRACE(c.expected);
    const int before = uploads().size();
    bool hadBox = false;
    QString question;
    confirm([&](QDialog* d) {
      // findChild returns null when the register checkbox was not offered, which is what hadBox
      // records.
      auto* box = d->findChild<QCheckBox*>();
      hadBox = box != nullptr;
      if (box && c.untick) box->setChecked(false);
      for (auto* l : d->findChildren<QLabel*>())
        if (l->text().startsWith("Da li")) question = l->text();
    });
    finishStatus();
    EXPECT_TRUE(send(true, c.offer));
    EXPECT_EQ(hadBox, c.offer);
    // With true as the first argument to send(), the question gains the " na DEMO sajt" suffix,
    // and the Host header points at the demo host.
    EXPECT_EQ(question, QStringLiteral("Da li sigurno želite da pošaljete XML fajl? na DEMO sajt"));
    ASSERT_EQ(uploads().size(), before + 1);
    EXPECT_EQ(uploads().last().queryValue("sendToCir"), c.expected);
    EXPECT_EQ(uploads().last().header("Host"), peer.hostFor("demoefaktura.mfin.gov.rs"));
  }
}

TEST_F(SendTest, DeclinedSendsNothing) {
  // Clicking "Ne" sends nothing and shows no message box.
  onDialog("Potvrda slanja", [](QDialog* d) { button(d, "Ne")->click(); });
  EXPECT_FALSE(send());
  EXPECT_TRUE(peer.requests().isEmpty());
  EXPECT_TRUE(boxes.shown.isEmpty());
}

// "Prekid" stops the status dialog before its first status request. Only the upload happened, so
// neither the .txt beside the document nor TMP/odg_status.xml exists. The id is recorded as
// Unknown, and one box names the id without saying "NIJE POSLAT".
TEST_F(SendTest, StopBeforeTheFirstTickRecordsTheIdWithUnknownStatus) {
  confirm();
  onDialog(QString::fromUtf8("Status poslatog XML eRačuna"),
           [](QDialog* d) { button(d, "Prekid")->click(); });
  EXPECT_FALSE(send());
  EXPECT_EQ(peer.requests().size(), 1);
  EXPECT_FALSE(QFile::exists(record.cFN_XML_FULL + ".txt"));
  EXPECT_FALSE(QFile::exists(app.path() + "/TMP/odg_status.xml"));
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions[0].second, R"({"InvoiceId": 9001, "Status": "Unknown"})");
  ASSERT_EQ(boxes.shown.size(), 1);
  EXPECT_TRUE(boxes.shown[0].text.contains("registrovan pod Id 9001"));
  EXPECT_FALSE(boxes.shown[0].text.contains("NIJE POSLAT"));
}

// A status that goes wrong after the upload gave an id: red, the id named,
// the row recorded with an unknown status, no status file beside the document.
TEST_F(SendTest, FailedStatusStillRecordsTheRegisteredId) {
  struct Case {
    const char* name;
    PeerAnswer answer;
    const char* firstLine;
  };
  // An error object, a body that is not JSON and a JSON list each end red with "Razumem". Each
  // names the id 9001 and records it as Unknown.
  const QList<Case> cases = {
      {"error object", PeerAnswer::errorObject("E1", "Nema fakture"), "Server je vratio grešku!\nNema fakture"},
      {"not json", PeerAnswer::nonJson(), "Greška pri obradi odgovora servera: Odgovor nije JSON fajl!"},
      {"list", PeerAnswer::json("[]"), "Server je vratio grešku!\n[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared on each pass, so the size check counts only this case's record.
    actions.clear();
    peer.script("GET", "sales-invoice", {c.answer});
    // This form of finishStatus fills in the dialog's text, light and button text.
    StatusOutcome shown;
    confirm();
    finishStatus(shown);
    EXPECT_FALSE(send());
    EXPECT_TRUE(shown.text.startsWith(QString::fromUtf8(c.firstLine))) << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains("registrovan pod Id 9001")) << shown.text.toStdString();
    EXPECT_EQ(shown.light, ":/res/crveno.png");
    EXPECT_EQ(shown.button, "Razumem");
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0].second, R"({"InvoiceId": 9001, "Status": "Unknown"})");
    EXPECT_FALSE(QFile::exists(record.cFN_XML_FULL + ".txt"));
  }
}

// What comes back is not this send's: a status of another invoice than the
// upload named, or an id whose stored row is another document (the success
// action refuses it). Red, the reason shown, no answer file beside the
// document, and nothing recorded over that invoice.
TEST_F(SendTest, AnAnswerThatNamesAnotherInvoiceIsNotSuccess) {
  const QString refusal = QStringLiteral("Pod tim Id je u bazi drugi dokument.");
  struct Case {
    const char* name;
    QByteArray status;
    QString refusal;  // what the success action answers
    QString text;
  };
  // In the first case the status names 9002 while the upload named 9001, so the success action is
  // never called and the dialog explains the mismatch. In the second the ids match, the action
  // gets the raw status, and it answers NotThisSend; its text is shown as it stands.
  const QList<Case> cases = {
      {"status of another id", R"({"InvoiceId":9002,"Status":"Sent"})", QString(),
       QString::fromUtf8("Server je vratio status za Id 9002, a fajl je registrovan pod Id 9001!\n"
                         "U bazu nije ništa upisano. Proverite status dokumenta pre ponovnog slanja!")},
      {"row of another document", R"({"InvoiceId":9001,"Status":"Sent"})", refusal, refusal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    peer.script("GET", "sales-invoice", {PeerAnswer::json(c.status)});
    QStringList answers;
    StatusOutcome shown;
    confirm();
    finishStatus(shown);
    EXPECT_FALSE(ERACUNI_SALJI(nullptr, QApplication::font(), record, efmAccount(QStringLiteral("K"), false), {}, {},
                               [&](const QString&, const QString& answer) {
                                 answers << answer;
                                 return c.refusal.isEmpty() ? SendRecord{}
                                                            : SendRecord{SendRecord::NotThisSend, c.refusal};
                               }));
    EXPECT_EQ(shown.text, c.text);
    EXPECT_EQ(shown.light, ":/res/crveno.png");
    EXPECT_EQ(shown.button, "Razumem");
    EXPECT_FALSE(QFile::exists(record.cFN_XML_FULL + ".txt"));
    // The action is reached only in the matching-id case, with the status JSON exactly as the peer
    // sent it.
    EXPECT_EQ(answers, c.refusal.isEmpty() ? QStringList() : QStringList{QString::fromUtf8(c.status)});
  }
  // Every outcome appears in the status dialog; no separate message box opens.
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
}

// An id the store does not take (past what a JSON number holds exactly)
// never reads as recorded: red, the reason, and the way to bring it in later.
TEST_F(SendTest, AnIdTheStoreRefusesIsRedWithTheGuidance) {
  const QString id = QStringLiteral("9000000000000001");
  peer.script("GET", "sales-invoice", {PeerAnswer::json(R"({"InvoiceId":9000000000000001,"Status":"Sent"})")});
  StatusOutcome shown;
  finishStatus(shown);
  // DIJALOG_STATUS is called directly with the id, so no confirmation and no upload happen. The
  // store refuses the id: the text says it is registered but not stored, names the 'InvoiceId'
  // tag, and points to 'Upravljanje eFakturama'.
  EXPECT_FALSE(DIJALOG_STATUS(QApplication::font(), efmAccount(QStringLiteral("K"), false), id, record.cFN_XML_FULL,
                              recordInStore(record)));
  EXPECT_TRUE(shown.text.startsWith(
      QString::fromUtf8("XML fajl je registrovan pod Id %1, ali nije upisan u lokalnu bazu!\n").arg(id)))
      << shown.text.toStdString();
  EXPECT_TRUE(shown.text.contains(QString::fromUtf8("Neispravan tag 'InvoiceId'")));
  EXPECT_TRUE(shown.text.contains(QString::fromUtf8("Preuzmite ga u 'Upravljanje eFakturama'")));
  EXPECT_EQ(shown.light, ":/res/crveno.png");
  EXPECT_EQ(shown.button, "Razumem");
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
}

// A status answer with neither InvoiceId nor Status still counts as success. The text adds
// "nepoznatim statusom", and the upload's id 9001 is recorded as Unknown.
TEST_F(SendTest, GreenAnswerWithoutIdOrStatusSaysSoAndRecordsTheUploadId) {
  peer.script("GET", "sales-invoice", {PeerAnswer::json(R"({"Comment":"ok"})")});
  QString text;
  confirm();
  finishStatus([&](QDialog* d) { text = d->findChild<QLabel*>("text")->text(); });
  EXPECT_TRUE(send());
  EXPECT_TRUE(text.startsWith(QStringLiteral("XML fajl je uspešno registrovan.\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains("nepoznatim statusom"));
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions[0].second, R"({"InvoiceId": 9001, "Status": "Unknown"})");
}

// An upload answer that names no invoice: "not sent" only when the system
// refused it (its error object under a 4xx status); any other answer may
// have come after the invoice was registered. No status is asked either way.
TEST_F(SendTest, UploadAnswersWithoutAnIdAreNotSentOnlyWhenTheSystemRefused) {
  const QString notSent = QStringLiteral("\nFajl NIJE POSLAT!");
  const QString may = "\n" + EFM_MOZDA_REGISTROVAN();
  const QString err = QString::fromUtf8("Server je vratio grešku!\n");
  const QString notJson = QString::fromUtf8("Greška pri obradi odgovora servera: Odgovor nije JSON fajl!");
  const QString noId = QString::fromUtf8("Odgovor servera ne sadrži ispravan 'SalesInvoiceId':\n");
  struct Case {
    const char* name;
    PeerAnswer answer;
    QString box;
    const char* tmpdir = nullptr;  // the user's TMPDIR for the send
  };
  // Only the error object under 4xx ends in "Fajl NIJE POSLAT!". That covers the default error
  // object, a lone ErrorCode under 400 and a lone Message under 422, and these add no HTTP code.
  // The same shapes under 500 or 200, and pages that are not JSON even under 403, get " (HTTP n)"
  // and the may-be-registered line.
  const QList<Case> cases = {
      {"error object", PeerAnswer::errorObject("E7", "Neispravan UBL"), err + "Neispravan UBL" + notSent},
      {"error object, TMPDIR missing", PeerAnswer::errorObject("E7", "Neispravan UBL"),
       err + "Neispravan UBL" + notSent, "missing"},
      {"error object, TMPDIR read-only", PeerAnswer::errorObject("E7", "Neispravan UBL"),
       err + "Neispravan UBL" + notSent, "read-only"},
      {"only code", PeerAnswer::json(R"({"ErrorCode":"E9"})", 400), err + "E9" + notSent},
      {"only message, 422", PeerAnswer::json(R"({"Message":"Kvota"})", 422), err + "Kvota" + notSent},
      {"error object under 500", PeerAnswer::errorObject("E1", "Interna greška", 500),
       err + QString::fromUtf8("Interna greška (HTTP 500)") + may},
      {"only message under 200", PeerAnswer::json(R"({"Message":"Kvota"})"), err + "Kvota (HTTP 200)" + may},
      {"empty object", PeerAnswer::json("{}"), noId + "{} (HTTP 200)" + may},
      {"another shape", PeerAnswer::json(R"([{"Id":1}])"), noId + R"([{"Id":1}] (HTTP 200))" + may},
      {"bad id", PeerAnswer::json(R"({"SalesInvoiceId":"12;rm"})"), noId + R"({"SalesInvoiceId":"12;rm"} (HTTP 200))" + may},
      {"proxy page 502", PeerAnswer::nonJson(), notJson + " (HTTP 502)" + may},
      {"proxy page 200", PeerAnswer::html("<html>Prijava na proxy</html>"), notJson + " (HTTP 200)" + may},
      {"proxy page 403", PeerAnswer::html("<html>Zabranjeno</html>", 403), notJson + " (HTTP 403)" + may},
      {"garbled JSON", PeerAnswer::json(R"({"SalesInvoiceId": 90)"), notJson + " (HTTP 200)" + may},
      {"empty", PeerAnswer::json(""), notJson + " (HTTP 200)" + may},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.shown.clear();
    peer.script("POST", "sales-invoice/ubl/upload", {c.answer});
    confirm();
    // The caller's TMPDIR is saved so it can be restored exactly after the send.
    const QByteArray tmpdir = qgetenv("TMPDIR");
    QTemporaryDir userTmp;
    if (c.tmpdir) {
      // The user's temp folder is made read-only. For "missing", TMPDIR points at a "/nema"
      // subfolder that does not exist. Either way, the error-object outcome must not change.
      ASSERT_TRUE(QFile::setPermissions(userTmp.path(), QFile::ReadOwner | QFile::ExeOwner));
      qputenv("TMPDIR", QFile::encodeName(userTmp.path() + (c.tmpdir == std::string("missing") ? "/nema" : "")));
    }
    {
      // Without root rights the read-only permission actually binds, since root ignores it.
      const WithoutRootRights user;
      ASSERT_TRUE(user.ok());
      EXPECT_FALSE(send());
    }
    // If TMPDIR was unset before, it is unset again; an empty value does not count as unset.
    if (tmpdir.isNull()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", tmpdir);
    // Write permission is given back so QTemporaryDir can remove the folder when it goes out of
    // scope.
    QFile::setPermissions(userTmp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, c.box);
  }
  // There is one upload per case, no status request at all and nothing recorded.
  EXPECT_EQ(uploads().size(), cases.size());
  EXPECT_TRUE(requestsTo("sales-invoice").isEmpty());
  EXPECT_TRUE(actions.isEmpty());
}

}  // namespace
}  // namespace korvan::test
