#include "platform/process.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <optional>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include "platform/inputblock.h"

namespace korvan::platform {

// Off the main thread a plain blocking wait, or a local event loop when an
// idle limit needs the output signals.
bool waitForEnd(QProcess& p, int timeoutMs, int idleMs, const std::function<qint64()>& onOutput, bool* stopped) {
  if (stopped) *stopped = false;
  const bool mainThread = onMainThread();
  if (!mainThread && idleMs <= 0) return p.waitForFinished(timeoutMs > 0 ? timeoutMs : -1);
  if (p.state() == QProcess::NotRunning) return true;
  QEventLoop loop;
  QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  if (timeoutMs > 0) limit.start(timeoutMs);
  QTimer idle;
  idle.setSingleShot(true);
  QElapsedTimer clock;
  clock.start();
  qint64 idleUntil = idleMs;  // on clock: the idle limit runs out then
  if (idleMs > 0) {
    QObject::connect(&idle, &QTimer::timeout, &loop, &QEventLoop::quit);
    auto restart = [&idle, &clock, &idleUntil, idleMs, &onOutput] {
      const qint64 age = onOutput ? onOutput() : 0;
      if (age < 0) return;
      // Counted from when the movement happened; an older one never shortens the limit.
      const qint64 until = clock.elapsed() - age + idleMs;
      if (until <= idleUntil) return;
      idleUntil = until;
      idle.start(int(std::max<qint64>(0, until - clock.elapsed())));
    };
    QObject::connect(&p, &QProcess::readyReadStandardOutput, &idle, restart);
    QObject::connect(&p, &QProcess::readyReadStandardError, &idle, restart);
    idle.start(idleMs);
  }
  std::optional<InputBlocker> blocker;
  if (mainThread) blocker.emplace();
  std::optional<StoppableWait> stop;
  if (stopped) stop.emplace([&loop] { loop.quit(); });
  if (p.state() != QProcess::NotRunning && !(stop && stop->stopped())) loop.exec();
  if (stopped && stop) *stopped = stop->stopped() && p.state() != QProcess::NotRunning;
  return p.state() == QProcess::NotRunning;
}

namespace {

class RealProcessRunner : public ProcessRunner {
 public:
  ProcessResult run(const ProcessRequest& request) override {
    ProcessResult result;
    if (request.program.isEmpty()) return result;
    QProcess p;
    p.setProgram(request.program);
    p.setArguments(request.arguments);
    if (!request.workingDirectory.isEmpty()) p.setWorkingDirectory(request.workingDirectory);
    p.setStandardInputFile(QProcess::nullDevice());
    if (!request.captureOutput) {
      p.setStandardOutputFile(QProcess::nullDevice());
      p.setStandardErrorFile(QProcess::nullDevice());
    }
    // Its own session and process group, so that a time-out can end all of
    // it. Killed when the thread that starts it ends (the whole copy killed
    // among others), so that nothing it writes afterwards can pass for a later
    // run's; and when the copy has already gone, it does not start at all.
    const pid_t parent = ::getpid();
    p.setChildProcessModifier([parent] {
      ::setsid();
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(127);
    });
    p.start(QIODevice::ReadOnly);
    if (!p.waitForStarted(-1)) return result;
    result.started = true;
    const pid_t group = static_cast<pid_t>(p.processId());
    // A progress test reads the output as it comes, into the result.
    std::function<qint64()> onOutput;
    if (request.captureOutput && request.progress) {
      onOutput = [&p, &result, &request] {
        qint64 age = -1;  // the most recent movement told
        for (const auto channel : {QProcess::StandardOutput, QProcess::StandardError}) {
          p.setReadChannel(channel);
          const QByteArray piece = p.readAll();
          if (piece.isEmpty()) continue;
          (channel == QProcess::StandardOutput ? result.standardOutput : result.standardError) += piece;
          const qint64 a = request.progress(piece);
          if (a >= 0 && (age < 0 || a < age)) age = a;
        }
        return age;
      };
    }
    bool stopped = false;
    const bool finished = waitForEnd(p, request.timeoutMs, request.captureOutput ? request.idleTimeoutMs : 0,
                                     onOutput, request.stoppable ? &stopped : nullptr);
    if (!finished && p.state() != QProcess::NotRunning) {
      ::kill(-group, SIGKILL);
      p.waitForFinished(-1);
      (stopped ? result.stopped : result.timedOut) = true;
    }
    if (request.captureOutput) {
      result.standardOutput += p.readAllStandardOutput();
      result.standardError += p.readAllStandardError();
    }
    if (result.stopped) result.exitCode = kStopped;
    else if (result.timedOut) result.exitCode = kTimedOut;
    else if (p.exitStatus() == QProcess::CrashExit) result.exitCode = kCrashed;
    else result.exitCode = p.exitCode();
    return result;
  }
};

RealProcessRunner& realRunner() {
  static RealProcessRunner r;
  return r;
}

ProcessRunner* current = nullptr;

}  // namespace

ProcessRunner& processRunner() { return current ? *current : realRunner(); }
void setProcessRunner(ProcessRunner* r) { current = r; }
ProcessResult runProcess(const ProcessRequest& request) { return processRunner().run(request); }

}  // namespace korvan::platform
