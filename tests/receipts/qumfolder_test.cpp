// The receipt exchange folder against a real FTP server on 127.0.0.1.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/apppath.h"
#include "platform/process.h"
#include "receipts/qumfolder.h"
#include "support/ftppeer.h"
#include "support/scriptedpresenter.h"

namespace korvan {
namespace {

using test::FtpPeer;

// The company number used as the folder name under qumir on the server; the refused numbers in the
// last test differ from it by a letter, a slash, a blank, a line break or by being empty.
const QString kPib = QStringLiteral("101234567");

// Returns "<missing>" rather than an empty array when the file can't be opened, so a text compared
// against a file that was never written fails visibly instead of matching an empty result.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Each test gets its own temporary program folder with a TMP subfolder, an FtpPeer on the loopback
// and an aplik.ini pointing at it; TearDown puts the earlier application path back.
class QumFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The path is saved before SET_APPPATH so TearDown can restore it; the code under test finds
    // aplik.ini and TMP/preuzeto.web through this path.
    appPath = GETAPPPATH();
    ASSERT_TRUE(app.isValid());
    SET_APPPATH(app.path());
    // Downloads are written to TMP/preuzeto.web, so the folder must exist before any test runs.
    ASSERT_TRUE(QDir().mkpath(app.path() + "/TMP"));
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    account(peer.host(), FtpPeer::password());
  }
  void TearDown() override { SET_APPPATH(appPath); }
  // Truncate makes each call replace the whole file, so a case sets a new host and password
  // without leftovers from the one before; the user is always FtpPeer's and lines end in CR LF.
  void account(const QString& host, const QString& password) {
    QFile ini(app.path() + "/aplik.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(("[Config]\r\nFTP_HOST=" + host + "\r\nFTP_KORISNIK=" + FtpPeer::user() + "\r\nFTP_LOZINKA=" +
               password + "\r\n")
                  .toUtf8());
  }
  // The URI expected in the listing's failure box: the user, the host as given to account, then
  // public_html/update/qumir/ and the company number.
  QString address(const QString& host) const { return "ftp://korvan-test@" + host + "/public_html/update/qumir/" + kPib; }
  QString downloaded() const { return app.path() + "/TMP/preuzeto.web"; }
  // Leaves a stale preuzeto.web so a test can check that a failed download removes it rather than
  // leaving the old text to be read as the new one.
  void earlierDownload() const {
    QFile f(downloaded());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("https://suf.purs.gov.rs/v/?vl=STARI");
  }
  // Checks every box the presenter showed, including the one quoting the URI, for the account
  // password.
  void noPasswordShown() const {
    for (const QString& t : boxes.texts()) EXPECT_FALSE(t.contains(FtpPeer::password())) << t.toStdString();
  }

  QString appPath;
  QTemporaryDir app;
  FtpPeer peer;
  ScriptedPresenter boxes;
};

// Folder and entries start with stale values ("stari", "ostatak") so the expectations prove the
// call replaces both rather than adding to them.
TEST_F(QumFolderTest, ListsTheCompanyFolderKeyedByName) {
  ASSERT_TRUE(peer.put("qumir/" + kPib + "/20221215-1.web", "https://suf.purs.gov.rs/v/?vl=A"));
  ASSERT_TRUE(peer.put("qumir/" + kPib + "/20221215-2.WEB", "https://suf.purs.gov.rs/v/?vl=BB"));
  ASSERT_TRUE(peer.put("qumir/" + kPib + "/beleska.txt", "x"));
  ASSERT_TRUE(peer.put("qumir/" + kPib + "/los\tnaziv.web", "z"));  // no plain name: left out
  ASSERT_TRUE(peer.put("qumir/999/tudji.web", "y"));
  QString folder = "stari";
  QumEntries entries;
  entries.insert("ostatak", {});
  ASSERT_TRUE(QUM2KOR_VRATI_FAJLOVE(kPib, folder, entries));
  EXPECT_EQ(folder, "qumir");
  // The tab-named file and the other company's file are absent; beleska.txt is kept whatever its
  // extension, and the .WEB name keeps its case.
  EXPECT_EQ(entries.keys(), QStringList({"20221215-1.web", "20221215-2.WEB", "beleska.txt"}));
  // Sizes are the byte lengths of the texts put: the two texts differ by one letter, giving 31 and
  // 32.
  EXPECT_EQ(entries.value("20221215-1.web").size, 31);
  EXPECT_EQ(entries.value("20221215-2.WEB").size, 32);
  for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
    EXPECT_EQ(it.value().name, it.key());
    // Each entry's name equals its key, and its attributes start with '-' as a plain file's
    // listing line does.
    EXPECT_TRUE(it.value().attributes.startsWith('-'));
  }
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
}

