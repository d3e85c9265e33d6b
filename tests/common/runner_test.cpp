/*
 * Runs programs through WAITRUN and IZVRSI_BAT inside a fresh temporary directory and checks what
 * they return and leave behind. WAITRUN returns the exit code, or -1 when the program cannot
 * start. IZVRSI_BAT first writes the given lines to a record file with CRLF endings and owner-only
 * permissions, replacing any earlier file, and only then runs the program. It returns false on a
 * non-zero exit, a missing program, a record file that cannot be written, or a link planted at the
 * record path. DELAY must wait at least the given seconds and must return on zero, negative and
 * NaN.
 */
#include "common/runner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

using namespace korvan;

namespace {

class Runner : public ::testing::Test {
 protected:
  // Every path a test builds lies inside this directory, so a directory that failed to be created
  // stops the test at once.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString path(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

TEST_F(Runner, WaitrunGivesTheExitCode) {
  EXPECT_EQ(WAITRUN("/bin/sh", {"-c", "exit 0"}), 0);
  EXPECT_EQ(WAITRUN("/bin/sh", {"-c", "exit 3"}), 3);
  // A program that cannot be started gives -1 rather than any exit code.
  EXPECT_EQ(WAITRUN(path("missing"), {}), -1);
}

TEST_F(Runner, AHostileArgumentArrivesIntactAndRunsNothing) {
  // The argument holds quotes, a command substitution and a delete; if a shell parsed it, x would
  // appear in the working directory or victim would vanish.
  const QString evil = "\"$(touch x)\"; rm -rf " + path("victim");
  QFile victim(path("victim"));
  ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
  victim.close();
  const QString before = QDir::currentPath();
  // The working directory moves into the temporary one, so a stray touch x would land where the
  // check looks.
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  // test(1) succeeds only when the argument arrived byte for byte.
  const int code = WAITRUN("/usr/bin/test", {evil, "=", "\"$(touch x)\"; rm -rf " + path("victim")});
  // Restored before the checks, so the working directory is back even when an expectation fails.
  QDir::setCurrent(before);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(QFile::exists(path("x")));
  EXPECT_TRUE(QFile::exists(path("victim")));
}

TEST_F(Runner, IzvrsiBatWritesThePrivateRecordFileThenRuns) {
  const QString rec = path("CURLUJ.BAT");
  QFile old(rec);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write(QByteArray(500, 'x'));  // a longer leftover is truncated
  old.close();
  // Starting with others allowed to read proves that the 0600 checked below is set by the write
  // and not inherited.
  ASSERT_TRUE(QFile::setPermissions(rec, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ReadOther));
  // Run with test -s, the program succeeds only if the record file already exists and is
  // non-empty, which proves it is written before the run; ž checks UTF-8 encoding.
  EXPECT_TRUE(IZVRSI_BAT(rec, {"url = \"x\"", "silent", QString::fromUtf8("ž")}, "/bin/sh",
                         {"-c", "test -s \"$0\"", rec}));
  QFile f(rec);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("url = \"x\"\r\nsilent\r\n\xC5\xBE\r\n"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(rec).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // The record is written, but the exit code 3 still makes the result false.
  EXPECT_FALSE(IZVRSI_BAT(rec, {"a"}, "/bin/sh", {"-c", "exit 3"}));
  EXPECT_FALSE(IZVRSI_BAT(rec, {"a"}, path("missing"), {}));
}

// The record file is replaced, never cut in place: a reader that has the old
// one open (a curl still running) reads it whole, and nothing is left beside.
TEST_F(Runner, ARewrittenRecordFileStaysWholeForWhoeverReadsTheOldOne) {
  const QString rec = path("CURLUJ.BAT");
  ASSERT_TRUE(IZVRSI_BAT(rec, {"url = \"stari\""}, "/bin/true", {}));
  QFile reader(rec);
  ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
  ASSERT_TRUE(IZVRSI_BAT(rec, {"url = \"novi\""}, "/bin/true", {}));
  // The handle opened before the rewrite still reads the old contents whole, so the new file
  // replaced the old one rather than overwriting it in place.
  EXPECT_EQ(reader.readAll(), QByteArray("url = \"stari\"\r\n"));
  QFile now(rec);
  ASSERT_TRUE(now.open(QIODevice::ReadOnly));
  EXPECT_EQ(now.readAll(), QByteArray("url = \"novi\"\r\n"));
  // Hidden is included so that a leftover dot-file from the replacement would also be caught.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"CURLUJ.BAT"});
}

TEST_F(Runner, CurlReadsTheRecordFile) {
  // WAITRUN gives non-zero when curl is absent or broken, so the test is skipped instead of
  // failing.
  if (WAITRUN("curl", {"--version"}) != 0) GTEST_SKIP() << "curl is not installed";
  QFile in(path("in.txt"));
  ASSERT_TRUE(in.open(QIODevice::WriteOnly));
  in.write("odgovor");
  in.close();
  const QString rec = path("CURLUJ.BAT");
  EXPECT_TRUE(IZVRSI_BAT(rec,
                         {"url = \"file://" + path("in.txt") + "\"",
                          "output = \"" + path("out.txt") + "\"", "silent"},
                         "curl", {"-K", rec}, 20000));
  QFile out(path("out.txt"));
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(out.readAll(), "odgovor");
}

TEST_F(Runner, ARecordFileThatCannotBeWrittenRunsNothing) {
  const QString marker = path("ran");
  const QStringList touch = {"-c", "touch \"$0\"", marker};
  // The folder does not exist, so the record cannot be written, and the marker shows the program
  // never ran.
  EXPECT_FALSE(IZVRSI_BAT(path("nofolder/CURLUJ.BAT"), {"a"}, "/bin/sh", touch));
  EXPECT_FALSE(QFile::exists(marker));
  // A link planted at the record path is not followed.
  const QString target = path("target");
  // The link points at a file that does not exist; following it would create target.
  ASSERT_TRUE(QFile::link(target, path("link.bat")));
  EXPECT_FALSE(IZVRSI_BAT(path("link.bat"), {"a"}, "/bin/sh", touch));
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_FALSE(QFile::exists(marker));
  // Without a record file the program simply runs.
  EXPECT_TRUE(IZVRSI_BAT(QString(), {}, "/bin/sh", touch));
  EXPECT_TRUE(QFile::exists(marker));
}

TEST(Delay, WaitsAtLeastTheTimeGiven) {
  QElapsedTimer t;
  t.start();
  DELAY(0.15);
  // 0.15 seconds is 150,000,000 nanoseconds, the least time allowed.
  EXPECT_GE(t.nsecsElapsed(), 150'000'000);
  // For zero, negative and NaN only a prompt return is required; no duration is checked.
  DELAY(0);
  DELAY(-1);
  DELAY(NAN);
}

}  // namespace
