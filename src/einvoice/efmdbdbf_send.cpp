// Recording a sent invoice from its status answer.
#include "common/files.h"
#include "common/texthelp.h"
#include "einvoice/curlcall.h"
#include "einvoice/efm_status.h"
#include "einvoice/efmdbdbf.h"
#include "einvoice/efmdbdbf_internal.h"
#include "einvoice/libefman.h"
#include "einvoice/myeracun.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace korvan {
namespace {

QString answerError(const QString& what) { return QString::fromUtf8("Greška pri obradi odgovora servera: ") + what; }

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
  // An answer the store cannot take records nothing, and says why to the
  // caller, which tells it as a send that was not recorded.
  const auto refused = [](const QString& why) { return EfmdbUpis{EfmdbUpis::NijeUpisan, answerError(why)}; };
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(answer.toUtf8(), &err);
  if (err.error != QJsonParseError::NoError || doc.isNull()) return refused("Odgovor nije JSON fajl!");
  const QJsonObject o = doc.object();
  for (const char* tag : {"InvoiceId", "Status"})
    if (!o.contains(QLatin1String(tag)))
      return refused(QString("Ne postoji tag '%1'!").arg(tag) + efm::serverSaid(answer.toUtf8(), true));
  const qint64 id = EFM_JSON_ID(o.value("InvoiceId"));
  if (id <= 0) return refused("Neispravan tag 'InvoiceId'!");
  if (!o.value("Status").isString()) return refused("Neispravan tag 'Status'!");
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
