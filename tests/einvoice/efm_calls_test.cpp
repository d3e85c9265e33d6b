// The config lines of every e-invoice call: method, address (test mode too),
// headers, own options and answer file; quoting of values taken from data.
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/apppath.h"
#include "common/presenter.h"
#include "einvoice/curlcall.h"
#include "einvoice/send_answers.h"
#include "einvoice/libefman.h"
#include "support/qstringprint.h"
#include "support/scriptedpresenter.h"

namespace korvan {
namespace {

// Expected parts of one call: its method, its path after the API base, its accept header, its own
// option lines and the answer file written under TMP.
struct CallCase {
  const char* name;
  EfmCall call;
  const char* method;
  const char* path;
  const char* accept;
  QStringList own;
  const char* answer;
};

// Shorthand that turns a UTF-8 literal into a config line through EFM_CFG_LINE.
QString line(const char* name, const char* value) { return EFM_CFG_LINE(name, QString::fromUtf8(value)); }

TEST(EfmCallTest, EveryCallInBothDirections) {
  const QList<CallCase> cases = {
      {"upload", salji::uploadCall("20240305101112", true, "/d/R-15.xml"), "POST",
       "sales-invoice/ubl/upload?requestId=20240305101112&sendToCir=Yes", "text/plain",
       {line("header", "Content-Type: multipart/form-data"), line("form", "ublFile=@\"/d/R-15.xml\";type=text/xml")},
       "odg_send.xml"},
      {"upload no cir", salji::uploadCall("20240305101112", false, "/d/R-15.xml"), "POST",
       "sales-invoice/ubl/upload?requestId=20240305101112&sendToCir=No", "text/plain",
       {line("header", "Content-Type: multipart/form-data"), line("form", "ublFile=@\"/d/R-15.xml\";type=text/xml")},
       "odg_send.xml"},
      {"send status", salji::statusCall("9001"), "GET", "sales-invoice?invoiceId=9001", "text/plain", {}, "odg_status.xml"},
      {"status I", efm::statusCall("I", 77), "GET", "sales-invoice?invoiceId=77", "text/plain", {}, "odg_status.xml"},
      {"status U", efm::statusCall("U", 77), "GET", "purchase-invoice?invoiceId=77", "text/plain", {}, "odg_status.xml"},
      {"document I", efm::documentCall("I", 5), "GET", "sales-invoice/xml?invoiceId=5", "*/*", {}, "odg_get.xml"},
      {"document U", efm::documentCall("U", 5), "GET", "purchase-invoice/xml?invoiceId=5", "*/*", {}, "odg_get.xml"},
      {"cancel", efm::cancelCall(false, 5, "Greška"), "POST", "sales-invoice/cancel", "text/plain",
       {line("header", "Content-Type: application/json"),
        line("data-raw", "{\"invoiceId\": 5, \"cancelComments\": \"Greška\"}")},
       "odg_send.xml"},
      {"storno", efm::cancelCall(true, 5, ""), "POST", "sales-invoice/storno", "text/plain",
       {line("header", "Content-Type: application/json"), line("data-raw", "{\"invoiceId\": 5, \"stornoComment\": \"\"}")},
       "odg_send.xml"},
      {"accept", efm::acceptRejectCall(true, 8, ""), "POST", "purchase-invoice/acceptRejectPurchaseInvoice",
       "text/plain",
       {line("header", "Content-Type: application/json"),
        line("data-raw", "{\"invoiceId\": 8, \"accepted\": true, \"comment\": \"\"}")},
       "odg_send.xml"},
      {"reject", efm::acceptRejectCall(false, 8, "a\"b\\c\nd"), "POST", "purchase-invoice/acceptRejectPurchaseInvoice",
       "text/plain",
       {line("header", "Content-Type: application/json"),
        line("data-raw", "{\"invoiceId\": 8, \"accepted\": false, \"comment\": \"a\\\"b\\\\c\\nd\"}")},
       "odg_send.xml"},
      {"ids I", efm::idsCall("I"), "POST", "sales-invoice/ids", "text/plain", {line("data-raw", "")}, "odg_send.xml"},
      {"ids U", efm::idsCall("U"), "POST", "purchase-invoice/ids", "text/plain", {line("data-raw", "")}, "odg_send.xml"},
      {"changes I", efm::changesCall("I", QDate(2024, 1, 9)), "POST", "sales-invoice/changes?date=2024-01-09",
       "text/plain", {line("data-raw", "")}, "odg_send.xml"},
      {"changes U", efm::changesCall("U", QDate(2024, 1, 9)), "POST", "purchase-invoice/changes?date=2024-01-09",
       "text/plain", {line("data-raw", "")}, "odg_send.xml"},
  };
  QTemporaryDir app;
  // Answer files lie under this temporary app path, which the expected output line repeats.
  SET_APPPATH(app.path());
  for (const CallCase& c : cases) {
    for (const bool test : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (test ? " test" : ""));
      bool ok = false;
      const QStringList cfg = EFM_CURL_CONFIG(c.call, efmAccount("K1", test), &ok);
      ASSERT_TRUE(ok);
      // Test mode only puts demo in front of the host; the path after publicApi is the same.
      const QString url = QStringLiteral("https://") + (test ? "demo" : "") + "efaktura.mfin.gov.rs/api/publicApi/" + c.path;
      // Every call shares these lines in this order, followed by its own options and then the
      // output file.
      QStringList expected = {"silent", "show-error", "globoff", line("proto", "=https"), "connect-timeout = 20",
                              "max-time = 300", line("request", c.method), EFM_CFG_LINE("url", url),
                              EFM_CFG_LINE("header", QStringLiteral("accept: ") + c.accept),
                              line("header", "ApiKey: K1")};
      expected += c.own;
      expected << EFM_CFG_LINE("output", app.path() + "/TMP/" + c.answer);
      EXPECT_EQ(cfg, expected);
    }
  }
}

TEST(EfmCallTest, UnwritableOptionRefusesTheCallWithItsMessage) {
  ScriptedPresenter boxes;
  EfmCall c = efm::idsCall("I");
  EXPECT_TRUE(c.writable);
  // A newline in an option value makes the call unwritable. The config is then empty with ok
  // false, and EFM_IZVRSI shows EFM_ERR_NEUPISIVO once.
  EFM_ADD_OPTION(c, QStringLiteral("data-raw"), QStringLiteral("a\nb"));
  EXPECT_FALSE(c.writable);
  bool ok = true;
  EXPECT_TRUE(EFM_CURL_CONFIG(c, efmAccount("K1", false), &ok).isEmpty());
  EXPECT_FALSE(ok);
  EXPECT_FALSE(EFM_IZVRSI(c, efmAccount("K1", false)));
  EXPECT_EQ(boxes.texts(), QStringList{EFM_ERR_NEUPISIVO()});
}

TEST(EfmCallTest, ValuesAreQuotedAndUnwritableOnesRefused) {
  // Backslash and quote are escaped and the value is wrapped in quotes: a"b\c d becomes "a\"b\\c
  // d".
  EXPECT_EQ(EFM_CFG_QUOTE("a\"b\\c d"), "\"a\\\"b\\\\c d\"");
  // The file path is quoted inside the form value, and the whole value is quoted again, so each
  // backslash in the path ends up as four and each quote as \\\".
  EXPECT_EQ(salji::uploadCall("1", false, "/x/a;b,\"c\\d.xml").options.value(1),
            QString("form = \"ublFile=@\\\"/x/a;b,\\\\\\\"c\\\\\\\\d.xml\\\";type=text/xml\""));
  // An API key holding CR or LF refuses the whole config, so a key cannot add a line such as an
  // extra header.
  for (const char* bad : {"k\n", "k\r", "a\nheader = \"X: 1\""}) {
    bool ok = true;
    EXPECT_TRUE(EFM_CURL_CONFIG(efm::idsCall("I"), efmAccount(QString::fromUtf8(bad), false), &ok).isEmpty()) << bad;
    EXPECT_FALSE(ok);
  }
}

TEST(EfmCallTest, IdsAreWholeNumbersOnly) {
  struct Case {
    const char* text;
    bool id;
  };
  // Only non-empty runs of digits count as ids; a sign, a point, a trailing blank, other text and
  // the twenty-digit number are all refused.
  for (const Case c : {Case{"123", true}, Case{"0", true}, Case{"", false}, Case{"-1", false}, Case{"1.5", false},
                       Case{"12 ", false}, Case{"1;rm -rf", false}, Case{"12345678901234567890", false}})
    EXPECT_EQ(EFM_JE_ID(c.text), c.id) << c.text;
  // A negative id leaves the call's path empty.
  EXPECT_TRUE(efm::statusCall("I", -4).path.isEmpty());
  EXPECT_TRUE(efm::documentCall("U", -4).path.isEmpty());
  EXPECT_TRUE(efm::cancelCall(false, -4, "x").path.isEmpty());
  EXPECT_TRUE(efm::acceptRejectCall(true, -4, "x").path.isEmpty());
}

TEST(EfmCallTest, HostComesFromTheSettingsAndMustBeAHostName) {
  QTemporaryDir app;
  SET_APPPATH(app.path());
  ScriptedPresenter boxes;
  // Without an ini the default host is used.
  EXPECT_EQ(EFM_URL(efmAccount("", true), "x"), "https://demoefaktura.mfin.gov.rs/api/publicApi/x");
  QFile ini(app.path() + "/aplik.ini");
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  // EFAKTURA_HOST in the Config section of aplik.ini replaces the host.
  ini.write("[Config]\r\nEFAKTURA_HOST=test.example.rs:8443\r\n");
  ini.close();
  // A port goes with the host, and the test host is "demo" in front of both.
  EXPECT_EQ(EFM_URL(efmAccount("", false), "x"), "https://test.example.rs:8443/api/publicApi/x");
  EXPECT_EQ(EFM_URL(efmAccount("", true), "x"), "https://demotest.example.rs:8443/api/publicApi/x");
  // Each bad value is refused: path or query characters, a blank, a leading dash, a quote, port 0
  // or 65536, an empty port, a port with letters or a sign, and two colons.
  for (const char* bad : {"evil.rs/x?", "a b", "-K", "h\"ost", "h:0", "h:65536", "h:", "h:8a", "h:-1", "h:1:2"}) {
    // The host set here stays in force for the calls that follow until it is cleared at the end.
    EFM_SET_HOST(bad);
    boxes.shown.clear();
    EXPECT_FALSE(EFM_IZVRSI(efm::idsCall("I"), efmAccount("K", false))) << bad;
    EXPECT_EQ(boxes.shown.size(), 1) << bad;
    // A caller that tells the failure itself (a day of a period) gets the
    // reason to tell, and nothing is told twice.
    CurlExit exit;
    exit.problem = "stale";
    boxes.shown.clear();
    EXPECT_FALSE(EFM_IZVRSI(efm::idsCall("I"), efmAccount("K", false), nullptr, &exit)) << bad;
    EXPECT_EQ(exit.problem, QString("Neispravan naziv servera eFaktura: '") + bad + "'");
    EXPECT_TRUE(boxes.shown.isEmpty()) << bad;
    // Through the calls' common runner: one box, the caption and the reason.
    EXPECT_FALSE(efm::run(efm::idsCall("I"), efmAccount("K", false), nullptr)) << bad;
    EXPECT_EQ(boxes.texts(), QStringList{CURL_ERR() + u'\n' + exit.problem}) << bad;
    EXPECT_FALSE(exit.requestSent) << bad;
    EXPECT_FALSE(QFile::exists(app.path() + "/TMP/CURLUJ.BAT")) << bad;
  }
  // Cleared so that later tests use the host from the settings again.
  EFM_SET_HOST({});
}

TEST(EfmCallTest, ApiKeyMustBeGiven) {
  ScriptedPresenter boxes;
  QString key = "old";
  // The given key is copied out and accepted. An empty key is copied too, but returns false and
  // shows the message passed in.
  EXPECT_TRUE(EFM_API_KLJUC(key, "K1", "nema"));
  EXPECT_EQ(key, "K1");
  EXPECT_FALSE(EFM_API_KLJUC(key, "", "nema"));
  EXPECT_EQ(key, "");
  EXPECT_EQ(boxes.texts(), QStringList{"nema"});
}

// Fourteen digits of local time first, then this run's own part and the
// send's number: two sends in one second never share an id.
TEST(EfmCallTest, RequestIdIsLocalTimeThenNewForEverySend) {
  const QDateTime when(QDate(2024, 3, 5), QTime(9, 8, 7));
  const QString first = salji::requestId(when);
  const QString second = salji::requestId(when);
  // Fourteen digits of the given time, then twelve upper-case hex digits, then a decimal count.
  static const QRegularExpression form(QStringLiteral("^20240305090807-[0-9A-F]{12}-[0-9]+$"));
  EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
  EXPECT_TRUE(form.match(second).hasMatch()) << second.toStdString();
  EXPECT_NE(first, second);
  // The middle part stays the same within one run, so it is the last part that tells two sends
  // apart.
  EXPECT_EQ(first.section(u'-', 1, 1), second.section(u'-', 1, 1)) << "one run, one run part";
}

}  // namespace
}  // namespace korvan
