/*
 * Builds the e-invoice system's calls on one invoice, runs them and turns their JSON answers into
 * messages. Each ...Call function fills an EfmCall with its method, path, curl options and answer
 * file. run and runAction refuse a call whose path is empty, and that is how a negative id or an
 * invalid date is stopped before anything is sent. readStatus and the ...Problem functions decide
 * what an answer means, and the EFM_ entry points chain the two steps, showing each failure
 * through MSG. Cancel, storno, accept and reject go through runAction, whose messages say whether
 * the request may already have been applied.
 */
#include "einvoice/libefman.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "common/dates.h"
#include "common/msg.h"
#include "einvoice/efm_status.h"
#include "einvoice/send_answers.h"

namespace korvan {
namespace efm {
namespace {

// A negative id gives empty text, so the path or body built from it is never a usable one; 0 is
// written as "0".
QString idText(qint64 id) { return id < 0 ? QString() : QString::number(id); }

// Shared by the two JSON posts: the body goes out as curl's data-raw option under a JSON content
// type, and the answer is written to odg_send.xml.
EfmCall jsonPost(const QString& path, const QByteArray& body) {
  EfmCall c;
  c.method = QStringLiteral("POST");
  c.path = path;
  EFM_ADD_OPTION(c, QStringLiteral("header"), QStringLiteral("Content-Type: application/json"));
  EFM_ADD_OPTION(c, QStringLiteral("data-raw"), QString::fromUtf8(body));
  c.answerFile = QStringLiteral("odg_send.xml");
  return c;
}

}  // namespace

QString pathWord(const QString& direction) {
  // Only the exact code "I" selects sales; "i", an empty code or any other text selects purchase.
  return direction == QStringLiteral("I") ? QStringLiteral("sales") : QStringLiteral("purchase");
}

EfmCall statusCall(const QString& direction, qint64 id) {
  EfmCall c;
  c.method = QStringLiteral("GET");
  // For direction "I" and id 42 the path is "sales-invoice?invoiceId=42"; for id -1 it stays empty
  // and run shows the invalid-id message instead of calling.
  if (id >= 0) c.path = pathWord(direction) + QStringLiteral("-invoice?invoiceId=") + idText(id);
  c.answerFile = QStringLiteral("odg_status.xml");
  return c;
}

EfmCall documentCall(const QString& direction, qint64 id) {
  EfmCall c;
  c.method = QStringLiteral("GET");
  if (id >= 0) c.path = pathWord(direction) + QStringLiteral("-invoice/xml?invoiceId=") + idText(id);
  // Accepts any content type, since this answer is the invoice's XML rather than JSON.
  c.accept = QStringLiteral("*/*");
  c.answerFile = QStringLiteral("odg_get.xml");
  return c;
}

// For reverse false and id 7 the body is {"invoiceId": 7, "cancelComments": ...}; with reverse
// true the comment key is "stornoComment". The reason is written by EFM_JSON_STR.
QByteArray cancelBody(bool reverse, qint64 id, const QString& reason) {
  return (QStringLiteral("{\"invoiceId\": ") + idText(id) +
          (reverse ? QStringLiteral(", \"stornoComment\": ") : QStringLiteral(", \"cancelComments\": ")) +
          EFM_JSON_STR(reason) + u'}')
      .toUtf8();
}

// For accept true and id 7: {"invoiceId": 7, "accepted": true, "comment": ...}, with the keys in
// that order.
QByteArray acceptRejectBody(bool accept, qint64 id, const QString& comment) {
  return (QStringLiteral("{\"invoiceId\": ") + idText(id) + QStringLiteral(", \"accepted\": ") +
          (accept ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(", \"comment\": ") +
          EFM_JSON_STR(comment) + u'}')
      .toUtf8();
}

EfmCall cancelCall(bool reverse, qint64 id, const QString& reason) {
  EfmCall c = jsonPost(QStringLiteral("sales-invoice/") + (reverse ? QStringLiteral("storno") : QStringLiteral("cancel")),
                       cancelBody(reverse, id, reason));
  // The body was already built with an empty id, so clearing the path keeps such a call from ever
  // being run.
  if (id < 0) c.path.clear();
  return c;
}

EfmCall acceptRejectCall(bool accept, qint64 id, const QString& comment) {
  EfmCall c = jsonPost(QStringLiteral("purchase-invoice/acceptRejectPurchaseInvoice"),
                       acceptRejectBody(accept, id, comment));
  if (id < 0) c.path.clear();
  return c;
}

EfmCall idsCall(const QString& direction) {
  EfmCall c;
  c.method = QStringLiteral("POST");
  c.path = pathWord(direction) + QStringLiteral("-invoice/ids");
  EFM_ADD_OPTION(c, QStringLiteral("data-raw"), QString());
  c.answerFile = QStringLiteral("odg_send.xml");
  return c;
}

EfmCall changesCall(const QString& direction, const QDate& day) {
  // Starts from idsCall to keep its method, empty data-raw option and answer file; only the path
  // is replaced.
  EfmCall c = idsCall(direction);
  c.path = pathWord(direction) + QStringLiteral("-invoice/changes?date=") + DTOCMYS(day);
  // An invalid day leaves the path empty, so run refuses the call whatever DTOCMYS wrote for that
  // day.
  if (!day.isValid()) c.path.clear();
  return c;
}

StatusAnswer readStatus(const QByteArray& answer) {
  StatusAnswer s;
  const auto d = EFM_JSON_DECODE(answer);
  // A failed decode returns the default kind, NotJson.
  if (!d) return s;
  // Read before the object check; for a non-object, toObject() is empty, so v is undefined and the
  // next test sends the answer to NoStatus.
  const QJsonValue v = d->toObject().value(QStringLiteral("Status"));
  if (!d->isObject() || !v.isString()) {
    s.kind = StatusAnswer::NoStatus;
    s.server = salji::serverText(*d, answer);
    return s;
  }
  s.kind = StatusAnswer::Found;
  s.word = v.toString();
  return s;
}

QString serverSaid(const QByteArray& answer, bool errorOnly) {
  const auto d = EFM_JSON_DECODE(answer);
  if (!d) return QString();
  const QJsonObject o = d->toObject();
  // With errorOnly, a JSON answer that names neither Message nor ErrorCode gives empty text, so a
  // normal answer adds nothing to a message.
  if (errorOnly && !o.contains(QStringLiteral("Message")) && !o.contains(QStringLiteral("ErrorCode"))) return QString();
  const QString said = salji::serverText(*d, answer);
  // An empty server text adds nothing, not even the label.
  return said.isEmpty() ? QString() : QStringLiteral("\nOdgovor servera: ") + said;
}

QString cancelProblem(const QByteArray& answer) {
  const auto d = EFM_JSON_DECODE(answer);
  if (!d) return EFM_ERR_NIJE_JSON();
  // A JSON object carrying ReceiverId counts as success; any other JSON, including an error
  // object, is shown whole.
  if (d->isObject() && d->toObject().contains(QStringLiteral("ReceiverId"))) return QString();
  return QString::fromUtf8("Server je vratio grešu:\n") + QString::fromUtf8(answer);
}

QString acceptRejectProblem(const QByteArray& answer) {
  const auto d = EFM_JSON_DECODE(answer);
  if (!d) return EFM_ERR_NIJE_JSON();
  const QJsonValue ok = d->toObject().value(QStringLiteral("Success"));
  // Success must be a JSON bool. true means done and false gives the refusal text; a missing or
  // non-bool Success falls through to the error text with the whole answer.
  if (d->isObject() && ok.isBool())
    return ok.toBool() ? QString() : QStringLiteral("Nije uspelo, odgovor servera:\n") + QString::fromUtf8(answer);
  return QString::fromUtf8("Server je vratio grešu:\n") + QString::fromUtf8(answer);
}

bool run(const EfmCall& call, const EfmAccount& account, QByteArray* answer) {
  // An empty path marks a negative id or an invalid date from the call builders; nothing is sent.
  if (call.path.isEmpty()) return MSG(QStringLiteral("Neispravan Id eRačuna!"));
  CurlExit curl;
  // curl's exit state goes into the message.
  if (!EFM_IZVRSI(call, account, answer, &curl)) return MSG(EFM_ERR_CURL(curl));
  return true;
}

QString akcijaNaziv(Akcija a) {
  switch (a) {
    case Akcija::Otkazivanje: return QStringLiteral("otkazivanje");
    case Akcija::Storniranje: return QStringLiteral("storniranje");
    case Akcija::Prihvatanje: return QStringLiteral("prihvatanje");
    case Akcija::Odbijanje: return QStringLiteral("odbijanje");
  }
  // Reached only for a value outside the four enumerators, such as one cast from an int.
  return QString();
}

namespace {

// Upper-cases only the first character: "otkazivanje" becomes "Otkazivanje"; empty text stays
// empty.
QString capitalized(const QString& s) { return s.left(1).toUpper() + s.mid(1); }

QString checkBeforeRepeating(Akcija a, qint64 id) {
  return capitalized(akcijaNaziv(a)) + QStringLiteral(" dokumenta Id %1 je možda izvršeno. ").arg(id) +
         QString::fromUtf8("Osvežite njegov status (\"Ažuriraj status (F3)\") pre nego što ga ponovite!");
}

// Runs an action's call: the answer, or false after the message of a call
// that did not end with one.
bool runAction(Akcija a, qint64 id, const EfmCall& call, const EfmAccount& account, QByteArray* answer) {
  if (call.path.isEmpty()) return MSG(QStringLiteral("Neispravan Id eRačuna!"));
  CurlExit exit;
  // Unlike run, a failure takes its message from actionCallFailed, which tells a request that
  // never left from one whose answer was lost.
  if (EFM_IZVRSI(call, account, answer, &exit)) return true;
  return MSG(actionCallFailed(a, id, exit));
}

}  // namespace

QString actionCallFailed(Akcija a, qint64 id, const CurlExit& exit) {
  // AnswerLost means the request had already gone out. The text therefore names the action and id
  // and asks for a status refresh instead of saying the request was not sent.
  if (CURL_FAILURE(exit) == CurlFailure::AnswerLost)
    return QString::fromUtf8("Odgovor servera na %1 dokumenta Id %2 nije stigao: veza je prekinuta ili je isteklo "
                             "vreme čekanja, a zahtev je već poslat!\n")
               .arg(akcijaNaziv(a))
               .arg(id) +
           checkBeforeRepeating(a, id);
  QString text = EFM_ERR_CURL(exit);
  // lockBusy adds one more line to the curl error text, before the not-sent line.
  if (exit.lockBusy) text += QString::fromUtf8("\nDruga kopija programa iz ovog foldera predugo čeka odgovor servera.");
  // Every other failure ends with the not-sent line naming the action and id.
  return text + QStringLiteral("\nZahtev za %1 dokumenta Id %2 nije poslat.").arg(akcijaNaziv(a)).arg(id);
}

// Used when the call ended with an answer that does not decode. The request was delivered, so the
// text adds the advice to refresh before repeating.
QString actionAnswerNotJson(Akcija a, qint64 id) { return EFM_ERR_NIJE_JSON() + u'\n' + checkBeforeRepeating(a, id); }

}  // namespace efm

bool EFM_API_KLJUC(QString& key, const QString& initialKey, const QString& message) {
  // key is assigned even when empty, so the caller always sees the initial value.
  key = initialKey;
  if (key.isEmpty()) return MSG(message);
  return true;
}

QString EFM_GET_STATUS(const QString& direction, qint64 id, const EfmAccount& account) {
  QByteArray answer;
  // run has already shown its message, so a failed call only returns empty text.
  if (!efm::run(efm::statusCall(direction, id), account, &answer)) return QString();
  const efm::StatusAnswer s = efm::readStatus(answer);
  switch (s.kind) {
    // Only Found yields text: the raw status word translated by EFM_PREVEDI_STATUS.
    case efm::StatusAnswer::Found: return EFM_PREVEDI_STATUS(s.word);
    case efm::StatusAnswer::NoStatus:
      MSG(QString::fromUtf8("Greška pri obradi odgovora servera: Ne postoji tag 'Status'!") +
          (s.server.isEmpty() ? QString() : QStringLiteral("\nOdgovor servera: ") + s.server));
      return QString();
    case efm::StatusAnswer::NotJson: MSG(EFM_ERR_NIJE_JSON()); return QString();
  }
  // Reached only for a kind outside the enum.
  return QString();
}

void EFM_OTKAZI_DOK(bool reverse, qint64 id, const QString& reason, const EfmAccount& account) {
  const efm::Akcija a = reverse ? efm::Akcija::Storniranje : efm::Akcija::Otkazivanje;
  QByteArray answer;
  if (!efm::runAction(a, id, efm::cancelCall(reverse, id, reason), account, &answer)) return;
  // Decoded here, before cancelProblem, so that a non-JSON answer gets actionAnswerNotJson's
  // warning that the action may have been applied, not cancelProblem's plain not-JSON text.
  if (!EFM_JSON_DECODE(answer)) {
    MSG(efm::actionAnswerNotJson(a, id));
    return;
  }
  const QString problem = efm::cancelProblem(answer);
  // Nothing is shown when the cancel or storno succeeded.
  if (!problem.isEmpty()) MSG(problem);
}

void EFM_PRIHV_ODBIJ_DOK(bool accept, qint64 id, const QString& comment, const EfmAccount& account) {
  const efm::Akcija a = accept ? efm::Akcija::Prihvatanje : efm::Akcija::Odbijanje;
  QByteArray answer;
  if (!efm::runAction(a, id, efm::acceptRejectCall(accept, id, comment), account, &answer)) return;
  // Same order as the cancel: a non-JSON answer first gets the may-have-been-applied warning.
  if (!EFM_JSON_DECODE(answer)) {
    MSG(efm::actionAnswerNotJson(a, id));
    return;
  }
  const QString problem = efm::acceptRejectProblem(answer);
  if (!problem.isEmpty()) MSG(problem);
}

}  // namespace korvan
