// What a send tells when its call meets this machine rather than the system:
// a copy killed in the middle of its call, a user's own curl config, a call
// file that cannot be written, the user's "Prekid" on a wait.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <csignal>

#include "common/calllock.h"
#include "einvoice/salji_fixture.h"
#include "platform/inputblock.h"
#include "support/callholder.h"
#include "support/child.h"
#include "support/pointer.h"
#include "support/qstringprint.h"
#include "support/usercurlrc.h"
#include "ui/waitbuttons.h"

namespace korvan {
void plug_callwait();
}

namespace korvan::test {
namespace {

using SendCallTest = SendFixture;

const QString kMayHaveArrived = QString::fromUtf8(
    "Odgovor servera nije stigao: veza je prekinuta ili je isteklo vreme čekanja, a fajl je već poslat!\n"
    "Fajl je možda primljen i registrovan. Proverite njegov status pre ponovnog slanja!");
const QByteArray kOtherCopysAnswer = R"({"InvoiceId":777,"PurchaseInvoiceId":0,"SalesInvoiceId":777})";

// A copy that sends invoice R-A from the program folder KILLED_APP and is
// killed while it waits for the answer.
TEST(SaljiKilledCopyChild, DISABLED_Sends) {
  if (qEnvironmentVariableIsEmpty("KILLED_APP")) GTEST_SKIP();
  ScriptedPresenter boxes;
  SET_APPPATH(qEnvironmentVariable("KILLED_APP"));
  EFM_SET_LIMITS({10, 60});
  MyERACUN record;
  record.cBRDOK = QStringLiteral("R-A");
  record.cKOMIT_NAZIV = QStringLiteral("Kupac A");
  record.dDATUM_IZDAVANJA = QDate(2024, 3, 5);
  record.cFN_XML_FULL = GETAPPPATH() + QStringLiteral("R-A.xml");
  QFile f(record.cFN_XML_FULL);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(smallDocument());
  f.close();
  confirm();
  ERACUNI_SALJI(nullptr, QApplication::font(), record, efmAccount(QStringLiteral("K"), false), {}, {}, {});
}

// Copy A is killed while the system holds its upload; its curl goes with it.
// Copy B then sends another invoice from the same folder and gets no answer:
// the answer the system gives A's dead call later is never taken for B's, so
// B tells the invoice may have arrived, and records and asks nothing.
TEST_F(SendCallTest, AnAnswerToAKilledCopysCallIsNeverTakenForAnotherCall) {
  peer.script("POST", "sales-invoice/ubl/upload", {PeerAnswer::slow(6000, kOtherCopysAnswer), PeerAnswer::silent()});
  const qint64 copyA = startChild(QStringLiteral("SaljiKilledCopyChild.DISABLED_Sends"), {"KILLED_APP=" + app.path()});
  for (int i = 0; i < 1500 && uploads().isEmpty(); ++i) QTest::qWait(20);
  ASSERT_EQ(uploads().size(), 1) << "copy A's upload never arrived";
  ::kill(pid_t(copyA), SIGKILL);
  EXPECT_EQ(waitChild(copyA), 128 + SIGKILL);

  // B's own call ends by its overall limit, three seconds after A's answer
  // would have come.
  EFM_SET_LIMITS({.connectSeconds = 5, .totalSeconds = 9, .stallSeconds = 30});
  confirm();
  StatusOutcome status;  // a status dialog would mean B went on with an id
  finishStatus(status);
  EXPECT_FALSE(send());
  EXPECT_TRUE(status.text.isEmpty()) << status.text.toStdString();
  EXPECT_EQ(boxes.texts(), QStringList{kMayHaveArrived});
  EXPECT_TRUE(actions.isEmpty()) << "nothing recorded under another invoice's id";
  EXPECT_TRUE(requestsTo(QStringLiteral("sales-invoice")).isEmpty()) << "no status asked for another invoice";
  ASSERT_EQ(uploads().size(), 2);
  QFile answer(app.path() + QStringLiteral("/TMP/odg_send.xml"));
  if (answer.open(QIODevice::ReadOnly)) {
    EXPECT_FALSE(answer.readAll().contains("777"));
  }
}

// Lines a user keeps in ~/.curlrc change nothing of what a send tells: an
// upload whose answer stalls after it left may have been registered; a hung
// status call ends by the stall limit, not by curl's overall one; a status
// answer that moves slowly for longer than the stall limit still comes whole.
class SendUnderUsersCurlrc : public SendFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  // Sends; a generous watch over the four-second stall limit stops the call
  // rather than let it run to the overall limit, and tells it did.
  bool sendWatched(bool* ranLong) {
    *ranLong = false;
    QTimer watch;
    watch.setSingleShot(true);
    QObject::connect(&watch, &QTimer::timeout, [ranLong] {
      *ranLong = true;
      platform::stopWaits();
    });
    watch.start(30000);
    return send();
  }
};

TEST_P(SendUnderUsersCurlrc, ChangesNothingOfWhatASendTells) {
  const UserCurlrc rc(GetParam());
  ASSERT_TRUE(rc.ok());
  EFM_SET_LIMITS({.connectSeconds = 5, .totalSeconds = 120, .stallSeconds = 4});
  const QByteArray registered = R"({"SalesInvoiceId":9001})";
  bool ranLong = false;

  peer.script("POST", "sales-invoice/ubl/upload", {PeerAnswer::silent()});
  confirm();
  EXPECT_FALSE(sendWatched(&ranLong));
  EXPECT_FALSE(ranLong) << "the upload was not ended by the stall limit";
  EXPECT_EQ(boxes.texts(), QStringList{kMayHaveArrived});
  EXPECT_TRUE(actions.isEmpty());

  peer.script("POST", "sales-invoice/ubl/upload", {PeerAnswer::json(registered)});
  peer.script("GET", "sales-invoice", {PeerAnswer::silent()});
  StatusOutcome status;
  confirm();
  finishStatus(status);
  EXPECT_FALSE(sendWatched(&ranLong));
  EXPECT_FALSE(ranLong) << "the status call was not ended by the stall limit";
  EXPECT_TRUE(status.text.startsWith(EFM_ERR_CURL() + u'\n')) << status.text.toStdString();

  boxes.shown.clear();
  actions.clear();
  peer.script("GET", "sales-invoice", {PeerAnswer::trickled(150, R"({"InvoiceId":9001,"Status":"Sent"})")});
  confirm();
  finishStatus(status);
  EXPECT_TRUE(sendWatched(&ranLong));
  EXPECT_EQ(status.text, QStringLiteral("XML fajl je uspešno registrovan."));
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
  EXPECT_EQ(actions.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Lines, SendUnderUsersCurlrc,
                         ::testing::Values("stderr = \"-\"", "progress-bar", "no-progress-meter"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0   ? "stderr"
                                              : info.index == 1 ? "progress_bar"
                                                                : "no_progress_meter");
                         });

// A call file the program cannot use is named with its reason under the
// curl message; the invoice is not sent.
TEST_F(SendCallTest, AFolderWhereTheLockFileBelongsIsNamed) {
  const QString lock = app.path() + QStringLiteral("/TMP/CURLUJ.BAT.LCK");
  ASSERT_TRUE(QDir().mkpath(lock));
  confirm();
  EXPECT_FALSE(send());
  EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("Greška pri pozivanju 'curl.exe'!\nNe može se upisati fajl ") +
                                       lock + QString::fromUtf8(": na tom mestu je folder\nFajl NIJE POSLAT!")});
  EXPECT_TRUE(peer.requests().isEmpty());
}

