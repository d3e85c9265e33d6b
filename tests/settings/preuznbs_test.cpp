// The register lookup against local page servers: over HTTPS through the
// real curl, and over plain HTTP when curl is made absent.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "common/apppath.h"
#include "common/calllock.h"
#include "common/curl.h"
#include "platform/inputblock.h"
#include "settings/httpget.h"
#include "settings/preuznbs.h"
#include "support/callholder.h"
#include "support/peer.h"
#include "support/programfolder.h"
#include "support/qstringprint.h"
#include "ui/waitbuttons.h"

using namespace korvan;

namespace korvan {
void plug_callwait();
}

namespace {

const QByteArray kPage =
    "<html>\r\n<a href=\"#5\" class=\"formaa\">\r\n  &#262;ACAK &amp; SIN DOO &lt;U LIKVIDACIJI&gt;  \r\n</a>\r\n"
    "<td>>Mesto:</td>\r\n<td>\r\nBeograd\r\n<td>>Datum otvaranja:</td>\r\n<td>\r\n<i>\r\n"
    "Mon Jan 05 00:00:00 CET 2015\r\n</html>\r\n";
// The name as the page gives it, decoded alike by both ways of fetching it.
const QString kName = QString::fromUtf8("ĆACAK & SIN DOO <U LIKVIDACIJI>");
const QString kQuery = QStringLiteral("type=rir_results&lang=SER_CIR&konverzija=yes&pib=101234567");

class NoCurl : public CurlFinder {
 public:
  NoCurl() { setCurlFinder(this); }
  ~NoCurl() override { setCurlFinder(nullptr); }
  QString find() override { return QString(); }
};

struct Lookup {
  QString pib = QStringLiteral("101234567");
  QString name = "stari", address = "stari", place = "stari", accounts = "stari", number = "stari", error = "stari";
  bool ok = false;
  void run(bool byNumber = false) {
    ok = PREUZMI_NBS(pib, name, address, place, accounts, number, byNumber, error, true);
  }
};

// Serves the answer and expects the lookup to fail with the error, its outputs empty.
void expectFailure(test::Peer& peer, const test::PeerAnswer& answer, const QString& error) {
  peer.scriptPath("GET", test::kRegisterPath, {answer});
  Lookup l;
  l.run();
  EXPECT_FALSE(l.ok);
  EXPECT_EQ(l.error, error);
  EXPECT_EQ(l.name, QString());
  EXPECT_EQ(l.address, QString());
  EXPECT_EQ(l.place, QString());
  EXPECT_EQ(l.accounts, QString());
  EXPECT_EQ(l.number, QString());
  EXPECT_EQ(l.pib, QStringLiteral("101234567"));
}

class NbsLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.isValid());
    // The limits in force unless lowered: connect 4 s, whole call 30 s.
    EXPECT_EQ(NBS_LIMITS().connectSeconds, 4);
    EXPECT_EQ(NBS_LIMITS().totalSeconds, 30);
    NBS_SET_LIMITS({.connectSeconds = 2, .totalSeconds = 3, .stallSeconds = 3});
  }
  void TearDown() override {
    NBS_SET_LIMITS({.connectSeconds = 4, .totalSeconds = 30, .stallSeconds = 30});
    NBS_SET_HOST(QString());
  }
  bool exists(const QString& name) const { return QFileInfo::exists(app.filePath(name)); }
  test::TempProgramFolder app;
};

class NbsCurl : public NbsLookup {
 protected:
  void SetUp() override {
    NbsLookup::SetUp();
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
  }
  void serve(const test::PeerAnswer& a) { peer.scriptPath("GET", test::kRegisterPath, {a}); }
  test::Peer peer{test::registerPeerHosts()};
};

// Holds the call lock of CONFIG until STOP exists.
TEST(NbsLockHolderChild, DISABLED_Holds) {
  if (qEnvironmentVariableIsEmpty("HOLD_CONFIG")) GTEST_SKIP();
  ASSERT_TRUE(test::holdCallLockAsChild());
}

