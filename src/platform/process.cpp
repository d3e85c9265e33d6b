#include "platform/process.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <optional>
#include <sys/types.h>
#include <unistd.h>

#include "platform/inputblock.h"

namespace korvan::platform {

// Off the main thread a plain blocking wait, or a local event loop when an
// idle limit needs the output signals.
bool waitForEnd(QProcess& p, int timeoutMs, int idleMs, const std::function<bool()>& onOutput) {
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
  if (idleMs > 0) {
    QObject::connect(&idle, &QTimer::timeout, &loop, &QEventLoop::quit);
    auto restart = [&idle, idleMs, &onOutput] {
      if (!onOutput || onOutput()) idle.start(idleMs);
    };
    QObject::connect(&p, &QProcess::readyReadStandardOutput, &idle, restart);
    QObject::connect(&p, &QProcess::readyReadStandardError, &idle, restart);
    idle.start(idleMs);
  }
  std::optional<InputBlocker> blocker;
  if (mainThread) blocker.emplace();
  if (p.state() != QProcess::NotRunning) loop.exec();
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
    // Its own session and process group, so that a time-out can end all of it.
    p.setChildProcessModifier([] { ::setsid(); });
    p.start(QIODevice::ReadOnly);
    if (!p.waitForStarted(-1)) return result;
    result.started = true;
    const pid_t group = static_cast<pid_t>(p.processId());
    // A progress test reads the output as it comes, into the result.
    std::function<bool()> onOutput;
    if (request.captureOutput && request.progress) {
      onOutput = [&p, &result, &request] {
        bool moved = false;
        for (const auto channel : {QProcess::StandardOutput, QProcess::StandardError}) {
          p.setReadChannel(channel);
          const QByteArray piece = p.readAll();
          if (piece.isEmpty()) continue;
          (channel == QProcess::StandardOutput ? result.standardOutput : result.standardError) += piece;
          moved = request.progress(piece) || moved;
        }
        return moved;
      };
    }
    const bool finished =
        waitForEnd(p, request.timeoutMs, request.captureOutput ? request.idleTimeoutMs : 0, onOutput);
    if (!finished && p.state() != QProcess::NotRunning) {
      ::kill(-group, SIGKILL);
      p.waitForFinished(-1);
      result.timedOut = true;
    }
    if (request.captureOutput) {
      result.standardOutput += p.readAllStandardOutput();
      result.standardError += p.readAllStandardError();
    }
    if (result.timedOut) result.exitCode = kTimedOut;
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
