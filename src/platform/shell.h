#pragma once
// Opening documents, folders and links with the desktop's own handler, and
// starting programs. Everything goes through shell(), so tests can install a
// recorder of their own (tests/support) and see what would have been opened.
#include <QString>
#include <QStringList>
#include <QUrl>

namespace korvan::platform {

// What became of a request to open a document, folder or link.
struct OpenResult {
  enum Outcome {
    Opened,        // handed to the desktop's opener, which took it
    NoSuchPath,    // the file or folder does not exist (or the link is refused)
    NoOpener,      // no opener program (xdg-open) could be started
    OpenerFailed,  // the opener ran and ended with an error
  };
  Outcome outcome = Opened;
  int exitCode = 0;  // OpenerFailed: the opener's exit code (0 when unknown)
  explicit operator bool() const { return outcome == Opened; }
};

class Shell {
 public:
  virtual ~Shell() = default;
  // A file or folder with its associated program.
  virtual OpenResult openDocument(const QString& path) = 0;
  // An http(s) or file link; any other scheme is refused (NoSuchPath).
  virtual OpenResult openUrl(const QUrl& url) = 0;
  // A program with an argument list (never through a command interpreter),
  // detached, in folder (empty: the current folder), its output going nowhere.
  virtual bool startProgram(const QString& program, const QStringList& args,
                            const QString& folder = QString()) = 0;
};

// The shell in force (the real one unless a test installed another). The real
// one runs "xdg-open" found on PATH and waits up to openerVerdictMs() for its
// answer (windows keep painting, input is dropped): an opener that ends with
// an error within that time is OpenerFailed; one still running then (the
// generic opener waits for the program it started) counts as Opened and is
// left to end on its own. Its output goes nowhere.
Shell& shell();
// Installs s (not owned); nullptr puts the real shell back. Returns the shell
// installed before (nullptr: the real one), for putting it back.
Shell* setShell(Shell* s);

// How long the real shell waits for the opener's answer (2,000 ms); a test
// may change it. setOpenerVerdictMs returns the value before.
int openerVerdictMs();
int setOpenerVerdictMs(int ms);

// True for a valid http, https or file link: the only links openUrl opens.
bool isWebOrFileLink(const QUrl& url);

}  // namespace korvan::platform
