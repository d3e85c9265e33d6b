/*
 * Reads the e-invoice system's answers to an invoice upload and to a status query, builds those
 * two calls and the per-send request id, and rewrites the issue date inside a saved document.
 * classifyUpload decides whether an upload answer registered the invoice, was refused, or leaves
 * it uncertain; idOfCutUpload uses it first and then tries a pattern on a cut answer.
 * classifyStatus does the same for status answers. serverText and jsonText turn what the server
 * said into display text for all of them.
 */
#include "einvoice/send_answers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <atomic>

#include "common/dates.h"
#include "common/files.h"
#include "common/msg.h"

namespace korvan::salji {
namespace {

const QString kNotSent = QStringLiteral("Fajl NIJE POSLAT!");

}  // namespace

QString serverText(const QJsonValue& doc, const QByteArray& answer) {
  const QJsonObject o = doc.toObject();
  // Message wins over ErrorCode: {"ErrorCode": 12} gives "12", and a JSON array gives the whole
  // answer, trimmed.
  if (o.contains(QStringLiteral("Message"))) return jsonText(o.value(QStringLiteral("Message")));
  if (o.contains(QStringLiteral("ErrorCode"))) return jsonText(o.value(QStringLiteral("ErrorCode")));
  return QString::fromUtf8(answer).trimmed();
}

QString requestId(const QDateTime& when) {
  // Made once per run: 48 random bits as upper-case hex, padded with zeros to 12 digits.
  static const QString run =
      QString::number(QRandomGenerator::system()->generate64() & 0xFFFFFFFFFFFFull, 16).toUpper().rightJustified(12, u'0');
  static std::atomic<quint64> sends{0};
  // The counter is atomic and pre-incremented, so the first send of a run ends in "-1" and no two
  // calls share a number.
  return when.toString(QStringLiteral("yyyyMMddhhmmss")) + u'-' + run + u'-' + QString::number(++sends);
}

EfmCall uploadCall(const QString& requestId, bool sendToCir, const QString& xmlPath) {
  // The form value holds the path in quotes, so ";" and "," in folder or
  // file names stay part of the name.
  QString quoted = xmlPath;
  // Backslashes are doubled before quotes are escaped, so C:\a"b becomes C:\\a\"b; the other order
  // would also double the backslash added for the quote.
  quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
  EfmCall c;
  c.method = QStringLiteral("POST");
  c.path = QStringLiteral("sales-invoice/ubl/upload?requestId=") + requestId +
           QStringLiteral("&sendToCir=") + (sendToCir ? QStringLiteral("Yes") : QStringLiteral("No"));
  EFM_ADD_OPTION(c, QStringLiteral("header"), QStringLiteral("Content-Type: multipart/form-data"));
  EFM_ADD_OPTION(c, QStringLiteral("form"), QStringLiteral("ublFile=@\"") + quoted + QStringLiteral("\";type=text/xml"));
  c.answerFile = QStringLiteral("odg_send.xml");
  return c;
}

EfmCall statusCall(const QString& invoiceId) {
  EfmCall c;
  c.method = QStringLiteral("GET");
  // invoiceId goes into the path unchanged.
  c.path = QStringLiteral("sales-invoice?invoiceId=") + invoiceId;
  c.answerFile = QStringLiteral("odg_status.xml");
  return c;
}

QString jsonText(const QJsonValue& v) {
  if (v.isString()) return v.toString();
  // Numbers keep 17 significant digits: 12 gives "12", and 0.1 gives "0.10000000000000001".
  if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
  if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  if (v.isNull()) return QStringLiteral("null");
  if (v.isObject()) return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
  if (v.isArray()) return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
  return QString();
}

QString jsonId(const QJsonValue& v) {
  const qint64 id = EFM_JSON_ID(v);
  // Zero and negative values, and anything EFM_JSON_ID does not read as a positive id, give empty
  // text.
  return id > 0 ? QString::number(id) : QString();
}

UploadVerdict classifyUpload(const QByteArray& answer, int httpStatus) {
  UploadVerdict v;
  // The HTTP part is added only for a known status, such as " (HTTP 503)".
  const QString status = httpStatus > 0 ? QStringLiteral(" (HTTP %1)").arg(httpStatus) : QString();
  const auto doc = EFM_JSON_DECODE(answer);
  if (!doc) {
    v.message = EFM_ERR_NIJE_JSON() + status + u'\n' + EFM_MOZDA_REGISTROVAN();
    return v;
  }
  const QJsonObject o = doc->toObject();
  // A SalesInvoiceId that is not a positive id does not count as a registration and falls through
  // to the error tests.
  if (doc->isObject() && o.contains(QStringLiteral("SalesInvoiceId"))) {
    v.invoiceId = jsonId(o.value(QStringLiteral("SalesInvoiceId")));
    if (!v.invoiceId.isEmpty()) {
      v.kind = UploadVerdict::Registered;
      return v;
    }
  }
  // An error object has an ErrorCode, or a Message that is a string.
  const bool errorObject = doc->isObject() && (o.contains(QStringLiteral("ErrorCode")) ||
                                               o.value(QStringLiteral("Message")).isString());
  const QString said = serverText(*doc, answer);
  // Only an error object under a 4xx status is a refusal; a 500 with the same object stays
  // Uncertain.
  if (errorObject && httpStatus >= 400 && httpStatus < 500) {
    v.kind = UploadVerdict::Refused;
    v.message = QString::fromUtf8("Server je vratio grešku!\n") + said + u'\n' + kNotSent;
    return v;
  }
  // An error of the system under a 5xx, an id that is no whole number, or
  // anything else that names no invoice: it may still have been registered.
  v.message = (errorObject ? QString::fromUtf8("Server je vratio grešku!\n")
                           : QString::fromUtf8("Odgovor servera ne sadrži ispravan 'SalesInvoiceId':\n")) +
              said + status + u'\n' + EFM_MOZDA_REGISTROVAN();
  return v;
}

QString idOfCutUpload(const QByteArray& answer) {
  // Status 0: a registration is read whatever the status, and a cut answer carries none worth
  // testing.
  const UploadVerdict whole = classifyUpload(answer, 0);
  if (whole.kind == UploadVerdict::Registered) return whole.invoiceId;
  // The id must be 1 to 15 digits, quoted or bare, followed by optional space and then "," or "}".
  // {"SalesInvoiceId": 123, "St gives "123", while a body cut right after 123 matches nothing.
  static const QRegularExpression named(
      QStringLiteral(R"re("SalesInvoiceId"\s*:\s*(?:"(\d{1,15})"|(\d{1,15}))\s*[,}])re"));
  const QRegularExpressionMatch m = named.match(QString::fromUtf8(answer));
  if (!m.hasMatch()) return QString();
  // Group 1 holds the quoted form and group 2 the bare one; jsonId then drops an id of zero.
  return jsonId(m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
}

StatusVerdict classifyStatus(const QByteArray& answer) {
  StatusVerdict v;
  const auto doc = EFM_JSON_DECODE(answer);
  if (!doc) return v;
  const QJsonObject o = doc->toObject();
  // A non-object, or any object with ErrorCode, is a server error; an answer that is not JSON has
  // already returned NotJson.
  if (!doc->isObject() || o.contains(QStringLiteral("ErrorCode"))) {
    v.kind = StatusVerdict::ServerError;
    v.serverText = serverText(*doc, answer);
    return v;
  }
  v.kind = StatusVerdict::Good;
  const QString id = jsonId(o.value(QStringLiteral("InvoiceId")));
  // A Good answer is recordable only with a positive InvoiceId and a non-empty string Status.
  v.recordable = !id.isEmpty() && o.value(QStringLiteral("Status")).isString() &&
                 !o.value(QStringLiteral("Status")).toString().isEmpty();
  if (v.recordable) v.invoiceId = id;
  return v;
}

QString unknownStatusAnswer(const QString& invoiceId) {
  // The id is written as a bare JSON number, so it must hold digits only.
  return QStringLiteral("{\"InvoiceId\": ") + invoiceId + QStringLiteral(", \"Status\": \"Unknown\"}");
}

QByteArray rewriteIssueDate(const QByteArray& document, const QDate& oldDate, const QDate& newDate) {
  const QByteArray from = DTOCMYS(oldDate).toLatin1();
  const QByteArray to = DTOCMYS(newDate).toLatin1();
  QByteArray out;
  out.reserve(document.size());
  qsizetype pos = 0;
  while (pos < document.size()) {
    qsizetype end = document.indexOf('\n', pos);
    // Each line keeps its own LF and any CR before it; the last line may have no ending.
    end = end < 0 ? document.size() : end + 1;
    QByteArray line = document.mid(pos, end - pos);
    // Every occurrence of the old date on such a line is replaced, and no other line is touched.
    if (line.contains("<cbc:IssueDate>")) line.replace(from, to);
    out += line;
    pos = end;
  }
  return out;
}

bool changeIssueDate(const QString& path, const QDate& oldDate, const QDate& newDate) {
  QByteArray doc;
  if (!READ_FILE(path, &doc)) return false;
  const QByteArray changed = rewriteIssueDate(doc, oldDate, newDate);
  // The old date is not on an issue-date line: sending would go out with a
  // date the user has just refused.
  if (changed == doc) return false;
  // Reached only when the date changed; WRITE_MEMO_BYTES decides the result.
  return WRITE_MEMO_BYTES(path, changed);
}

}  // namespace korvan::salji
