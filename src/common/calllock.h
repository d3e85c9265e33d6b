#pragma once
// The lock of a folder's fixed call files. The config and answer files of the
// e-invoice calls ("TMP/CURLUJ.BAT", "TMP/odg_send.xml", ...) and of the
// register lookup keep fixed names, so every copy of the program that runs
// from one program folder shares them. A call holds this lock from writing
// its config file to reading its answer (CURL_RUN takes it), and while any
// curl of that call still runs, so the calls of two copies never overlap.
// The lock is a byte lock on "<config file>.LCK" beside the config file
// (platform/filelock.h): it holds across processes and the hosts of a shared
// disk, and goes when its holder ends. One thread may take it again while it
// holds it (counted). Copies that wait take turns: a holder that wants it
// again queues behind a copy already waiting.
//
// A copy that finds the lock taken waits for it, up to a limit. On the main
// thread the event loop keeps running meanwhile (windows repaint, timers
// fire, user input is dropped), the wait cursor is up, after a moment the
// wait view in force tells that it waits, and the user's stop
// (platform::stopWaits, the "Prekid" of a progress box) ends the wait;
// elsewhere the thread sleeps. On a disk that keeps no locks (a network disk
// without its lock service) nothing is waited for: the call goes on, and the
// message log says once per folder that its calls are not guarded against a
// second copy. Nothing here shows a box.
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

  // The call may go on: the lock is this thread's, or the disk keeps no locks.
  bool held() const { return held_; }
  // Held, but without a lock: the disk keeps none.
  bool unguarded() const { return unguarded_; }
  // Not held because another copy kept the lock for the whole wait.
  bool busy() const { return busy_; }
  // Not held because the user stopped the wait.
  bool stopped() const { return stopped_; }
  // Not held because the lock file could not be made, opened or locked: the
  // file and the reason, in the program's words; empty otherwise.
  QString problem() const { return problem_; }

 private:
  QString key_;
  bool held_ = false;
  bool unguarded_ = false;
  bool busy_ = false;
  bool stopped_ = false;
  QString problem_;
};

// "Čekam da druga kopija programa završi poziv servera..."
QString CALL_WAIT_TEXT();

// The reason a file operation failed, in the program's words: an errno value,
// or platform::LockFile::kNotRegular for something else than a regular file.
QString FILE_ERROR_TEXT(int error);

// What a copy shows while it waits for the lock on the main thread. The
// window framework installs one that shows a small box with "Prekid"; without
// one only the wait cursor shows.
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
