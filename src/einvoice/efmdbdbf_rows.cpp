// Listing, reading, deleting and the user's fields of single rows.
#include "common/dbf/workarea.h"
#include "common/libdbf.h"
#include "common/msg.h"
#include "common/texthelp.h"
#include "einvoice/efmdbdbf.h"
#include "einvoice/efmdbdbf_internal.h"

namespace korvan {

using efmdb::alltrim;

namespace {

QList<QVariantList> rowsOf(const QString& ui, const std::function<bool(int)>& progress, bool* whole) {
  QList<QVariantList> rows;
  // whole starts false, so every early return reports an incomplete listing.
  if (whole) *whole = false;
  if (ui.isEmpty()) return rows;
  efmdb::Otvorena store;
  if (!store.ok()) return rows;
  dbf::Table& t = store.invoice();
  t.seek(INCSTR2(ui), true);  // just past the direction's last key
  // Stepping back from just past the direction's keys lands on its highest id, because ids are
  // right-aligned. The loop then walks downward.
  t.skip(-1);
  // Fields by position: looking names up for every row costs as much as reading it.
  const int fUi = t.fieldPos("UI"), fId = t.fieldPos("INV_ID"), fBrdok = t.fieldPos("BRDOK"),
            fTipdok = t.fieldPos("TIPDOK"), fStatus = t.fieldPos("STATUS"), fKomitent = t.fieldPos("KOMITENT"),
            fIznos = t.fieldPos("IZNOS"), fDatizd = t.fieldPos("DATIZD"), fDatprom = t.fieldPos("DATPROM"),
            fDatdosp = t.fieldPos("DATDOSP"), fOdobreno = t.fieldPos("ODOBRENO"), fNacin = t.fieldPos("NACINODOBR");
  bool stopped = false;
  // Reading stops at the first row of another direction or at either end of the table.
  while (!t.bof() && !t.eof() && t.value(fUi).toString() == ui) {
    // progress receives the 1-based number of the row about to be read.
    if (progress && !progress(rows.size() + 1)) {
      stopped = true;
      break;
    }
    // The values follow EfmRedListe's order, and the empty QString fills LR_FIRMA.
    rows.append({t.recno(), efmdb::storedId(t, fId), t.trimmedText(fBrdok), t.trimmedText(fTipdok),
                 t.trimmedText(fStatus), t.trimmedText(fKomitent), t.value(fIznos), t.value(fDatizd),
                 t.value(fDatprom), t.value(fDatdosp), QString(), t.value(fOdobreno), t.trimmedText(fNacin)});
    t.skip(-1);
  }
  store.close();
  if (whole) *whole = !stopped;
  return rows;
}

}  // namespace

QList<QVariantList> efmdbRows(const QString& ui, const std::function<bool(int)>& progress, bool* whole) {
  if (whole) *whole = false;
  // If an engine error ends the listing, whole keeps this false and the answer is an empty list.
  return efmdb::bezPada(efmdb::Prijava(), QList<QVariantList>(), [&] { return rowsOf(ui, progress, whole); });
}

namespace {

// Reads the record, checked against the listed row when one is given.
bool uzmi(quint32 recno, const EfmdbSlog* row, qint64* id, QString* xml, QDate* issued, QString* partner) {
  efmdb::Otvorena store;
  if (!store.ok()) return false;
  dbf::Table& t = store.invoice();
  // For a listed row, both direction and id are checked. For a bare record number, only that the
  // record exists.
  if (row) {
    if (!efmdb::naSlogu(t, row->recno, row->ui, row->id)) return false;
  } else {
    t.go(recno);
    if (t.eof()) return MSG(QString::fromUtf8("Nema sloga %1 u bazi INVOICE, osvežite pregled !").arg(recno));
  }
  // The out-values are written only after the checks, so a false answer leaves them untouched.
  if (id) *id = efmdb::storedId(t);
  if (xml) *xml = t.value("XML").toString();
  if (issued) *issued = t.value("DATIZD").toDate();
  if (partner) *partner = rtrim(t.value("KOMITENT").toString());
  store.close();
  return true;
}

}  // namespace

bool EFMDB_UZMI_IZ_BAZE(const QVariant&, quint32 recno, qint64* id, QString* xml, QDate* issued, QString* partner) {
  return efmdb::bezPada(efmdb::Prijava(), false, [&] { return uzmi(recno, nullptr, id, xml, issued, partner); });
}

bool EFMDB_UZMI_IZ_BAZE(const QVariant&, const EfmdbSlog& row, qint64* id, QString* xml, QDate* issued,
                        QString* partner) {
  return efmdb::bezPada(efmdb::Prijava(), false, [&] { return uzmi(row.recno, &row, id, xml, issued, partner); });
}

namespace {

// Locks the row for writing and checks it again under the lock; false after a message.
bool lockRow(dbf::Table& t, const EfmdbSlog& row) {
  // The row is checked before locking and again under the lock, because another copy may change or
  // delete it in between.
  if (!efmdb::naSlogu(t, row.recno, row.ui, row.id)) return false;
  if (!REC_LOCK(4)) return MSG(ERR_LOCK());
  if (efmdb::naSlogu(t, row.recno, row.ui, row.id)) return true;
  t.unlock();
  return false;
}

bool brisi(const EfmdbSlog& row) {
  efmdb::Otvorena store;
  if (!store.ok()) return false;
  dbf::Table& t = store.invoice();
  if (!lockRow(t, row)) return false;
  // If the write fails, upisan has already told it, and false is answered.
  if (!upisan([&] {
        t.markDeleted();
        t.flush();
      }))
    return false;
  t.unlock();
  store.close();
  return true;
}


std::optional<EfmOdobrenje> odobreno(const EfmdbSlog& row, const std::optional<QString>& flag, const QString& way) {
  efmdb::Otvorena store;
  if (!store.ok()) return std::nullopt;
  dbf::Table& t = store.invoice();
  // Without a flag this only reads and needs no lock.
  if (!flag) {
    if (!efmdb::naSlogu(t, row.recno, row.ui, row.id)) return std::nullopt;
    EfmOdobrenje r{t.value("ODOBRENO").toString(), alltrim(t.value("NACINODOBR").toString())};
    store.close();
    return r;
  }
  if (!lockRow(t, row)) return std::nullopt;
  if (!upisan([&] {
        t.put("ODOBRENO", *flag);
        t.put("NACINODOBR", way);
        t.flush();
      }))
    return std::nullopt;
  t.unlock();
  store.close();
  return std::nullopt;
}

std::optional<QString> razlogOdbijanja(const EfmdbSlog& row, const std::optional<QString>& reason) {
  efmdb::Otvorena store;
  if (!store.ok()) return std::nullopt;
  dbf::Table& t = store.invoice();
  // Without a reason this only reads: the stored RAZLOGODB, trimmed on both sides.
  if (!reason) {
    if (!efmdb::naSlogu(t, row.recno, row.ui, row.id)) return std::nullopt;
    const QString r = alltrim(t.value("RAZLOGODB").toString());
    store.close();
    return r;
  }
  if (!lockRow(t, row)) return std::nullopt;
  if (!upisan([&] {
        t.put("RAZLOGODB", *reason);
        t.flush();
      }))
    return std::nullopt;
  t.unlock();
  store.close();
  return std::nullopt;
}

}  // namespace

bool EFMDB_BRISI(const QVariant&, const EfmdbSlog& row) {
  // bezPada shows an engine error as a message and answers false.
  return efmdb::bezPada(efmdb::Prijava(), false, [&] { return brisi(row); });
}

std::optional<EfmOdobrenje> EFMDB_SG_ODOBRENO(const QVariant&, const EfmdbSlog& row,
                                              const std::optional<QString>& flag, const QString& way) {
  return efmdb::bezPada(efmdb::Prijava(), std::optional<EfmOdobrenje>(), [&] { return odobreno(row, flag, way); });
}

std::optional<QString> EFMDB_SG_RAZLOG_ODBIJANJA(const QVariant&, const EfmdbSlog& row,
                                                 const std::optional<QString>& reason) {
  return efmdb::bezPada(efmdb::Prijava(), std::optional<QString>(), [&] { return razlogOdbijanja(row, reason); });
}

}  // namespace korvan