// While another copy's call holds the call files, the lookup waits in a box
// with "Prekid"; a click on it ends the wait, and the lookup says it was
// stopped (not that curl could not start). Nothing reaches the register.
TEST_F(NbsCurl, PrekidOnTheWaitForAnotherCopysCallSaysItWasStopped) {
  serve(test::PeerAnswer::html(kPage));
  test::CallLockHolder holder(QStringLiteral("NbsLockHolderChild.DISABLED_Holds"), app.filePath("CURLUJ.BAT"),
                              app.path());
  ASSERT_TRUE(holder.held());
  plug_callwait();
  installWaitDisplay();
  Lookup l;
  {
    const test::PrekidPresser presser;
    l.run();
  }
  setCallWaitView(nullptr);
  platform::setWaitDisplay(nullptr);
  EXPECT_EQ(holder.release(), 0);
  EXPECT_FALSE(l.ok);
  EXPECT_EQ(l.error, NBS_ERR_CURL() + u'\n' + CURL_STOPPED_TEXT());
  EXPECT_TRUE(peer.requests().isEmpty());
}

TEST_F(NbsCurl, APageIsFetchedByTheExactQueryReadAndItsFilesGo) {
  serve(test::PeerAnswer::html(kPage));
  Lookup l;
  l.run();
  ASSERT_TRUE(l.ok) << l.error.toStdString();
  EXPECT_EQ(l.error, QString());
  EXPECT_EQ(l.name, kName);
  EXPECT_EQ(l.place, QStringLiteral("Beograd"));
  EXPECT_EQ(l.address, QString());
  EXPECT_EQ(l.accounts, QString());
  EXPECT_EQ(l.number, QString());
  EXPECT_EQ(l.pib, QStringLiteral("101234567"));
  ASSERT_EQ(peer.requests().size(), 1);
  EXPECT_EQ(peer.requests()[0].path, QString::fromLatin1(test::kRegisterPath));
  EXPECT_EQ(peer.requests()[0].query, kQuery);
  EXPECT_FALSE(exists("CURLUJ.BAT"));
  EXPECT_FALSE(exists("odg.xml"));
  EXPECT_FALSE(exists("TMP/101234567.html"));  // not in test mode
}

TEST_F(NbsCurl, ALongPageIsReadToItsEnd) {
  QByteArray page(300000, 'x');
  page += "\r\n" + kPage;
  serve(test::PeerAnswer::html(page));
  Lookup l;
  l.run();
  ASSERT_TRUE(l.ok) << l.error.toStdString();
  EXPECT_EQ(l.name, kName);
}

TEST_F(NbsCurl, ByRegistrationNumberQueriesMatbrAndKeepsIt) {
  serve(test::PeerAnswer::html(kPage));
  Lookup l;
  l.number = QStringLiteral(" 07654321 ");
  l.run(true);
  ASSERT_TRUE(l.ok) << l.error.toStdString();
  EXPECT_EQ(l.pib, QString());
  EXPECT_EQ(l.number, QStringLiteral(" 07654321 "));
  ASSERT_EQ(peer.requests().size(), 1);
  EXPECT_EQ(peer.requests()[0].query, QStringLiteral("type=rir_results&lang=SER_CIR&konverzija=yes&matbr=07654321"));
}

