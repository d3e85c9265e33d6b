#pragma once
// Another copy of the program in the middle of a call: a child (this test
// program again, on one DISABLED_ test) that holds the call lock of a folder's
// call files until the test lets it go; and a presser of the "Prekid" that a
// copy waiting for it shows.
#include <QObject>
#include <QString>
#include <QTimer>

namespace korvan::test {

class CallLockHolder {
 public:
  // Starts childTest, which calls holdCallLockAsChild(), on configPath;
  // signal files go into folder. Returns once the child holds the lock (see held()).
  CallLockHolder(const QString& childTest, const QString& configPath, const QString& folder);
  // Lets the child go and waits for it, unless release() did.
  ~CallLockHolder();
  CallLockHolder(const CallLockHolder&) = delete;
  CallLockHolder& operator=(const CallLockHolder&) = delete;
  bool held() const;
  // Lets the child go; its exit code.
  int release();

 private:
  QString ready_, stop_;
  qint64 pid_ = -1;
};

// The child's side: holds the lock the parent named until it is let go.
// False when this is no such child or the lock was not taken.
bool holdCallLockAsChild();

// While it lives, presses (as a pointer does, on its window) the "Prekid" of
// the first modal box that shows one, and keeps the box's text.
class PrekidPresser {
 public:
  PrekidPresser();
  bool pressed() const { return pressed_; }
  QString shownText() const { return shown_; }

 private:
  QTimer poll_;
  bool pressed_ = false;
  QString shown_;
};

}  // namespace korvan::test
