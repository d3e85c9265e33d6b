#pragma once
// The lock of a folder's fixed call files. The config and answer files of the
// e-invoice calls ("TMP/CURLUJ.BAT", "TMP/odg_send.xml", ...) and of the
// register lookup keep fixed names, so every copy of the program that runs
// from one program folder shares them. A call holds this lock from writing
// its config file to reading its answer (CURL_RUN takes it), so the calls of
// two copies never overlap. The lock is a byte lock on "<config file>.LCK"
// beside the config file (platform/filelock.h): it holds across processes
// and the hosts of a shared disk, and goes when its holder ends. One thread
// may take it again while it holds it (counted). Copies that wait take turns:
// a holder that wants it again queues behind a copy already waiting.
//
// A copy that finds the lock taken waits for it, up to a limit. On the main
// thread the event loop keeps running meanwhile (windows repaint, timers
// fire, user input is dropped), the wait cursor is up, and after a moment
// the wait view in force tells that it waits; elsewhere the thread sleeps.
// Nothing here shows a box.
#include <QString>

namespace korvan {

// Longer than any call holds the lock (its limits and a backstop).
inline constexpr int kCallLockWaitMs = 10 * 60 * 1000;

class CallFilesLock {
 public:
  explicit CallFilesLock(const QString& configPath, int waitMs = kCallLockWaitMs);
  ~CallFilesLock();
  CallFilesLock(const CallFilesLock&) = delete;
  CallFilesLock& operator=(const CallFilesLock&) = delete;

  bool held() const { return held_; }
  // Not held because another copy kept the lock for the whole wait (when
  // false and not held: the lock file could not be made).
  bool busy() const { return busy_; }

 private:
  QString key_;
  bool held_ = false;
  bool busy_ = false;
};

// "Čekam da druga kopija programa završi poziv servera..."
QString CALL_WAIT_TEXT();

// What a copy shows while it waits for the lock on the main thread. The
// window framework installs one that shows a small box; without one only the
// wait cursor shows.
class CallWaitView {
 public:
  virtual ~CallWaitView() = default;
  virtual void show(const QString& text) = 0;
  virtual void hide() = 0;
};
// The view in force; setCallWaitView installs v (not owned), nullptr: none.
CallWaitView& callWaitView();
void setCallWaitView(CallWaitView* v);

}  // namespace korvan
