// The shell layer: what reaches the desktop opener and started programs, and
// the recorder that tests install.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

#include "platform/shell.h"
#include "support/fakeopener.h"
#include "support/recordingshell.h"

namespace korvan::platform {
namespace {

// A stand-in "xdg-open" first on PATH that writes its arguments, one a line.
using FakeOpener = korvan::test::FakeOpener;

// The name carries a semicolon, $( ) and backticks. It must reach the opener as one line, and no
// shell may run it: no "pwned" appears in the current folder or in `dir`.
TEST_F(FakeOpener, DocumentPathReachesTheOpenerIntactAsOneArgument) {
  const QString name = dir.filePath(QString::fromUtf8("Račun 1;$(touch pwned) `id`.pdf"));
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_TRUE(shell().openDocument(name));
  EXPECT_EQ(waitForLines(out), QStringList{name});
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("pwned"))));
}

// A document named "--help", given relative to the current folder, must arrive as an absolute path
// so the opener cannot take it as an option.
TEST_F(FakeOpener, RelativeDocumentGoesAsAbsolutePathSoItIsNeverAnOption) {
  const QString saved = QDir::currentPath();
  QDir::setCurrent(dir.path());
  QFile f(dir.filePath(QStringLiteral("--help")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_TRUE(shell().openDocument(QStringLiteral("--help")));
  // The folder is restored before waiting, so later tests do not run in `dir`.
  QDir::setCurrent(saved);
  EXPECT_EQ(waitForLines(out), QStringList{dir.filePath(QStringLiteral("--help"))});
}

// A missing file gives NoSuchPath. An empty path, javascript: and ftp: links, and a file link to a
// missing path are all refused.
TEST_F(FakeOpener, WebLinksOpenOtherSchemesAndMissingFilesDoNot) {
  EXPECT_EQ(shell().openDocument(dir.filePath(QStringLiteral("nema.pdf"))).outcome, OpenResult::NoSuchPath);
  EXPECT_FALSE(shell().openDocument(QString()));
  EXPECT_FALSE(shell().openUrl(QUrl(QStringLiteral("javascript:alert(1)"))));
  EXPECT_FALSE(shell().openUrl(QUrl(QStringLiteral("ftp://host/x"))));
  EXPECT_FALSE(shell().openUrl(QUrl::fromLocalFile(dir.filePath(QStringLiteral("nema")))));
  // Gives any wrongly started opener time to write, so a missing output file shows that none ran.
  QTest::qWait(100);
  EXPECT_FALSE(QFileInfo::exists(out));
  EXPECT_TRUE(shell().openUrl(QUrl(QStringLiteral("https://example.com/a b?x=1&y=2"))));
  // The space reaches the opener percent-encoded, and the query keeps its & separators.
  EXPECT_EQ(waitForLines(out), QStringList{QStringLiteral("https://example.com/a%20b?x=1&y=2")});
}

// setOpenerVerdictMs returns the previous value, which is restored at the end. A script killed by
// its own signal counts as OpenerFailed with exit code 0. An empty script leaves no opener on PATH
// and gives NoOpener.
TEST_F(FakeOpener, TheOpenersAnswerIsTheResult) {
  const QString doc = dir.filePath(QStringLiteral("racun.pdf"));
  QFile f(doc);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // Long enough for any answer, even on a loaded machine.
  const int verdictBefore = setOpenerVerdictMs(60000);
  const struct {
    const char* name;
    QString script;  // empty: no opener on PATH
    OpenResult::Outcome outcome;
    int exitCode;
  } cases[] = {
      {"opened", QStringLiteral("#!/bin/sh\nexit 0\n"), OpenResult::Opened, 0},
      {"no program for the kind", QStringLiteral("#!/bin/sh\necho nema >&2\nexit 3\n"), OpenResult::OpenerFailed, 3},
      {"killed", QStringLiteral("#!/bin/sh\nkill -9 $$\n"), OpenResult::OpenerFailed, 0},
      {"no opener", QString(), OpenResult::NoOpener, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    opener(c.script);
    const OpenResult r = shell().openDocument(doc);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.exitCode, c.exitCode);
    // An OpenResult converts to true only when it is Opened.
    EXPECT_EQ(static_cast<bool>(r), c.outcome == OpenResult::Opened);
    // openUrl reports the same outcome as openDocument for the same opener.
    EXPECT_EQ(shell().openUrl(QUrl(QStringLiteral("https://example.com/"))).outcome, c.outcome);
  }
  setOpenerVerdictMs(verdictBefore);
}

// The generic opener waits for the program it started: one still running
// after the wait has taken the document.
TEST_F(FakeOpener, AnOpenerStillRunningHasOpenedIt) {
  // The opener writes its pid and keeps running. With a 300 ms verdict it is still alive when the
  // wait ends, and that counts as opened. `dir.path()` is a folder, so a folder is accepted as a
  // document.
  const QString pidFile = dir.filePath(QStringLiteral("pid"));
  writeScript(QStringLiteral("xdg-open"),
              QStringLiteral("#!/bin/sh\necho $$ > '") + pidFile + QStringLiteral("'\nexec sleep 60\n"));
  const int verdictBefore = setOpenerVerdictMs(300);
  EXPECT_TRUE(shell().openDocument(dir.path()));
  setOpenerVerdictMs(verdictBefore);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(pidFile).size() > 0; }, 10000));
  QFile pid(pidFile);
  ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
  const qint64 id = pid.readAll().trimmed().toLongLong();
  ASSERT_GT(id, 1);
  // Signal 0 only checks that the process exists; it is then killed so it does not outlive the
  // test.
  EXPECT_EQ(::kill(static_cast<pid_t>(id), 0), 0) << "left running";
  ::kill(static_cast<pid_t>(id), SIGKILL);
}

