// The lock of a folder's fixed call files: another copy's call waits for it,
// showing that it waits, with windows repainting and input dropped; a wait
// that runs out runs nothing; one thread may take it again.
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

#include "common/apppath.h"
#include "common/calllock.h"
#include "common/curl.h"
#include "support/child.h"
#include "support/peer.h"

namespace korvan {
namespace {

using test::isChild;
using test::startChild;
using test::touch;
using test::waitChild;
using test::waitForFile;

// Holds the lock of CONFIG until STOP exists.
TEST(CallLockChild, DISABLED_Hold) {
  if (!isChild()) GTEST_SKIP();
  const CallFilesLock lock(qEnvironmentVariable("CONFIG"), 5000);
  ASSERT_TRUE(lock.held());
  touch(qEnvironmentVariable("READY"));
  waitForFile(qEnvironmentVariable("STOP"));
}

class RecordingWaitView : public CallWaitView {
 public:
  RecordingWaitView() { setCallWaitView(this); }
  ~RecordingWaitView() override { setCallWaitView(nullptr); }
  void show(const QString& text) override { shown << text; }
  void hide() override { ++hidden; }
  QStringList shown;
  int hidden = 0;
};

class CallLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.isValid());
    SET_APPPATH(app.path());
    config = app.path() + QStringLiteral("/TMP/CURL.CFG");
    QDir().mkpath(app.path() + QStringLiteral("/TMP"));
  }
  // Another copy holding the lock until stop() is touched.
  qint64 holder() {
    const qint64 pid = startChild("CallLockChild.DISABLED_Hold",
                                  {"CONFIG=" + config, "READY=" + file("ready"), "STOP=" + file("stop")});
    waitForFile(file("ready"));
    EXPECT_TRUE(QFileInfo::exists(file("ready")));
    return pid;
  }
  QString file(const QString& name) const { return app.path() + u'/' + name; }
  QTemporaryDir app;
  QString config;
};

TEST_F(CallLockTest, AnotherCopysCallWaitsForItShowingThatItWaits) {
  const QString host = QStringLiteral("lock.example.rs");
  test::Peer peer{{host}};
  ASSERT_TRUE(peer.start()) << peer.error().toStdString();
  const qint64 pid = holder();

  RecordingWaitView view;
  QPushButton button(QStringLiteral("Pošalji"));
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
  button.show();
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    ++ticks;
    QTest::mouseClick(&button, Qt::LeftButton);
  });
  tick.start(50);
  QStringList shownWhileWaiting;
  QTimer::singleShot(1500, [&] {
    shownWhileWaiting = view.shown;
    touch(file("stop"));
  });

  const QString answer = app.path() + QStringLiteral("/TMP/odg.dat");
  QStringList lines = CURL_BASE_CONFIG(QStringLiteral("=https"), {5, 20, 10});
  lines << CURL_CFG_LINE(QStringLiteral("url"), QStringLiteral("https://") + peer.hostFor(host) + QStringLiteral("/x"))
        << CURL_CFG_LINE(QStringLiteral("output"), answer);
  peer.scriptPath("GET", "/x", {test::PeerAnswer::html("gotovo")});
  QByteArray got;
  CurlExit exit;
  EXPECT_TRUE(CURL_RUN(config, lines, answer, {5, 20, 10}, &exit, &got));
  tick.stop();
  EXPECT_EQ(got, QByteArray("gotovo"));
  EXPECT_FALSE(exit.lockBusy);
  EXPECT_EQ(waitChild(pid), 0);

  EXPECT_EQ(shownWhileWaiting, QStringList{CALL_WAIT_TEXT()});
  EXPECT_EQ(view.hidden, 1);
  EXPECT_GT(ticks, 10) << "timers ran while it waited";
  EXPECT_EQ(clicks, 0) << "input is dropped while it waits";
  EXPECT_EQ(peer.requests().size(), 1);
}

TEST_F(CallLockTest, AWaitThatRunsOutRunsNothing) {
  const qint64 pid = holder();
  {
    const CallFilesLock lock(config, 300);
    EXPECT_FALSE(lock.held());
    EXPECT_TRUE(lock.busy());
  }
  touch(file("stop"));
  EXPECT_EQ(waitChild(pid), 0);
  const CallFilesLock lock(config, 5000);
  EXPECT_TRUE(lock.held()) << "free once its holder has ended";
}

// One thread takes it again while it holds it; another thread of the same
// copy waits like any other copy.
TEST_F(CallLockTest, AHolderTakesItAgainAndOtherThreadsWait) {
  const auto fromOtherThread = [this] {
    bool held = false, busy = false;
    std::thread t([&] {
      const CallFilesLock lock(config, 200);
      held = lock.held();
      busy = lock.busy();
    });
    t.join();
    return std::pair{held, busy};
  };
  {
    const CallFilesLock outer(config, 1000);
    const CallFilesLock inner(config, 1000);
    EXPECT_TRUE(outer.held());
    EXPECT_TRUE(inner.held());
    EXPECT_EQ(fromOtherThread(), std::pair(false, true));
  }
  EXPECT_EQ(fromOtherThread(), std::pair(true, false));
  EXPECT_TRUE(QFileInfo::exists(config + QStringLiteral(".LCK")));
}

}  // namespace
}  // namespace korvan
