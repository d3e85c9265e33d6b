#include "platform/process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

#include "platform/inputblock.h"
#include "support/child.h"

using namespace korvan::platform;

namespace {

ProcessResult run(const QString& program, const QStringList& args, int timeoutMs = 0,
                  const QString& cwd = QString()) {
  ProcessRequest r;
  r.program = program;
  r.arguments = args;
  r.timeoutMs = timeoutMs;
  r.workingDirectory = cwd;
  r.captureOutput = true;
  return runProcess(r);
}

// True while the process exists and is not a zombie.
bool alive(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray s = stat.readAll();
  const qsizetype close = s.lastIndexOf(')');
  return close > 0 && close + 2 < s.size() && s[close + 2] != 'Z';
}

TEST(Process, ExitCodesAndMissingProgram) {
  EXPECT_EQ(run("/bin/sh", {"-c", "exit 0"}).exitCode, 0);
  EXPECT_EQ(run("/bin/sh", {"-c", "exit 3"}).exitCode, 3);
  const ProcessResult missing = run("/nonexistent/program", {});
  EXPECT_EQ(missing.exitCode, kNotStarted);
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(run("", {}).exitCode, kNotStarted);
  EXPECT_EQ(run("no-such-program-korvan", {}).exitCode, kNotStarted);
  EXPECT_EQ(run("/bin/sh", {"-c", "kill -9 $$"}).exitCode, kCrashed);
}

TEST(Process, ArgumentsArriveIntactAndRunNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QStringList evil = {"\"$(touch x)\"; rm -rf", "`touch y`", "a b\tc", "", "'", "*",
                            "ž\"\\", "--help"};
  const ProcessResult r = run("/usr/bin/printf", QStringList{"[%s]\\n"} + evil, 0, dir.path());
  ASSERT_EQ(r.exitCode, 0);
  QString expected;
  for (const QString& a : evil) expected += '[' + a + "]\n";
  EXPECT_EQ(QString::fromUtf8(r.standardOutput), expected);
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(Process, OutputIsDiscardedUnlessCaptured) {
  ProcessRequest r;
  r.program = "/bin/sh";
  r.arguments = {"-c", "echo out; echo err >&2"};
  const ProcessResult quiet = runProcess(r);
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_TRUE(quiet.standardOutput.isEmpty());
  r.captureOutput = true;
  const ProcessResult loud = runProcess(r);
  EXPECT_EQ(loud.standardOutput, "out\n");
  EXPECT_EQ(loud.standardError, "err\n");
}

TEST(Process, TimeLimitEndsTheChildAndItsChildren) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pids = dir.filePath("pids");
  // The child starts two sleepers (one through another shell), notes every
  // pid and waits; only the time limit can end it.
  const QString script =
      "sleep 60 & echo $! > \"$1\"; sh -c 'echo $$ >> \"$1\"; exec sleep 60' sh \"$1\" & "
      "echo $$ >> \"$1\"; while [ $(wc -l < \"$1\") -lt 3 ]; do sleep 0.05; done; : > \"$1.ready\"; wait";
  const ProcessResult r = run("/bin/sh", {"-c", script, "sh", pids}, 3000);
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.exitCode, kTimedOut);
  ASSERT_TRUE(QFile::exists(pids + ".ready")) << "the script did not get going in time";
  QFile f(pids);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
  ASSERT_EQ(lines.size(), 3);
  for (const QByteArray& l : lines) {
    const qint64 pid = l.trimmed().toLongLong();
    ASSERT_GT(pid, 1);
    // The group was sent SIGKILL; a reparented sleeper may need a moment to be reaped.
    for (int i = 0; i < 100 && alive(pid); ++i) QThread::msleep(20);
    EXPECT_FALSE(alive(pid)) << "process " << pid << " outlived the time limit";
  }
}

TEST(Process, NoTimeLimitWaitsForTheEnd) {
  const ProcessResult r = run("/bin/sh", {"-c", "sleep 0.3; echo done"}, 0);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.standardOutput, "done\n");
}

// Counts the events it receives, by type.
struct EventCounter : QObject {
  QList<QEvent::Type> seen;
  bool event(QEvent* e) override {
    seen << e->type();
    return QObject::event(e);
  }
};