// A company with no folder is a success with no entries and no box; the folder name is still set
// to qumir.
TEST_F(QumFolderTest, ACompanyWithoutAFolderHasNoEntries) {
  ASSERT_TRUE(peer.put("qumir/999/tudji.web", "y"));
  QString folder;
  QumEntries entries;
  entries.insert("ostatak", {});
  EXPECT_TRUE(QUM2KOR_VRATI_FAJLOVE(kPib, folder, entries));
  EXPECT_EQ(folder, "qumir");
  EXPECT_TRUE(entries.isEmpty());
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
}

// The text comes back unchanged, %2B included, and is also written to TMP/preuzeto.web; a missing
// file name or a missing company folder gives an empty string with no box.
TEST_F(QumFolderTest, DownloadsTheTextAndAVanishedNameGivesNothingSilently) {
  ASSERT_TRUE(peer.put("qumir/" + kPib + "/a.web", "https://suf.purs.gov.rs/v/?vl=A1%2BB2"));
  EXPECT_EQ(QUM2KOR_PREUZMI_DATA("a.web", "qumir", kPib), "https://suf.purs.gov.rs/v/?vl=A1%2BB2");
  EXPECT_EQ(readAll(downloaded()), "https://suf.purs.gov.rs/v/?vl=A1%2BB2");
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();

  EXPECT_EQ(QUM2KOR_PREUZMI_DATA("nema.web", "qumir", kPib), QString());
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
  EXPECT_FALSE(QFile::exists(downloaded())) << "the earlier download is not left to stand for this one";
  EXPECT_EQ(QUM2KOR_PREUZMI_DATA("a.web", "qumir", "999"), QString()) << "no company folder";
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
}

// A 200000-byte file is cut mid-transfer by the peer; exactly one box appears and the earlier
// preuzeto.web written just before is gone.
TEST_F(QumFolderTest, ACutDownloadShowsTheReplyAndLeavesNoEarlierFile) {
  ASSERT_TRUE(peer.put("qumir/" + kPib + "/dug.web", QByteArray(200000, 'h')));
  peer.cut({"dug.web"});
  earlierDownload();
  EXPECT_EQ(QUM2KOR_PREUZMI_DATA("dug.web", "qumir", kPib), QString());
  ASSERT_EQ(boxes.shown.size(), 1);
  EXPECT_FALSE(boxes.texts()[0].isEmpty());
  // The network's account of the cut, not the server's last (positive) reply.
  EXPECT_FALSE(QRegularExpression("^[123][0-9][0-9]").match(boxes.texts()[0]).hasMatch())
      << boxes.texts()[0].toStdString();
  EXPECT_FALSE(QFile::exists(downloaded()));
}

// A server that deletes the file but refuses to list the login folder: the
// delete is reported done, as the DELE's reply says.
TEST_F(QumFolderTest, ADeleteIsDoneWhenTheServerRefusesToList) {
  ASSERT_TRUE(peer.put("qumir/" + kPib + "/a.web", "a"));
  peer.refuse({"LIST", "NLST", "MLSD"});
  EXPECT_TRUE(QUM2KOR_BRISI_FTP_FAJL("a.web", "qumir", kPib));
  EXPECT_FALSE(QFile::exists(peer.root() + "/qumir/" + kPib + "/a.web"));
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
  // No listing command goes out at all, so the result rests on the DELE reply alone.
  EXPECT_FALSE(peer.commands().contains("LIST")) << peer.commands().join(' ').toStdString();
}

