// The curl runner against a local HTTPS server: a stalled transfer ends by
// its own watch long before the overall limit, counted from its last byte;
// what a failed run means.
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sys/stat.h>

#include "common/apppath.h"
#include "common/curl.h"
#include "common/curlwhy.h"
#include "platform/process.h"
#include "support/peer.h"
#include "support/proxypeer.h"
#include "support/rootrights.h"
#include "support/usercurlrc.h"

namespace korvan {
namespace {

const QString kHost = QStringLiteral("stall.example.rs");

bool get(const QTemporaryDir& app, const test::Peer& peer, const CurlLimits& limits, CurlExit* exit = nullptr,
         QByteArray* got = nullptr) {
  const QString answer = app.path() + QStringLiteral("/TMP/odg.dat");
  QStringList lines = CURL_BASE_CONFIG(QStringLiteral("=https"), limits);
  lines << CURL_CFG_LINE(QStringLiteral("url"), QStringLiteral("https://") + peer.hostFor(kHost) + QStringLiteral("/s"))
        << CURL_CFG_LINE(QStringLiteral("output"), answer);
  return CURL_RUN(app.path() + QStringLiteral("/TMP/CURL.CFG"), lines, answer, limits, exit, got);
}

// A program folder and a started peer for the host.
class CurlRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SET_APPPATH(app.path());
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
  }
  QTemporaryDir app;
  test::Peer peer{{kHost}};
};

TEST_F(CurlRunTest, StalledServerEndsOnTheStallLimitAndSlowOneCompletes) {
  const CurlLimits limits{.connectSeconds = 5, .totalSeconds = 120, .stallSeconds = 2};

  peer.scriptPath("GET", "/s", {test::PeerAnswer::silent()});
  QElapsedTimer t;
  t.start();
  EXPECT_FALSE(get(app, peer, limits));
  // Ended by the stall limit, not by the two-minute overall one.
  EXPECT_LT(t.elapsed(), 60000);

  // An answer that comes within the stall limit is not cut.
  peer.scriptPath("GET", "/s", {test::PeerAnswer::slow(1000, "done")});
  EXPECT_TRUE(get(app, peer, limits));
  QFile f(app.path() + QStringLiteral("/TMP/odg.dat"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("done"));
}

// A transfer that moves for longer than the stall limit is not cut; once
// nothing moves, the call ends by its own watch after the last byte (not by
// curl's averaged limits, not by the overall one), and the answer keeps what
// came. The watch counts from the meter line before the one that showed the
// last byte, so a stall limit needs more than the meter's two seconds to let
// a steady trickle through.
TEST_F(CurlRunTest, AStallEndsTheCallCountedFromItsLastByte) {
  const CurlLimits limits{.connectSeconds = 5, .totalSeconds = 120, .stallSeconds = 4};
  const QByteArray body = "0123456789ABCDEFGHIJ";
  peer.scriptPath("GET", "/s", {test::PeerAnswer::trickled(300, body, true)});
  CurlExit exit;
  QByteArray answer;
  EXPECT_FALSE(get(app, peer, limits, &exit, &answer));
  const qint64 ended = QDateTime::currentMSecsSinceEpoch();
  EXPECT_EQ(exit.code, platform::kTimedOut);
  EXPECT_TRUE(exit.requestSent);
  EXPECT_EQ(CURL_FAILURE(exit), CurlFailure::AnswerLost);
  EXPECT_EQ(answer, body);
  const QList<test::PeerSent> sent = peer.sent();
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].bytes, body.size()) << "the trickle, 5.7 s of it, went out whole";
  std::cout << "RESULT stall limit 4000 ms, ended " << ended - sent[0].lastByteMs << " ms after the last byte\n";
  EXPECT_LT(ended - sent[0].lastByteMs, 4000 + 8000) << "a generous bound over the stall limit";
}