// Holds the call lock of HOLD_CONFIG until HOLD_STOP exists.
TEST(SaljiLockHolderChild, DISABLED_Holds) {
  if (qEnvironmentVariableIsEmpty("HOLD_CONFIG")) GTEST_SKIP();
  ASSERT_TRUE(holdCallLockAsChild());
}

// "Prekid" on the box of a send waiting for another copy's call: not sent.
TEST_F(SendCallTest, PrekidOnTheWaitForAnotherCopysCallIsNotSent) {
  QDir().mkpath(app.path() + QStringLiteral("/TMP"));
  CallLockHolder holder(QStringLiteral("SaljiLockHolderChild.DISABLED_Holds"), app.path() + "/TMP/CURLUJ.BAT",
                        app.path());
  ASSERT_TRUE(holder.held());
  plug_callwait();
  installWaitDisplay();
  bool sent = false;
  {
    const PrekidPresser presser;
    confirm();
    sent = send();
  }
  setCallWaitView(nullptr);
  platform::setWaitDisplay(nullptr);
  EXPECT_EQ(holder.release(), 0);
  EXPECT_FALSE(sent);
  EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("Greška pri pozivanju 'curl.exe'!\n"
                                                         "Poziv servera je prekinut (Prekid).\nFajl NIJE POSLAT!")});
  EXPECT_TRUE(peer.requests().isEmpty());
}

