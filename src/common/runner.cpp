/*
 * Runs external programs through platform::runProcess and waits for them. IZVRSI_BAT first saves
 * the record file through platform::savePrivateFile, as UTF-8 lines each ended by CR LF, and then
 * runs the request. Its argument-list form builds the request and captures output only when a
 * result pointer is given.
 */
#include "common/runner.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/process.h"
#include "platform/savefile.h"

namespace korvan {
namespace {

// The record file is written beside and renamed into place: a curl still
// reading the old one (ended by a time-out, say) never sees it cut short.
bool writeRecordFile(const QString& path, const QStringList& lines) {
  QByteArray content;
  for (const QString& l : lines) content += l.toUtf8() + "\r\n";
  return platform::savePrivateFile(path, content);
}

}  // namespace

int WAITRUN(const QString& program, const QStringList& arguments, int timeoutMs) {
  platform::ProcessRequest r;
  r.program = program;
  r.arguments = arguments;
  r.timeoutMs = timeoutMs;
  return platform::runProcess(r).exitCode;
}

bool IZVRSI_BAT(const QString& recordPath, const QStringList& recordLines, const QString& program,
                const QStringList& arguments, int timeoutMs, platform::ProcessResult* result) {
  platform::ProcessRequest r;
  r.program = program;
  r.arguments = arguments;
  r.timeoutMs = timeoutMs;
  r.captureOutput = result != nullptr;
  const platform::ProcessResult done = IZVRSI_BAT(recordPath, recordLines, r);
  if (result) *result = done;
  return done.exitCode == 0;
}

platform::ProcessResult IZVRSI_BAT(const QString& recordPath, const QStringList& recordLines,
                                   const platform::ProcessRequest& request) {
  // A failed write returns a default ProcessResult and starts nothing.
  if (!recordPath.isEmpty() && !writeRecordFile(recordPath, recordLines)) return {};
  return platform::runProcess(request);
}

void DELAY(double seconds) {
  // The negated test turns away NaN, which compares false with everything, as well as zero and
  // negative values.
  if (!(seconds > 0)) return;
  using namespace std::chrono;
  // The cap keeps the cast to steady_clock ticks from overflowing; 1e9 seconds is about 31.7
  // years.
  const auto wait = duration<double>(std::min(seconds, 1e9));
  const auto target = steady_clock::now() + duration_cast<steady_clock::duration>(wait);
  while (steady_clock::now() < target) std::this_thread::sleep_until(target);
}

}  // namespace korvan
