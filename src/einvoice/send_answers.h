#pragma once
// The send's answer decisions, without a dialog: what an upload answer and a
// status answer mean (registered, server error, not JSON; recordable or not),
// what the server said, the upload and status calls, and the issue-date
// rewrite the confirmation may ask for.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include "einvoice/curlcall.h"

namespace korvan::salji {

// The upload's request id, new for every send: 14 digits (YYYYMMDD followed
// by hhmmss), "-", a part drawn at random once per run of the program (so
// that copies on one or several machines differ), "-" and the number of the
// send within this run. A repeated id therefore means a repeated send.
QString requestId(const QDateTime& when);

EfmCall uploadCall(const QString& requestId, bool sendToCir, const QString& xmlPath);
// invoiceId must be a whole number in digits.
EfmCall statusCall(const QString& invoiceId);

// The upload answer that came whole, with its HTTP status (0: unknown).
// Only a clear refusal by the system is "not sent": a 4xx status with the
// system's error object (a JSON object with ErrorCode or Message and no
// usable SalesInvoiceId). Every other answer without an id (a proxy's page,
// a 5xx, an empty, cut or garbled body, JSON of another shape, an unknown
// status) may have come after the invoice was registered: its message says
// so and asks for the status to be checked before the invoice is sent again.
struct UploadVerdict {
  enum Kind { Registered, Refused, Uncertain } kind = Uncertain;
  QString invoiceId;  // Registered: the id in digits
  QString message;    // the text for the box (all its lines)
};
UploadVerdict classifyUpload(const QByteArray& answer, int httpStatus);
// The id of an upload answer that was cut off: the whole answer when it
// decodes as a registration, else a "SalesInvoiceId" whose number is followed
// by what ends it (so a number cut short is never taken). Empty when none.
QString idOfCutUpload(const QByteArray& answer);

// What the server said: its Message, else its ErrorCode, else the whole answer.
QString serverText(const QJsonValue& doc, const QByteArray& answer);

// The status answer.
struct StatusVerdict {
  enum Kind { Good, ServerError, NotJson } kind = NotJson;
  bool recordable = false;  // Good: it carries InvoiceId and Status
  QString invoiceId;        // Good and recordable: InvoiceId in digits
  QString serverText;       // ServerError: Message, else ErrorCode
};
StatusVerdict classifyStatus(const QByteArray& answer);

// The answer recorded for an invoice that was registered under the id but
// whose status could not be learnt.
QString unknownStatusAnswer(const QString& invoiceId);

// The document with the old issue date replaced by the new one on every line
// that holds "<cbc:IssueDate>" (lines end in LF or CR LF; endings are kept).
QByteArray rewriteIssueDate(const QByteArray& document, const QDate& oldDate, const QDate& newDate);
// Rewrites the file in place (a temporary file renamed over it); false after
// a message when it cannot be read or replaced, and false when no line holds
// the old date; the file is then unchanged.
bool changeIssueDate(const QString& path, const QDate& oldDate, const QDate& newDate);

// A JSON value as text: strings as they are, other values as compact JSON.
QString jsonText(const class QJsonValue& v);
// A JSON id as EFM_JSON_ID takes it, in digits without leading zeros; empty
// when it is not one.
QString jsonId(const class QJsonValue& v);

}  // namespace korvan::salji