// An upload that keeps moving, slowly, for longer than the stall limit is
// not cut: the bytes it sends count as much as the bytes it receives.
TEST_F(CurlRunTest, ASlowUploadThatKeepsMovingRunsToItsEnd) {
  // curl sends a rate-limited body a second's worth at a time, and the watch
  // counts from the meter line before the one that shows a step: the stall
  // limit stands well above two steps.
  const CurlLimits limits{.connectSeconds = 5, .totalSeconds = 60, .stallSeconds = 4};
  const QString body = app.path() + QStringLiteral("/body.bin");
  QFile f(body);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(36000, 'x'));
  f.close();
  peer.scriptPath("POST", "/s", {test::PeerAnswer::slow(0, "done")});
  const QString answer = app.path() + QStringLiteral("/TMP/odg.dat");
  QStringList lines = CURL_BASE_CONFIG(QStringLiteral("=https"), limits);
  lines << CURL_CFG_LINE(QStringLiteral("url"), QStringLiteral("https://") + peer.hostFor(kHost) + QStringLiteral("/s"))
        << CURL_CFG_LINE(QStringLiteral("output"), answer)
        << CURL_CFG_LINE(QStringLiteral("data-binary"), QStringLiteral("@") + body)
        << QStringLiteral("limit-rate = 6k");
  QElapsedTimer t;
  t.start();
  CurlExit exit;
  QByteArray got;
  EXPECT_TRUE(CURL_RUN(app.path() + QStringLiteral("/TMP/CURL.CFG"), lines, answer, limits, &exit, &got))
      << exit.code;
  EXPECT_GT(t.elapsed(), 4500) << "the upload lasted past the stall limit";
  EXPECT_EQ(got, QByteArray("done"));
  const QList<test::PeerRequest> received = peer.requests();
  ASSERT_EQ(received.size(), 1);
  EXPECT_EQ(received[0].body.size(), 36000);
}

// Only failures before the request left (name, connection, TLS, certificate,
// not run) are "not sent"; every exit while the answer was read is a lost
// answer, and a time-out, a stall or a send error is one once the request
// was out.
TEST(CurlFailureTest, ANotSentRequestIsToldFromALostAnswer) {
  struct Case {
    int code;
    bool requestSent;
    CurlFailure failure;
  };
  const QList<Case> cases = {
      {6, false, CurlFailure::NotSent},     {7, false, CurlFailure::NotSent},    {35, false, CurlFailure::NotSent},
      {60, false, CurlFailure::NotSent},    {77, false, CurlFailure::NotSent},   {-1, false, CurlFailure::NotSent},
      {28, false, CurlFailure::NotSent},    {28, true, CurlFailure::AnswerLost},
      {55, false, CurlFailure::NotSent},    {55, true, CurlFailure::AnswerLost},
      {-2, false, CurlFailure::NotSent},    {-2, true, CurlFailure::AnswerLost},  // ended for a stall
      {-3, true, CurlFailure::AnswerLost},
      {18, true, CurlFailure::AnswerLost},  {18, false, CurlFailure::AnswerLost}, {52, true, CurlFailure::AnswerLost},
      {56, true, CurlFailure::AnswerLost},  {56, false, CurlFailure::AnswerLost}, {92, false, CurlFailure::AnswerLost},
      {16, false, CurlFailure::AnswerLost}, {8, false, CurlFailure::AnswerLost},  {23, false, CurlFailure::AnswerLost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(CURL_FAILURE({.code = c.code, .requestSent = c.requestSent}), c.failure);
  }
}

// curl's own account of the run: its exit code and whether the request left.
TEST_F(CurlRunTest, TheRunTellsCurlsExitAndWhetherTheRequestWentOut) {
  const CurlLimits limits{.connectSeconds = 5, .totalSeconds = 20, .stallSeconds = 2};

  CurlExit exit;
  peer.scriptPath("GET", "/s", {test::PeerAnswer::slow(0, "done")});
  EXPECT_TRUE(get(app, peer, limits, &exit));
  EXPECT_EQ(exit.code, 0);
  EXPECT_TRUE(exit.requestSent);
  QFile f(app.path() + QStringLiteral("/TMP/odg.dat"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("done"));  // the size report stays out of the answer

  peer.scriptPath("GET", "/s", {test::PeerAnswer::dropped()});
  EXPECT_FALSE(get(app, peer, limits, &exit));
  EXPECT_EQ(CURL_FAILURE(exit), CurlFailure::AnswerLost) << exit.code;
  EXPECT_TRUE(exit.requestSent);

  peer.stopServer();  // refused
  EXPECT_FALSE(get(app, peer, limits, &exit));
  EXPECT_EQ(exit.code, 7);
  EXPECT_FALSE(exit.requestSent);
}

// Lines a user may keep in ~/.curlrc change nothing of a call: a request
// stalled after it left is still told as sent and ended by the stall watch
// (not by curl's overall limit), and an answer that moves slowly for longer
// than the stall limit still comes whole, to the program's answer file. One
// line a run, so that the runs go side by side.
struct RcLine {
  const char* name;
  const char* line;  // %1: a file elsewhere
};
void PrintTo(const RcLine& l, std::ostream* os) { *os << l.line; }
class UsersCurlrc : public CurlRunTest, public ::testing::WithParamInterface<RcLine> {};

TEST_P(UsersCurlrc, ChangesNothingOfACall) {
  const CurlLimits limits{.connectSeconds = 5, .totalSeconds = 30, .stallSeconds = 4};
  QTemporaryDir elsewhere;
  const test::UserCurlrc rc(
      QString::fromUtf8(GetParam().line).arg(elsewhere.filePath(QStringLiteral("odg"))).toUtf8());
  ASSERT_TRUE(rc.ok());

  peer.scriptPath("GET", "/s", {test::PeerAnswer::silent()});
  CurlExit exit;
  EXPECT_FALSE(get(app, peer, limits, &exit));
  EXPECT_EQ(exit.code, platform::kTimedOut) << "ended by the stall watch, not by curl's own limit";
  EXPECT_TRUE(exit.requestSent);
  EXPECT_EQ(CURL_FAILURE(exit), CurlFailure::AnswerLost);

  const QByteArray body = "01234567";
  peer.scriptPath("GET", "/s", {test::PeerAnswer::trickled(600, body)});
  QByteArray got;
  EXPECT_TRUE(get(app, peer, limits, &exit, &got)) << exit.code;
  EXPECT_EQ(got, body);
  EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("odg"))));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, UsersCurlrc,
    ::testing::Values(RcLine{"stderr", "stderr = \"-\""},            // curl's account of the request would leave
                      RcLine{"progress_bar", "progress-bar"},         // its redraws would pass for movement
                      RcLine{"no_progress_meter", "no-progress-meter"},  // no meter would show a slow answer moving
                      RcLine{"output", "output = \"%1\""},            // the answer would go elsewhere
                      RcLine{"proxy", "proxy = \"http://127.0.0.1:9\""}),
    [](const ::testing::TestParamInfo<RcLine>& info) { return std::string(info.param.name); });

