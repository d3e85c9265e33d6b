// Recording a sent invoice from its status answer.
#include "common/files.h"
#include "common/msg.h"
#include "common/texthelp.h"
#include "einvoice/efm_status.h"
#include "einvoice/efmdbdbf.h"
#include "einvoice/efmdbdbf_internal.h"
#include "einvoice/libefman.h"
#include "einvoice/myeracun.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace korvan {
namespace {

QString answerError(const QString& what) { return QString::fromUtf8("Greška pri obradi odgovora servera: ") + what; }

// InvoiceId as a whole positive number (a JSON number or a text of digits); 0 otherwise.
qint64 invoiceId(const QJsonValue& v) {
  if (v.isDouble()) {
    const double d = v.toDouble();
    return d >= 1 && d < 9.0e15 && std::floor(d) == d ? qint64(d) : 0;
  }
  if (v.isString()) {
    const QString s = v.toString().trimmed();
    bool ok = !s.isEmpty();
    for (QChar c : s) ok = ok && c.isDigit() && c.unicode() < 128;
    const qint64 id = ok ? s.toLongLong(&ok) : 0;
    return ok && id > 0 ? id : 0;
  }
  return 0;
}

QString otherDocument(qint64 id, const QString& held, const QString& mine) {
  return QString::fromUtf8("Server je za ovaj fajl vratio Id %1, a pod tim Id je u bazi dokument broj %2, a ne %3!\n"
                           "U bazu nije ništa upisano. Proverite status dokumenta %3 pre ponovnog slanja!")
      .arg(id)
      .arg(held, mine);
}

// Writes the row of a sent invoice into the store (see EFMDB_OK_ODGOVOR_U_BAZU).
EfmdbUpis recordSend(qint64 id, const QString& status, const QByteArray& xml, const MyERACUN& record,
                     const efmdb::Prijava& tell) {
  efmdb::Otvorena store(tell);
  if (!store.ok()) return {EfmdbUpis::NijeUpisan, {}};
  dbf::Table& t = store.invoice();
  const QString ui = QString::fromLatin1(EFM_IZLAZNI);
  const bool amountFits = efmdb::storedAmount(t, record.WZA_UPLATU, id).has_value();  // told before any lock is held
  // The id already names another document: the answer is not this send's
  // (another send's answer came back), so that row stays as it is.
  const int brdok = t.fieldPos("BRDOK");
  const QString mine = efmdb::alltrim(efmdb::stored(record.cBRDOK, t.field(brdok).len));
  QString held;
  // The whole row in one save: a failed write or a crash leaves it as it was.
  const auto fill = [&](bool added) {
    if (!added) {
      held = efmdb::alltrim(t.value(brdok).toString());
      if (!held.isEmpty() && held != mine) return;
      held.clear();
    }
    t.put("BRDOK", record.cBRDOK);
    // "Unknown" (also what a send whose status call failed records) does not
    // replace a status the row already holds.
    if (status != QLatin1String("Unknown") || rtrim(t.value("STATUS").toString()).isEmpty())
      t.put("STATUS", status);
    t.put("KOMITENT", record.cKOMIT_NAZIV);
    if (amountFits) t.put("IZNOS", record.WZA_UPLATU);
    t.put("DATPROM", record.dDATUM_PROMETA);
    t.put("DATIZD", record.dDATUM_IZDAVANJA);
    t.put("DATDOSP", record.dVALUTA_PLACANJA);
    t.put("XML", QString::fromUtf8(xml));
  };
  if (!efmdb::lockOrAppend(t, ui, id, fill, nullptr, tell)) return {EfmdbUpis::NijeUpisan, {}};
  if (!held.isEmpty()) {
    t.unlock();
    return {EfmdbUpis::TudjiDokument, otherDocument(id, held, mine)};
  }
  store.close();
  return {};
}

}  // namespace

EfmdbUpis EFMDB_OK_ODGOVOR_U_BAZU(const QVariant&, const QString& xmlPath, const QString& answer,
                                  const MyERACUN& record) {
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(answer.toUtf8(), &err);
  if (err.error != QJsonParseError::NoError || doc.isNull()) {
    MSG(answerError("Odgovor nije JSON fajl!"));
    return {};
  }
  const QJsonObject o = doc.object();
  for (const char* tag : {"InvoiceId", "Status"})
    if (!o.contains(QLatin1String(tag))) {
      MSG(answerError(QString("Ne postoji tag '%1'!").arg(tag)) + efm::serverSaid(answer.toUtf8(), true));
      return {};
    }
  const qint64 id = invoiceId(o.value("InvoiceId"));
  if (id <= 0) {
    MSG(answerError("Neispravan tag 'InvoiceId'!"));
    return {};
  }
  if (!o.value("Status").isString()) {
    MSG(answerError("Neispravan tag 'Status'!"));
    return {};
  }
  const QString status = EFM_PREVEDI_STATUS(o.value("Status").toString());
  QByteArray xml;
  READ_FILE(xmlPath, &xml);  // a missing document is reported; the row is still recorded

  QString why;
  const efmdb::Prijava tell(&why);
  const EfmdbUpis notRecorded{EfmdbUpis::NijeUpisan, {}};
  EfmdbUpis done = efmdb::bezPada(tell, notRecorded, [&]() -> EfmdbUpis {
    return recordSend(id, status, xml, record, tell);
  });
  if (done.ishod == EfmdbUpis::NijeUpisan) done.razlog = why;
  return done;
}

}  // namespace korvan
