#include "update/ssh.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTcpSocket>

#include "common/apppath.h"
#include "common/files.h"
#include "common/runner.h"
#include "platform/savefile.h"
#include "ui/frame.h"
#include "update/check.h"

namespace korvan {
namespace {

QString text(const char* s) { return QString::fromUtf8(s); }

QString fixed(const char* line) { return QString::fromUtf8(line).leftJustified(65); }

QStringList head(const QString& login) {
  return {fixed("# Automatically answer all prompts negatively not to stall"),
          fixed("# the script on errors"),
          fixed("option batch on"),
          fixed("# Disable overwrite confirmations that conflict with the previous"),
          fixed("option confirm off"),
          fixed("# Connect using a password"),
          fixed("# open sftp://user:password@example.com/ -hostkey=*"),
          fixed("# Connect"),
          QStringLiteral("open ") + login + QStringLiteral(" -timeout=1000 -hostkey=*")};
}

bool oneLine(const QString& v) { return !v.contains(u'\r') && !v.contains(u'\n'); }

bool writeScript(const QString& file, const QStringList& lines) {
  for (const QString& l : lines)
    if (!oneLine(l)) return false;
  return platform::saveFileAtomically(file, PUT_MEMO(lines).toUtf8());
}

void show(MyFRAME* progress, const char* line) {
  if (progress) progress->Disp(text(line));
}

// Each transfer ends within this time even if the program itself hangs.
constexpr int kTransferMs = 120000;

}  // namespace

bool ISSERVERUP(const QString& host, int port) {
  QTcpSocket s;
  s.connectToHost(host, static_cast<quint16>(port));
  const bool up = s.waitForConnected(500);
  s.abort();
  return up;
}

bool LS_SKRIPT(const QString& scriptFile, const QString& login, const QString& remoteFolder, const QString&,
               const QString&) {
  return writeScript(scriptFile, head(login) + QStringList{fixed("# List"), QStringLiteral("ls ") + remoteFolder,
                                                           fixed("# Disconnect"), fixed("close"), fixed("exit")});
}

bool KOPI_SKRIPT(const QString& scriptFile, const QString& login, const QString& remoteFolder,
                 const QString& localFolder, const QString& fileName) {
  return writeScript(scriptFile,
                     head(login) + QStringList{fixed("# Change remote directory"), QStringLiteral("cd ") + remoteFolder,
                                               fixed("# Force binary mode transfer"), fixed("option transfer binary"),
                                               fixed("# Download file to the local directory d:\\"),
                                               QStringLiteral("get -preservetime ") + fileName + u' ' + localFolder,
                                               fixed("# Disconnect"), fixed("close"), fixed("exit")});
}

bool TREBA_KOPI(const QString& logFile, const QString& fileName, const QString& exePath) {
  QByteArray bytes;
  if (!READ_FILE(logFile, &bytes, true)) return false;
  const QStringList lines = GET_MEMO(QString::fromUtf8(bytes));
  const QString name = u'"' + fileName.trimmed() + u'"';
  qsizetype at = -1;
  for (const QString& needle : {name, name.toUpper(), name.toLower()}) {
    for (qsizetype i = 0; i < lines.size() && at < 0; ++i)
      if (lines[i].contains(needle)) at = i;
    if (at >= 0) break;
  }
  if (at < 0) return false;
  for (; at < lines.size(); ++at)
    if (lines[at].contains(QStringLiteral("modification value"))) break;
  if (at >= lines.size()) return false;
  const QString line = lines[at].trimmed();
  const qsizetype quote = line.indexOf(u'"');
  if (quote < 0) return false;
  const QString after = line.mid(quote + 1);
  const QDate date = QDate::fromString(after.left(10), QStringLiteral("yyyy-MM-dd"));
  const QString time = GMT2CET(after.mid(11, 8));

  const QFileInfo running(FIND_FILE(exePath));
  if (!running.exists()) return false;
  const QDateTime t = running.lastModified();
  return NOVIJI_FAJL(t.date(), t.time().toString(QStringLiteral("HH:mm:ss")), date, time);
}

bool RADI_SSH(QString& folder, const QString& exeFolder, const QString& exeName, const QString& exePath,
              MyFRAME* progress) {
  const QString winscp = exeFolder + QStringLiteral("/winscp.com");
  const QString rest = folder.mid(4);
  const qsizetype slash = rest.indexOf(u'/');
  if (!QFileInfo::exists(FIND_FILE(winscp)) || slash < 0) return false;
  const QString login = rest.left(slash);
  const QString remote = rest.mid(slash);
  if (!login.contains(u'@')) return false;
  show(progress, "Kontaktiram server...");
  if (!ISSERVERUP(login.mid(login.indexOf(u'@') + 1), 139)) return false;

  const QString script = exeFolder + QStringLiteral("/TMPSCRIPT.TXT");
  const QString bat = exeFolder + QStringLiteral("/TMPSCP.BAT");
  const QString log = exeFolder + QStringLiteral("/TMPLOG.XML");
  const QString name = exeName.toLower();
  const QStringList listArgs = {QStringLiteral("/script=") + script, QStringLiteral("/log=") + log};
  if (!LS_SKRIPT(script, login, remote, QString(), name) ||
      !IZVRSI_BAT(bat, {winscp + u' ' + listArgs.join(u' ')}, winscp, listArgs, kTransferMs))
    return false;
  bool result = false;
  show(progress, "Proveravam novu verziju...");
  if (TREBA_KOPI(log, name, exePath)) {
    PRAVI_DIR(exeFolder + QStringLiteral("/SCP"));
    show(progress, "Prevlačim novu verziju sa servera...");
    const QStringList getArgs = {QStringLiteral("/script=") + script};
    if (KOPI_SKRIPT(script, login, remote, exeFolder + QStringLiteral("/SCP/"), name) &&
        IZVRSI_BAT(bat, {winscp + u' ' + getArgs.join(u' ')}, winscp, getArgs, kTransferMs)) {
      result = true;
      folder = exeFolder + QStringLiteral("/SCP");
    }
  }
  if (!ISTEST()) BRISI_TMPREZ({script, bat, log});
  return result;
}

}  // namespace korvan