// Deleting b.web twice: the second attempt fails with exactly one box naming the file, and the
// later listing and download show that a.web and c.web still map to their own sizes and texts.
TEST_F(QumFolderTest, DeletesOnceAndTheEntriesStillNameTheirOwnFiles) {
  ASSERT_TRUE(peer.put("qumir/" + kPib + "/a.web", "a"));
  ASSERT_TRUE(peer.put("qumir/" + kPib + "/b.web", "bb"));
  ASSERT_TRUE(peer.put("qumir/" + kPib + "/c.web", "ccc"));
  EXPECT_TRUE(QUM2KOR_BRISI_FTP_FAJL("b.web", "qumir", kPib));
  EXPECT_FALSE(QFile::exists(peer.root() + "/qumir/" + kPib + "/b.web"));
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();

  EXPECT_FALSE(QUM2KOR_BRISI_FTP_FAJL("b.web", "qumir", kPib));
  EXPECT_EQ(boxes.texts(), QStringList({QString::fromUtf8("Greška pri brisanju fajla! b.web")}));

  QString folder;
  QumEntries entries;
  ASSERT_TRUE(QUM2KOR_VRATI_FAJLOVE(kPib, folder, entries));
  EXPECT_EQ(entries.keys(), QStringList({"a.web", "c.web"}));
  EXPECT_EQ(entries.value("c.web").size, 3);
  EXPECT_EQ(QUM2KOR_PREUZMI_DATA("c.web", folder, kPib), "ccc");
}

