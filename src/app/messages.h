#pragma once
// Where messages go while the program runs: never to the terminal.
//
// The program's own messages (logging categories "korvan" and "korvan.*") are
// written to the message log "LOG/MSG.TXT" (PISI_LOG). Qt's own warnings and
// errors go to "LOG/QT.TXT" in the program folder, which a run that finds it
// over kQtLogLimit bytes starts anew; Qt's debug and info lines are dropped.
// A fatal message ends the process, so it is also written to the error
// output. Nothing is written while the program folder does not exist.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <memory>

namespace korvan {

inline constexpr qint64 kQtLogLimit = 1024 * 1024;

// Installs the handler once; later calls do nothing.
void installMessageHandler();

// While one lives, a fatal message ends the process at once with exit code 1
// and text (and nothing else) on the error output, instead of Qt's abort; the
// fatal message itself still goes to "LOG/QT.TXT". Start-up holds one while
// the application object opens the display. With patience, one that still
// lives after it (a display that took the connection and never answers) ends
// the process the same way, with a line saying so in "LOG/QT.TXT". Main
// thread only.
class FatalExit {
 public:
  explicit FatalExit(const QString& text, std::chrono::milliseconds patience = {});
  ~FatalExit();
  FatalExit(const FatalExit&) = delete;
  FatalExit& operator=(const FatalExit&) = delete;

 private:
  struct Watch;
  QByteArray previous_;
  std::unique_ptr<Watch> watch_;
};

}  // namespace korvan