TEST(Process, WaitKeepsTimersAndRepaintsGoingAndDropsInput) {
  EventCounter target;
  bool timerFired = false;
  // During the wait: a timer fires, a repaint request, a key and a close arrive.
  QTimer::singleShot(100, [&] {
    timerFired = true;
    QCoreApplication::postEvent(&target, new QEvent(QEvent::UpdateRequest));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::KeyPress));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::Close));
  });
  const ProcessResult r = run("/bin/sh", {"-c", "sleep 0.6; echo done"}, 10000);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.standardOutput, "done\n");
  EXPECT_TRUE(timerFired);
  EXPECT_EQ(target.seen, QList<QEvent::Type>{QEvent::UpdateRequest});
  // After the wait input is taken again.
  QCoreApplication::postEvent(&target, new QEvent(QEvent::KeyPress));
  QCoreApplication::processEvents();
  EXPECT_EQ(target.seen, (QList<QEvent::Type>{QEvent::UpdateRequest, QEvent::KeyPress}));
}

TEST(Process, TimeLimitHoldsWhileTheEventLoopRuns) {
  QTimer busy;
  busy.start(10);  // a timer that keeps the loop awake must not stretch the limit
  const ProcessResult r = run("/bin/sh", {"-c", "sleep 30"}, 500);
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.exitCode, kTimedOut);
}

// A shell script with an idle limit of 1.5 s, run on the main thread or on another.
ProcessResult runIdle(const QString& script, bool mainThread,
                      std::function<qint64(const QByteArray&)> progress = {}) {
  ProcessRequest r;
  r.program = "/bin/sh";
  r.arguments = {"-c", script};
  r.timeoutMs = 60000;
  r.captureOutput = true;
  r.idleTimeoutMs = 1500;
  r.progress = std::move(progress);
  if (mainThread) return runProcess(r);
  ProcessResult result;
  std::unique_ptr<QThread> t(QThread::create([&] { result = runProcess(r); }));
  t->start();
  t->wait();
  return result;
}

// The idle limit ends a program that has gone quiet, not one that keeps
// writing past it, on the main thread and on another.
TEST(Process, IdleLimitEndsOnlyAProgramThatFallsSilent) {
  for (const bool mainThread : {true, false}) {
    SCOPED_TRACE(mainThread ? "main thread" : "other thread");
    const ProcessResult quiet = runIdle("echo a; sleep 30", mainThread);
    EXPECT_TRUE(quiet.timedOut);
    EXPECT_EQ(quiet.exitCode, kTimedOut);
    EXPECT_EQ(quiet.standardOutput, "a\n");
    // Two seconds of lines on stdout, then two seconds between two stdout
    // lines bridged by lines on stderr.
    const ProcessResult busy = runIdle(
        "for i in 1 2 3 4 5; do echo $i; sleep 0.4; done; "
        "for i in 1 2 3 4 5; do echo e >&2; sleep 0.4; done; echo end",
        mainThread);
    EXPECT_FALSE(busy.timedOut);
    EXPECT_EQ(busy.exitCode, 0);
    EXPECT_EQ(busy.standardOutput, "1\n2\n3\n4\n5\nend\n");
  }
}

// With a progress test only the output it accepts restarts the idle limit:
// a program that keeps writing the same heartbeat is ended, one whose
// heartbeat changes runs to its end; all output is kept either way.
TEST(Process, AProgressTestDecidesWhichOutputKeepsAProgramAlive) {
  auto changed = [] {
    return [last = '\0'](const QByteArray& piece) mutable -> qint64 {
      const bool moved = piece.back() != last;
      last = piece.back();
      return moved ? 0 : -1;
    };
  };
  for (const bool mainThread : {true, false}) {
    SCOPED_TRACE(mainThread ? "main thread" : "other thread");
    QElapsedTimer t;
    t.start();
    const ProcessResult same = runIdle("while :; do printf 0 >&2; sleep 0.3; done", mainThread, changed());
    EXPECT_TRUE(same.timedOut);
    EXPECT_LT(t.elapsed(), 30000);
    EXPECT_TRUE(same.standardError.startsWith("000"));
    const ProcessResult moving =
        runIdle("for i in 1 2 3 4 5 6 7 8 9; do printf $i >&2; sleep 0.3; done; echo end", mainThread, changed());
    EXPECT_FALSE(moving.timedOut);
    EXPECT_EQ(moving.exitCode, 0);
    EXPECT_EQ(moving.standardError, "123456789");
    EXPECT_EQ(moving.standardOutput, "end\n");
  }
}

