/*
 * Implements the call-files lock as a byte lock on a ".LCK" file together with a per-process
 * registry of held locks. A waiter first takes the turn byte, then the held byte; once it has the
 * lock, its open LockFile moves into the registry entry for the lock path. That entry records the
 * owning thread and a depth, so the same thread can take the lock again while other threads of
 * this process wait. The constructor tries once, then polls: on the main thread inside a nested
 * event loop with the wait view, elsewhere by sleeping. The destructor lowers the depth and, at
 * zero, unlocks and drops the entry; the registry is only touched under registryMutex.
 */
#include "common/calllock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "common/msg.h"
#include "common/waitcursor.h"
#include "platform/filelock.h"
#include "platform/inputblock.h"

namespace korvan {
namespace {

// Two bytes of one file: a waiter holds byte 1 while it tries byte 0, so a holder that wants the
// lock again has to queue on byte 1 behind a copy already waiting there.
constexpr qint64 kHeldByte = 0;  // the lock itself
constexpr qint64 kTurnByte = 1;  // held by the copy next in turn while it waits
constexpr int kPollMs = 20;
constexpr int kViewAfterMs = 250;  // short waits show no box

struct Holder {
  std::unique_ptr<platform::LockFile> file;
  Qt::HANDLE thread = nullptr;
  // Counts nested holds by the owning thread; the entry goes when the last CallFilesLock of that
  // thread ends.
  int depth = 0;
  bool locked = true;  // false: the disk keeps no locks, only this process's threads are kept apart
};

QMutex& registryMutex() {
  static QMutex m;
  return m;
}
// The locks this process holds, by lock file.
std::map<QString, Holder>& registry() {
  static std::map<QString, Holder> r;
  return r;
}

// Tells the message log, once per lock file in this process, that a disk
// keeps no locks.
void logUnguarded(const QString& key, int error) {
  static QMutex mutex;
  static QSet<QString> told;
  {
    QMutexLocker guard(&mutex);
    if (told.contains(key)) return;
    told.insert(key);
  }
  PISI_LOG(QString::fromUtf8("Disk foldera %1 ne podržava zaključavanje fajlova (%2): pozivi servera iz tog "
                             "foldera nisu zaštićeni od druge kopije programa.")
               .arg(QFileInfo(key).absolutePath(), FILE_ERROR_TEXT(error)));
}

// The view used while none is installed: waits then show only the wait cursor.
class NoView : public CallWaitView {
 public:
  void show(const QString&) override {}
  void hide() override {}
};
CallWaitView* installedView = nullptr;

enum class Attempt { Got, Wait, Failed };

// One waiter's way to the lock: first its turn, then the lock.
class Taking {
 public:
  explicit Taking(QString key) : key_(std::move(key)) {}
  // Reached with the turn byte still held only when the wait ended without the lock (time up,
  // stop, failure); take() clears hasTurn_ before file_ is moved away, so file_ is never null
  // here.
  ~Taking() {
    if (hasTurn_) file_->unlock(kTurnByte);
  }
  bool open() { return file_->open(key_); }
  int error() const { return file_->error(); }
  bool unguarded() const { return unguarded_; }
  // One try.
  Attempt attempt() {
    {
      QMutexLocker guard(&registryMutex());
      auto it = registry().find(key_);
      if (it != registry().end()) {
        // Re-entry is per thread: the same key held by another thread of this process is waited
        // for like another copy's lock.
        if (it->second.thread != QThread::currentThreadId()) return Attempt::Wait;  // another thread of this copy
        ++it->second.depth;
        unguarded_ = !it->second.locked;
        return Attempt::Got;
      }
    }
    // The turn byte is kept across polls, so it is taken once per wait and the place in the queue
    // is not lost between tries.
    if (!hasTurn_) {
      switch (file_->tryLock(kTurnByte)) {
        case platform::LockTry::Taken: hasTurn_ = true; break;
        case platform::LockTry::Busy: return Attempt::Wait;
        case platform::LockTry::Unsupported: return take(false);
        case platform::LockTry::Failed: return Attempt::Failed;
      }
    }
    switch (file_->tryLock(kHeldByte)) {
      case platform::LockTry::Taken: break;
      case platform::LockTry::Busy: return Attempt::Wait;
      case platform::LockTry::Unsupported: return take(false);
      case platform::LockTry::Failed: return Attempt::Failed;
    }
    return take(true);
  }

 private:
  // Ownership of the open file passes into the registry, which keeps the byte lock alive until the
  // destructor erases the entry; locked false still registers, so threads of this process stay
  // apart on a disk without locks.
  Attempt take(bool locked) {
    if (hasTurn_) {
      file_->unlock(kTurnByte);
      hasTurn_ = false;
    }
    if (!locked) {
      unguarded_ = true;
      logUnguarded(key_, file_->error());
    }
    QMutexLocker guard(&registryMutex());
    // Another thread of this copy may have got there first on a disk without locks.
    if (registry().count(key_)) return Attempt::Wait;
    registry().emplace(key_, Holder{std::move(file_), QThread::currentThreadId(), 1, locked});
    return Attempt::Got;
  }

