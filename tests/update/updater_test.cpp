// The updater program on temporary folders: the old "program" and the new
// one are scripts that note their start in a marker file.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "update/check.h"

using namespace korvan;

namespace {

// Built at compile time from KORVAN_BINARY_DIR; SetUp asserts that the file exists and then runs
// only a copy of it.
const QString kUpdater = KORVAN_BINARY_DIR "/tools/updater/update";

// A file that cannot be opened reads as "<missing>", so a comparison with the expected bytes fails
// visibly and never matches an empty array by chance.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// True only when the file opened, every byte was written and chmod succeeded; the mode is set
// after close, so a mode of 0644 or 0750 is exactly what the updater finds.
bool write(const QString& path, const QByteArray& bytes, mode_t mode) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) return false;
  f.close();
  return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// The marker's text once a started script wrote it (empty after 10 s).
QByteArray waitForMarker(const QString& path) {
  // Polls every 50 ms for up to 10 s. Each script appends one whole line, so a text ending in a
  // newline means the write is complete and a half-written marker is never returned.
  QDeadlineTimer deadline(10000);
  while (!deadline.hasExpired()) {
    const QByteArray text = readAll(path);
    if (text.endsWith('\n')) return text;
    QThread::msleep(50);
  }
  return QByteArray();
}

class Updater : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QFile::exists(kUpdater));
    // Another file system where the machine has one, else just another folder.
    other = std::make_unique<QTemporaryDir>("/dev/shm/korvan-upd-XXXXXX");
    if (!other->isValid()) other = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir.isValid() && other->isValid());
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    prog = dir.path() + "/prog";
    marks = dir.path() + "/marks";
    upd = prog + "/UPDFTP";
    ASSERT_TRUE(QDir().mkpath(upd) && QDir().mkpath(marks) && QDir().mkpath(dir.path() + "/bin"));
    // The updater runs from a copy here, which another user can reach
    // wherever the checkout lies (a home folder of mode 0700, say).
    updater = dir.path() + "/bin/update";
    ASSERT_TRUE(QFile::copy(kUpdater, updater));
    ::chmod(QFile::encodeName(dir.path() + "/bin").constData(), 0755);
    ASSERT_EQ(::chmod(QFile::encodeName(updater).constData(), 0755), 0);
    ::chmod(QFile::encodeName(marks).constData(), 0777);
    ::chmod(QFile::encodeName(upd).constData(), 0777);
    // Each script appends its own word to marks/started, so the marker tells which program the
    // updater started; marks is 0777 so the script can write there even when it runs as another
    // user.
    oldBytes = "#!/bin/sh\necho old >> '" + marks.toUtf8() + "/started'\n";
    newBytes = "#!/bin/sh\necho new >> '" + marks.toUtf8() + "/started'\n";
    ASSERT_TRUE(write(prog + "/korvan", oldBytes, 0755));
  }
  // The new program gets mode 0644, with no run bits, and the check file gets one CRLF-ended line
  // of "korvan" and the given CRC.
  void waiting(const QString& folder, const QByteArray& crc) {
    ASSERT_TRUE(write(folder + "/korvan", newBytes, 0644));
    ASSERT_TRUE(write(folder + "/korvan.sfv", "korvan " + crc + "\r\n", 0644));
  }
  // Passes the fresh file and the installed program's path. A nonzero as drops the child to that
  // group and then that user; setgid comes first because after setuid it may no longer be allowed.
  // A crash returns -1, otherwise the exit code.
  int run(const QString& fresh, uid_t as = 0) {
    QProcess p;
    if (as) p.setChildProcessModifier([as] { (void)::setgid(as); (void)::setuid(as); });
    p.start(updater, {fresh, prog + "/korvan"});
    EXPECT_TRUE(p.waitForFinished(30000));
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
  // Splitting on CRLF with empty parts skipped means a trailing CRLF adds no empty line, so one
  // logged entry counts as exactly 1.
  QStringList logLines() const {
    return QString::fromUtf8(readAll(upd + "/update.log")).split("\r\n", Qt::SkipEmptyParts);
  }

  QTemporaryDir dir;
  std::unique_ptr<QTemporaryDir> other;
  QString prog, marks, upd, updater;
  QByteArray oldBytes, newBytes;
};

// Runs the same expectations for a fresh file inside the program's UPDFTP folder and for one in
// the other folder, which may lie on another file system.
TEST_F(Updater, ReplacesTheProgramAndStartsTheNewOne) {
  for (const QString& folder : {upd, other->path()}) {
    SCOPED_TRACE(folder.toStdString());
    // Rewritten with 0750 on each pass; afterwards 0750 with every run bit added gives 0751, the
    // value checked below.
    ASSERT_TRUE(write(prog + "/korvan", oldBytes, 0750));
    // Removed first, so waitForMarker sees only the line this pass's start writes.
    QFile::remove(marks + "/started");
    waiting(folder, CRC32_HEX(newBytes).toLatin1());
    EXPECT_EQ(run(folder + "/korvan"), 0);
    EXPECT_EQ(readAll(prog + "/korvan"), newBytes);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(prog + "/korvan").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0751u) << "the old permissions with every run bit";
    EXPECT_FALSE(QFile::exists(folder + "/korvan"));
    EXPECT_EQ(waitForMarker(marks + "/started"), "new\n");
    EXPECT_TRUE(QDir(prog).entryList(QDir::Files | QDir::Hidden).contains("korvan"));
    EXPECT_EQ(QDir(prog).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";
  }
}

TEST_F(Updater, ABadCopyLeavesTheOldProgramAndStartsIt) {
  const struct {
    const char* name;
    QByteArray sfv;  // empty: no check file
  } cases[] = {{"bad CRC", "korvan 00000000\r\n"}, {"no line", "update 00000000\r\n"}, {"no check file", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(marks + "/started");
    QFile::remove(upd + "/update.log");
    // Writes a check file with "x" as its CRC, which each case then overwrites or removes.
    waiting(upd, "x");
    if (c.sfv.isEmpty()) QFile::remove(upd + "/korvan.sfv");
    else ASSERT_TRUE(write(upd + "/korvan.sfv", c.sfv, 0644));
    EXPECT_EQ(run(upd + "/korvan"), 1);
    EXPECT_EQ(readAll(prog + "/korvan"), oldBytes);
    EXPECT_EQ(logLines().size(), 1);
    EXPECT_EQ(waitForMarker(marks + "/started"), "old\n");
  }
}

TEST_F(Updater, AnUnreplaceableProgramIsLeftAndStarted) {
  waiting(upd, CRC32_HEX(newBytes).toLatin1());
  // Root may write anywhere: the updater then runs as an ordinary user.
  const uid_t as = ::geteuid() == 0 ? 65534 : 0;
  if (as) {
    // The fresh file is given to that user so that only the program folder's mode stands in the
    // way.
    ASSERT_EQ(::chown(QFile::encodeName(upd + "/korvan").constData(), as, as), 0);
  }
  // With 0555 no ordinary user can create or rename entries in prog; the mode is restored right
  // after the run, before any assertion can end the test, so the temporary folder can still be
  // removed.
  ASSERT_EQ(::chmod(QFile::encodeName(prog).constData(), 0555), 0);
  const int code = run(upd + "/korvan", as);
  ::chmod(QFile::encodeName(prog).constData(), 0755);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(readAll(prog + "/korvan"), oldBytes);
  ASSERT_EQ(logLines().size(), 1);
  EXPECT_TRUE(logLines()[0].contains("korvan")) << logLines()[0].toStdString();
  EXPECT_EQ(waitForMarker(marks + "/started"), "old\n");
}

}  // namespace
