// The FTP client against a real server on 127.0.0.1 (tests/support/ftppeer.h).
#include "platform/ftp.h"
#include "platform/process.h"
#include "support/ftppeer.h"
#include "support/usercurlrc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace korvan::platform;
using korvan::test::FtpPeer;

namespace {

// A file that cannot be opened reads as "<missing>", so a missing file never compares equal to an
// empty download.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Each test gets a fresh FTP server and a local folder. call() points at the server's test
// account, using the remote folder "korvan" by default and the local folder as the work folder.
class FtpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    ASSERT_TRUE(local.isValid());
  }
  FtpCall call(const QString& folder = QStringLiteral("korvan")) const {
    return FtpCall{.account = {.host = peer.host(), .user = FtpPeer::user(), .password = FtpPeer::password()},
                   .folder = folder,
                   .workFolder = local.path()};
  }
  QString localFile(const QString& name) const { return local.path() + u'/' + name; }

  FtpPeer peer;
  QTemporaryDir local;
};

TEST_F(FtpTest, DownloadWritesTheWholeFileUnderItsName) {
  // The bytes follow no short repeating pattern, so a lost, repeated or reordered block changes
  // the comparison.
  QByteArray big(300000, '\0');
  for (int i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
  ASSERT_TRUE(peer.put("korvan/korvan", big));
  ASSERT_TRUE(peer.put("korvan/prazan", ""));
  // A complete download reports login reply 230 and transfer reply 226. It leaves the file under
  // its own name with no ".part" file beside it.
  const FtpResult r = ftp().download(call(), "korvan", localFile("korvan"));
  EXPECT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_TRUE(r.connected);
  EXPECT_TRUE(r.loginReply.startsWith("230")) << r.loginReply.toStdString();
  EXPECT_TRUE(r.lastReply.startsWith("226")) << r.lastReply.toStdString();
  EXPECT_TRUE(r.error.isEmpty());
  EXPECT_EQ(readAll(localFile("korvan")), big);
  EXPECT_FALSE(QFile::exists(localFile("korvan.part")));

  // An empty remote file still produces a file, empty but present.
  const FtpResult empty = ftp().download(call(), "prazan", localFile("prazan"));
  EXPECT_TRUE(empty.ok) << empty.error.toStdString();
  EXPECT_EQ(readAll(localFile("prazan")), QByteArray());
}

// A user's own curl config changes nothing: with curl's error channel sent
// to its output, a download would take the server's replies into the file.
TEST_F(FtpTest, TheUsersCurlConfigIsNotRead) {
  // The config line sends curl's error channel to its output. If the client read that config, the
  // server replies would end up inside the file and the bytes would differ.
  const QByteArray data = "2023.01.01\r\n";
  ASSERT_TRUE(peer.put("korvan/ver.txt", data));
  const korvan::test::UserCurlrc rc("stderr = \"-\"");
  ASSERT_TRUE(rc.ok());
  const FtpResult r = ftp().download(call(), "ver.txt", localFile("ver.txt"));
  EXPECT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_TRUE(r.loginReply.startsWith("230")) << r.loginReply.toStdString();
  EXPECT_EQ(readAll(localFile("ver.txt")), data);
}

// A cut transfer and a missing remote file are both failures after a connection (connected true).
// Neither may touch the old local copy or leave a ".part" file.
TEST_F(FtpTest, ACutOrMissingTransferLeavesTheLocalFileAsItWas) {
  ASSERT_TRUE(peer.put("korvan/korvan", QByteArray(200000, 'n')));
  peer.cut({"korvan"});
  QFile old(localFile("korvan"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old copy");
  old.close();
  for (const QString& name : {QStringLiteral("korvan"), QStringLiteral("nema")}) {
    SCOPED_TRACE(name.toStdString());
    const FtpResult r = ftp().download(call(), name, localFile("korvan"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.connected);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(readAll(localFile("korvan")), "old copy");
    EXPECT_FALSE(QFile::exists(localFile("korvan.part")));
  }
}

// The mask matches regardless of case, so "*.txt" also takes "B.TXT". Names are sorted before the
// comparison, and an empty mask lists all three files. A second delete of the same file fails with
// 550. A missing folder fails after a connection.
TEST_F(FtpTest, ListsByMaskIgnoringCaseAndDeletes) {
  ASSERT_TRUE(peer.put("qumir/101/a.txt", "a"));
  ASSERT_TRUE(peer.put("qumir/101/B.TXT", "b"));
  ASSERT_TRUE(peer.put("qumir/101/c.dat", "c"));
  FtpResult r = ftp().list(call("qumir/101"), "*.txt");
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  r.names.sort();
  EXPECT_EQ(r.names, QStringList({"B.TXT", "a.txt"}));
  ASSERT_EQ(r.entries.size(), 2);
  for (const FtpEntry& e : r.entries) {
    SCOPED_TRACE(e.name.toStdString());
    EXPECT_TRUE(r.names.contains(e.name));
    EXPECT_EQ(e.size, 1);
    EXPECT_TRUE(e.attributes.startsWith('-')) << e.attributes.toStdString();
  }
  EXPECT_EQ(ftp().list(call("qumir/101"), QString()).names.size(), 3);

  EXPECT_TRUE(ftp().remove(call("qumir/101"), "a.txt").ok);
  EXPECT_FALSE(QFile::exists(peer.root() + "/qumir/101/a.txt"));
  const FtpResult again = ftp().remove(call("qumir/101"), "a.txt");
  EXPECT_FALSE(again.ok);
  EXPECT_TRUE(again.lastReply.startsWith("550")) << again.lastReply.toStdString();

  const FtpResult noFolder = ftp().list(call("qumir/999"), "*");
  EXPECT_FALSE(noFolder.ok);
  EXPECT_TRUE(noFolder.connected);
}

// A server that refuses to list the login folder: the delete is the DELE's
// reply alone, with no data connection and no listing after it.
TEST_F(FtpTest, ADeleteSendsNothingAfterTheDele) {
  ASSERT_TRUE(peer.put("qumir/101/a.txt", "a"));
  peer.refuse({"LIST", "NLST", "MLSD"});
  struct Case {
    const char* name;
    bool deleted;
    const char* reply;
  };
  for (const Case& c : {Case{"there", true, "250"}, Case{"already gone", false, "550"}}) {
    SCOPED_TRACE(c.name);
    const int before = int(peer.commands().size());
    const FtpResult r = ftp().remove(call("qumir/101"), "a.txt");
    EXPECT_EQ(r.ok, c.deleted) << r.error.toStdString();
    EXPECT_TRUE(r.connected);
    EXPECT_TRUE(r.lastReply.startsWith(c.reply)) << r.lastReply.toStdString();
    EXPECT_EQ(r.error.isEmpty(), c.deleted) << r.error.toStdString();
    EXPECT_FALSE(QFile::exists(peer.root() + "/qumir/101/a.txt"));
    const QStringList sent = peer.commands().mid(before);
    const qsizetype dele = sent.indexOf("DELE");
    ASSERT_GE(dele, 0) << sent.join(' ').toStdString();
    EXPECT_TRUE(sent.mid(dele + 1).isEmpty() || sent.mid(dele + 1) == QStringList{"QUIT"})
        << sent.join(' ').toStdString();
    for (const char* data : {"PASV", "EPSV", "LIST", "NLST", "MLSD", "RETR"})
      EXPECT_FALSE(sent.contains(data)) << data << ": " << sent.join(' ').toStdString();
  }
}

// None of the three gets as far as a connection. reached tells apart a port that took the
// connection (wrong password, a server that never greets) from a closed port. The password must
// appear neither in the error nor in the reply, and no local file may be created.
TEST_F(FtpTest, FailuresToConnect) {
  FtpCall wrong = call();
  wrong.account.password = "pogresna9";
  FtpCall closed = call();
  closed.account.host = "127.0.0.1:" + QString::number(FtpPeer::closedPort());
  FtpPeer silent(FtpPeer::Mode::Silent);
  ASSERT_TRUE(silent.start()) << silent.error().toStdString();
  FtpCall mute = call();
  mute.account.host = silent.host();
  struct Case {
    const char* name;
    FtpCall call;
    const char* reply;  // the start of the last reply
    bool reached;       // the port took the connection
  } cases[] = {{"wrong password", wrong, "530", true}, {"closed port", closed, "", false}, {"never greets", mute, "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FtpResult r = ftp().download(c.call, "ver.txt", localFile("ver.txt"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.connected);
    EXPECT_EQ(r.reached, c.reached);
    if (*c.reply) EXPECT_TRUE(r.lastReply.startsWith(c.reply)) << r.lastReply.toStdString();
    else EXPECT_TRUE(r.lastReply.isEmpty()) << r.lastReply.toStdString();
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(r.error.contains(FtpPeer::password()) || r.lastReply.contains(FtpPeer::password()));
    EXPECT_FALSE(QFile::exists(localFile("ver.txt")));
  }
}

// curl has no limit for a reply after the login: the client's own wait ends
// such a call, not the overall cap.
TEST_F(FtpTest, AServerThatStopsAnsweringAfterTheLoginEndsAtTheWaitLimit) {
  ASSERT_TRUE(peer.put("korvan/ver.txt", "2023.01.01"));
  // CWD and DELE get no answer. The download needs CWD into "korvan", and the list and the delete
  // do too. totalSeconds is set well above the client's own wait, so the expected message comes
  // from the wait. The 100 ms timer must tick more than three times across the three calls, which
  // shows events keep running.
  peer.mute({"CWD", "DELE"});
  FtpCall c = call();
  c.totalSeconds = 120;
  // Timers keep firing while the client waits: no window freezes.
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
  tick.start(100);
  const FtpResult results[] = {ftp().list(c, "*"), ftp().download(c, "ver.txt", localFile("ver.txt")),
                               ftp().remove(c, "ver.txt")};
  EXPECT_GT(ticks, 3);
  for (const FtpResult& r : results) {
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.connected);
    EXPECT_EQ(r.error.toStdString(), "FTP server ne odgovara.") << "not the overall cap";
  }
  EXPECT_FALSE(QFile::exists(localFile("ver.txt")));
  EXPECT_TRUE(QFile::exists(peer.root() + "/korvan/ver.txt"));
}

// Sees every program the client starts, and the config file while it exists.
class Spy : public ProcessRunner {
 public:
  Spy() { setProcessRunner(this); }
  ~Spy() override { setProcessRunner(nullptr); }
  ProcessResult run(const ProcessRequest& r) override {
    args << r.arguments;
    if (r.arguments.size() == 3) {
      configPath = r.arguments[2];
      config = readAll(configPath);
      permissions = QFileInfo(configPath).permissions();
    }
    setProcessRunner(nullptr);
    ProcessResult result = runProcess(r);
    setProcessRunner(this);
    return result;
  }
  QList<QStringList> args;
  QString configPath;
  QByteArray config;
  QFileDevice::Permissions permissions;
};

// The quote and backslash in the password come out escaped in the config line as \" and \\.
// Nothing of the password appears on the command line, only the owner may read the file, it is
// gone after the call, and exactly one process ran.
TEST_F(FtpTest, ThePasswordGoesOnlyIntoAPrivateConfigFile) {
  ASSERT_TRUE(peer.put("korvan/ver.txt", "2023.01.01"));
  FtpCall c = call();
  c.account.password = "ta\"jna\\1";
  Spy spy;
  ftp().download(c, "ver.txt", localFile("ver.txt"));
  ASSERT_EQ(spy.args.size(), 1);
  EXPECT_EQ(spy.args[0].mid(0, 2), QStringList({"-q", "-K"}));
  EXPECT_FALSE(spy.args[0].join(' ').contains("jna"));
  EXPECT_TRUE(spy.config.contains("user = \"korvan-test:ta\\\"jna\\\\1\"")) << spy.config.toStdString();
  EXPECT_TRUE(spy.permissions & QFileDevice::ReadOwner);
  EXPECT_FALSE(spy.permissions & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                  QFileDevice::WriteOther))
      << "mode 0600";
  EXPECT_FALSE(QFile::exists(spy.configPath)) << "removed after the call";
}

// Each request fails before any process starts, which the empty spy.args checks. The bad inputs
// are: a path step or slash in the remote name, an empty name, a CRLF in the name, a ".." folder,
// a host with a space and an option, a ':' in the user (which splits user from password in the
// config line), and a newline in the password (which would end the quoted config line).
TEST_F(FtpTest, UnsafeNamesAreRefusedBeforeAnythingRuns) {
  Spy spy;
  FtpCall badHost = call();
  badHost.account.host = "host -K /etc/passwd";
  FtpCall badFolder = call("../etc");
  FtpCall badUser = call();
  badUser.account.user = "a:b";
  FtpCall badPassword = call();
  badPassword.account.password = "a\nurl = \"file:///etc/passwd\"";
  const FtpResult results[] = {
      ftp().download(call(), "../korvan", localFile("x")), ftp().download(call(), "a/b", localFile("x")),
      ftp().download(call(), "", localFile("x")),          ftp().remove(call(), "a\r\nDELE b"),
      ftp().list(badFolder, "*"),                           ftp().list(badHost, "*"),
      ftp().list(badUser, "*"),                             ftp().list(badPassword, "*"),
  };
  for (const FtpResult& r : results) {
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
  }
  EXPECT_TRUE(spy.args.isEmpty());
}

TEST(FtpNames, PlainNamesAndHosts) {
  // "..a" is a plain name, but "." and ".." are not, and slashes, backslashes and control
  // characters are refused.
  for (const char* good : {"korvan", "ver.txt", "a b.txt", "Račun 1.pdf", "..a"}) EXPECT_TRUE(ftpPlainName(good)) << good;
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "a\nb", "a\tb"}) EXPECT_FALSE(ftpPlainName(bad)) << bad;
  for (const char* good : {"ftp.example.rs", "127.0.0.1:2121", "a", "a-b.c:21"}) EXPECT_TRUE(ftpPlainHost(good)) << good;
  // A port must be present when a colon is given and must lie in 1–65535. User info, slashes,
  // spaces and a leading dash or dot are refused.
  for (const char* bad : {"", "a b", "-K", "host:0", "host:65536", "host:", "user@host", "a/b", ".a"})
    EXPECT_FALSE(ftpPlainHost(bad)) << bad;
}

// A name may contain spaces, a link's name ends before " -> ", and padded days are collapsed ("Jan
// 5" becomes "Jan 5"). Older files have a year in the time field. "total" lines, DOS-style lines
// and empty lines give no entry.
TEST(FtpNames, UnixListingLines) {
  struct Case {
    const char* line;
    const char* name;  // nullptr: no listing line
    qint64 size;
    const char* date;
    const char* time;
  } cases[] = {
      {"-rw-r--r--   1 korvan   korvan        42 Dec 11 15:22 101 racun.web", "101 racun.web", 42, "Dec 11", "15:22"},
      {"-rw-r--r-- 1 owner group 1234 Jan  5  2021 stari.web", "stari.web", 1234, "Jan 5", "2021"},
      {"drwxr-xr-x   2 o g 4096 Mar 01 09:00 arhiva", "arhiva", 4096, "Mar 01", "09:00"},
      {"lrwxrwxrwx   1 o g 7 Mar 01 09:00 veza.web -> a.web", "veza.web", 7, "Mar 01", "09:00"},
      {"total 12", nullptr, 0, "", ""},
      {"12-11-26  03:22PM                 42 racun.web", nullptr, 0, "", ""},
      {"", nullptr, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<FtpEntry> e = ftpListLine(QString::fromUtf8(c.line));
    ASSERT_EQ(e.has_value(), c.name != nullptr);
    if (!e) continue;
    EXPECT_EQ(e->name, QString::fromUtf8(c.name));
    EXPECT_EQ(e->size, c.size);
    EXPECT_EQ(e->date, c.date);
    EXPECT_EQ(e->time, c.time);
  }
}

}  // namespace