// "Prekid" on the status dialog while its status call hangs ends the call at
// once: the invoice is registered, so it is recorded with its status unknown
// and the dialog says so, with the stop named. Esc on the dialog (the windows'
// wait display in force, as in the program) does what the button does.
TEST_F(SendCallTest, PrekidOnAHungStatusCallEndsItAndKeepsTheRegisteredId) {
  EFM_SET_LIMITS({.connectSeconds = 5, .totalSeconds = 120, .stallSeconds = 60});
  installWaitDisplay();
  for (const bool byEsc : {false, true}) {
    SCOPED_TRACE(byEsc ? "Esc" : "a click");
    actions.clear();
    peer.script("POST", "sales-invoice/ubl/upload", {PeerAnswer::json(R"({"SalesInvoiceId":9001})")});
    peer.script("GET", "sales-invoice", {PeerAnswer::silent()});
    const qsizetype asked = requestsTo(QStringLiteral("sales-invoice")).size();
    bool clicked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      // Pressed once the status request has reached the peer.
      if (clicked || requestsTo(QStringLiteral("sales-invoice")).size() == asked) return;
      QWidget* dlg = QApplication::activeModalWidget();
      auto* button = dlg ? dlg->findChild<QPushButton*>() : nullptr;
      if (!button || button->text() != QStringLiteral("Prekid")) return;
      clicked = true;
      if (byEsc) QTest::keyClick(dlg->windowHandle(), Qt::Key_Escape);
      else pointerClick(button);
    });
    poll.start(20);
    StatusOutcome status;
    confirm();
    finishStatus(status);
    QElapsedTimer took;
    took.start();
    const bool sent = send();
    poll.stop();
    std::printf("status call stopped after %lld ms\n", static_cast<long long>(took.elapsed()));
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(sent);
    EXPECT_LT(took.elapsed(), 60000) << "the call ran to its stall limit";
    EXPECT_EQ(status.text, CURL_ERR() + u'\n' + CURL_STOPPED_TEXT() +
                               QStringLiteral("\nXML fajl je registrovan pod Id 9001, ali njegov status nije poznat. "
                                              "Ne šaljite ga ponovo!"));
    EXPECT_EQ(status.button, QStringLiteral("Razumem"));
    ASSERT_EQ(actions.size(), 1) << "the registered id is recorded";
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
  }
  platform::setWaitDisplay(nullptr);
}

// What an upload that did not run tells follows what is known of it.
TEST(SendCallText, AnUploadThatDidNotRunTellsWhatIsKnown) {
  const QString notSent = QStringLiteral("\nFajl NIJE POSLAT!");
  struct Case {
    const char* name;
    CurlExit exit;
    QString text;
  };
  const QList<Case> cases = {
      {"stopped before the request left", {.code = -4, .requestSent = false, .stopped = true,
                                           .problem = CURL_STOPPED_TEXT()},
       CURL_ERR() + u'\n' + CURL_STOPPED_TEXT() + notSent},
      {"stopped after the request left", {.code = -4, .requestSent = true, .stopped = true,
                                          .problem = CURL_STOPPED_TEXT()},
       kMayHaveArrived},
      {"a call file that cannot be written", {.code = -1, .problem = QStringLiteral("Ne može se upisati fajl X: Y")},
       CURL_ERR() + QStringLiteral("\nNe može se upisati fajl X: Y") + notSent},
      {"refused", {.code = 7}, CURL_ERR() + notSent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EFM_ERR_SLANJE(c.exit), c.text);
  }
}

}  // namespace
}  // namespace korvan::test
