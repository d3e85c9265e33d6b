// Messages while the program runs: Qt's own and the program's go to the logs
// in the program folder, none to the terminal.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/messages.h"
#include "app/startup.h"
#include "support/child.h"
#include "support/programfolder.h"

using namespace korvan;

namespace {

// Categories as Qt's own code and the program's use them.
Q_LOGGING_CATEGORY(lcXcb, "qt.qpa.xcb")
Q_LOGGING_CATEGORY(lcText, "qt.text")
Q_LOGGING_CATEGORY(lcTables, "korvan.tables")

// What the code under test writes to the error output (file descriptor 2).
class StderrCapture {
 public:
  StderrCapture() {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const QByteArray path = QFile::encodeName(dir_.filePath("stderr"));
    FILE* f = std::fopen(path.constData(), "w");
    ::dup2(::fileno(f), 2);
    std::fclose(f);
  }
  ~StderrCapture() { restore(); }
  QByteArray text() {
    restore();
    QFile f(dir_.filePath("stderr"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }
  QTemporaryDir dir_;
  int saved_ = -1;
};

TEST(Messages, QtsNoiseAndTheProgramsOwnGoToTheirLogsNotTheTerminal) {
  test::TempProgramFolder dir;
  // A log left over the limit by earlier runs is started anew.
  ASSERT_TRUE(QDir().mkpath(dir.filePath("LOG")));
  ASSERT_TRUE(dir.write("LOG/QT.TXT", QByteArray(kQtLogLimit + 1, 'x')));
  installMessageHandler();
  StderrCapture err;
  qWarning("OpenType support missing for \"%s\", script %d", "Courier", 11);
  qCWarning(lcXcb) << "could not connect to display";
  qDebug("a debug line");
  qCInfo(lcText) << "an info line";
  qCCritical(lcTables) << "closing table KOMIT: no space left";
  EXPECT_EQ(err.text().toStdString(), "");

  const QString qt = QString::fromUtf8(dir.read("LOG/QT.TXT"));
  EXPECT_LT(qt.size(), 1000) << "started anew";
  EXPECT_TRUE(qt.contains("[default warning] OpenType support missing for \"Courier\", script 11\r\n")) << qt.toStdString();
  EXPECT_TRUE(qt.contains("[qt.qpa.xcb warning] could not connect to display\r\n")) << qt.toStdString();
  EXPECT_FALSE(qt.contains("debug line") || qt.contains("info line") || qt.contains("KOMIT")) << qt.toStdString();
  const QString own = QString::fromUtf8(dir.read("LOG/MSG.TXT"));
  EXPECT_TRUE(own.contains("[korvan.tables critical] closing table KOMIT: no space left\r\n")) << own.toStdString();
  EXPECT_FALSE(own.contains("OpenType")) << own.toStdString();
}

// Runs in a child process without the test's application object: the whole
// program in the program folder KORVAN_CHILD_DIR, its event loop ended as
// soon as it runs.
TEST(MessagesChild, DISABLED_Run) {
  const QString folder = qEnvironmentVariable("KORVAN_CHILD_DIR");
  if (folder.isEmpty() || QCoreApplication::instance()) GTEST_SKIP();
  qAddPreRoutine([] {
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
  });
  QByteArray exe = QFile::encodeName(folder + "/korvan");
  char* argv[] = {exe.data(), nullptr};
  int argc = 1;
  std::exit(RUN(argc, argv));
}

// The whole program in a child process with the environment changed, in the
// program folder given: its exit code and what it printed (stdout, stderr).
using Child = test::ChildRun;
Child runProgram(const QString& folder, const QStringList& unset, QMap<QString, QString> set = {}) {
  set.insert("KORVAN_CHILD_DIR", folder);
  set.insert("KORVAN_TEST_OWN_APP", "1");
  return test::runChildCaptured("MessagesChild.DISABLED_Run", set, unset);
}

TEST(MessagesProcess, AStartWithoutARuntimeFolderPrintsNothing) {
  QTemporaryDir dir, tmp;
  ASSERT_TRUE(dir.isValid() && tmp.isValid());
  const Child c = runProgram(dir.path(), {"XDG_RUNTIME_DIR"}, {{"TMPDIR", tmp.path()}});
  EXPECT_EQ(c.code, 0) << c.out.toStdString();
  EXPECT_EQ(c.err.toStdString(), "");
  EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).join(' ').startsWith("runtime-"))
      << "the private runtime folder";
  EXPECT_TRUE(QFile::exists(dir.path() + "/LOG/QT.TXT")) << "Qt had its say, in the log";
}

TEST(MessagesProcess, WithoutAGraphicalSessionItSaysSoAndEnds) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const Child c = runProgram(dir.path(), {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(c.code, 1);
  EXPECT_EQ(QString::fromUtf8(c.err).toStdString(),
            "Korvan radi samo u grafičkom okruženju: nije postavljen ni DISPLAY ni WAYLAND_DISPLAY.\n"
            "Pokrenite ga sa radne površine (ili preko ssh -X).\n");
  EXPECT_FALSE(QFile::exists(dir.path() + "/TMP")) << "nothing started";
}

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A display that is named but not there: no X server behind DISPLAY (also
// with the X platform asked for by name), or only a Wayland socket that does
// not exist. The program's own message and exit code 1, not Qt's abort.
TEST(MessagesProcess, ADisplayThatIsNotThereIsSaidSoAndEnds) {
  // A display number that no X server of this machine serves.
  QString dead;
  const QString sockets = QString::fromLatin1(fileBytes("/proc/net/unix"));
  for (int n = 4711; n < 4800 && dead.isEmpty(); ++n)
    if (!QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)) && !sockets.contains(QString("X11-unix/X%1").arg(n)))
      dead = QString(":%1").arg(n);
  ASSERT_FALSE(dead.isEmpty());
  // An X display over TCP that takes the connection and never answers (a
  // display that hangs): the system completes the connection, nobody reads it.
  const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(silent, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t atSize = sizeof at;
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(::listen(silent, 8), 0);
  ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&at), &atSize), 0);
  ASSERT_GT(ntohs(at.sin_port), 6000);
  const QString hanging = QString("127.0.0.1:%1").arg(ntohs(at.sin_port) - 6000);
  struct Case {
    const char* what;
    QMap<QString, QString> set;
    QStringList unset;
    QString named;
  };
  const QStringList all = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"};
  const Case cases[] = {
      {"DISPLAY alone", {{"DISPLAY", dead}}, all, "DISPLAY=" + dead},
      {"the X platform by name", {{"DISPLAY", dead}, {"QT_QPA_PLATFORM", "xcb"}}, all,
       "DISPLAY=" + dead + ", QT_QPA_PLATFORM=xcb"},
      {"a display that never answers", {{"DISPLAY", hanging}}, all, "DISPLAY=" + hanging},
      {"a Wayland socket that is not there", {{"WAYLAND_DISPLAY", "korvan-no-such-socket"}, {"XDG_SESSION_TYPE", "wayland"}},
       all, "WAYLAND_DISPLAY=korvan-no-such-socket"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList unset = c.unset;
    for (auto it = c.set.cbegin(); it != c.set.cend(); ++it) unset.removeAll(it.key());
    const Child child = runProgram(dir.path(), unset, c.set);
    ASSERT_TRUE(child.finished);
    EXPECT_FALSE(child.crashed) << "no abort";
    EXPECT_EQ(child.code, 1);
    EXPECT_EQ(QString::fromUtf8(child.err).toStdString(),
              ("Korvan radi samo u grafičkom okruženju: ekran (" + c.named + ") nije dostupan.\n"
               "Pokrenite ga sa radne površine (ili preko ssh -X). Pojedinosti su u LOG/QT.TXT.\n").toStdString());
    EXPECT_TRUE(QString::fromUtf8(fileBytes(dir.path() + "/LOG/QT.TXT")).contains("fatal"))
        << "Qt's own account, in the log";
    if (c.named == "DISPLAY=" + hanging)
      EXPECT_TRUE(QString::fromUtf8(fileBytes(dir.path() + "/LOG/QT.TXT")).contains("no answer from the display"))
          << "it waited for the display";
  }
  ::close(silent);
}

}  // namespace