TEST_F(NbsCurl, OnlyDigitsAndAPlainHostMakeARequest) {
  struct Case {
    const char* name;
    QString pib;
    QString host;
    QString error;
  };
  const QList<Case> cases = {
      {"letters", "12a45", "", NBS_ERR_CIFRE()},
      {"an option", "-k", "", NBS_ERR_CIFRE()},
      {"a query of its own", "1&matbr=2", "", NBS_ERR_CIFRE()},
      {"blanks only", "   ", "", NBS_ERR_CIFRE()},
      {"a path in the host", "101234567", "www.nbs.rs/x?", "Neispravan naziv servera NBS: 'www.nbs.rs/x?'"},
      {"a port out of range", "101234567", "www.nbs.rs:99999", "Neispravan naziv servera NBS: 'www.nbs.rs:99999'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NBS_SET_HOST(c.host);
    Lookup l;
    l.pib = c.pib;
    l.run();
    EXPECT_FALSE(l.ok);
    EXPECT_EQ(l.error, c.error);
    EXPECT_EQ(l.name, QString());
    EXPECT_EQ(l.number, QString());
  }
  EXPECT_TRUE(peer.requests().isEmpty());
  EXPECT_FALSE(exists("CURLUJ.BAT"));
  // Blanks around the digits are trimmed off.
  NBS_SET_HOST(peer.hostFor(test::registerPeerHosts()[0]));
  serve(test::PeerAnswer::html(kPage));
  Lookup l;
  l.pib = QStringLiteral(" 101234567 ");
  l.run();
  EXPECT_TRUE(l.ok) << l.error.toStdString();
  ASSERT_EQ(peer.requests().size(), 1);
  EXPECT_EQ(peer.requests()[0].query, kQuery);
}

// The reasons as the program words them (common/curlwhy.h).
const QString kTimedOut = QString::fromUtf8("Server nije odgovorio na vreme: isteklo je vreme čekanja.");
const QString kRefused = QString::fromUtf8("Veza sa serverom nije uspostavljena: nema mreže, ili server odbija vezu.");
const QString kNoName = QString::fromUtf8("Naziv servera nije pronađen: nema mreže ili DNS ne radi.");
// A name no resolver finds, refused before any query leaves the machine (a
// label longer than 63 letters), so a slow or missing name server changes nothing.
const QString kNoSuchHost = QString(64, u'x') + QStringLiteral(".invalid");

TEST_F(NbsCurl, FailuresAreCurlErrorsWithTheirReasonAndKeepBothFiles) {
  struct Case {
    const char* name;
    test::PeerAnswer answer;
    QString reason;
  };
  const QList<Case> cases = {
      {"server error", test::PeerAnswer::html("<html>Greska</html>", 500),
       QString::fromUtf8("Server je vratio grešku HTTP 500.")},
      {"not found", test::PeerAnswer::html("<html>nema</html>", 404),
       QString::fromUtf8("Server je vratio grešku HTTP 404.")},
      {"empty page", test::PeerAnswer::html(""), QStringLiteral("Server je vratio praznu stranu.")},
      {"silent server", test::PeerAnswer::silent(), kTimedOut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier page is removed before the call: it never passes for this one's.
    ASSERT_TRUE(app.write("odg.xml", kPage));
    expectFailure(peer, c.answer, NBS_ERR_CURL() + u'\n' + c.reason);
    EXPECT_TRUE(exists("CURLUJ.BAT"));
  }
  // The kept call: config lines only, mode 0600, certificates checked, HTTP errors fail.
  QFile record(app.filePath("CURLUJ.BAT"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(record.fileName()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE(record.open(QIODevice::ReadOnly));
  const QByteArray cfg = record.readAll();
  EXPECT_TRUE(cfg.contains("\r\nfail\r\n")) << cfg.constData();
  EXPECT_TRUE(cfg.contains("url = \"https://" + peer.hostFor(test::registerPeerHosts()[0]).toUtf8() +
                           "/rir_pn/pn_rir.html.jsp?" + kQuery.toUtf8() + "\""));
  EXPECT_TRUE(cfg.contains(("output = \"" + app.filePath("odg.xml") + "\"").toUtf8()));
  EXPECT_TRUE(cfg.contains("connect-timeout = 2"));
  EXPECT_TRUE(cfg.contains("max-time = 3"));
  EXPECT_FALSE(cfg.contains("insecure"));
  // No "-k" option line (a "-k" inside the temporary folder's name is no option).
  EXPECT_FALSE(cfg.startsWith("-k") || cfg.contains("\n-k"));

  // The next good lookup clears them away.
  serve(test::PeerAnswer::html(kPage));
  Lookup good;
  good.run();
  EXPECT_TRUE(good.ok);
  EXPECT_FALSE(exists("CURLUJ.BAT"));
  EXPECT_FALSE(exists("odg.xml"));
}

TEST_F(NbsCurl, AnUnknownCertificateAuthorityIsRefused) {
  peer.setTrusted(false);
  serve(test::PeerAnswer::html(kPage));
  Lookup l;
  l.run();
  EXPECT_FALSE(l.ok);
  EXPECT_EQ(l.error, NBS_ERR_CURL() + QString::fromUtf8("\nSertifikat servera nije prihvaćen: izdavalac mu nije "
                                                        "poznat, istekao je ili pripada drugom serveru."));
  EXPECT_EQ(l.name, QString());
}

// Without a network the caption names why: the name of the host not found,
// or no connection to it.
TEST_F(NbsCurl, WithoutANetworkTheReasonIsNamed) {
  struct Case {
    const char* name;
    QString host;
    QString reason;
  };
  const QList<Case> cases = {
      {"a name that does not resolve", kNoSuchHost, kNoName},
      {"nobody listening", peer.hostFor(test::registerPeerHosts()[0]), kRefused},
  };
  peer.stopServer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NBS_SET_HOST(c.host);
    Lookup l;
    l.run();
    EXPECT_FALSE(l.ok);
    EXPECT_EQ(l.error, NBS_ERR_CURL() + u'\n' + c.reason);
  }
}

// A call that cannot start names what stopped it, not an empty page: here a
// folder stands where the answer file goes.
TEST_F(NbsCurl, ACallThatCannotStartNamesWhy) {
  serve(test::PeerAnswer::html(kPage));
  const QString answer = GETAPPPATH() + "odg.xml";
  ASSERT_TRUE(QDir().mkpath(answer + "/inside"));
  Lookup l;
  l.run();
  EXPECT_FALSE(l.ok);
  EXPECT_TRUE(l.error.startsWith(NBS_ERR_CURL() + QString::fromUtf8("\nNe može se obrisati fajl ") + answer + ": "))
      << l.error.toStdString();
  QDir(answer).removeRecursively();
}

TEST_F(NbsCurl, OnlyTheWordFaultFailsAndThePageIsTheError) {
  struct Case {
    const char* name;
    QByteArray page;
    bool ok;
  };
  const QList<Case> cases = {
      {"soap fault", "<soap:Fault>x</soap:Fault>", false},
      {"lower case", "a fault here", false},
      {"Default", "<td>Default</td>\r\n<script>e.preventDefault()</script>", true},
      {"faulty is another word", "faulty", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serve(test::PeerAnswer::html(c.page));
    Lookup l;
    l.run();
    EXPECT_EQ(l.ok, c.ok);
    EXPECT_EQ(l.error, c.ok ? QString() : QString::fromUtf8(c.page));
    EXPECT_EQ(exists("odg.xml"), !c.ok);
  }
}

const QByteArray kEscaped = "<p>&lt;i&gt;x&lt;/i&gt; &amp;lt;</p>\r\n";

// In test mode the page curl fetched is kept with "&gt;" and "&lt;" written
// as ">" and "<" (nothing else decoded), while the values are read from the
// page as it came and decoded once. Whatever stands under the copy's name (an
// old copy, a FIFO, a link) never stops the lookup, and a link is not followed.
TEST_F(NbsCurl, TestModeKeepsACopyOfThePageWithGreaterAndLessWritten) {
  ASSERT_TRUE(app.write("TEST.!!!", {}));
  ASSERT_TRUE(QDir().mkpath(app.filePath("TMP")));
  const QString copy = app.filePath("TMP/101234567.html");
  const QString elsewhere = app.filePath("drugde.txt");
  const QByteArray replaced = QByteArray(kPage).replace("&gt;", ">").replace("&lt;", "<") + "<p><i>x</i> &amp;lt;</p>\r\n";
  struct Case {
    const char* name;
    std::function<bool()> plant;
    QByteArray copied;  // what the copy's name then holds
  };
  const QList<Case> cases = {
      {"nothing there", [] { return true; }, replaced},
      {"an old copy", [&] { return app.write("TMP/101234567.html", "stara"); }, replaced},
      {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(copy).constData(), 0600) == 0; }, replaced},
      {"a link", [&] { return app.write("drugde.txt", "tudje") && QFile::link(elsewhere, copy); }, "tudje"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(copy);
    ASSERT_TRUE(c.plant());
    serve(test::PeerAnswer::html(kPage + kEscaped));
    Lookup l;
    l.run();
    ASSERT_TRUE(l.ok) << l.error.toStdString();
    EXPECT_EQ(l.name, kName);
    EXPECT_EQ(app.read("TMP/101234567.html"), c.copied);
  }
  EXPECT_TRUE(QFileInfo(copy).isSymLink());
  EXPECT_EQ(app.read("drugde.txt"), "tudje");
}

class NbsPlain : public NbsLookup {
 protected:
  void SetUp() override {
    NbsLookup::SetUp();
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    // The host as aplik.ini names it.
    ASSERT_TRUE(app.write("aplik.ini", "[Config]\r\nNBS_HOST = 127.0.0.1:" + QByteArray::number(peer.port()) + "\r\n"));
  }
  void serve(const test::PeerAnswer& a) { peer.scriptPath("GET", test::kRegisterPath, {a}); }
  NoCurl noCurl;
  test::Peer peer{{}, test::PeerScheme::Http};
};

TEST_F(NbsPlain, APageIsUsedAsItCameAndTheWaitKeepsTheEventLoopRunning) {
  test::PeerAnswer a = test::PeerAnswer::html(kPage + "<p>Default fault</p>\r\n");
  a.delayMs = 800;
  serve(a);
  bool timerRan = false;
  QTimer::singleShot(100, [&] { timerRan = true; });
  Lookup l;
  l.run();
  EXPECT_TRUE(timerRan);
  ASSERT_TRUE(l.ok) << l.error.toStdString();
  EXPECT_EQ(l.name, kName) << "decoded as through curl";
  EXPECT_EQ(l.place, QStringLiteral("Beograd"));
  ASSERT_EQ(peer.requests().size(), 1);
  EXPECT_EQ(peer.requests()[0].query, kQuery);
  EXPECT_FALSE(exists("CURLUJ.BAT"));
}

// Without curl the page is kept in test mode as it came.
TEST_F(NbsPlain, TestModeKeepsThePageAsItCame) {
  ASSERT_TRUE(app.write("TEST.!!!", {}));
  serve(test::PeerAnswer::html(kPage + kEscaped));
  Lookup l;
  l.run();
  ASSERT_TRUE(l.ok) << l.error.toStdString();
  EXPECT_EQ(l.name, kName);
  EXPECT_EQ(app.read("TMP/101234567.html"), kPage + kEscaped);
}

TEST(HttpGet, AnAddressThatIsNoHttpUrlIsRefusedUnasked) {
  for (const QString& address : {QStringLiteral("http://"), QStringLiteral("https://127.0.0.1/x"),
                                  QStringLiteral("127.0.0.1/x"), QStringLiteral("http://a b/")}) {
    SCOPED_TRACE(address.toStdString());
    const HttpGetResult r = HTTP_GET(address);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("Invalid url ") + address);
  }
}

TEST_F(NbsPlain, FailuresNameTheirCause) {
  const QString prefix = QStringLiteral("ERROR - file can't be retrieved ");
  struct Case {
    const char* name;
    test::PeerAnswer answer;
    QString error;
  };
  const QList<Case> cases = {
      {"server error", test::PeerAnswer::html("<html>Greska</html>", 500),
       prefix + QString::fromUtf8("HTTP/1.1 500 Internal Server Error\nServer je vratio grešku HTTP 500.")},
      {"empty page", test::PeerAnswer::html(""),
       prefix + QStringLiteral("The remote host closed the connection\nServer je vratio praznu stranu.")},
      {"dropped unanswered", test::PeerAnswer::dropped(),
       prefix + QStringLiteral("The remote host closed the connection\nVeza je prekinuta pre kraja odgovora servera.")},
      {"silent server", test::PeerAnswer::silent(), prefix + QStringLiteral("Socket operation timed out\n") + kTimedOut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectFailure(peer, c.answer, c.error);
  }
  // Without a network: nobody listening, a name that does not resolve (the
  // plain client takes no name with an overlong label, so this one is asked
  // of the name server, which answers at once for the reserved ".invalid").
  const QString address = QStringLiteral("/rir_pn/pn_rir.html.jsp?") + kQuery;
  const QString host = NBS_HOST();
  peer.stopServer();
  for (const auto& [name, reason] : {std::pair{host, kRefused}, std::pair{QStringLiteral("nbs.invalid"), kNoName}}) {
    SCOPED_TRACE(name.toStdString());
    NBS_SET_HOST(name);
    Lookup l;
    l.run();
    EXPECT_FALSE(l.ok);
    EXPECT_EQ(l.error, QStringLiteral("Can't open URL http://") + name + address + u'\n' + reason);
  }
}

}  // namespace
