// Rows from downloaded headers, existence tests and the FALS list.
#include "common/msg.h"
#include "common/texthelp.h"
#include "einvoice/curlcall.h"
#include "einvoice/efmdbdbf.h"
#include "einvoice/efmdbdbf_internal.h"

#include <cmath>
#include <optional>

namespace korvan {
namespace {

// A whole positive id from a header value; 0 otherwise.
qint64 headerId(const QVariant& v) {
  bool ok = false;
  const double d = v.toDouble(&ok);
  // This rejects non-numeric, infinite, fractional and out-of-range values: 12.0 gives 12, while
  // 12.5, 0 and kEfmIdLimit itself give 0. The cast below therefore only sees whole numbers from 1
  // up to just below kEfmIdLimit.
  if (!ok || !std::isfinite(d) || d < 1 || d >= double(kEfmIdLimit) || std::floor(d) != d) return 0;
  return qint64(d);
}

// Writes a text field unless it already holds the text as it would store it.
bool putText(dbf::Table& t, const char* name, const QString& value) {
  const int pos = t.fieldPos(name);
  // efmdb::stored with the field's length gives the form the value takes in the cell. Comparing
  // that form with the right-trimmed cell means a write that would store the same text is not
  // counted as a change.
  if (rtrim(t.value(pos).toString()) == efmdb::stored(value, t.field(pos).len)) return false;
  t.put(pos, value);
  return true;
}

// A date field is written only when it differs from the stored one, and two invalid dates count as
// equal, so an absent date against an empty cell is not a change.
bool putDate(dbf::Table& t, const char* name, const QVariant& value) {
  const QDate d = value.toDate();
  const QDate old = t.value(name).toDate();
  if (old == d || (!old.isValid() && !d.isValid())) return false;
  t.put(name, d);
  return true;
}

bool putAmount(dbf::Table& t, double amount, const std::optional<QByteArray>& want) {
  const int pos = t.fieldPos("IZNOS");
  // want is the raw cell image that storedAmount made before the lock was taken. When it is absent
  // the amount does not fit the field and IZNOS is left alone; equal raw bytes mean there is
  // nothing to write.
  if (!want || t.raw(pos) == *want) return false;
  t.put(pos, amount);
  return true;
}

// The store is opened for one seek on either the FALS or the invoice table, chosen by alias, and
// then closed; a store that will not open reads as not found.
bool lookUpNow(const QString& alias, const QString& ui, qint64 id) {
  efmdb::Otvorena store;
  if (!store.ok()) return false;
  dbf::Table& t = alias == efmdb::kFals ? store.fals() : store.invoice();
  const bool found = t.seek(efmdb::key(ui, id), false, true);
  store.close();
  return found;
}

bool lookUp(const QString& alias, const QString& ui, qint64 id) {
  // The lookup runs through efmdb::bezPada with false as the fallback, so both public tests answer
  // false when the lookup fails.
  return efmdb::bezPada(efmdb::Prijava(), false, [&] { return lookUpNow(alias, ui, id); });
}

}  // namespace

bool EFMDB_POSTOJI_INVOICE(const QVariant&, const QString& ui, qint64 id, const QString&) {
  return lookUp(efmdb::kInvoice, ui, id);
}

bool EFMDB_JESTE_FALS(const QVariant&, const QString& ui, qint64 id) { return lookUp(efmdb::kFals, ui, id); }

namespace {

// Adds or updates the invoice row keyed by ui and the header's id, and marks the id in changes as
// added, changed or both. A bad id is reported and no store is opened.
bool dodajIzmeni(const QString& ui, const EfmZaglavlje& header, EfmPromene& changes) {
  const qint64 id = headerId(header.value(ZAG_ID));
  if (id <= 0) {
    return MSG("Neispravan id e-fakture: " + header.value(ZAG_ID).toString() + " !");
  }
  efmdb::Otvorena store;
  if (!store.ok()) return false;
  dbf::Table& t = store.invoice();
  const double amount = header.value(ZAG_IZNOS).toDouble();
  const std::optional<QByteArray> storedIznos = efmdb::storedAmount(t, amount, id);  // told before any lock is held
  bool added = false, changed = false;
  // The whole row in one save: a failed write or a crash leaves it as it was.
  const auto fill = [&](bool) {
    // The first put assigns rather than ors, so changed starts from the amount result on each run
    // of fill.
    changed = putAmount(t, amount, storedIznos);
    changed |= putText(t, "BRDOK", header.value(ZAG_BRDOK).toString());
    changed |= putText(t, "KOMITENT", header.value(ZAG_KOMITENT).toString());
    changed |= putText(t, "TIPDOK", header.value(ZAG_TIPDOK).toString());
    // A status that could not be learnt keeps the one stored.
    if (!header.value(ZAG_STATUS).isNull()) changed |= putText(t, "STATUS", header.value(ZAG_STATUS).toString());
    changed |= putDate(t, "DATPROM", header.value(ZAG_DATPROM));
    changed |= putDate(t, "DATIZD", header.value(ZAG_DATIZD));
    changed |= putDate(t, "DATDOSP", header.value(ZAG_DATDOSP));
    const QString xml = header.value(ZAG_XML).toString();
    // The XML text is compared in full, without the trimming that putText does.
    if (t.value("XML").toString() != xml) {
      t.put("XML", xml);
      changed = true;
    }
  };
  // lockOrAppend finds or appends the row and runs fill under its lock, and added reports an
  // appended row. An appended row is also marked as changed when fill wrote any field.
  if (!efmdb::lockOrAppend(t, ui, id, fill, &added)) return false;
  if (added) changes.mark(id, EFM_DODAT);
  if (changed) changes.mark(id, EFM_IZMENJEN);
  store.close();
  return true;
}

bool pisiFals(const QString& ui, qint64 id) {
  efmdb::Otvorena store;
  if (!store.ok()) return false;
  dbf::Table& t = store.fals();
  if (!upisan([&] {
        // A row is appended only when the seek finds none, so repeated calls leave a single FALS
        // row for ui and id.
        if (!t.seek(efmdb::key(ui, id), false, true)) efmdb::appendRow(t, ui, id);
      }))
    return false;
  store.close();
  return true;
}

}  // namespace

bool EFMDB_DODAJ_IZMENI(const QVariant&, const QString& ui, const EfmZaglavlje& header, EfmPromene& changes,
                        const QString&) {
  return efmdb::bezPada(efmdb::Prijava(), false, [&] { return dodajIzmeni(ui, header, changes); });
}

void EFMDB_PISI_FALS(const QVariant&, const QString& ui, qint64 id) {
  // The bool result of pisiFals is dropped here, so a failure stays hidden from the caller.
  efmdb::bezPada(efmdb::Prijava(), false, [&] { return pisiFals(ui, id); });
}

}  // namespace korvan