// How each operation fails when the server cannot be used.
TEST_F(QumFolderTest, ServerFailures) {
  ASSERT_TRUE(peer.put("qumir/" + kPib + "/a.web", "a"));
  // The silent peer never sends a greeting; the mute peer logs in but gives no reply to CWD or
  // DELE.
  FtpPeer silent(FtpPeer::Mode::Silent);
  ASSERT_TRUE(silent.start()) << silent.error().toStdString();
  FtpPeer mute;
  ASSERT_TRUE(mute.start()) << mute.error().toStdString();
  ASSERT_TRUE(mute.put("qumir/" + kPib + "/a.web", "a"));
  mute.mute({"CWD", "DELE"});
  // The address uses FtpPeer::closedPort, which serves as the "closed port" case.
  const QString closed = "127.0.0.1:" + QString::number(FtpPeer::closedPort());
  struct Case {
    const char* name;
    QString host;
    QString password;
    // Each case expects three boxes: the listing's URI box at index 0, then one from the download
    // and one from the delete.
    const char* fileBox;  // the start of the download's and the delete's box; nullptr: the network error
  } cases[] = {
      {"wrong password", peer.host(), "pogresna9", "530"},
      {"closed port", closed, FtpPeer::password(), "Nije inicijalizovana konekcija"},
      {"never greets", silent.host(), FtpPeer::password(), nullptr},
      {"stops answering after the login", mute.host(), FtpPeer::password(), "FTP server ne odgovara."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    account(c.host, c.password);
    // Boxes are cleared per case so the indexes 0, 1 and 2 refer to this case's three calls.
    boxes.shown.clear();
    QString folder;
    QumEntries entries;
    EXPECT_FALSE(QUM2KOR_VRATI_FAJLOVE(kPib, folder, entries));
    EXPECT_TRUE(entries.isEmpty());
    EXPECT_EQ(boxes.texts(), QStringList({QString::fromUtf8("Nije moguće otvoriti URI ") + address(c.host)}));

    // A stale file is written before each download so the expectation after it shows a failure
    // removes it.
    earlierDownload();
    EXPECT_EQ(QUM2KOR_PREUZMI_DATA("a.web", "qumir", kPib), QString());
    EXPECT_FALSE(QFile::exists(downloaded()));
    EXPECT_FALSE(QUM2KOR_BRISI_FTP_FAJL("a.web", "qumir", kPib));
    ASSERT_EQ(boxes.shown.size(), 3);
    for (int i : {1, 2}) {
      const QString box = boxes.texts()[i];
      SCOPED_TRACE(box.toStdString());
      if (c.fileBox) {
        EXPECT_TRUE(box.startsWith(QString::fromUtf8(c.fileBox)));
      } else {
        EXPECT_FALSE(box.isEmpty());
        // For a server that never greets, the box carries the network's own error, not one of the
        // program's texts starting "Nije" or "Greška".
        EXPECT_FALSE(box.startsWith("Nije") || box.startsWith(QString::fromUtf8("Greška")));
      }
    }
    noPasswordShown();
  }
  // After all cases, a.web still exists on both servers, so no failed delete removed the file.
  EXPECT_TRUE(QFile::exists(peer.root() + "/qumir/" + kPib + "/a.web"));
  EXPECT_TRUE(QFile::exists(mute.root() + "/qumir/" + kPib + "/a.web"));
}

// Counts the programs started; starts none.
class NoRun : public platform::ProcessRunner {
 public:
  NoRun() { platform::setProcessRunner(this); }
  ~NoRun() override { platform::setProcessRunner(nullptr); }
  platform::ProcessResult run(const platform::ProcessRequest&) override {
    ++runs;
    return {};
  }
  int runs = 0;
};

// Each refused company number makes all three operations fail with a "Nije dobar URL :" box, three
// per number; spy.runs staying zero shows no program was started for any of them.
TEST_F(QumFolderTest, UnsafeTaxNumbersAndNamesAreRefusedBeforeAnythingGoesOut) {
  NoRun spy;
  for (const char* pib : {"", "10123456a", "../101", "101/102", "101 102", "101\r\nDELE x"}) {
    SCOPED_TRACE(pib);
    boxes.shown.clear();
    QString folder;
    QumEntries entries;
    EXPECT_FALSE(QUM2KOR_VRATI_FAJLOVE(QString::fromUtf8(pib), folder, entries));
    EXPECT_EQ(QUM2KOR_PREUZMI_DATA("a.web", "qumir", QString::fromUtf8(pib)), QString());
    EXPECT_FALSE(QUM2KOR_BRISI_FTP_FAJL("a.web", "qumir", QString::fromUtf8(pib)));
    ASSERT_EQ(boxes.shown.size(), 3);
    for (const QString& t : boxes.texts()) EXPECT_TRUE(t.startsWith("Nije dobar URL :")) << t.toStdString();
  }
  // Names with separators, "..", backslashes, line breaks, tabs or nothing at all are refused by
  // both the download and the delete, two boxes per name.
  for (const char* name : {"", "..", "../a.web", "x/a.web", "a\\b.web", "a.web\r\nDELE b.web", "a\tb.web"}) {
    SCOPED_TRACE(name);
    boxes.shown.clear();
    EXPECT_EQ(QUM2KOR_PREUZMI_DATA(QString::fromUtf8(name), "qumir", kPib), QString());
    EXPECT_FALSE(QUM2KOR_BRISI_FTP_FAJL(QString::fromUtf8(name), "qumir", kPib));
    ASSERT_EQ(boxes.shown.size(), 2);
    for (const QString& t : boxes.texts()) EXPECT_TRUE(t.startsWith("Nije dobar URL :")) << t.toStdString();
  }
  boxes.shown.clear();
  EXPECT_EQ(QUM2KOR_PREUZMI_DATA("a.web", "../etc", kPib), QString());
  // A host text with a blank and further words is refused as well.
  account("ftp.korvan.rs -K /etc/passwd", FtpPeer::password());
  QString folder;
  QumEntries entries;
  EXPECT_FALSE(QUM2KOR_VRATI_FAJLOVE(kPib, folder, entries));
  // The two boxes counted since the clear come from the download in the ../etc folder and the
  // listing with that host.
  EXPECT_EQ(boxes.texts().size(), 2);
  for (const QString& t : boxes.texts()) EXPECT_TRUE(t.startsWith("Nije dobar URL :")) << t.toStdString();
  EXPECT_EQ(spy.runs, 0);
}

}  // namespace
}  // namespace korvan