TEST_F(FakeOpener, FileLinkOpensTheFolder) {
  // A file link to an existing folder reaches the opener as the plain local path.
  EXPECT_TRUE(shell().openUrl(QUrl::fromLocalFile(dir.path())));
  EXPECT_EQ(waitForLines(out), QStringList{dir.path()});
}

TEST_F(FakeOpener, ProgramGetsItsArgumentsAndFolder) {
  const QString prog = dir.filePath(QStringLiteral("prog"));
  const QString progOut = dir.filePath(QStringLiteral("prog.txt"));
  // The script writes its working folder, then each argument on its own line, so the expected
  // output is the "rad" path followed by the arguments, unchanged and unexpanded.
  writeScript(QStringLiteral("prog"), QStringLiteral("#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '") +
                                          progOut + QStringLiteral("'\n"));
  QDir(dir.path()).mkdir(QStringLiteral("rad"));
  const QStringList args = {QStringLiteral("a b"), QStringLiteral(";$(touch pwned)"), QString::fromUtf8("č")};
  EXPECT_TRUE(shell().startProgram(prog, args, dir.filePath(QStringLiteral("rad"))));
  EXPECT_EQ(waitForLines(progOut), QStringList{dir.filePath(QStringLiteral("rad"))} + args);
  // A program that does not exist gives false.
  EXPECT_FALSE(shell().startProgram(dir.filePath(QStringLiteral("nema")), {}));
}

// Constructing a RecordingShell makes it shell(), and destroying it reinstates whichever was
// installed before, so nesting unwinds in order. `result = false` makes its calls fail. The
// refused mailto link is still recorded, which is why outer has three calls.
TEST(RecordingShell, RecordsInstallsItselfAndPutsThePreviousBack) {
  Shell* real = &shell();
  {
    RecordingShell outer;
    EXPECT_EQ(&shell(), &outer);
    {
      RecordingShell inner;
      inner.result = false;
      EXPECT_FALSE(shell().openDocument(QStringLiteral("/x")));
      EXPECT_EQ(inner.calls.size(), 1);
    }
    EXPECT_EQ(&shell(), &outer);
    EXPECT_TRUE(shell().openUrl(QUrl(QStringLiteral("https://a/b"))));
    EXPECT_FALSE(shell().openUrl(QUrl(QStringLiteral("mailto:a@b"))));
    EXPECT_TRUE(shell().startProgram(QStringLiteral("update"), {QStringLiteral("-x")}, QStringLiteral("/tmp")));
    ASSERT_EQ(outer.calls.size(), 3);
    EXPECT_EQ(outer.calls[0].op, QStringLiteral("url"));
    EXPECT_EQ(outer.calls[0].target, QStringLiteral("https://a/b"));
    EXPECT_EQ(outer.calls[2].op, QStringLiteral("program"));
    EXPECT_EQ(outer.calls[2].args, QStringList{QStringLiteral("-x")});
    EXPECT_EQ(outer.calls[2].folder, QStringLiteral("/tmp"));
  }
  EXPECT_EQ(&shell(), real);
}

}  // namespace
}  // namespace korvan::platform
