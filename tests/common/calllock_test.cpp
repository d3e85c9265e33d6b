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

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "common/apppath.h"
#include "common/calllock.h"
#include "common/curl.h"
#include "platform/filelock.h"
#include "platform/inputblock.h"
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

// On a disk without locks (the shim preloaded): two calls to URL from the
// program folder NOLOCKS_APP, each without waiting.
TEST(CallLockChild, DISABLED_NoLocks) {
  if (qEnvironmentVariableIsEmpty("NOLOCKS_APP")) GTEST_SKIP();
  SET_APPPATH(qEnvironmentVariable("NOLOCKS_APP"));
  const QString config = GETAPPPATH() + QStringLiteral("TMP/CURLUJ.BAT");
  {
    // The shim is in force: a lock call fails as it does on such a disk.
    QDir().mkpath(GETAPPPATH() + QStringLiteral("TMP"));
    platform::LockFile probe;
    ASSERT_TRUE(probe.open(config + QStringLiteral(".probe")));
    ASSERT_EQ(probe.tryLock(0), platform::LockTry::Unsupported);
    EXPECT_EQ(probe.error(), ENOLCK);
  }
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const QString answer = GETAPPPATH() + QStringLiteral("TMP/odg.dat");
    QStringList lines = CURL_BASE_CONFIG(QStringLiteral("=https"), {5, 20, 10});
    lines << CURL_CFG_LINE(QStringLiteral("url"), qEnvironmentVariable("URL"))
          << CURL_CFG_LINE(QStringLiteral("output"), answer);
    QByteArray got;
    CurlExit exit;
    EXPECT_TRUE(CURL_RUN(config, lines, answer, {5, 20, 10}, &exit, &got)) << exit.problem.toStdString();
    EXPECT_EQ(got, QByteArray("gotovo"));
    const CallFilesLock lock(config, 1000);
    EXPECT_TRUE(lock.held());
    EXPECT_TRUE(lock.unguarded());
  }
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

namespace korvan {
namespace {

// A disk whose lock calls fail with ENOLCK has no lock to wait for: the calls
// go on at once (a wait would outlast the child's time), and the message log
// says once that the folder's calls are not guarded against a second copy.
TEST_F(CallLockTest, ADiskWithoutLocksIsNotWaitedForAndIsLoggedOnce) {
  const QString host = QStringLiteral("nolock.example.rs");
  test::Peer peer{{host}};
  ASSERT_TRUE(peer.start()) << peer.error().toStdString();
  peer.scriptPath("GET", "/x", {test::PeerAnswer::html("gotovo")});
  const test::ChildRun child = test::runChildCaptured(
      "CallLockChild.DISABLED_NoLocks",
      {{"LD_PRELOAD", QStringLiteral(KORVAN_NOLOCKS)},
       {"NOLOCKS_APP", app.path()},
       {"URL", QStringLiteral("https://") + peer.hostFor(host) + QStringLiteral("/x")}});
  ASSERT_TRUE(child.finished) << "the child waited for a lock that cannot exist";
  EXPECT_EQ(child.code, 0) << child.out.toStdString();
  EXPECT_TRUE(child.out.contains("[  PASSED  ] 1 test")) << child.out.toStdString();
  EXPECT_EQ(peer.requests().size(), 2);
  QFile log(app.path() + QStringLiteral("/LOG/MSG.TXT"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 1) << lines.join('|').toStdString();
  EXPECT_TRUE(lines[0].contains(QString::fromUtf8("Disk foldera ") + app.path() + QStringLiteral("/TMP ne podržava")))
      << lines[0].toStdString();
  EXPECT_TRUE(lines[0].contains(QString::fromUtf8("nisu zaštićeni od druge kopije programa"))) << lines[0].toStdString();
}

// Something planted where the lock file belongs is never used nor followed:
// nothing is waited for, and the file and the reason are told.
TEST_F(CallLockTest, ALockFileThatIsNoFileIsNamedWithItsReason) {
  const QString key = config + QStringLiteral(".LCK");
  const QString elsewhere = app.path() + QStringLiteral("/elsewhere");
  struct Case {
    const char* name;
    std::function<bool()> plant;
    const char* reason;
  };
  const QList<Case> cases = {
      {"a folder", [&] { return QDir().mkdir(key); }, "na tom mestu je folder"},
      {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(key).constData(), 0666) == 0; },
       "na tom mestu nije običan fajl"},
      {"a link to another file", [&] { return QFile::link(elsewhere, key); }, "na tom mestu je simbolička veza"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(key).removeRecursively();
    QFile::remove(key);
    ASSERT_TRUE(c.plant());
    const CallFilesLock lock(config, 60000);
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(lock.busy());
    EXPECT_EQ(lock.problem(), QString::fromUtf8("Ne može se upisati fajl ") + key + QStringLiteral(": ") +
                                  QString::fromUtf8(c.reason));
    EXPECT_FALSE(QFileInfo::exists(elsewhere)) << "the link was followed";
  }
}

// The user's stop ends a wait for another copy's call: nothing is held, and
// it is told apart from a wait that ran out.
TEST_F(CallLockTest, TheUsersStopEndsTheWait) {
  const qint64 pid = holder();
  RecordingWaitView view;
  QTimer stop;
  QObject::connect(&stop, &QTimer::timeout, [&] {
    if (!view.shown.isEmpty()) platform::stopWaits();
  });
  stop.start(20);
  {
    const CallFilesLock lock(config, 60000);
    EXPECT_FALSE(lock.held());
    EXPECT_TRUE(lock.stopped());
    EXPECT_FALSE(lock.busy());
    EXPECT_TRUE(lock.problem().isEmpty());
  }
  stop.stop();
  EXPECT_EQ(view.shown, QStringList{CALL_WAIT_TEXT()});
  EXPECT_EQ(view.hidden, 1);
  touch(file("stop"));
  EXPECT_EQ(waitChild(pid), 0);
  const CallFilesLock lock(config, 5000);
  EXPECT_TRUE(lock.held()) << "a stopped wait leaves nothing behind";
}

}  // namespace
}  // namespace korvan
