/*
 * Builds and runs curl calls to the eFaktura public API. Each call becomes curl config lines: base
 * options, method, URL, accept and ApiKey headers, the caller's options and the output file.
 * CURL_RUN then runs curl with them. A value that cannot be written as a config line makes the
 * whole call unwritable, and the call is refused before anything runs. The host and the limits are
 * process-wide statics, set by EFM_SET_HOST and EFM_SET_LIMITS. The rest reads answers: id checks,
 * lenient JSON parsing and JSON string quoting.
 */
#include "einvoice/curlcall.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

#include "common/apppath.h"
#include "common/curl.h"
#include "common/curlwhy.h"
#include "common/files.h"
#include "common/ini.h"
#include "common/msg.h"

namespace korvan {
namespace {

const char* const kDefaultHost = "efaktura.mfin.gov.rs";

// Set by EFM_SET_HOST; empty: the host of aplik.ini, else the default.
QString& host() {
  static QString h;
  return h;
}

EfmLimits& limits() {
  static EfmLimits l;
  return l;
}

}  // namespace

QString EFM_HOST() {
  // A host set at run time wins. Otherwise the Config/EFAKTURA_HOST entry of aplik.ini is used,
  // trimmed, with the built-in host passed to the lookup as its default.
  if (!host().isEmpty()) return host();
  return GETPRIVATEPROFILESTRING(QStringLiteral("Config"), QStringLiteral("EFAKTURA_HOST"),
                                 QString::fromLatin1(kDefaultHost), FN_INI(QStringLiteral("aplik.ini")))
      .trimmed();
}
void EFM_SET_HOST(const QString& h) { host() = h; }
EfmLimits EFM_LIMITS() { return limits(); }
void EFM_SET_LIMITS(const EfmLimits& l) { limits() = l; }

QString EFM_URL(const EfmAccount& account, const QString& path) {
  return QStringLiteral("https://") + (account.testMode ? QStringLiteral("demo") : QString()) + account.host +
         QStringLiteral("/api/publicApi/") + path;
}

QString EFM_CFG_QUOTE(const QString& value, bool* ok) { return CURL_CFG_QUOTE(value, ok); }
QString EFM_CFG_LINE(const QString& name, const QString& value, bool* ok) { return CURL_CFG_LINE(name, value, ok); }
QString EFM_TMP(const QString& name) { return TMP_FN(name); }
QString EFM_CURL_PROGRAM() { return CURL_PROGRAM(); }

void EFM_ADD_OPTION(EfmCall& call, const QString& name, const QString& value) {
  bool ok = true;
  call.options << EFM_CFG_LINE(name, value, &ok);
  // Unwritable is sticky: one bad option marks the call, and EFM_CURL_CONFIG then refuses it.
  call.writable = call.writable && ok;
}

QStringList EFM_CURL_CONFIG(const EfmCall& call, const EfmAccount& account, bool* ok) {
  bool good = call.writable;
  // Each line built here also ANDs its ok flag into good.
  auto line = [&good](const QString& name, const QString& value) {
    bool k = true;
    const QString l = EFM_CFG_LINE(name, value, &k);
    good = good && k;
    return l;
  };
  QStringList lines;
  lines << CURL_BASE_CONFIG(QStringLiteral("=https"), limits());
  lines << line(QStringLiteral("request"), call.method);
  lines << line(QStringLiteral("url"), EFM_URL(account, call.path));
  lines << line(QStringLiteral("header"), QStringLiteral("accept: ") + call.accept);
  lines << line(QStringLiteral("header"), QStringLiteral("ApiKey: ") + account.apiKey);
  for (const QString& o : call.options) {
    // Options put straight into call.options skip EFM_ADD_OPTION's check. A line break in one
    // would split a config line in two, so it is refused here.
    if (o.contains(u'\r') || o.contains(u'\n')) good = false;
    lines << o;
  }
  lines << line(QStringLiteral("output"), EFM_TMP(call.answerFile));
  if (ok) *ok = good;
  // A refused call yields an empty list, never a partial config.
  return good ? lines : QStringList();
}

QString EFM_ERR_CURL() { return CURL_ERR(); }
QString EFM_ERR_CURL(const CurlExit& exit) { return CURL_ERR(exit); }
QString EFM_ERR_NEUPISIVO() {
  return QString::fromUtf8(
      "Vrednost poziva servera eFaktura ne može da se prosledi programu curl (sadrži prelom reda)!");
}
QString EFM_ERR_NIJE_JSON() {
  return QString::fromUtf8("Greška pri obradi odgovora servera: Odgovor nije JSON fajl!");
}

QString EFM_MOZDA_REGISTROVAN() {
  return QString::fromUtf8("Fajl je možda primljen i registrovan. Proverite njegov status pre ponovnog slanja!");
}

QString EFM_ERR_SLANJE(const CurlExit& exit) {
  // When the answer is lost after sending, the file may already be registered. The text therefore
  // tells the user to check its status instead of saying it was not sent.
  if (CURL_FAILURE(exit) == CurlFailure::AnswerLost)
    return QString::fromUtf8(
               "Odgovor servera nije stigao: veza je prekinuta ili je isteklo vreme čekanja, a fajl je već poslat!\n") +
           EFM_MOZDA_REGISTROVAN();
  if (exit.lockBusy)
    return EFM_ERR_CURL() + QString::fromUtf8("\nDruga kopija programa iz ovog foldera predugo čeka odgovor servera.") +
           QStringLiteral("\nFajl NIJE POSLAT!");
  return EFM_ERR_CURL(exit) + QStringLiteral("\nFajl NIJE POSLAT!");
}

bool EFM_IZVRSI(const EfmCall& call, const EfmAccount& account, QByteArray* answer, CurlExit* exit,
                int* httpStatus) {
  // Cleared first, so a refused call leaves the status at 0.
  if (httpStatus) *httpStatus = 0;
  // A call refused here is not run. A caller that takes its account tells
  // why itself (once); for any other the refusal is told here.
  auto refuse = [exit](const QString& why) {
    // MSG always returns false, so both paths refuse with false.
    if (!exit) return MSG(why);
    *exit = CurlExit{};
    exit->problem = why;
    return false;
  };
  if (!CURL_HOST_OK(account.host, true))
    return refuse(QStringLiteral("Neispravan naziv servera eFaktura: '") + account.host + u'\'');
  bool ok = true;
  QStringList lines = EFM_CURL_CONFIG(call, account, &ok);
  if (!ok) return refuse(EFM_ERR_NEUPISIVO());
  std::optional<CurlHeaderDump> headers;
  // The header dump is set up only when the caller wants the HTTP status. Its config line comes
  // after all the others.
  if (httpStatus) {
    headers.emplace();
    if (const QString line = headers->configLine(); !line.isEmpty()) lines << line;
  }
  const bool ran =
      CURL_RUN(EFM_TMP(QStringLiteral("CURLUJ.BAT")), lines, EFM_TMP(call.answerFile), limits(), exit, answer);
  // The status is read whether or not CURL_RUN succeeded.
  if (headers) *httpStatus = headers->status();
  return ran;
}

bool EFM_JE_ID(const QString& text) {
  // 19 digits is the width of the largest qint64, so longer text cannot be an id. EFM_JSON_ID
  // still checks the parsed value.
  if (text.isEmpty() || text.size() > 19) return false;
  for (const QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

qint64 EFM_JSON_ID(const QJsonValue& v) {
  if (v.isDouble()) {
    const double d = v.toDouble();
    // A number must be whole and lie from 1 to just below kEfmIdLimit. Values such as 12.5, 0 or
    // -3 give 0, the no-id result.
    return d >= 1 && d < double(kEfmIdLimit) && std::floor(d) == d ? qint64(d) : 0;
  }
  if (!v.isString() || !EFM_JE_ID(v.toString())) return 0;
  bool ok = false;
  const qint64 id = v.toString().toLongLong(&ok);
  // The ok flag rejects 19-digit text above the qint64 range. The same bounds as for JSON numbers
  // then apply.
  return ok && id >= 1 && id < kEfmIdLimit ? id : 0;
}

std::optional<QJsonValue> EFM_JSON_DECODE(const QByteArray& answer) {
  QJsonParseError err{};
  const QJsonDocument d = QJsonDocument::fromJson(answer, &err);
  if (err.error == QJsonParseError::NoError) return d.isObject() ? QJsonValue(d.object()) : QJsonValue(d.array());
  // A bare value: read it as the one element of a list.
  if (answer.trimmed().isEmpty()) return std::nullopt;
  // Wrapping the answer in brackets lets a bare string, number, true, false or null parse. Answer
  // 42 becomes [42] and yields 42, while "1,2" gives two elements and is refused.
  const QJsonDocument wrapped = QJsonDocument::fromJson("[" + answer + "]", &err);
  if (err.error != QJsonParseError::NoError || wrapped.array().size() != 1) return std::nullopt;
  return wrapped.array().at(0);
}

QString EFM_JSON_STR(const QString& text) {
  QString out = QStringLiteral("\"");
  for (const QChar c : text) {
    switch (c.unicode()) {
      case '"': out += QStringLiteral("\\\""); break;
      case '\\': out += QStringLiteral("\\\\"); break;
      case '\b': out += QStringLiteral("\\b"); break;
      case '\f': out += QStringLiteral("\\f"); break;
      case '\n': out += QStringLiteral("\\n"); break;
      case '\r': out += QStringLiteral("\\r"); break;
      case '\t': out += QStringLiteral("\\t"); break;
      default:
        if (c.unicode() < 0x20) out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        else out += c;
    }
  }
  out += u'"';
  return out;
}

}  // namespace korvan
