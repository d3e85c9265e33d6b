#include "common/curlwatch.h"

#include <QList>

#include <algorithm>
#include <chrono>

namespace korvan {
namespace {

// A line of curl's standard error read as a progress meter line: its
// received and sent columns, and a note curl wrote right after it, on its
// line ("...     0* Trying ...", "...     0> POST ...").
struct MeterLine {
  bool is = false;
  QByteArray counts;
  QByteArray note;
};

bool blank(char c) { return c == ' ' || c == '\t'; }

// "  7  13.3M    0     0    7  1002k      0  9831k  0:00:01 --:--:--  0:00:01 9830k"
MeterLine readMeter(const QByteArray& line) {
  constexpr int kColumns = 12;
  QList<QByteArray> f;
  qsizetype at = 0;
  while (f.size() < kColumns) {
    while (at < line.size() && blank(line[at])) ++at;
    if (at == line.size()) return {};
    const qsizetype start = at;
    while (at < line.size() && !blank(line[at])) ++at;
    f << line.mid(start, at - start);
  }
  bool ok = false;
  const int percent = f[0].toInt(&ok);
  if (!ok || percent < 0 || percent > 100) return {};
  // The last column, the current speed, is a number with an optional unit;
  // what follows it without a blank belongs to the note.
  const QByteArray& speed = f[kColumns - 1];
  qsizetype k = 0;
  while (k < speed.size() && ((speed[k] >= '0' && speed[k] <= '9') || speed[k] == '.')) ++k;
  if (k == 0) return {};
  if (k < speed.size() && QByteArray("kMGTPE").contains(speed[k])) ++k;
  return {true, f[3] + ' ' + f[5], speed.mid(k) + line.mid(at)};
}

}  // namespace

namespace {

// What curl's verbose lines show it sent: the request to the server, and the
// tunnel requests to a proxy ("> CONNECT ..." up to its blank line), which
// reach no server.
struct SentLines {
  bool request = false;
  qint64 tunnelBytes = 0;  // each tunnel line as sent, with its CRLF
};

SentLines readSent(const QByteArray& standardError) {
  SentLines sent;
  bool inTunnel = false;
  qsizetype from = 0;
  while (from <= standardError.size()) {
    qsizetype end = from;
    while (end < standardError.size() && standardError[end] != '\r' && standardError[end] != '\n') ++end;
    const QByteArray line = standardError.mid(from, end - from);
    const MeterLine m = readMeter(line);
    const QByteArray text = m.is ? m.note : line;
    if (text.startsWith("> ") || text == ">") {
      const QByteArray header = text.mid(2);
      if (header.startsWith("CONNECT ")) inTunnel = true;
      if (inTunnel) {
        sent.tunnelBytes += header.size() + 2;
        if (header.trimmed().isEmpty()) inTunnel = false;
      } else {
        sent.request = true;
      }
    } else if (text.startsWith('<')) {
      inTunnel = false;
    }
    from = end + 1;
  }
  return sent;
}

}  // namespace

bool curlRequestSent(const QByteArray& standardError) { return readSent(standardError).request; }

qint64 curlTunnelRequestBytes(const QByteArray& standardError) { return readSent(standardError).tunnelBytes; }

CurlProgressWatch::CurlProgressWatch(Clock clock) : clock_(std::move(clock)) {
  if (!clock_)
    clock_ = [] {
      using namespace std::chrono;
      return qint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
  lastMeterAt_ = clock_();
}

qint64 CurlProgressWatch::operator()(const QByteArray& piece) {
  const qint64 now = clock_();
  pending_ += piece;
  qint64 movedAt = -1;
  qsizetype from = 0;
  bool first = true;
  for (;;) {
    qsizetype end = from;
    while (end < pending_.size() && pending_[end] != '\r' && pending_[end] != '\n') ++end;
    const bool complete = end < pending_.size();
    const QByteArray line = pending_.mid(from, end - from);
    // A meter line comes unfinished (the next one's "\r" ends it): it is read
    // at once, and not again when the rest of it comes.
    const bool readBefore = first && pendingRead_;
    first = false;
    if (const MeterLine m = readMeter(line); m.is) {
      if (!readBefore) {
        if (m.counts != counts_) movedAt = std::max(movedAt, lastMeterAt_);
        counts_ = m.counts;
        lastMeterAt_ = now;
      }
      if (complete && !m.note.trimmed().isEmpty()) movedAt = now;
      if (!complete) pendingRead_ = true;
    } else if (complete && !line.trimmed().isEmpty()) {
      movedAt = now;
    }
    if (!complete) break;
    pendingRead_ = false;
    from = end + 1;
  }
  pending_ = pending_.mid(from);
  if (pending_.isEmpty()) pendingRead_ = false;
  return movedAt < 0 ? -1 : now - movedAt;
}

}  // namespace korvan
