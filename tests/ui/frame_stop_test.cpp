// The progress box's "Prekid" during a real call: it ends the running curl at
// once, before or after the request left (curl's own account tells which),
// and it ends a wait for another copy's call.
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <iostream>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/apppath.h"
#include "common/calllock.h"
#include "common/curl.h"
#include "platform/process.h"
#include "support/callholder.h"
#include "support/peer.h"
#include "support/pointer.h"
#include "ui/frame.h"
#include "ui/waitbuttons.h"

namespace korvan {

void plug_callwait();

namespace {

const QString kHost = QStringLiteral("prekid.example.rs");
const CurlLimits kLimits{.connectSeconds = 60, .totalSeconds = 120, .stallSeconds = 60};

// Holds the call lock of CONFIG until STOP exists.
TEST(FrameStopChild, DISABLED_HoldsTheCallLock) {
  if (qEnvironmentVariableIsEmpty("HOLD_CONFIG")) GTEST_SKIP();
  ASSERT_TRUE(test::holdCallLockAsChild());
}

class FrameStop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.isValid());
    SET_APPPATH(app.path());
    installWaitDisplay();
  }
  // A GET of url through CURL_RUN while a progress box with "Prekid" is up;
  // the box's button is clicked (as a pointer clicks, on the box's window)
  // once ready() says so,
  // or the key is pressed on the box's window (its button has the focus).
  bool callAndStopWhen(const QString& url, const std::function<bool()>& ready, CurlExit* exit,
                       QByteArray* answer, Qt::Key key = Qt::Key_unknown) {
    const QString answerFile = app.path() + QStringLiteral("/TMP/odg.dat");
    QStringList lines = CURL_BASE_CONFIG(QStringLiteral("=https"), kLimits);
    lines << CURL_CFG_LINE(QStringLiteral("url"), url) << CURL_CFG_LINE(QStringLiteral("output"), answerFile);
    MyFRAME box(10, true);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (!ready()) return;
      poll.stop();
      clicked.start();
      if (key != Qt::Key_unknown) QTest::keyClick(box.oDlg->windowHandle(), key);
      else test::pointerClick(box.obCANCEL);
    });
    poll.start(20);
    const bool ran = CURL_RUN(app.path() + QStringLiteral("/TMP/CURLUJ.BAT"), lines, answerFile, kLimits, exit, answer);
    stopNoted = box.lPREKID;
    return ran;
  }
  QTemporaryDir app;
  QElapsedTimer clicked;
  bool stopNoted = false;
};

// After the request left (the answer's first byte is in), "Prekid" ends the
// call long before the answer's next byte: the call may have done its work.
// Esc on the box, and Space or Enter on its focused button, do what a click does.
TEST_F(FrameStop, PrekidAfterTheRequestLeftEndsTheCallAsAnAnswerLost) {
  for (const Qt::Key key : {Qt::Key_unknown, Qt::Key_Escape, Qt::Key_Space, Qt::Key_Return}) {
    SCOPED_TRACE(key);
    test::Peer peer{{kHost}};
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    peer.scriptPath("GET", "/x", {test::PeerAnswer::trickled(20000, "abc")});
    QFile::remove(app.path() + "/TMP/odg.dat");
    CurlExit exit;
    QByteArray answer;
    const bool ran = callAndStopWhen(QStringLiteral("https://") + peer.hostFor(kHost) + QStringLiteral("/x"),
                                     [&] { return QFileInfo(app.path() + "/TMP/odg.dat").size() > 0; }, &exit, &answer,
                                     key);
    std::cout << "RESULT the call ended " << clicked.elapsed() << " ms after Prekid\n";
    EXPECT_FALSE(ran);
    EXPECT_TRUE(stopNoted);
    EXPECT_TRUE(exit.stopped);
    EXPECT_EQ(exit.code, platform::kStopped);
    EXPECT_TRUE(exit.requestSent);
    EXPECT_EQ(CURL_FAILURE(exit), CurlFailure::AnswerLost);
    EXPECT_EQ(exit.problem, CURL_STOPPED_TEXT());
    EXPECT_EQ(answer, QByteArray("a")) << "ended before the answer's second byte, 20 s after its first";
  }
}

