// The decisions on upload and status answers, and the issue-date rewrite.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/presenter.h"
#include "einvoice/send_answers.h"
#include "einvoice/libefman.h"
#include "support/scriptedpresenter.h"

namespace korvan {
namespace {

using salji::StatusVerdict;
using salji::UploadVerdict;

// Final line of every refusal, which tells the user the file was not sent.
const QString kNotSent = "Fajl NIJE POSLAT!";
// Prefix for answers that do not parse as JSON, shared by the upload cases and the answer helpers
// at the end.
const QString kNotJson = QString::fromUtf8("Greška pri obradi odgovora servera: Odgovor nije JSON fajl!");

// Only the system's error object under a 4xx status is "not sent"; every
// other answer without an id may have come after a registration.
TEST(SendAnswerTest, UploadAnswers) {
  struct Case {
    const char* answer;
    int status;
    UploadVerdict::Kind kind;
    const char* id;
    QString message;
  };
  const QString err = QString::fromUtf8("Server je vratio grešku!\n");
  const QString noId = QString::fromUtf8("Odgovor servera ne sadrži ispravan 'SalesInvoiceId':\n");
  // Ending of every Uncertain message. The newline separates it from the reason before it.
  const QString may = "\n" + EFM_MOZDA_REGISTROVAN();
  // The id is accepted as a number or a string, and leading zeros are dropped ("004711" gives
  // "4711"). A valid id wins over an ErrorCode and over status 500. Refused needs an error object
  // under a 4xx status, and its text prefers Message to ErrorCode. The same object under 500 or
  // 200 is Uncertain with "(HTTP n)" added, and status 0 adds no suffix. The cases put the largest
  // accepted id between 8999999999999999 (taken) and 9000000000000000 (not taken). Zero, "000",
  // negative, fractional and null ids are never registered.
  const QList<Case> cases = {
      {R"({"InvoiceId":1,"SalesInvoiceId":4711})", 200, UploadVerdict::Registered, "4711", ""},
      {R"({"SalesInvoiceId":"4711"})", 200, UploadVerdict::Registered, "4711", ""},
      {R"({"SalesInvoiceId":"004711"})", 200, UploadVerdict::Registered, "4711", ""},
      {R"({"SalesInvoiceId":4711,"ErrorCode":"X"})", 400, UploadVerdict::Registered, "4711", ""},
      {R"({"SalesInvoiceId":4711})", 500, UploadVerdict::Registered, "4711", ""},
      // Refusals of the system.
      {R"({"ErrorCode":"E1","Message":"Los PIB"})", 400, UploadVerdict::Refused, "", err + "Los PIB\n" + kNotSent},
      {R"({"ErrorCode":"E1"})", 404, UploadVerdict::Refused, "", err + "E1\n" + kNotSent},
      {R"({"ErrorCode":17})", 409, UploadVerdict::Refused, "", err + "17\n" + kNotSent},
      {R"({"Message":"Samo poruka"})", 422, UploadVerdict::Refused, "", err + "Samo poruka\n" + kNotSent},
      {R"({"SalesInvoiceId":null,"ErrorCode":"E2","Message":"Duplikat"})", 400, UploadVerdict::Refused, "",
       err + "Duplikat\n" + kNotSent},
      // The same error objects where the status is no refusal, or unknown.
      {R"({"ErrorCode":"E1","Message":"Los PIB"})", 500, UploadVerdict::Uncertain, "", err + "Los PIB (HTTP 500)" + may},
      {R"({"ErrorCode":"E1","Message":"Los PIB"})", 200, UploadVerdict::Uncertain, "", err + "Los PIB (HTTP 200)" + may},
      {R"({"ErrorCode":"E1","Message":"Los PIB"})", 0, UploadVerdict::Uncertain, "", err + "Los PIB" + may},
      {R"({"Message":"Samo poruka"})", 200, UploadVerdict::Uncertain, "", err + "Samo poruka (HTTP 200)" + may},
      // Answers that name no invoice, under any status.
      {R"({"SalesInvoiceId":"9999999999999999999"})", 200, UploadVerdict::Uncertain, "",
       noId + R"({"SalesInvoiceId":"9999999999999999999"})" + " (HTTP 200)" + may},
      {"{}", 200, UploadVerdict::Uncertain, "", noId + "{} (HTTP 200)" + may},
      {"{}", 400, UploadVerdict::Uncertain, "", noId + "{} (HTTP 400)" + may},
      {"[]", 400, UploadVerdict::Uncertain, "", noId + "[] (HTTP 400)" + may},
      {R"([{"ErrorCode":"E1"}])", 400, UploadVerdict::Uncertain, "", noId + R"([{"ErrorCode":"E1"}])" + " (HTTP 400)" + may},
      {"123", 200, UploadVerdict::Uncertain, "", noId + "123 (HTTP 200)" + may},
      {R"({"SalesInvoiceId":1.5})", 200, UploadVerdict::Uncertain, "", noId + R"({"SalesInvoiceId":1.5})" + " (HTTP 200)" + may},
      {R"({"SalesInvoiceId":-3})", 200, UploadVerdict::Uncertain, "", noId + R"({"SalesInvoiceId":-3})" + " (HTTP 200)" + may},
      {R"({"SalesInvoiceId":null})", 200, UploadVerdict::Uncertain, "", noId + R"({"SalesInvoiceId":null})" + " (HTTP 200)" + may},
      // Ids the store would not take are no registration either.
      {R"({"SalesInvoiceId":0})", 200, UploadVerdict::Uncertain, "", noId + R"({"SalesInvoiceId":0})" + " (HTTP 200)" + may},
      {R"({"SalesInvoiceId":"000"})", 200, UploadVerdict::Uncertain, "", noId + R"({"SalesInvoiceId":"000"})" + " (HTTP 200)" + may},
      {R"({"SalesInvoiceId":9.0e15})", 200, UploadVerdict::Uncertain, "", noId + R"({"SalesInvoiceId":9.0e15})" + " (HTTP 200)" + may},
      {R"({"SalesInvoiceId":"9000000000000000"})", 200, UploadVerdict::Uncertain, "",
       noId + R"({"SalesInvoiceId":"9000000000000000"})" + " (HTTP 200)" + may},
      {R"({"SalesInvoiceId":9007199254740992})", 200, UploadVerdict::Uncertain, "",
       noId + R"({"SalesInvoiceId":9007199254740992})" + " (HTTP 200)" + may},
      {R"({"SalesInvoiceId":8999999999999999})", 200, UploadVerdict::Registered, "8999999999999999", ""},
      {R"({"SalesInvoiceId":1})", 200, UploadVerdict::Registered, "1", ""},
      {"", 200, UploadVerdict::Uncertain, "", kNotJson + " (HTTP 200)" + may},
      {"<html>502</html>", 502, UploadVerdict::Uncertain, "", kNotJson + " (HTTP 502)" + may},
      {"<html>Forbidden</html>", 403, UploadVerdict::Uncertain, "", kNotJson + " (HTTP 403)" + may},
      {R"({"SalesInvoiceId":4711)", 200, UploadVerdict::Uncertain, "", kNotJson + " (HTTP 200)" + may},
      {R"({"ErrorCode":"E1","Mess)", 400, UploadVerdict::Uncertain, "", kNotJson + " (HTTP 400)" + may},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 under %2").arg(c.answer).arg(c.status).toStdString());
    // The verdict depends on both the answer text and the HTTP status, so the same text can lead
    // to different kinds.
    const UploadVerdict v = salji::classifyUpload(c.answer, c.status);
    EXPECT_EQ(v.kind, c.kind);
    // The id comes back as normalised text, without leading zeros.
    EXPECT_EQ(v.invoiceId, c.id);
    EXPECT_EQ(v.message, c.message);
  }
}