// A call file that cannot be written or removed runs nothing and is named
// with its reason; an earlier answer is never taken for this call's; a link
// or FIFO planted as an answer file is removed, never followed or read.
TEST_F(CurlRunTest, ACallFileThatCannotBeUsedIsNamedWithItsReason) {
  const QString tmp = app.path() + QStringLiteral("/TMP");
  const QString record = tmp + QStringLiteral("/CURL.CFG");
  const QString answer = tmp + QStringLiteral("/odg.dat");
  const QString elsewhere = app.path() + QStringLiteral("/elsewhere");
  auto put = [](const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
  };
  auto readOnly = [&tmp] { return QFile::setPermissions(tmp, QFile::ReadOwner | QFile::ExeOwner); };
  const QString noRights = QString::fromUtf8("nema dozvole za pristup");
  struct Case {
    const char* name;
    std::function<bool()> plant;
    QString problem;  // empty: the call runs as usual
  };
  const QList<Case> cases = {
      {"a read-only TMP holding an earlier answer",
       [&] { return put(answer, "staro") && put(record + ".LCK", "") && readOnly(); },
       QString::fromUtf8("Ne može se obrisati fajl ") + answer + QStringLiteral(": ") + noRights},
      {"a read-only TMP without a lock file", [&] { return readOnly(); },
       QString::fromUtf8("Ne može se upisati fajl ") + record + QStringLiteral(".LCK: ") + noRights},
      {"a read-only TMP with its lock file", [&] { return put(record + ".LCK", "") && readOnly(); },
       QString::fromUtf8("Ne može se upisati fajl ") + record + QStringLiteral(": ") + noRights},
      {"a folder where the lock file belongs", [&] { return QDir().mkpath(record + ".LCK"); },
       QString::fromUtf8("Ne može se upisati fajl ") + record + QString::fromUtf8(".LCK: na tom mestu je folder")},
      {"a folder where the answer belongs", [&] { return QDir().mkpath(answer + "/x"); },
       QString::fromUtf8("Ne može se obrisati fajl ") + answer + QString::fromUtf8(": na tom mestu je folder")},
      {"a link where the call file belongs", [&] { return put(elsewhere, "tuđe") && QFile::link(elsewhere, record); },
       QString::fromUtf8("Ne može se upisati fajl ") + record + QString::fromUtf8(": na tom mestu je simbolička veza")},
      {"a link where the answer belongs", [&] { return put(elsewhere, "tuđe") && QFile::link(elsewhere, answer); },
       QString()},
      {"a FIFO where the answer belongs",
       [&] { return ::mkfifo(QFile::encodeName(answer).constData(), 0666) == 0; }, QString()},
  };
  peer.scriptPath("GET", "/s", {test::PeerAnswer::slow(0, "novo")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::setPermissions(tmp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(tmp).removeRecursively();
    QFile::remove(elsewhere);
    ASSERT_TRUE(QDir().mkpath(tmp));
    const qsizetype asked = peer.requests().size();
    CurlExit exit;
    QByteArray got = "?";
    bool ran = false;
    {
      const test::WithoutRootRights user;
      ASSERT_TRUE(user.ok());
      ASSERT_TRUE(c.plant());
      ran = get(app, peer, {5, 20, 10}, &exit, &got);
    }
    QFile::setPermissions(tmp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(exit.problem, c.problem);
    if (c.problem.isEmpty()) {
      EXPECT_TRUE(ran) << exit.code;
      EXPECT_EQ(got, QByteArray("novo"));
      EXPECT_EQ(peer.requests().size(), asked + 1);
    } else {
      EXPECT_FALSE(ran);
      EXPECT_TRUE(got.isEmpty()) << "no earlier answer passes for this call's";
      EXPECT_EQ(peer.requests().size(), asked) << "nothing ran";
      EXPECT_EQ(CURL_FAILURE(exit), CurlFailure::NotSent);
      EXPECT_EQ(CURL_ERR(exit), CURL_ERR() + u'\n' + c.problem);
    }
    QFile other(elsewhere);
    if (other.open(QIODevice::ReadOnly)) {
      EXPECT_EQ(other.readAll(), QString::fromUtf8("tuđe").toUtf8());
    }
  }
}

// A proxy the user sets in the environment still carries the program's calls;
// a tunnel the proxy cannot open is a call not sent, not one whose answer was
// lost (its CONNECT request reached no server).
TEST_F(CurlRunTest, AProxySetInTheEnvironmentStillCarriesACall) {
  test::ProxyPeer proxy;
  ASSERT_TRUE(proxy.start()) << proxy.error().toStdString();
  QList<QPair<const char*, QByteArray>> saved;
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"}) saved.append({name, qgetenv(name)});
  for (const auto& [name, value] : saved) qunsetenv(name);
  qputenv("https_proxy", "http://127.0.0.1:" + QByteArray::number(proxy.port()));
  peer.scriptPath("GET", "/s", {test::PeerAnswer::slow(0, "kroz proksi")});
  QByteArray got;
  CurlExit exit;
  const bool ran = get(app, peer, {5, 20, 10}, &exit, &got);
  const QStringList asked = proxy.requests();
  peer.stopServer();
  CurlExit refused;
  const bool ranRefused = get(app, peer, {5, 20, 10}, &refused);
  for (const auto& [name, value] : saved) {
    if (value.isNull()) qunsetenv(name);
    else qputenv(name, value);
  }
  EXPECT_TRUE(ran) << exit.code;
  EXPECT_EQ(got, QByteArray("kroz proksi"));
  EXPECT_EQ(asked, QStringList{QStringLiteral("CONNECT ") + peer.hostFor(kHost) + QStringLiteral(" HTTP/1.1")});
  EXPECT_EQ(peer.requests().size(), 1);

  EXPECT_FALSE(ranRefused);
  EXPECT_EQ(refused.code, 56);
  EXPECT_FALSE(refused.requestSent);
  EXPECT_TRUE(refused.tunnelOnly);
  EXPECT_EQ(CURL_FAILURE(refused), CurlFailure::NotSent);
  EXPECT_EQ(CURL_RAZLOG(refused, 502), QString::fromUtf8("Proxy server nije otvorio vezu sa serverom (HTTP 502)."));
  EXPECT_EQ(proxy.requests().size(), 2);
}

}  // namespace
}  // namespace korvan
