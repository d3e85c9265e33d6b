// The stall watch read against a clock the test moves: what it says of each
// piece of curl's standard error, and from when a movement counts.
#include <QList>
#include <QString>
#include <gtest/gtest.h>

#include "common/curlwatch.h"

namespace korvan {
namespace {

// One progress meter line as curl writes it: "\r" first, no end of line.
QByteArray meter(const char* received, const char* sent, const char* speed = "0") {
  return QStringLiteral("\r  0  100k    0 %1    0 %2      0      0 --:--:--  0:00:01 --:--:-- %3")
      .arg(QString::fromLatin1(received), 5)
      .arg(QString::fromLatin1(sent), 5)
      .arg(QString::fromLatin1(speed), 5)
      .toLatin1();
}

struct Step {
  qint64 at;         // the clock when the piece comes
  QByteArray piece;
  qint64 age;        // what the watch says: ms since bytes last moved for certain, -1 none
};

struct Case {
  const char* name;
  QList<Step> steps;  // the watch begins at 0
};

TEST(CurlProgressWatch, AMovementCountsFromTheLastMomentBeforeItWasSeen) {
  const QList<Case> cases = {
      {"a changed meter line counts from the meter line before it, not from its own late arrival",
       {{50, "* Connected to efaktura (127.0.0.1) port 443\n", 0},
        {1000, meter("0", "0"), -1},
        {2000, meter("12", "0"), 1000},
        {3000, meter("12", "0"), -1},
        {4000, meter("12", "0"), -1},
        {5000, meter("13", "0"), 1000}}},
      {"the first change counts from the start of the watch",
       {{700, meter("5", "0"), 700}}},
      {"the sent column moves as the received one does",
       {{1000, meter("0", "0"), -1}, {2000, meter("0", "16384"), 1000}, {2990, meter("0", "32768"), 990}}},
      {"a meter line split across two pieces is read once it is whole",
       {{1000, "\r  0     0    0", -1},
        {1001, "     5    0     0      0      0 --:--:--  0:00:01 --:--:--     0", 1001},
        {2000, meter("5", "0"), -1}}},
      {"header, TLS and data notes are movement as they come; an unfinished one waits for its end",
       {{1000, meter("0", "0"), -1},
        {1200, "* TLSv1.3 (IN), TLS handshake, Newsession Ticket (4):\n", 0},
        {1300, "< HTTP/1.1 200", -1},
        {1400, " OK\r\n", 0},
        {1500, "{ [5 bytes data]\n", 0}}},
      {"blank lines move nothing",
       {{1000, "\n\r\n", -1}}},
      {"a note written right after a meter line, on its line, is movement once it is whole",
       {{1000, meter("0", "0") + "* Trying 127.0.0.1:443...", -1}, {1100, "\n", 0}, {2000, meter("0", "0"), -1}}},
      {"meter lines that come together count from the last one seen before them",
       {{1000, meter("0", "0"), -1}, {4000, meter("3", "0") + meter("3", "0"), 3000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qint64 now = 0;
    CurlProgressWatch watch([&now] { return now; });
    for (const Step& s : c.steps) {
      SCOPED_TRACE(s.at);
      now = s.at;
      EXPECT_EQ(watch(s.piece), s.age);
    }
  }
}

// curl's own account of the request leaving: a header line it sent, also
// when it comes right after a meter line printed while the handshake lasted;
// a proxy's tunnel request is no request to the server, and its size (as curl
// counts it in the request's size) is told apart.
TEST(CurlRequestSent, AHeaderLineSentIsSeenWhereverItStands) {
  struct Case {
    const char* name;
    QByteArray verbose;
    bool sent;
    qint64 tunnel = 0;
  };
  // As curl 7.88 writes it; 122 bytes on the wire.
  const QByteArray connect =
      "* Establish HTTP proxy tunnel to foo.localhost:18883\n> CONNECT foo.localhost:18883 HTTP/1.1\r\n"
      "> Host: foo.localhost:18883\r\n> User-Agent: curl/7.88.1\r\n> Proxy-Connection: Keep-Alive\r\n> \r\n";
  const QList<Case> cases = {
      {"on a line of its own", "* Connected to h (127.0.0.1) port 443\n> POST /x HTTP/1.1\r\n", true},
      {"first of all", "> GET / HTTP/1.1\r\n", true},
      {"right after a meter line", meter("0", "0") + "> POST /api/publicApi/x HTTP/1.1\r\n", true},
      {"after a meter line at a speed in k", meter("0", "0", "12k") + "> GET / HTTP/1.1\r\n", true},
      {"only notes and the handshake", "* Trying 127.0.0.1:443...\n* TLSv1.3 (OUT), TLS handshake, Client hello (1):\n"
                                       "} [512 bytes data]\n",
       false},
      {"a note right after a meter line", meter("0", "0") + "* Trying 127.0.0.1:443...\n", false},
      {"only what came back", "< HTTP/1.1 200 OK\r\n< \r\n", false},
      {"a quoted \"> \" inside a note", "* Closing \"> x\"\n", false},
      {"a tunnel the proxy refused", connect + "< HTTP/1.1 502 Bad Gateway\r\n< \r\n", false, 122},
      {"a tunnel, then the handshake", connect + "< HTTP/1.1 200 Connection established\r\n< \r\n"
                                                 "* TLSv1.3 (OUT), TLS handshake, Client hello (1):\n} [512 bytes data]\n",
       false, 122},
      {"a tunnel right after a meter line", meter("0", "0") + connect, false, 122},
      {"a tunnel asked for twice", connect + "< HTTP/1.1 407 Proxy Authentication Required\r\n< \r\n" + connect,
       false, 244},
      {"a tunnel, then the request", connect + "< HTTP/1.1 200 Connection established\r\n< \r\n"
                                               "* TLSv1.3 (IN), TLS handshake, Finished (20):\n> POST /x HTTP/1.1\r\n"
                                               "> Host: foo.localhost:18883\r\n> \r\n",
       true, 122},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(curlRequestSent(c.verbose), c.sent);
    EXPECT_EQ(curlTunnelRequestBytes(c.verbose), c.tunnel);
  }
}

}  // namespace
}  // namespace korvan
