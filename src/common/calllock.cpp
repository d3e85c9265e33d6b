#include "common/calllock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QThread>
#include <QTimer>

#include <map>
#include <memory>

#include "common/waitcursor.h"
#include "platform/filelock.h"
#include "platform/inputblock.h"

namespace korvan {
namespace {

constexpr qint64 kHeldByte = 0;  // the lock itself
constexpr qint64 kTurnByte = 1;  // held by the copy next in turn while it waits
constexpr int kPollMs = 20;
constexpr int kViewAfterMs = 250;  // short waits show no box

struct Holder {
  std::unique_ptr<platform::LockFile> file;
  Qt::HANDLE thread = nullptr;
  int depth = 0;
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

class NoView : public CallWaitView {
 public:
  void show(const QString&) override {}
  void hide() override {}
};
CallWaitView* installedView = nullptr;

// One waiter's way to the lock: first its turn, then the lock.
class Taking {
 public:
  explicit Taking(QString key) : key_(std::move(key)) {}
  ~Taking() {
    if (hasTurn_) file_->unlock(kTurnByte);
  }
  bool open() { return file_->open(key_); }
  // One try; true when the lock is now this thread's.
  bool attempt() {
    {
      QMutexLocker guard(&registryMutex());
      auto it = registry().find(key_);
      if (it != registry().end()) {
        if (it->second.thread != QThread::currentThreadId()) return false;  // another thread of this copy
        ++it->second.depth;
        return true;
      }
    }
    if (!hasTurn_) hasTurn_ = file_->tryLock(kTurnByte);
    if (!hasTurn_ || !file_->tryLock(kHeldByte)) return false;
    file_->unlock(kTurnByte);
    hasTurn_ = false;
    QMutexLocker guard(&registryMutex());
    registry().emplace(key_, Holder{std::move(file_), QThread::currentThreadId(), 1});
    return true;
  }

 private:
  QString key_;
  std::unique_ptr<platform::LockFile> file_ = std::make_unique<platform::LockFile>();
  bool hasTurn_ = false;
};

// Tries until the lock is taken or the time is up, the event loop running.
bool waitOnMainThread(Taking& taking, int waitMs) {
  bool got = false;
  bool shown = false;
  {
    const platform::InputBlocker blocker;
    const WaitCursor cursor(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr);
    QEventLoop loop;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if ((got = taking.attempt()) || waited.elapsed() >= waitMs) {
        loop.quit();
        return;
      }
      if (!shown && waited.elapsed() >= kViewAfterMs) {
        shown = true;
        callWaitView().show(CALL_WAIT_TEXT());
      }
    });
    poll.start(kPollMs);
    loop.exec();
  }
  if (shown) callWaitView().hide();
  return got;
}

}  // namespace

QString CALL_WAIT_TEXT() {
  return QString::fromUtf8("Čekam da druga kopija programa završi poziv servera...");
}

CallWaitView& callWaitView() {
  static NoView none;
  return installedView ? *installedView : none;
}
void setCallWaitView(CallWaitView* v) { installedView = v; }

CallFilesLock::CallFilesLock(const QString& configPath, int waitMs)
    : key_(QFileInfo(configPath).absoluteFilePath() + QStringLiteral(".LCK")) {
  Taking taking(key_);
  if (!taking.open()) return;
  if (taking.attempt()) {
    held_ = true;
    return;
  }
  if (platform::onMainThread()) {
    held_ = waitOnMainThread(taking, waitMs);
  } else {
    const QDeadlineTimer deadline(waitMs);
    while (!(held_ = taking.attempt()) && !deadline.hasExpired()) QThread::msleep(kPollMs);
  }
  busy_ = !held_;
}

CallFilesLock::~CallFilesLock() {
  if (!held_) return;
  QMutexLocker guard(&registryMutex());
  auto it = registry().find(key_);
  if (it == registry().end() || --it->second.depth > 0) return;
  it->second.file->unlock(kHeldByte);
  registry().erase(it);  // closes the file
}

}  // namespace korvan
