#include "app/messages.h"

#include <QFileInfo>
#include <QMutex>
#include <QString>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "common/apppath.h"
#include "common/msg.h"
#include "common/msglog.h"

namespace korvan {
namespace {

QMutex g_mutex;
bool g_installed = false;
thread_local bool t_inside = false;
QByteArray g_fatalExit;  // what a fatal message prints before exit code 1; empty: Qt's abort

bool isOwn(const char* category) {
  if (!category || qstrncmp(category, "korvan", 6) != 0) return false;
  return category[6] == '\0' || category[6] == '.';
}

const char* levelName(QtMsgType type) {
  switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
  }
  return "?";
}

QString line(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const QString category = QString::fromLatin1(context.category ? context.category : "default");
  return QStringLiteral("[%1 %2] %3").arg(category, QLatin1String(levelName(type)), text);
}

void writeQtLog(const QString& text) {
  const QString folder = GETAPPPATH();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  appendLog(QStringLiteral("QT.TXT"), text, kQtLogLimit);
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // A message raised while one is being written is dropped.
  if (t_inside) return;
  t_inside = true;
  {
    QMutexLocker lock(&g_mutex);
    const QString entry = line(type, context, text);
    if (isOwn(context.category)) {
      if (QFileInfo(GETAPPPATH()).isDir()) PISI_LOG(entry);
    } else if (type != QtDebugMsg && type != QtInfoMsg) {
      writeQtLog(entry);
    }
    if (type == QtFatalMsg && !g_fatalExit.isEmpty()) {
      std::fputs(g_fatalExit.constData(), stderr);
      std::fflush(stderr);
      // Nothing is open yet that an exit step would close; Qt's half-made
      // objects are not to be torn down.
      std::_Exit(1);
    }
    if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", qUtf8Printable(entry));
  }
  t_inside = false;
}

}  // namespace

// Ends the process when its owner is not done in time.
struct FatalExit::Watch {
  std::mutex mutex;
  std::condition_variable doneNow;
  bool done = false;
  std::thread thread;
};

FatalExit::FatalExit(const QString& text, std::chrono::milliseconds patience) : previous_(g_fatalExit) {
  g_fatalExit = text.toUtf8();
  if (patience.count() <= 0) return;
  watch_ = std::make_unique<Watch>();
  watch_->thread = std::thread([w = watch_.get(), patience, out = g_fatalExit] {
    std::unique_lock lock(w->mutex);
    if (w->doneNow.wait_for(lock, patience, [w] { return w->done; })) return;
    // The main thread is stuck inside the toolkit; it may hold the log, so
    // the line is written only when the log is free soon.
    if (g_mutex.tryLock(1000)) {
      writeQtLog(QStringLiteral("[korvan.startup fatal] no answer from the display in %1 s")
                     .arg(std::chrono::duration_cast<std::chrono::seconds>(patience).count()));
      g_mutex.unlock();
    }
    std::fputs(out.constData(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
  });
}

FatalExit::~FatalExit() {
  if (watch_) {
    {
      const std::lock_guard lock(watch_->mutex);
      watch_->done = true;
    }
    watch_->doneNow.notify_one();
    watch_->thread.join();
  }
  g_fatalExit = previous_;
}

void installMessageHandler() {
  if (g_installed) return;
  g_installed = true;
  qInstallMessageHandler(handle);
}

}  // namespace korvan
