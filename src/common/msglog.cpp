#include "common/msglog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>

#include "common/apppath.h"
#include "common/msg.h"

namespace korvan {
namespace {

// True the first time the log of this name is written for this program
// folder (again after another folder was in use).
bool firstForFolder(const QString& name, const QString& folder) {
  static QMutex mutex;
  static QHash<QString, QString> checked;  // log name -> program folder
  QMutexLocker lock(&mutex);
  QString& last = checked[name];
  if (last == folder) return false;
  last = folder;
  return true;
}

}  // namespace

void appendLog(const QString& name, const QString& text, qint64 limitBytes) {
  const QString folder = GETAPPPATH();
  if (!QDir().mkpath(folder + QStringLiteral("LOG"))) return;
  QFile f(folder + QStringLiteral("LOG/") + name);
  if (limitBytes > 0 && firstForFolder(name, folder) && f.size() > limitBytes) f.remove();
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return;
  const QDateTime now = QDateTime::currentDateTime();
  f.write(now.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss ")).toUtf8() + text.toUtf8() + "\r\n");
}

void PISI_LOG(const QString& text) { appendLog(QStringLiteral("MSG.TXT"), text); }

}  // namespace korvan
