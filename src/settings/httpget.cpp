/*
 * Fetches a page with a hand-written HTTP/1.0 GET over QTcpSocket. The address is checked, the
 * connection is awaited, the request is written, and bytes are gathered until the server closes,
 * all under one deadline for the whole exchange. waitFor serves both waits. The collected bytes
 * are split into status line, head and body, and each failure is worded through CurlExit and
 * CURL_RAZLOG.
 */
#include "settings/httpget.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <functional>

#include "common/curlwhy.h"
#include "platform/inputblock.h"

namespace korvan {
namespace {

const QString kNotRetrieved = QStringLiteral("ERROR - file can't be retrieved ");

// Why the exchange failed, in the program's words: worded as curl's failure
// of the same kind (common/curlwhy.h), so both ways of a lookup say it alike.
QString why(QAbstractSocket::SocketError e, const QString& systemText) {
  // Only the socket errors listed below get a curl-style code; any other error is reported in the
  // socket's own text.
  CurlExit as;
  switch (e) {
    case QAbstractSocket::HostNotFoundError: as.code = 6; break;
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::NetworkError: as.code = 7; break;
    case QAbstractSocket::SocketTimeoutError: as.code = 28; break;
    case QAbstractSocket::RemoteHostClosedError: as.code = 56; break;
    default: return systemText;
  }
  return CURL_RAZLOG(as);
}

QString timedOut() {
  CurlExit as;
  as.code = 28;
  return CURL_RAZLOG(as);
}

// Waits until done() holds or the deadline passes; true when done.
bool waitFor(QTcpSocket& s, const std::function<bool()>& done, const QDeadlineTimer& deadline) {
  // Off the main thread the socket's blocking waits are used. Each wait gets at least 1 ms, and a
  // socket that has fallen back to unconnected ends the loop at once.
  if (!platform::onMainThread()) {
    while (!done() && !deadline.hasExpired()) {
      const int left = int(std::max<qint64>(1, deadline.remainingTime()));
      if (s.state() == QAbstractSocket::ConnectedState) s.waitForReadyRead(left);
      else if (s.state() == QAbstractSocket::UnconnectedState) break;
      else s.waitForConnected(left);
    }
    return done();
  }
  // On the main thread each round builds a fresh event loop. It quits on a state change, incoming
  // data, a socket error or the end of the remaining time, and then done() is checked again.
  platform::InputBlocker blocker;
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QEventLoop loop;
    QObject::connect(&s, &QAbstractSocket::stateChanged, &loop, &QEventLoop::quit);
    QObject::connect(&s, &QIODevice::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(&s, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(int(std::max<qint64>(1, deadline.remainingTime())));
    if (!done()) loop.exec();
  }
  return true;
}

}  // namespace

HttpGetResult HTTP_GET(const QString& address, const HttpGetLimits& limits) {
  HttpGetResult r;
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty()) {
    r.error = QStringLiteral("Invalid url ") + address;
    return r;
  }
  const QDeadlineTimer whole(limits.totalMs);
  QTcpSocket s;
  s.connectToHost(url.host(), quint16(url.port(80)));
  // Connecting gets the smaller of the two limits: with connectMs 4000 and totalMs 3000 it gets
  // 3000 ms.
  const QDeadlineTimer connectBy(std::min<qint64>(limits.connectMs, whole.remainingTime()));
  const bool connected = waitFor(
      s, [&s] { return s.state() == QAbstractSocket::ConnectedState || s.state() == QAbstractSocket::UnconnectedState; },
      connectBy);
  if (!connected || s.state() != QAbstractSocket::ConnectedState) {
    // Still connecting at the limit: no answer from the host at all.
    const QString reason = connected ? why(s.error(), s.errorString()) : timedOut();
    s.abort();
    r.error = QStringLiteral("Can't open URL ") + address + u'\n' + reason;
    return r;
  }
  QString target = url.path(QUrl::FullyEncoded);
  if (target.isEmpty()) target = QStringLiteral("/");
  if (url.hasQuery()) target += u'?' + url.query(QUrl::FullyEncoded);
  const QString hostHeader = url.port() > 0 ? url.host() + u':' + QString::number(url.port()) : url.host();
  s.write(("GET " + target + " HTTP/1.0\r\nHost: " + hostHeader + "\r\nConnection: close\r\n\r\n").toLatin1());

  QByteArray answer;
  const bool ended = waitFor(
      s,
      [&s, &answer] {
        // Each check drains what has arrived, so the answer grows while the wait runs; the read
        // after the wait picks up bytes that came in with the final state change.
        answer += s.readAll();
        return s.state() == QAbstractSocket::UnconnectedState;
      },
      whole);
  answer += s.readAll();
  if (!ended) {
    s.abort();
    r.error = kNotRetrieved + QStringLiteral("Socket operation timed out") + u'\n' + timedOut();
    return r;
  }
  // An answer without a status line (HTTP/0.9) is all body.
  if (answer.startsWith("HTTP/")) {
    const qsizetype headEnd = answer.indexOf("\r\n\r\n");
    const qsizetype lineEnd = answer.indexOf("\r\n");
    const QByteArray statusLine = answer.left(lineEnd >= 0 ? lineEnd : answer.size());
    // For "HTTP/1.0 404 Not Found" the second word gives 404, which is an error. A status line
    // without a second word reads as 0 and passes.
    if (const int status = statusLine.split(' ').value(1).toInt(); status >= 400) {
      CurlExit as;
      as.code = 22;
      r.error = kNotRetrieved + QString::fromLatin1(statusLine) + u'\n' + CURL_RAZLOG(as, status);
      return r;
    }
    // The body starts after the blank line. A head with no blank line leaves the body empty, and
    // that is reported below.
    r.body = headEnd >= 0 ? answer.mid(headEnd + 4) : QByteArray();
  } else {
    r.body = answer;
  }
  if (r.body.isEmpty()) {
    // The connection ended with the answer, or before any of it came.
    r.error = kNotRetrieved + s.errorString() + u'\n' +
              (answer.isEmpty() ? why(s.error(), s.errorString()) : QString::fromUtf8("Server je vratio praznu stranu."));
    return r;
  }
  r.ok = true;
  return r;
}

}  // namespace korvan
