#include "common/curlwhy.h"

#include <QDir>
#include <QFile>

#include "common/apppath.h"
#include "common/files.h"
#include "platform/process.h"

namespace korvan {

CurlHeaderDump::CurlHeaderDump() {
  // Empty when TMPDIR names a folder that does not exist.
  const QString temp = QDir::tempPath();
  if (!temp.isEmpty()) {
    file_.setFileTemplate(temp + QStringLiteral("/korvan-zaglavlje-XXXXXX"));
    made_ = file_.open();
  }
  if (!made_) {
    // No system temporary folder to write in: the program's own.
    PRAVI_DIR(GETAPPPATH() + QStringLiteral("TMP"));
    file_.setFileTemplate(TMP_FN(QStringLiteral("korvan-zaglavlje-XXXXXX")));
    made_ = file_.open();
  }
  file_.close();  // curl writes it; it stays until the object goes
}

QString CurlHeaderDump::configLine() const {
  return made_ ? CURL_CFG_LINE(QStringLiteral("dump-header"), file_.fileName()) : QString();
}

int CurlHeaderDump::status() const {
  if (!made_) return 0;
  QFile f(file_.fileName());
  if (!f.open(QIODevice::ReadOnly)) return 0;
  // Headers are small; a dump that is not (something else wrote it) is read in part.
  return CURL_HTTP_STATUS(f.read(1 << 20));
}

int CURL_HTTP_STATUS(const QByteArray& headers) {
  int status = 0;
  for (const QByteArray& raw : headers.split('\n')) {
    const QByteArray line = raw.trimmed();
    if (!line.startsWith("HTTP/")) continue;
    const QList<QByteArray> parts = line.split(' ');
    bool ok = false;
    const int code = parts.value(1).toInt(&ok);
    if (ok && code >= 100 && code <= 999) status = code;
  }
  return status;
}

QString CURL_RAZLOG(const CurlExit& exit, int httpStatus) {
  // A call refused or stopped before its end carries its own reason.
  if (!exit.problem.isEmpty()) return exit.problem;
  if (exit.lockBusy) return QString::fromUtf8("Druga kopija programa iz ovog foldera predugo čeka odgovor servera.");
  if (exit.tunnelOnly && (exit.code == 52 || exit.code == 56))
    return httpStatus ? QString::fromUtf8("Proxy server nije otvorio vezu sa serverom (HTTP %1).").arg(httpStatus)
                      : QString::fromUtf8("Proxy server nije otvorio vezu sa serverom.");
  switch (exit.code) {
    case platform::kNotStarted:
      return QString::fromUtf8("Program curl nije pokrenut: nije pronađen, ili fajlovi poziva ne mogu da se upišu.");
    case platform::kTimedOut:  // the stall watch or the backstop: to the user the same as curl's own limit
    case 28:
      return QString::fromUtf8("Server nije odgovorio na vreme: isteklo je vreme čekanja.");
    case platform::kCrashed:
      return QString::fromUtf8("Program curl je prekinut pre kraja poziva.");
    case 5:
      return QString::fromUtf8("Naziv proxy servera nije pronađen: nema mreže ili DNS ne radi.");
    case 6:
      return QString::fromUtf8("Naziv servera nije pronađen: nema mreže ili DNS ne radi.");
    case 7:
      return QString::fromUtf8("Veza sa serverom nije uspostavljena: nema mreže, ili server odbija vezu.");
    case 35:
      return QString::fromUtf8("Bezbedna (TLS) veza sa serverom nije uspostavljena.");
    case 51: case 58: case 59: case 60: case 83: case 90: case 91:
      return QString::fromUtf8("Sertifikat servera nije prihvaćen: izdavalac mu nije poznat, istekao je ili "
                               "pripada drugom serveru.");
    case 77:
      return QString::fromUtf8("Sertifikati kojima se veruje ne mogu da se pročitaju.");
    case 18: case 52: case 56: case 92:
      return QString::fromUtf8("Veza je prekinuta pre kraja odgovora servera.");
    case 22:
      return httpStatus ? QString::fromUtf8("Server je vratio grešku HTTP %1.").arg(httpStatus)
                        : QString::fromUtf8("Server je vratio HTTP grešku.");
    case 23:
      return QString::fromUtf8("Odgovor servera ne može da se upiše u fajl.");
    case 26:
      return QString::fromUtf8("Fajl za slanje ne može da se pročita.");
    case 55:
      return QString::fromUtf8("Slanje podataka serveru nije uspelo.");
    default:
      return QString::fromUtf8("Program curl je završio sa greškom %1.").arg(exit.code);
  }
}

}  // namespace korvan