// Output that tells of a movement some time ago restarts the idle limit from
// then, not from its own arrival: a late report never stretches the limit.
TEST(Process, TheIdleLimitCountsFromWhenTheProgramMovedNotFromWhenItSaidSo) {
  // "b" comes 2 s in, "done" 5 s in. Counted from b's arrival the 4-second
  // limit would let "done" come; counted from the start (b says it moved
  // 2 s before it came) it runs out a second before.
  const QString script = "echo a; sleep 2; echo b; sleep 3; echo done";
  struct Case {
    const char* name;
    qint64 bAge;
    bool ended;
  };
  for (const Case& c : {Case{"b moved as it came", 0, false}, Case{"b moved 2 s before it came", 2000, true}}) {
    SCOPED_TRACE(c.name);
    ProcessRequest r;
    r.program = "/bin/sh";
    r.arguments = {"-c", script};
    r.timeoutMs = 60000;
    r.captureOutput = true;
    r.idleTimeoutMs = 4000;
    r.progress = [&c](const QByteArray& piece) -> qint64 { return piece.contains('b') ? c.bAge : 0; };
    const ProcessResult got = runProcess(r);
    EXPECT_EQ(got.timedOut, c.ended);
    EXPECT_EQ(got.standardOutput, c.ended ? "a\nb\n" : "a\nb\ndone\n");
  }
}

// On the main thread the user's stop ends a stoppable run at once, the way
// the time limit does (the whole group goes), and says so; a run that is not
// stoppable goes on to its end.
TEST(Process, TheUsersStopEndsAStoppableRun) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pid = dir.filePath("pid");
  for (const bool stoppable : {true, false}) {
    SCOPED_TRACE(stoppable ? "stoppable" : "not stoppable");
    QFile::remove(pid);
    ProcessRequest r;
    r.program = "/bin/sh";
    r.arguments = {"-c", "sh -c 'echo $$ > \"$1\"; exec sleep 3' sh \"$1\" & wait; echo done", "sh", pid};
    r.timeoutMs = 60000;
    r.captureOutput = true;
    r.stoppable = stoppable;
    QTimer stop;
    QObject::connect(&stop, &QTimer::timeout, [&] {
      if (QFile::exists(pid)) stopWaits();
    });
    stop.start(50);
    const ProcessResult got = runProcess(r);
    EXPECT_EQ(got.stopped, stoppable);
    EXPECT_FALSE(got.timedOut);
    EXPECT_EQ(got.exitCode, stoppable ? kStopped : 0);
    EXPECT_EQ(got.standardOutput, stoppable ? "" : "done\n");
    QFile f(pid);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const qint64 sleeper = f.readAll().trimmed().toLongLong();
    for (int i = 0; i < 100 && alive(sleeper); ++i) QThread::msleep(20);
    EXPECT_FALSE(alive(sleeper)) << "the stop ends the program's children too";
  }
  // A stop outside any wait changes nothing for the next one.
  stopWaits();
  EXPECT_EQ(run("/bin/sh", {"-c", "sleep 0.2; echo later"}).standardOutput, "later\n");
}

// A copy of the program that starts a long program and then waits; the
// program notes its pid in PID.
TEST(ProcessChild, DISABLED_RunsALongProgram) {
  if (!korvan::test::isChild()) GTEST_SKIP();
  run("/bin/sh", {"-c", "echo $$ > \"$1.tmp\"; mv \"$1.tmp\" \"$1\"; exec sleep 60", "sh",
                  qEnvironmentVariable("PID")});
}

// A program never outlives the copy that started it: killed with the copy,
// it cannot go on writing files that a later run would take for its own.
TEST(Process, AProgramDiesWithTheCopyThatStartedIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pid = dir.filePath("pid");
  const qint64 copy = korvan::test::startChild("ProcessChild.DISABLED_RunsALongProgram", {"PID=" + pid});
  korvan::test::waitForFile(pid);
  QFile f(pid);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the copy did not start its program";
  const qint64 program = f.readAll().trimmed().toLongLong();
  ASSERT_GT(program, 1);
  ASSERT_TRUE(alive(program));
  ::kill(pid_t(copy), SIGKILL);
  EXPECT_EQ(korvan::test::waitChild(copy), 128 + SIGKILL);
  for (int i = 0; i < 250 && alive(program); ++i) QThread::msleep(20);
  EXPECT_FALSE(alive(program)) << "the program outlived its copy";
  if (alive(program)) ::kill(pid_t(program), SIGKILL);
}

// A test runner: records requests and answers with a fixed exit code.
struct RecordingRunner : ProcessRunner {
  QList<ProcessRequest> requests;
  ProcessResult run(const ProcessRequest& r) override {
    requests << r;
    ProcessResult res;
    res.started = true;
    res.exitCode = 7;
    return res;
  }
};

TEST(Process, AnInstalledRunnerTakesOver) {
  RecordingRunner fake;
  setProcessRunner(&fake);
  const ProcessResult r = run("/bin/true", {"a"});
  setProcessRunner(nullptr);
  EXPECT_EQ(r.exitCode, 7);
  ASSERT_EQ(fake.requests.size(), 1);
  EXPECT_EQ(fake.requests[0].arguments, QStringList{"a"});
  EXPECT_EQ(run("/bin/true", {}).exitCode, 0);
}

}  // namespace
