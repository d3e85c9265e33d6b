#include "platform/shell.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <utility>

#include <unistd.h>

#include "platform/process.h"

namespace korvan::platform {
namespace {

int verdictMs = 2000;

// Runs xdg-open on one file or URL. An absolute path or a link with a scheme
// never starts with "-", so it cannot be read as an option.
OpenResult runOpener(const QString& target) {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return {OpenResult::NoOpener};
  auto* p = new QProcess;
  p->setProgram(opener);
  p->setArguments({target});
  p->setStandardInputFile(QProcess::nullDevice());
  p->setStandardOutputFile(QProcess::nullDevice());
  p->setStandardErrorFile(QProcess::nullDevice());
  // A session of its own: the program it starts outlives this one.
  p->setChildProcessModifier([] { ::setsid(); });
  p->start();
  if (!p->waitForStarted(-1)) {
    delete p;
    return {OpenResult::NoOpener};
  }
  if (!waitForEnd(*p, verdictMs)) {
    // Still running: it waits for the program it started. No signal of p was
    // handled since the wait, so its end is still to come.
    QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    return {OpenResult::Opened};
  }
  const bool ok = p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
  const int code = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : 0;
  delete p;
  if (ok) return {OpenResult::Opened};
  return {OpenResult::OpenerFailed, code};
}

class DesktopShell : public Shell {
 public:
  OpenResult openDocument(const QString& path) override {
    if (path.isEmpty()) return {OpenResult::NoSuchPath};
    const QFileInfo fi(path);
    if (!fi.exists()) return {OpenResult::NoSuchPath};
    return runOpener(fi.absoluteFilePath());
  }
  OpenResult openUrl(const QUrl& url) override {
    if (!isWebOrFileLink(url)) return {OpenResult::NoSuchPath};
    if (url.isLocalFile()) return openDocument(url.toLocalFile());
    return runOpener(url.toString(QUrl::FullyEncoded));
  }
  bool startProgram(const QString& program, const QStringList& args,
                    const QString& folder) override {
    if (program.isEmpty()) return false;
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setWorkingDirectory(folder);
    // Nothing it prints reaches the terminal the program was started from.
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    return p.startDetached();
  }
};

DesktopShell& desktopShell() {
  static DesktopShell s;
  return s;
}

Shell* current = nullptr;

}  // namespace

Shell& shell() { return current ? *current : desktopShell(); }
Shell* setShell(Shell* s) { return std::exchange(current, s); }

int openerVerdictMs() { return verdictMs; }
int setOpenerVerdictMs(int ms) { return std::exchange(verdictMs, ms); }

bool isWebOrFileLink(const QUrl& url) {
  const QString s = url.scheme().toLower();
  return url.isValid() && (s == QLatin1String("http") || s == QLatin1String("https") ||
                           s == QLatin1String("file"));
}

}  // namespace korvan::platform