// An answer cut off after its id: the id counts only when it is whole and
// one the store takes.
TEST(SendAnswerTest, CutUploadAnswers) {
  // An id counts only when a comma or closing quote shows it ended. "47" at the cut could be the
  // start of a longer number, so it yields "". Spaces around a quoted id are allowed.
  const struct {
    const char* answer;
    const char* id;
  } cases[] = {
      {R"({"SalesInvoiceId":4711,"Mess)", "4711"},
      {R"({"SalesInvoiceId": "4711" , "Mess)", "4711"},
      {R"({"SalesInvoiceId":47)", ""},
      {R"({"SalesInvoiceId":0,"Mess)", ""},
      {R"({"SalesInvoiceId":"000","Mess)", ""},
      {R"({"SalesInvoiceId":900000000000000,"Mess)", "900000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(salji::idOfCutUpload(c.answer), c.id) << c.answer;
}

TEST(SendAnswerTest, StatusAnswers) {
  struct Case {
    const char* answer;
    StatusVerdict::Kind kind;
    bool recordable;
    const char* serverText;
  };
  // Any JSON object is Good, even "{}". It is recordable only with a whole, positive, in-range
  // InvoiceId and a non-empty Status. Other JSON is ServerError, whose text is the Message, else
  // the ErrorCode, else the raw answer. Text that does not parse is NotJson.
  const QList<Case> cases = {
      {R"({"InvoiceId":123,"Status":"Sent"})", StatusVerdict::Good, true, ""},
      {R"({"InvoiceId":"123","Status":"Seen","Comment":null})", StatusVerdict::Good, true, ""},
      {R"({"Status":"Sent"})", StatusVerdict::Good, false, ""},
      {R"({"InvoiceId":123})", StatusVerdict::Good, false, ""},
      {R"({"InvoiceId":123,"Status":""})", StatusVerdict::Good, false, ""},
      {R"({"InvoiceId":12.5,"Status":"Sent"})", StatusVerdict::Good, false, ""},
      {R"({"InvoiceId":0,"Status":"Sent"})", StatusVerdict::Good, false, ""},
      {R"({"InvoiceId":9.0e15,"Status":"Sent"})", StatusVerdict::Good, false, ""},
      {"{}", StatusVerdict::Good, false, ""},
      {R"({"ErrorCode":"E","Message":"Ne postoji"})", StatusVerdict::ServerError, false, "Ne postoji"},
      {R"({"ErrorCode":"E404"})", StatusVerdict::ServerError, false, "E404"},
      {"[]", StatusVerdict::ServerError, false, "[]"},
      {"123", StatusVerdict::ServerError, false, "123"},
      {"", StatusVerdict::NotJson, false, ""},
      {"Internal error", StatusVerdict::NotJson, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const StatusVerdict v = salji::classifyStatus(c.answer);
    EXPECT_EQ(v.kind, c.kind);
    EXPECT_EQ(v.recordable, c.recordable);
    EXPECT_EQ(v.serverText, c.serverText);
  }
}

TEST(SendAnswerTest, IssueDateRewriteTouchesOnlyIssueDateLines) {
  struct Case {
    const char* name;
    QByteArray doc;
    QByteArray expected;
  };
  // Only lines that hold cbc:IssueDate change, and on such a line every copy of the old date
  // changes, the DueDate included. CRLF, LF and a missing final line ending are kept. A line whose
  // date is not the old one stays as it is.
  const QList<Case> cases = {
      {"crlf",
       "<a>\r\n<cbc:IssueDate>2024-03-05</cbc:IssueDate>\r\n<cbc:DueDate>2024-03-05</cbc:DueDate>\r\n</a>\r\n",
       "<a>\r\n<cbc:IssueDate>2024-03-07</cbc:IssueDate>\r\n<cbc:DueDate>2024-03-05</cbc:DueDate>\r\n</a>\r\n"},
      {"due on the same line",
       "<cbc:IssueDate>2024-03-05</cbc:IssueDate><cbc:DueDate>2024-03-05</cbc:DueDate>\r\n",
       "<cbc:IssueDate>2024-03-07</cbc:IssueDate><cbc:DueDate>2024-03-07</cbc:DueDate>\r\n"},
      {"lf and no last ending",
       "<a>\n<cbc:IssueDate>2024-03-05</cbc:IssueDate>\n<x>2024-03-05</x>",
       "<a>\n<cbc:IssueDate>2024-03-07</cbc:IssueDate>\n<x>2024-03-05</x>"},
      {"other date untouched", "<cbc:IssueDate>2024-01-01</cbc:IssueDate>\r\n",
       "<cbc:IssueDate>2024-01-01</cbc:IssueDate>\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(salji::rewriteIssueDate(c.doc, QDate(2024, 3, 5), QDate(2024, 3, 7)), c.expected) << c.name;
}

TEST(SendAnswerTest, IssueDateChangeReplacesTheFileOrLeavesIt) {
  QTemporaryDir dir;
  // The presenter collects the box that the failing call on the missing file puts up.
  ScriptedPresenter boxes;
  const QString path = dir.path() + "/R.xml";
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<cbc:IssueDate>2024-03-05</cbc:IssueDate>\r\n");
  f.close();
  // The date is changed in the file itself.
  ASSERT_TRUE(salji::changeIssueDate(path, QDate(2024, 3, 5), QDate(2024, 4, 1)));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "<cbc:IssueDate>2024-04-01</cbc:IssueDate>\r\n");
  // Hidden files are listed too, so a leftover temporary or backup copy beside R.xml would fail
  // here.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"R.xml"});
  EXPECT_FALSE(salji::changeIssueDate(dir.path() + "/missing.xml", QDate(2024, 3, 5), QDate(2024, 4, 1)));
  EXPECT_EQ(boxes.shown.size(), 1);
}

TEST(EfmAnswerTest, StatusCancelAndAcceptAnswers) {
  using efm::StatusAnswer;
  struct StatusCase {
    const char* answer;
    StatusAnswer::Kind kind;
    const char* word;
  };
  // Any Status word is Found, even one that is not expected ("Odd"). JSON without Status is
  // NoStatus, and text that does not parse is NotJson.
  for (const StatusCase& c : {StatusCase{R"({"Status":"Seen"})", StatusAnswer::Found, "Seen"},
                              StatusCase{R"({"Status":"Odd"})", StatusAnswer::Found, "Odd"},
                              StatusCase{R"({"ErrorCode":"E"})", StatusAnswer::NoStatus, ""},
                              StatusCase{"[]", StatusAnswer::NoStatus, ""}, StatusCase{"123", StatusAnswer::NoStatus, ""},
                              StatusCase{"", StatusAnswer::NotJson, ""}, StatusCase{"<x/>", StatusAnswer::NotJson, ""}}) {
    const StatusAnswer s = efm::readStatus(c.answer);
    EXPECT_EQ(s.kind, c.kind) << c.answer;
    EXPECT_EQ(s.word, c.word) << c.answer;
  }
  // This prefix is the exact text both problem helpers are expected to return.
  const QString refused = QString::fromUtf8("Server je vratio grešu:\n");
  struct Case {
    const char* answer;
    QString cancel;
    QString accept;
  };
  // An empty string means the action succeeded. Cancel accepts the ReceiverId answer but refuses
  // Success true, while accept and reject succeed only on Success true. Success false on accept or
  // reject gets its own message. Everything else shows the refused prefix with the raw answer, and
  // an empty answer is not JSON for both.
  const QList<Case> cases = {
      {R"({"ReceiverId":3})", "", refused + R"({"ReceiverId":3})"},
      {R"({"Success":true})", refused + R"({"Success":true})", ""},
      {R"({"Success":false})", refused + R"({"Success":false})", "Nije uspelo, odgovor servera:\n{\"Success\":false}"},
      {R"({"ErrorCode":"E","Message":"m"})", refused + R"({"ErrorCode":"E","Message":"m"})",
       refused + R"({"ErrorCode":"E","Message":"m"})"},
      {"[]", refused + "[]", refused + "[]"},
      {"", kNotJson, kNotJson},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(efm::cancelProblem(c.answer), c.cancel) << c.answer;
    EXPECT_EQ(efm::acceptRejectProblem(c.answer), c.accept) << c.answer;
  }
}

}  // namespace
}  // namespace korvan
