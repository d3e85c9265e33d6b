#include "common/curl.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

#include "common/apppath.h"
#include "common/calllock.h"
#include "common/curlwatch.h"
#include "common/files.h"
#include "common/runner.h"
#include "platform/curlcfg.h"
#include "platform/savefile.h"

namespace korvan {

QString CURL_CFG_QUOTE(const QString& value, bool* ok) { return platform::curlConfigQuote(value, ok); }

QString CURL_CFG_LINE(const QString& name, const QString& value, bool* ok) {
  return platform::curlConfigLine(name, value, ok);
}

QStringList CURL_BASE_CONFIG(const QString& protocols, const CurlLimits& limits) {
  return {QStringLiteral("silent"), QStringLiteral("show-error"), QStringLiteral("globoff"),
          CURL_CFG_LINE(QStringLiteral("proto"), protocols),
          QStringLiteral("connect-timeout = %1").arg(limits.connectSeconds),
          QStringLiteral("max-time = %1").arg(limits.totalSeconds)};
}

QString TMP_FN(const QString& name) { return GETAPPPATH() + QStringLiteral("TMP/") + name; }

namespace {

class RealCurlFinder : public CurlFinder {
 public:
  QString find() override {
    const QFileInfo own(FIND_FILE(GETAPPPATH() + QStringLiteral("CURL/curl")));
    if (own.isFile() && own.isExecutable()) return own.absoluteFilePath();
    return QStandardPaths::findExecutable(QStringLiteral("curl"));
  }
};

CurlFinder* finder = nullptr;

}  // namespace

CurlFinder& curlFinder() {
  static RealCurlFinder real;
  return finder ? *finder : real;
}
void setCurlFinder(CurlFinder* f) { finder = f; }
QString CURL_FIND() { return curlFinder().find(); }

QString CURL_PROGRAM() {
  const QString found = CURL_FIND();
  return found.isEmpty() ? QStringLiteral("curl") : found;
}

bool CURL_HOST_OK(const QString& host, bool portAllowed) {
  QString h = host;
  const qsizetype colon = h.indexOf(u':');
  if (colon >= 0) {
    if (!portAllowed) return false;
    const QString port = h.mid(colon + 1);
    bool ok = false;
    const int n = port.toInt(&ok);
    if (port.isEmpty() || port.size() > 5 || !ok || n < 1 || n > 65535) return false;
    for (const QChar c : port)
      if (c < u'0' || c > u'9') return false;
    h = h.left(colon);
  }
  if (h.isEmpty() || h.size() > 253 || h.startsWith(u'.') || h.startsWith(u'-')) return false;
  for (const QChar c : h)
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-') return false;
  return true;
}

QString CURL_ERR() { return QString::fromUtf8("Greška pri pozivanju 'curl.exe'!"); }

namespace {

const QByteArray kSentMark = "korvan-request-bytes=";

// The request's size as curl reported it after the transfer (0 when absent).
qint64 requestBytes(const QByteArray& output) {
  const qsizetype at = output.lastIndexOf(kSentMark);
  if (at < 0) return 0;
  QByteArray n = output.mid(at + kSentMark.size());
  n.truncate(n.indexOf('\n') < 0 ? n.size() : n.indexOf('\n'));
  return n.trimmed().toLongLong();
}

// Exits that only come before anything is sent.
bool beforeSending(int code) {
  switch (code) {
    case platform::kNotStarted:
    case 1: case 2: case 3: case 4:  // protocol, start-up, address, feature
    case 5: case 6:                  // proxy or host name not resolved
    case 7:                          // no connection
    case 27: case 43: case 45: case 48:
    case 35: case 53: case 54: case 58: case 59: case 60:  // TLS handshake and certificates
    case 64: case 66: case 77: case 83: case 90: case 91: case 97: case 98:
      return true;
    default:
      return false;
  }
}

// Exits that only come once the request is out: the answer was being read.
bool whileReceiving(int code) {
  switch (code) {
    case 8:   // a reply curl cannot read
    case 16:  // HTTP/2 framing
    case 18:  // the answer cut short
    case 23:  // the answer could not be written
    case 47:  // too many redirects
    case 52:  // the server closed without a reply
    case 56:  // receiving failed
    case 61:  // an unknown transfer encoding
    case 63:  // the answer too large
    case 92:  // HTTP/2 stream error
    case 95:  // HTTP/3
      return true;
    default:
      return false;
  }
}

}  // namespace

CurlFailure CURL_FAILURE(const CurlExit& exit) {
  if (exit.tunnelOnly) return CurlFailure::NotSent;
  if (beforeSending(exit.code)) return CurlFailure::NotSent;
  if (whileReceiving(exit.code)) return CurlFailure::AnswerLost;
  return exit.requestSent ? CurlFailure::AnswerLost : CurlFailure::NotSent;
}

QString CURL_STOPPED_TEXT() { return QStringLiteral("Poziv servera je prekinut (Prekid)."); }

QString CURL_ERR(const CurlExit& exit) {
  return exit.problem.isEmpty() ? CURL_ERR() : CURL_ERR() + u'\n' + exit.problem;
}

CurlExit CURL_NOT_HELD(const CallFilesLock& lock) {
  CurlExit e;
  e.lockBusy = lock.busy();
  e.stopped = lock.stopped();
  if (e.stopped) e.code = platform::kStopped;
  e.problem = e.stopped ? CURL_STOPPED_TEXT() : lock.problem();
  return e;
}

bool CURL_RUN(const QString& recordPath, const QStringList& configLines, const QString& answerPath,
              const CurlLimits& limits, CurlExit* exit, QByteArray* answer) {
  CurlExit ended;
  if (answer) answer->clear();
  auto refuse = [&](const QString& problem) {
    ended.problem = problem;
    if (exit) *exit = ended;
    return false;
  };
  PRAVI_DIR(GETAPPPATH() + QStringLiteral("TMP"));
  const CallFilesLock lock(recordPath);
  if (!lock.held()) {
    if (exit) *exit = CURL_NOT_HELD(lock);
    return false;
  }
  // An earlier answer never passes for this call's: when it cannot be
  // removed, nothing is run.
  if (::unlink(QFile::encodeName(answerPath).constData()) != 0 && errno != ENOENT) {
    const int why = errno;
    return refuse(QString::fromUtf8("Ne može se obrisati fajl %1: %2").arg(answerPath, FILE_ERROR_TEXT(why)));
  }
  // curl's progress meter and verbose lines on standard error show whether
  // bytes move, so a meter that stands still is a stall; after the transfer,
  // failed or not, it writes the request's size to standard output. The
  // answer goes to its file as it arrives, so a call ended for a stall keeps
  // what came.
  const QStringList lines =
      configLines + QStringList{QStringLiteral("no-silent"), QStringLiteral("verbose"), QStringLiteral("no-buffer"),
                                QStringLiteral("write-out = \"\\n") + QString::fromLatin1(kSentMark) +
                                    QStringLiteral("%{size_request}\\n\"")};
  QByteArray record;
  for (const QString& l : lines) record += l.toUtf8() + "\r\n";
  if (int why = 0; !platform::savePrivateFile(recordPath, record, &why))
    return refuse(QString::fromUtf8("Ne može se upisati fajl %1: %2").arg(recordPath, FILE_ERROR_TEXT(why)));
  platform::ProcessRequest request;
  request.program = CURL_PROGRAM();
  // -q first: no curl config of the user's is read, only the program's own.
  request.arguments = {QStringLiteral("-q"), QStringLiteral("-K"), recordPath};
  // A backstop above curl's own limit, in case curl itself hangs.
  request.timeoutMs = (limits.connectSeconds + limits.totalSeconds + 15) * 1000;
  request.captureOutput = true;
  // Ended a little before the stall limit, counted from the last moment bytes
  // are known to have moved, so that the caller's message is up within it.
  const int stallMs = std::max(1, limits.stallSeconds) * 1000;
  request.idleTimeoutMs = stallMs - std::min(1000, stallMs / 10);
  request.progress = CurlProgressWatch();
  request.stoppable = true;
  // The record file is written above; the runner only runs.
  const platform::ProcessResult r = IZVRSI_BAT(QString(), {}, request);
  ended.code = r.exitCode;
  ended.stopped = r.stopped;
  // curl counts a proxy's tunnel request in the request's size.
  const qint64 tunnel = curlTunnelRequestBytes(r.standardError);
  ended.requestSent = requestBytes(r.standardOutput) > tunnel || curlRequestSent(r.standardError);
  ended.tunnelOnly = tunnel > 0 && !ended.requestSent;
  if (!r.started) ended.problem = QStringLiteral("Program curl ne može da se pokrene: ") + request.program;
  if (r.stopped) ended.problem = CURL_STOPPED_TEXT();
  if (answer && r.started) READ_FILE(answerPath, answer, true);
  if (exit) *exit = ended;
  return r.exitCode == 0;
}

}  // namespace korvan
