#include "common/curlwatch.h"

#include <QList>

#include <algorithm>
#include <chrono>

namespace korvan {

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
    if (const int fields = meterFields(line)) {
      if (!readBefore) {
        if (countsChanged(line)) movedAt = std::max(movedAt, lastMeterAt_);
        lastMeterAt_ = now;
      }
      // A verbose note written right after it, on the same line.
      if (complete && fields > kMeterFields) movedAt = now;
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

// "  7  13.3M    0     0    7  1002k      0  9831k  0:00:01 --:--:--  0:00:01 9830k"
int CurlProgressWatch::meterFields(const QByteArray& line) {
  const QList<QByteArray> f = line.simplified().split(' ');
  if (f.size() < kMeterFields) return 0;
  bool ok = false;
  const int percent = f[0].toInt(&ok);
  return ok && percent >= 0 && percent <= 100 ? int(f.size()) : 0;
}

bool CurlProgressWatch::countsChanged(const QByteArray& line) {
  const QList<QByteArray> f = line.simplified().split(' ');
  const QByteArray counts = f[3] + ' ' + f[5];
  if (counts == counts_) return false;
  counts_ = counts;
  return true;
}

}  // namespace korvan
