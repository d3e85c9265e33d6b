#include "settings/preuznbs.h"

#include <QFile>
#include <QRegularExpression>

#include "common/apppath.h"
#include "common/calllock.h"
#include "common/curlwhy.h"
#include "common/files.h"
#include "common/ini.h"
#include "platform/savefile.h"
#include "settings/nbspage.h"

namespace korvan {
namespace {

const char* const kDefaultHost = "www.nbs.rs";

QString& hostSet() {
  static QString h;
  return h;
}

CurlLimits& limits() {
  static CurlLimits l{.connectSeconds = 4, .totalSeconds = 30, .stallSeconds = 30};
  return l;
}

bool allDigits(const QString& s) {
  if (s.isEmpty()) return false;
  for (const QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// The page through curl, or an error text.
bool viaCurl(const QString& address, QString* page, QString* error) {
  const QString record = GETAPPPATH() + QStringLiteral("CURLUJ.BAT");
  const QString answer = GETAPPPATH() + QStringLiteral("odg.xml");
  QStringList lines = CURL_BASE_CONFIG(QStringLiteral("=https"), limits());
  lines << QStringLiteral("fail") << CURL_CFG_LINE(QStringLiteral("url"), address)
        << CURL_CFG_LINE(QStringLiteral("output"), answer);
  const CurlHeaderDump headers;
  if (const QString line = headers.configLine(); !line.isEmpty()) lines << line;
  // Held until both files are gone, so that no other copy's call loses them.
  const CallFilesLock hold(record);
  QByteArray bytes;
  CurlExit exit;
  bool ran = false;
  if (hold.held())
    ran = CURL_RUN(record, lines, answer, limits(), &exit, &bytes);
  else
    exit = CURL_NOT_HELD(hold);
  if (!ran || bytes.isEmpty()) {
    // The caption, then why in the program's words.
    *error = NBS_ERR_CURL() + u'\n' +
             (ran ? QString::fromUtf8("Server je vratio praznu stranu.") : CURL_RAZLOG(exit, headers.status()));
    return false;
  }
  // Used as it came: the values taken from it are decoded when the page is read.
  const QString text = QString::fromUtf8(bytes);
  static const QRegularExpression fault(QStringLiteral("\\bfault\\b"), QRegularExpression::CaseInsensitiveOption);
  if (fault.match(text).hasMatch()) {
    *error = text;
    return false;
  }
  QFile::remove(record);
  QFile::remove(answer);
  *page = text;
  return true;
}

bool viaPlainHttp(const QString& address, QString* page, QString* error) {
  const HttpGetResult r =
      HTTP_GET(address, {.connectMs = limits().connectSeconds * 1000, .totalMs = limits().totalSeconds * 1000});
  if (!r.ok) {
    *error = r.error;
    return false;
  }
  *page = QString::fromUtf8(r.body);
  return true;
}

// The copy a lookup keeps in test mode: the page as curl gave it with "&gt;"
// and "&lt;" written as ">" and "<", the plain client's page as it came. A
// new private file renamed into place: a FIFO planted under that name is
// replaced, not waited on, and a link is never followed (the copy is then
// skipped); a copy that cannot be made is skipped without a word.
void copyForTests(const QString& number, QString page, bool viaCurl) {
  if (viaCurl) page.replace(QLatin1String("&gt;"), QLatin1String(">")).replace(QLatin1String("&lt;"), QLatin1String("<"));
  const QString folder = GETAPPPATH() + QStringLiteral("TMP");
  PRAVI_DIR(folder);
  platform::savePrivateFile(folder + u'/' + number + QStringLiteral(".html"), page.toUtf8());
}

}  // namespace

QString NBS_UPIT(const QString& number, bool byRegistrationNumber) {
  return QStringLiteral("/rir_pn/pn_rir.html.jsp?type=rir_results&lang=SER_CIR&konverzija=yes&") +
         (byRegistrationNumber ? QStringLiteral("matbr=") : QStringLiteral("pib=")) + number;
}

QString NBS_HOST() {
  if (!hostSet().isEmpty()) return hostSet();
  return GETPRIVATEPROFILESTRING(QStringLiteral("Config"), QStringLiteral("NBS_HOST"),
                                 QString::fromLatin1(kDefaultHost), FN_INI(QStringLiteral("aplik.ini")))
      .trimmed();
}
void NBS_SET_HOST(const QString& host) { hostSet() = host; }
CurlLimits NBS_LIMITS() { return limits(); }
void NBS_SET_LIMITS(const CurlLimits& l) { limits() = l; }

QString NBS_ERR_CIFRE() { return QString::fromUtf8("PIB sme da sadrži samo cifre!"); }
QString NBS_ERR_CURL() { return QString::fromUtf8("Greška curl.exe"); }
QString NBS_ERR_NEMA() { return QStringLiteral("Ne postoje podaci na sajtu NBS!"); }

bool PREUZMI_NBS(QString& pib, QString& name, QString& address, QString& place, QString& accounts,
                 QString& registrationNumber, bool byRegistrationNumber, QString& error, bool sorted) {
  const QString number = (byRegistrationNumber ? registrationNumber : pib).trimmed();
  name.clear();
  address.clear();
  place.clear();
  accounts.clear();
  error.clear();
  if (byRegistrationNumber) pib.clear();
  else registrationNumber.clear();
  // Only digits reach the address and the file name.
  if (!allDigits(number)) {
    error = NBS_ERR_CIFRE();
    return false;
  }
  const QString host = NBS_HOST();
  if (!CURL_HOST_OK(host, true)) {
    error = QStringLiteral("Neispravan naziv servera NBS: '") + host + u'\'';
    return false;
  }
  const QString query = NBS_UPIT(number, byRegistrationNumber);
  QString page;
  const bool curl = !CURL_FIND().isEmpty();
  const bool got = curl ? viaCurl(QStringLiteral("https://") + host + query, &page, &error)
                        : viaPlainHttp(QStringLiteral("http://") + host + query, &page, &error);
  if (!got) return false;
  if (ISTEST()) copyForTests(number, page, curl);
  const NbsCompany c = NBS_CITAJ_STRANU(page, sorted);
  name = c.name;
  address = c.address;
  place = c.place;
  accounts = c.accounts;
  if (!byRegistrationNumber) registrationNumber = c.registrationNumber;
  return true;
}

}  // namespace korvan
