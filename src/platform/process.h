#pragma once
// Running external programs: a program and an argument list, never a shell,
// so no argument is ever read as a command. Optional time limit, and an
// optional idle limit (no output for a while); on either the whole process
// group of the child (the child and everything it started) is ended. On the
// main thread the wait keeps the event loop running (windows repaint, timers
// fire) and drops user input until the program ends; a stoppable run is also
// ended by the user's stop (platform/inputblock.h). A started program never
// outlives the thread that started it: it is killed when that thread (or the
// whole copy) ends, and not started at all when the copy is already gone.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

namespace korvan::platform {

inline constexpr int kNotStarted = -1;  // the program could not be started
inline constexpr int kTimedOut = -2;    // ended by the time limit
inline constexpr int kCrashed = -3;     // ended by a signal
inline constexpr int kStopped = -4;     // ended by the user's stop

struct ProcessRequest {
  QString program;             // a path, or a name looked up in PATH
  QStringList arguments;       // passed to the program as they are
  QString workingDirectory;    // empty: the current folder
  int timeoutMs = 0;           // 0 or less: wait without limit
  bool captureOutput = false;  // keep stdout and stderr (otherwise discarded)
  // More than 0 (with captureOutput): the program is also ended, as on
  // time-out, once it has written nothing to stdout or stderr for this long.
  int idleTimeoutMs = 0;
  // With an idle limit: given each piece of output as it arrives (stdout and
  // stderr alike), tells whether it shows the program moving and since when:
  // how many milliseconds ago the program last moved for certain (0: now), or
  // a negative number for output that shows no movement. Only movement
  // restarts the idle limit, counted from that moment, so output that tells
  // of movement late does not stretch the limit. Empty: any output is
  // movement now.
  std::function<qint64(const QByteArray& piece)> progress;
  // On the main thread the user's stop (stopWaits) ends the program as the
  // time limit does; the result tells it was stopped.
  bool stoppable = false;
};

struct ProcessResult {
  int exitCode = kNotStarted;  // the program's exit code, or one of the codes above
  bool started = false;
  bool timedOut = false;
  bool stopped = false;  // ended by the user's stop (exitCode kStopped)
  QByteArray standardOutput;
  QByteArray standardError;
};

// Runs programs; the real one starts processes, tests may install another.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  virtual ProcessResult run(const ProcessRequest& request) = 0;
};

// The runner in force (the real one unless a test installed another).
ProcessRunner& processRunner();
// Installs r (not owned); nullptr puts the real runner back.
void setProcessRunner(ProcessRunner* r);

// Runs the request through the runner in force and waits for its end.
ProcessResult runProcess(const ProcessRequest& request);

// Waits for the end of the started process p, at most timeoutMs (0 or less:
// without limit); idleMs > 0 also ends the wait once p has written nothing for
// that long. onOutput, when given, is called on each arrival of output and
// tells, as ProcessRequest::progress does, whether and since when it shows
// movement (it may read the output itself). On the program's main thread the
// event loop keeps running (windows repaint, timers fire) while user input is
// dropped; with stopped given the user's stop also ends the wait there, and
// *stopped tells whether it did. True when p has ended.
bool waitForEnd(QProcess& p, int timeoutMs, int idleMs = 0, const std::function<qint64()>& onOutput = {},
                bool* stopped = nullptr);

}  // namespace korvan::platform