// Before the request left (the server took the connection and never finished
// the handshake), "Prekid" ends the call as one that was never sent.
TEST_F(FrameStop, PrekidBeforeTheRequestLeftEndsTheCallAsNotSent) {
  const int mute = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(mute, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(::bind(mute, reinterpret_cast<sockaddr*>(&a), len), 0);
  ASSERT_EQ(::listen(mute, 4), 0);
  ASSERT_EQ(::getsockname(mute, reinterpret_cast<sockaddr*>(&a), &len), 0);
  ::fcntl(mute, F_SETFL, O_NONBLOCK);
  int taken = -1;  // the connection curl made, held open and never answered
  CurlExit exit;
  QByteArray answer;
  // Straight to the socket, past any proxy of the machine's own.
  const QByteArray noProxy = qgetenv("no_proxy");
  qputenv("no_proxy", "localhost");
  const bool ran = callAndStopWhen(QStringLiteral("https://mute.localhost:%1/x").arg(ntohs(a.sin_port)),
                                   [&] { return (taken = ::accept(mute, nullptr, nullptr)) >= 0; }, &exit, &answer);
  if (noProxy.isNull()) qunsetenv("no_proxy");
  else qputenv("no_proxy", noProxy);
  std::cout << "RESULT the call ended " << clicked.elapsed() << " ms after Prekid\n";
  EXPECT_GE(taken, 0) << "curl never connected";
  EXPECT_FALSE(ran);
  EXPECT_TRUE(exit.stopped);
  EXPECT_FALSE(exit.requestSent);
  EXPECT_EQ(CURL_FAILURE(exit), CurlFailure::NotSent);
  EXPECT_EQ(CURL_ERR(exit), CURL_ERR() + QStringLiteral("\nPoziv servera je prekinut (Prekid)."));
  if (taken >= 0) ::close(taken);
  ::close(mute);
}

// A copy that waits for another copy's call shows a box with "Prekid"; a
// click on it ends the wait: nothing is sent, and the call says it was stopped.
TEST_F(FrameStop, PrekidOnTheWaitForAnotherCopysCallEndsTheWait) {
  test::Peer peer{{kHost}};
  ASSERT_TRUE(peer.start()) << peer.error().toStdString();
  QDir().mkpath(app.path() + QStringLiteral("/TMP"));
  const QString config = app.path() + QStringLiteral("/TMP/CURLUJ.BAT");
  test::CallLockHolder holder(QStringLiteral("FrameStopChild.DISABLED_HoldsTheCallLock"), config, app.path());
  ASSERT_TRUE(holder.held());
  plug_callwait();
  const QString answerFile = app.path() + QStringLiteral("/TMP/odg.dat");
  QStringList lines = CURL_BASE_CONFIG(QStringLiteral("=https"), kLimits);
  lines << CURL_CFG_LINE(QStringLiteral("url"), QStringLiteral("https://") + peer.hostFor(kHost) + QStringLiteral("/x"))
        << CURL_CFG_LINE(QStringLiteral("output"), answerFile);
  CurlExit exit;
  bool ran = false;
  QString shown;
  {
    const test::PrekidPresser presser;
    ran = CURL_RUN(config, lines, answerFile, kLimits, &exit);
    shown = presser.shownText();
  }
  setCallWaitView(nullptr);
  EXPECT_EQ(holder.release(), 0);
  EXPECT_EQ(shown, CALL_WAIT_TEXT());
  EXPECT_FALSE(ran);
  EXPECT_TRUE(exit.stopped);
  EXPECT_FALSE(exit.lockBusy);
  EXPECT_EQ(CURL_FAILURE(exit), CurlFailure::NotSent);
  EXPECT_EQ(exit.problem, CURL_STOPPED_TEXT());
  EXPECT_TRUE(peer.requests().isEmpty());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the wait's box is gone";
}

}  // namespace
}  // namespace korvan
