// The page request through the real curl against a local HTTPS page server.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/apppath.h"
#include "common/dates.h"
#include "common/presenter.h"
#include "receipts/libqum2kor.h"
#include "support/cursorwatch.h"
#include "support/peer.h"
#include "support/scriptedpresenter.h"

namespace korvan {
namespace {

// The peer answers for this host name, so links to it reach the local server.
const QString kHost = QStringLiteral("suf.purs.gov.rs");

// A missing fixture yields an empty body rather than an exception, so it shows up as a failed
// parse.
QByteArray fixture(const char* name) {
  QFile f(QStringLiteral(KORVAN_SOURCE_DIR "/tests/receipts/data/") + name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class QumFetchTest : public ::testing::Test {
 protected:
  // The app path points at the temporary directory, so the TMP files the fetch writes land there
  // and can be checked. Short limits are set for the test, and TearDown puts back {10, 30}.
  void SetUp() override {
    SET_APPPATH(app.path());
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    QUM2KOR_SET_LIMITS({2, 4});
  }
  void TearDown() override { QUM2KOR_SET_LIMITS({10, 30}); }
  // Every out-parameter is passed, with quiet on, so no wait cursor is expected.
  bool fetch(const QString& link) {
    return QUM2KOR_DEKODIRAJ(link, QString(20, u'='), QString(20, u'-'), id, jbkjs, date, total, items, &line1,
                             &line2, &number, true, &taxDj, &taxE, &taxG, &taxA);
  }
  // The page's address on the peer.
  QString site(const QString& pathAndQuery) const {
    return QStringLiteral("https://") + peer.hostFor(kHost) + pathAndQuery;
  }
  void serve(const QByteArray& body) {
    test::PeerAnswer a;
    a.body = body;
    a.type = QStringLiteral("text/html; charset=utf-8");
    // Every GET under /v/ gets this body as UTF-8 HTML until it is scripted again.
    peer.scriptPath("GET", "/v/", {a});
  }
  QTemporaryDir app;
  test::Peer peer{{kHost}};
  ScriptedPresenter boxes;
  QString id, jbkjs, line1, line2, number;
  QDate date;
  // The −1 starting values make a total or tax left unset show as a failure.
  double total = -1, taxDj = -1, taxE = -1, taxG = -1, taxA = -1;
  QList<ReceiptItem> items;
};

TEST_F(QumFetchTest, EveryValueOfACrLfHtmlJournal) {
  serve(fixture("racun_crlf.html"));
  ASSERT_TRUE(fetch(site("/v/?vl=A1%2BB2")));
  EXPECT_TRUE(boxes.shown.isEmpty());
  EXPECT_EQ(id, QStringLiteral("123456789"));
  EXPECT_EQ(jbkjs, QString());
  EXPECT_EQ(date, QDate(2022, 12, 15));
  EXPECT_DOUBLE_EQ(total, 400);
  const QList<ReceiptItem> expected = {{QString::fromUtf8("Хлеб бели"), QString::fromUtf8("КОМ"), 20, 2, 120, 240},
                                       {QString::fromUtf8("Сок одјабуке 1Л"), QString::fromUtf8("ком"), 10, 1, 110, 110},
                                       {QString::fromUtf8("Со & бибер"), QStringLiteral("kg"), 0, 0.5, 100, 50}};
  EXPECT_EQ(items, expected);
  EXPECT_EQ(line1, QStringLiteral("101234567"));
  EXPECT_EQ(line2, QString::fromUtf8("Продавница & Син"));
  EXPECT_EQ(number, QStringLiteral("1234"));
  EXPECT_DOUBLE_EQ(taxDj, 40);
  EXPECT_DOUBLE_EQ(taxE, 10);
  EXPECT_DOUBLE_EQ(taxG, 0);
  EXPECT_DOUBLE_EQ(taxA, 0);
  // "%2B" reaches the server as written, only as curl's url value.
  ASSERT_EQ(peer.requests().size(), 1);
  EXPECT_EQ(peer.requests()[0].query, QStringLiteral("vl=A1%2BB2"));
  EXPECT_EQ(peer.requests()[0].header("accept"), QStringLiteral("*/*"));
  // The curl config written for the request must carry the URL quoted and unchanged, and no option
  // to skip certificate checks.
  QFile record(app.path() + QStringLiteral("/TMP/CURLUJ.BAT"));
  ASSERT_TRUE(record.open(QIODevice::ReadOnly));
  const QByteArray cfg = record.readAll();
  EXPECT_TRUE(cfg.contains(("url = \"" + site("/v/?vl=A1%2BB2") + "\"").toUtf8())) << cfg.toStdString();
  EXPECT_FALSE(cfg.contains("insecure"));
}

TEST_F(QumFetchTest, LfOnlyPageIsReadLineByLine) {
  serve(fixture("racun_lf.txt"));
  ASSERT_TRUE(fetch(site("/v/?vl=1")));
  EXPECT_EQ(id, QStringLiteral("123456789"));
  EXPECT_EQ(jbkjs, QStringLiteral("12345"));
  EXPECT_EQ(date, QDate(2023, 1, 3));
  EXPECT_DOUBLE_EQ(total, 799.97);
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[1].name, QString::fromUtf8("Кафа "));
  EXPECT_DOUBLE_EQ(items[1].rate, 0);
  EXPECT_EQ(line2, QString::fromUtf8("ТР Пример"));
  EXPECT_EQ(number, QStringLiteral("77"));
  // The line-by-line path keeps trailing blanks in names, as "Кафа " shows.
  EXPECT_DOUBLE_EQ(taxE, 27.27);
}

// While curl runs the event loop turns (a timer sees the request arrive)
// under the wait cursor, unless the call is quiet.
TEST_F(QumFetchTest, TheWaitCursorShowsWhileThePageIsFetchedUnlessQuiet) {
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "quiet" : "not quiet");
    // The slow answer keeps curl running long enough for the cursor to be sampled at the first
    // request.
    peer.scriptPath("GET", "/v/", {test::PeerAnswer::slow(500, fixture("racun_lf.txt"))});
    const test::CursorAtFirstRequest cursor(peer);
    ASSERT_TRUE(QUM2KOR_DEKODIRAJ(site("/v/?vl=1"), QString(20, u'='),
                                  QString(20, u'-'), id, jbkjs, date, total, items, nullptr, nullptr, nullptr, quiet));
    EXPECT_EQ(cursor.shape(), quiet ? -2 : int(Qt::WaitCursor));
    // Either way no override cursor is left behind.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(items.size(), 2);
  }
}

TEST_F(QumFetchTest, ShellTextInALinkRunsNothing) {
  serve("x");
  const QStringList links = {QStringLiteral("https://suf.purs.gov.rs/v/?vl=\"; touch X; \""),
                             site("/v/?vl=$(touch X)"),
                             site("/v/?vl=a&b=$(touch%20X)")};
  for (const QString& l : links) fetch(l);
  // Neither the app directory nor the working directory gains the file the link text names.
  EXPECT_FALSE(QFile::exists(app.path() + QStringLiteral("/X")));
  EXPECT_FALSE(QFile::exists(QDir::currentPath() + QStringLiteral("/X")));
  // The two with blanks are refused unfetched; the third goes out as it is.
  EXPECT_EQ(boxes.count(BoxKind::Warning), 2);
  ASSERT_EQ(peer.requests().size(), 1);
  EXPECT_EQ(peer.requests()[0].query, QStringLiteral("vl=a&b=$(touch%20X)"));
}

TEST_F(QumFetchTest, BadLinksAreRefusedWithoutARequest) {
  // Empty, wrong scheme, no scheme, an embedded newline and a tab each give the link message and
  // no request.
  for (const QString& l : {QString(), QStringLiteral("ftp://suf.purs.gov.rs/v"), QStringLiteral("suf.purs.gov.rs/v/?vl=1"),
                           QStringLiteral("https://suf.purs.gov.rs/v/?vl=1\nhttps://x/"),
                           QStringLiteral("https://suf.purs.gov.rs/v/?vl=1\t2")}) {
    SCOPED_TRACE(l.toStdString());
    boxes.shown.clear();
    EXPECT_FALSE(fetch(l));
    EXPECT_EQ(boxes.texts(), QStringList{QUM2KOR_ERR_LINK(l)});
    // A refused link still resets the date to today.
    EXPECT_EQ(date, TODAY());
  }
  EXPECT_TRUE(peer.requests().isEmpty());
  // Surrounding blanks and a trailing newline are trimmed, and the link is accepted.
  EXPECT_TRUE(fetch("  " + site("/v/?vl=1") + " \n"));
}

// A first good fetch fills the outputs, so the failing one must visibly clear them and remove the
// saved answer file.
TEST_F(QumFetchTest, SilentServerAndUnknownCaEndInTheCurlMessageAndLeaveNoOldPage) {
  serve(fixture("racun_crlf.html"));
  ASSERT_TRUE(fetch(site("/v/?vl=1")));
  peer.scriptPath("GET", "/v/", {test::PeerAnswer::silent()});
  EXPECT_FALSE(fetch(site("/v/?vl=1")));
  EXPECT_EQ(boxes.texts(), QStringList{CURL_ERR()});
  EXPECT_TRUE(items.isEmpty());
  EXPECT_TRUE(id.isEmpty());
  EXPECT_FALSE(QFile::exists(app.path() + QStringLiteral("/TMP/odg_get.dat")));

  serve(fixture("racun_crlf.html"));
  // An untrusted certificate ends in the same curl message as a silent server.
  peer.setTrusted(false);
  boxes.shown.clear();
  EXPECT_FALSE(fetch(site("/v/?vl=1")));
  EXPECT_EQ(boxes.texts(), QStringList{CURL_ERR()});
}

}  // namespace
}  // namespace korvan
