// Opening and closing the store, and the helpers its operations share.
#include "common/apppath.h"
#include "common/dbf/dbferror.h"
#include "common/dbf/dbfformat.h"
#include "common/dbf/workarea.h"
#include "common/files.h"
#include "common/libdbf.h"
#include "common/msg.h"
#include "common/texthelp.h"
#include "einvoice/efmdbdbf.h"
#include "einvoice/efmdbdbf_internal.h"

namespace korvan {
namespace {

// Field layout of INVOICE, built once and handed to OTVORI, which uses it when the table has to be
// created. UI (1) and INV_ID (20) make up the 21-character index key UI+INV_ID.
const dbf::Structure& invoiceStructure() {
  static const dbf::Structure s = {
      {"UI", 'C', 1, 0},         {"INV_ID", 'C', 20, 0},  {"BRDOK", 'C', 30, 0},    {"TIPDOK", 'C', 10, 0},
      {"STATUS", 'C', 10, 0},    {"KOMITENT", 'C', 40, 0}, {"IZNOS", 'N', 14, 2},    {"DATPROM", 'D', 8, 0},
      {"DATIZD", 'D', 8, 0},     {"DATDOSP", 'D', 8, 0},  {"XML", 'M', 10, 0},      {"ODOBRENO", 'C', 2, 0},
      {"NACINODOBR", 'C', 20, 0}, {"RAZLOGODB", 'C', 30, 0}};
  return s;
}

// FALS has the same two key fields as INVOICE, so one key() and one index expression serve both
// tables.
const dbf::Structure& falsStructure() {
  static const dbf::Structure s = {{"UI", 'C', 1, 0}, {"INV_ID", 'C', 20, 0}};
  return s;
}

// OTVORI's own message, or with a keeping tell its text kept.
bool openTable(const QString& name, const dbf::Structure& structure, const efmdb::Prijava& tell) {
  const QString path = GETAPPPATH() + "BAZE/" + name;
  QString text;
  // Both tables get the single index UI+INV_ID, so seeks by key() work on either of them.
  if (OTVORI(path, false, name, name, {{path, "UI+INV_ID"}}, structure, {}, tell.keeps(), &text)) return true;
  if (tell.keeps()) tell(text);
  return false;
}

}  // namespace

// For example, id 42 becomes 18 blanks followed by "42". Because the ids are right-aligned, their
// text order matches their numeric order ("   9" sorts before "  10"), and the listings rely on
// that.
QString EFMDB_ID20(qint64 id) { return QString::number(id).rightJustified(20, ' '); }

bool EFMDB_OTVORI_BAZE() {
  // bezPada turns an engine error raised while opening into a shown message and false, instead of
  // letting it end the program.
  return efmdb::bezPada(efmdb::Prijava(), false, [] { return efmdb::otvori(efmdb::Prijava()); });
}

void EFMDB_ZATVORI_BAZE() {
  // Both are closed whatever the first close raises.
  efmdb::bezPada(efmdb::Prijava(), false, [] {
    dbf::closeArea(efmdb::kFals);
    return true;
  });
  efmdb::bezPada(efmdb::Prijava(), false, [] {
    dbf::closeArea(efmdb::kInvoice);
    return true;
  });
}

namespace efmdb {

bool Prijava::operator()(const QString& text) const {
  // MSG's result is passed through. With a keep pointer the text is stored only if nothing is
  // stored yet, so the first failure of an operation is the one the caller reports.
  if (!keep_) return MSG(text);
  if (keep_->isEmpty()) *keep_ = text;
  return false;
}

bool otvori(const Prijava& tell) {
  // If both tables are already open, nothing is touched. This is what lets a batch opened by the
  // caller keep its tables open across many operations.
  if (dbf::isUsed(kInvoice) && dbf::isUsed(kFals)) return true;
  EFMDB_ZATVORI_BAZE();  // a half-open store from elsewhere
  PRAVI_DIR(FIND_FILE(GETAPPPATH() + "BAZE"));
  try {
    if (!openTable(kInvoice, invoiceStructure(), tell)) return false;
    // If FALS fails, INVOICE is closed again, so a failed open never leaves only one table open.
    if (!openTable(kFals, falsStructure(), tell)) {
      dbf::closeArea(kInvoice);
      return false;
    }
  } catch (const dbf::DbfError&) {
    EFMDB_ZATVORI_BAZE();  // nothing stays half open
    throw;
  }
  return true;
}

// The current alias is saved before otvori can switch areas. opened_ is set only when this object
// did the opening, so a store the caller already held open is never closed here.
Otvorena::Otvorena(const Prijava& tell) : previous_(dbf::currentAlias()) {
  const bool wasOpen = dbf::isUsed(kInvoice) && dbf::isUsed(kFals);
  ok_ = otvori(tell);
  opened_ = ok_ && !wasOpen;
}

Otvorena::~Otvorena() {
  try {
    close();
  } catch (...) {
    // Unwinding already: the first error is the one reported.
  }
}

dbf::Table& Otvorena::invoice() {
  dbf::selectArea(kInvoice);
  return dbf::current();
}

dbf::Table& Otvorena::fals() {
  dbf::selectArea(kFals);
  return dbf::current();
}

void Otvorena::close() {
  const bool opened = opened_;
  // opened_ is cleared before closing, so a second call (the destructor after an explicit close)
  // does nothing more. The saved area is likewise restored only once.
  opened_ = false;
  if (opened) EFMDB_ZATVORI_BAZE();
  if (!previous_.isEmpty()) dbf::selectArea(previous_);
  previous_.clear();
}

// For example, ("U", 42) gives "U" followed by 18 blanks and "42", which is the same 21 characters
// the index builds from UI+INV_ID.
QString key(const QString& ui, qint64 id) { return ui + EFMDB_ID20(id); }

qint64 storedId(dbf::Table& t) { return storedId(t, t.fieldPos("INV_ID")); }

qint64 storedId(dbf::Table& t, int idPos) {
  bool ok = false;
  // An INV_ID that does not parse as a number, including a blank one, gives 0.
  const qint64 id = t.trimmedText(idPos).toLongLong(&ok);
  return ok ? id : 0;
}

static bool carries(dbf::Table& t, const QString& ui, qint64 id) {
  // INV_ID is compared at its full stored width against EFMDB_ID20, so a padded value and a
  // trimmed one never match. The eof check comes first so that a failed go or seek never reads
  // fields.
  return !t.eof() && !t.deleted() && t.value("UI").toString() == ui && t.value("INV_ID").toString() == EFMDB_ID20(id);
}

Nadjen seekAndLock(dbf::Table& t, const QString& ui, qint64 id) {
  // At most three rounds of seek and lock. If each round finds a row that was deleted before the
  // lock could be taken, the result is Ne, as if the key were absent.
  for (int tries = 0; tries < 3; ++tries) {
    if (!t.seek(key(ui, id), false, true)) return Nadjen::Ne;
    if (!REC_LOCK(4)) return Nadjen::NijeZakljucan;
    if (carries(t, ui, id)) return Nadjen::Zakljucan;
    t.unlock();  // deleted by another copy between the seek and the lock
  }
  return Nadjen::Ne;
}

Dodat appendRow(dbf::Table& t, const QString& ui, qint64 id, const Popuna& fill, const Prijava& tell) {
  // The lookup also checks carries, so a deleted row with the key does not count as present.
  const auto present = [&] { return t.seek(key(ui, id), false, true) && carries(t, ui, id); };
  const auto putKey = [&] {
    t.put("UI", ui);
    t.put("INV_ID", EFMDB_ID20(id));
    // The key and the fill go into the same save, inside addRecordOnce.
    if (fill) fill(true);
  };
  switch (addRecordOnce(4, present, putKey)) {
    case KeyedAppend::Added: return Dodat::Da;
    case KeyedAppend::Present: return Dodat::Postoji;
    case KeyedAppend::Failed: break;
  }
  tell(ERR_ADD());
  return Dodat::Ne;
}

bool lockOrAppend(dbf::Table& t, const QString& ui, qint64 id, const Popuna& fill, bool* added,
                  const Prijava& tell) {
  if (added) *added = false;
  Nadjen found = Nadjen::Ne;
  bool ok = false, told = false;
  // As upisan (common/libdbf.h), with the text told through tell.
  const auto written = [&](const std::function<void()>& save) {
    try {
      save();
      return true;
    } catch (const dbf::DbfError& e) {
      // Only an error that writeFailure recognises as a failed write is told here and answered
      // false. Any other error is rethrown, to be reported by the caller's bezPada.
      if (writeFailure(e.info()).isEmpty()) throw;
      return tell(dbfErrorText(e.info()) + "\r\n" + QString::fromUtf8("Izmena nije upisana u bazu."));
    }
  };
  // The seek, append and fill all run inside written, so a failed write in appendRow's save also
  // gets the "Izmena nije upisana" text.
  const bool saved = written([&] {
    found = seekAndLock(t, ui, id);
    if (found == Nadjen::Ne) {
      switch (appendRow(t, ui, id, fill, tell)) {
        case Dodat::Ne:
          told = true;
          return;
        case Dodat::Da:
          if (added) *added = true;
          ok = true;
          return;
        case Dodat::Postoji:  // another copy appended it since the seek
          // If the key was appended by another copy, that row is locked and then filled as an
          // existing row (fill(false)).
          found = seekAndLock(t, ui, id);
          break;
      }
    }
    if (found != Nadjen::Zakljucan) return;
    if (fill) fill(false);
    t.flush();
    ok = true;
  });
  // If the save failed, its text has already been told. The same holds when appendRow told
  // ERR_ADD, and a success needs nothing more.
  if (!saved || ok || told) return ok;
  switch (found) {
    case Nadjen::Zakljucan: return false;
    case Nadjen::NijeZakljucan: return tell(ERR_LOCK());
    case Nadjen::Ne: break;  // appended and deleted again by another copy
  }
  return tell(ERR_ADD());
}

QString alltrim(const QString& s) {
  const QString r = rtrim(s);
  qsizetype i = 0;
  while (i < r.size() && r[i] == u' ') ++i;
  return r.mid(i);
}

QString stored(const QString& text, int width) {
  // The text is cut to width bytes of UTF-8 and decoded again, so a comparison with the stored
  // value sees exactly what the field would hold.
  return rtrim(dbf::decodeText(dbf::fitBytes(text.toUtf8(), width)));
}

std::optional<QByteArray> storedAmount(dbf::Table& t, double amount, qint64 id) {
  try {
    // encodeNumber throws when the amount does not fit IZNOS's width and decimals. Only that case
    // is caught here; it is shown with the amount to two decimals and the invoice id.
    return dbf::encodeNumber(amount, t.field(t.fieldPos("IZNOS")), t.dbfPath());
  } catch (const dbf::DbfError&) {
    MSG(QString::fromUtf8("Iznos %1 e-fakture %2 ne staje u polje IZNOS, iznos nije upisan !")
            .arg(amount, 0, 'f', 2)
            .arg(id));
    return std::nullopt;
  }
}

bool naSlogu(dbf::Table& t, quint32 recno, const QString& ui, qint64 id) {
  t.go(recno);
  if (carries(t, ui, id)) return true;
  // MSG answers false, so a row that has changed reads as not found.
  return MSG(QString::fromUtf8("Stavka je u međuvremenu promenjena ili obrisana, osvežite pregled !"));
}

}  // namespace efmdb
}  // namespace korvan
