#pragma once
// Child processes for the tests of several copies of the program at once:
// this test program started again on one test (a DISABLED_ one, so that it
// runs only when asked for), with extra environment.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace korvan::test {

// Starts the child running only the given test; returns its process id at once.
qint64 startChild(const QString& testName, const QStringList& env);
// Its exit code once it ends; -1 (after killing it) when it runs past the time.
int waitChild(qint64 pid, int timeoutMs = 120000);
// True in a child started by startChild.
bool isChild();

// A child run to its end with its output captured.
struct ChildRun {
  bool finished = false;  // ended within the time; else it was killed
  bool crashed = false;   // ended by a signal
  int code = -1;          // its exit code; -1 unless it ended normally in time
  QByteArray out, err;
};
// Runs the child on the given test and waits for it: the environment is this
// one with the names in set given those values and the names in unset removed.
ChildRun runChildCaptured(const QString& testName, const QMap<QString, QString>& set,
                          const QStringList& unset = {}, int timeoutMs = 60000);

// Signals between the processes of a test, through files in a shared folder.
// Waits until the file exists, for at most timeoutMs (the caller checks it).
void waitForFile(const QString& path, int timeoutMs = 30000);
// Makes the file, empty (an existing one is emptied); false when it cannot.
bool touch(const QString& path);

}  // namespace korvan::test
