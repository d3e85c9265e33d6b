#pragma once
// The stall watch of a curl run: reads curl's standard error as it comes
// (its progress meter and verbose lines) and tells, as a process's progress
// test does (platform/process.h), whether bytes moved and since when.
//
// A meter line ("\r" and twelve columns, printed once a second also while
// nothing moves) shows what had moved when it was printed. When its received
// or sent column changed, the bytes moved after the previous meter line, and
// that line's arrival is the moment told: a meter line printed up to a second
// after the last byte never stretches a stall, so a call ended a stall limit
// after the moment told ends at most that long after its last byte. Any other
// line (headers sent or received, TLS records, connection notes, also one
// written right after a meter line, on its line) is movement as it comes. A column shows whole bytes up to 99999, then k and M steps too
// small to hide a transfer that could still end within the overall limit.
#include <QByteArray>
#include <QtGlobal>

#include <functional>

namespace korvan {

class CurlProgressWatch {
 public:
  // Milliseconds on a monotonic clock; empty: the steady clock.
  using Clock = std::function<qint64()>;
  explicit CurlProgressWatch(Clock clock = {});
  // The milliseconds since bytes last moved for certain (0: now), or -1 when
  // the piece shows no movement.
  qint64 operator()(const QByteArray& piece);

 private:
  Clock clock_;
  QByteArray pending_;        // an unfinished line, read again when the rest comes
  bool pendingRead_ = false;  // that line was read as a meter line already
  QByteArray counts_ = "0 0";
  qint64 lastMeterAt_ = 0;    // when the last meter line came (at first: when the watch began)
};

// Whether curl's verbose lines show the request going out: it writes each
// header line it sends as "> ..." (TLS records and notes look otherwise),
// also right after a meter line, on its line, when the meter was printed
// last. A proxy's tunnel request ("> CONNECT ..." and its headers) reaches
// no server and does not count.
bool curlRequestSent(const QByteArray& standardError);
// The bytes of the tunnel requests curl sent to a proxy, as its verbose lines
// show them (each line with its CRLF, as its request size counts them); 0
// without a proxy.
qint64 curlTunnelRequestBytes(const QByteArray& standardError);

}  // namespace korvan