  QString key_;
  std::unique_ptr<platform::LockFile> file_ = std::make_unique<platform::LockFile>();
  bool hasTurn_ = false;
  bool unguarded_ = false;
};

enum class Waited { Got, TimeUp, Stopped, Failed };

// Tries until the lock is taken, the time is up or the user stops, the event loop running.
Waited waitOnMainThread(Taking& taking, int waitMs) {
  Waited result = Waited::TimeUp;
  bool decided = false;  // the last try decided; a stop after it changes nothing
  bool shown = false;
  {
    // The blocker, cursor and loop live only in this block, so they are gone before the view is
    // hidden.
    const platform::InputBlocker blocker;
    const WaitCursor cursor(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr);
    QEventLoop loop;
    QElapsedTimer waited;
    waited.start();
    // A stop arriving after a poll has already decided is ignored, and a poll after a stop makes
    // no further try.
    const platform::StoppableWait stop([&] {
      if (decided) return;
      decided = true;
      result = Waited::Stopped;
      loop.quit();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (decided) return;
      switch (taking.attempt()) {
        case Attempt::Got: result = Waited::Got; break;
        case Attempt::Failed: result = Waited::Failed; break;
        case Attempt::Wait:
          // With the default 600000 ms limit and 20 ms polls, about 30000 tries are made; the view
          // appears at the first busy poll at or after 250 ms, roughly the 13th.
          if (waited.elapsed() < waitMs) {
            if (!shown && waited.elapsed() >= kViewAfterMs) {
              shown = true;
              callWaitView().show(CALL_WAIT_TEXT());
            }
            return;
          }
          result = Waited::TimeUp;
          break;
      }
      decided = true;
      loop.quit();
    });
    poll.start(kPollMs);
    loop.exec();
  }
  if (shown) callWaitView().hide();
  return result;
}

}  // namespace

QString CALL_WAIT_TEXT() {
  return QString::fromUtf8("Čekam da druga kopija programa završi poziv servera...");
}

QString FILE_ERROR_TEXT(int error) {
  switch (error) {
    case platform::LockFile::kNotRegular: return QString::fromUtf8("na tom mestu nije običan fajl");
    case EACCES:
    case EPERM: return QString::fromUtf8("nema dozvole za pristup");
    case EROFS: return QString::fromUtf8("disk je samo za čitanje");
    case EISDIR: return QString::fromUtf8("na tom mestu je folder");
    case ELOOP: return QString::fromUtf8("na tom mestu je simbolička veza");
    case ENOENT: return QString::fromUtf8("folder ne postoji");
    case ENOTDIR: return QString::fromUtf8("deo putanje nije folder");
    case ENOSPC: return QString::fromUtf8("disk je pun");
    case EDQUOT: return QString::fromUtf8("prekoračena je kvota diska");
    case ENAMETOOLONG: return QString::fromUtf8("putanja je predugačka");
    case EBUSY:
    case ETXTBSY: return QString::fromUtf8("fajl je zauzet");
    case ENOLCK:
    case EOPNOTSUPP:
    case ENOSYS: return QString::fromUtf8("disk ne podržava zaključavanje");
    case EIO: return QString::fromUtf8("greška pri čitanju ili pisanju diska");
    default:
      // Unlisted codes show the number and the system's own text, e.g. "greška 5 (...)".
      return QString::fromUtf8("greška %1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
  }
}

CallWaitView& callWaitView() {
  static NoView none;
  return installedView ? *installedView : none;
}
void setCallWaitView(CallWaitView* v) { installedView = v; }

CallFilesLock::CallFilesLock(const QString& configPath, int waitMs)
    : key_(QFileInfo(configPath).absoluteFilePath() + QStringLiteral(".LCK")) {
  Taking taking(key_);
  if (!taking.open()) {
    problem_ = QString::fromUtf8("Ne može se upisati fajl %1: %2").arg(key_, FILE_ERROR_TEXT(taking.error()));
    return;
  }
  Waited how = Waited::TimeUp;
  // One try without waiting, so a free lock shows no cursor and runs no event loop.
  switch (taking.attempt()) {
    case Attempt::Got: how = Waited::Got; break;
    case Attempt::Failed: how = Waited::Failed; break;
    case Attempt::Wait:
      if (platform::onMainThread()) {
        how = waitOnMainThread(taking, waitMs);
      } else {
        const QDeadlineTimer deadline(waitMs);
        Attempt a;
        while ((a = taking.attempt()) == Attempt::Wait && !deadline.hasExpired()) QThread::msleep(kPollMs);
        how = a == Attempt::Got ? Waited::Got : a == Attempt::Failed ? Waited::Failed : Waited::TimeUp;
      }
      break;
  }
  // Exactly one of held, busy, stopped or a problem results; unguarded is only set together with
  // held.
  held_ = how == Waited::Got;
  unguarded_ = held_ && taking.unguarded();
  busy_ = how == Waited::TimeUp;
  stopped_ = how == Waited::Stopped;
  if (how == Waited::Failed)
    problem_ = QString::fromUtf8("Ne može se zaključati fajl %1: %2").arg(key_, FILE_ERROR_TEXT(taking.error()));
}

CallFilesLock::~CallFilesLock() {
  if (!held_) return;
  QMutexLocker guard(&registryMutex());
  auto it = registry().find(key_);
  // A missing entry or a depth still above zero leaves the lock to the outer hold of the same
  // thread.
  if (it == registry().end() || --it->second.depth > 0) return;
  if (it->second.locked) it->second.file->unlock(kHeldByte);
  registry().erase(it);  // closes the file
}

}  // namespace korvan
