/*
 * Implements the buyer and article tables over the dbf engine. openShared opens a table once per
 * alias and reports whether this call opened it; useTable pairs that open with ZATVORI_AKO around
 * one callable run through upisan, and turns engine errors into text. The write functions find a
 * record by its padded key, then lock it or append a new one, write and commit, all inside
 * asOneSave, so UPISI_ARTIKLE's whole list shares one group. readAll walks a table in record order
 * for the pickers. Index tags follow the order of the list given to OTVORI: for KOMIT, 1 is PIB;
 * for ART, 1 is SIFRA, 2 BARKOD and 3 NAZIV.
 */
#include "windows/slobun_tables.h"

#include "common/apppath.h"
#include "common/dbf/workarea.h"
#include "common/files.h"
#include "common/msg.h"
#include "common/texthelp.h"

namespace korvan {

namespace {

const QString kKomit = QStringLiteral("KOMIT");
const QString kArt = QStringLiteral("ART");

QString tablePath(const QString& name) { return GETAPPPATH() + QStringLiteral("BAZE/") + name; }

// Shows what the engine did on its own, then the text (unless kept in why).
bool tell(const QString& text, QString* why) {
  // Engine notices are drained and shown on every call; with why given, the text is stored and the
  // answer is false, otherwise the answer is MSG's own.
  for (const QString& n : dbf::takeNotices()) MSG(n);
  if (why) {
    *why = text;
    return false;
  }
  return MSG(text);
}

bool openShared(const QString& alias, const QString& title, const IndexList& tags,
                const dbf::Structure& structure, bool& opened, QString* why) {
  // An alias already in use is only selected; opened stays false, so this caller never closes a
  // table that another caller opened.
  if (dbf::isUsed(alias)) {
    opened = false;
    return dbf::selectArea(alias);
  }
  opened = false;
  try {
    PRAVI_DIR(FIND_FILE(GETAPPPATH() + QStringLiteral("BAZE")));
    QString text;
    // Passing why != nullptr with &text makes OTVORI return its failure text here instead of
    // showing it.
    if (OTVORI(tablePath(alias), false, title, alias, tags, structure, {}, why != nullptr, &text)) {
      opened = true;
      return true;
    }
    // Without why, OTVORI has already shown its message, so false is returned and nothing more is
    // told.
    return why ? tell(text, why) : false;
  } catch (const dbf::DbfError& e) {
    // A table the user may not write, or one the engine cannot read: told, not fatal.
    try {
      // A partly opened area is closed so the alias is free for the next attempt; an error from
      // that close is swallowed.
      if (dbf::isUsed(alias)) dbf::closeArea(alias);
    } catch (const dbf::DbfError&) {
      // The open's error is the one told.
    }
    return tell(dbfErrorText(e.info()) + QStringLiteral("\r\n") + QStringLiteral("Baza %1 nije otvorena.").arg(title),
                why);
  }
}

bool useTable(bool (*open)(bool&, QString*), const QString& alias, const std::function<void()>& use, QString* why) {
  QString text;
  bool opened = false;
  // When the open fails, the use never runs and there is nothing to close.
  if (!open(opened, &text)) return tell(text, why);
  bool ok = false;
  try {
    // upisan runs the use and fills text when one of its writes fails; any other engine error is
    // caught below.
    ok = upisan(use, &text);
  } catch (const dbf::DbfError& e) {
    text = dbfErrorText(e.info());
  }
  try {
    // The close runs whether the use succeeded or failed with an engine error, and only when this
    // call opened the table.
    ZATVORI_AKO(alias, opened);
  } catch (const dbf::DbfError& e) {
    // A close error replaces the text only after a successful use, so a failed use keeps its own
    // reason.
    if (ok) text = dbfErrorText(e.info());
    ok = false;
  }
  // On success nothing is told, not even the engine's notices.
  return ok || tell(text, why);
}

// Seeks text under the tag as a stored key: padded (or cut) to the field's width.
bool seekExact(dbf::Table& t, int tag, const QString& field, const QString& text) {
  // The tag number selects the index as listed for OTVORI.
  t.setOrder(tag);
  // For example, "A1" in SIFRA (20 wide) is sought as "A1" followed by 18 blanks.
  return t.seekBytes(dbf::encodeText(text, t.field(t.fieldPos(field)).len), false, true);
}

// The saves f makes reach the disk as one save of the table (an appended
// record is two saves otherwise: the blank record and its values), unless
// they are part of a caller's group already.
template <typename F>
auto asOneSave(dbf::Table& t, F&& f) {
  // Inside a group that is already open, such as UPISI_ARTIKAL called from UPISI_ARTIKLE, f joins
  // it and the outer call ends the group.
  if (t.inGroup()) return f();
  t.beginGroup();
  try {
    auto r = f();
    t.endGroup();
    return r;
  } catch (...) {
    // On any exception the group's saves are dropped and the exception is rethrown to upisan in
    // useTable.
    t.dropGroup();
    throw;
  }
}

// Found: lock it; else append. Then write and commit.
SlogIshod lockOrAppend(dbf::Table& t, bool found, double seconds, const std::function<void(dbf::Table&)>& write) {
  // Found but not locked within seconds gives Zakljucan; not found and the append fails gives
  // NijeDodat; in both cases nothing is written.
  if (found ? !REC_LOCK(seconds) : !ADD_REC(seconds))
    return found ? SlogIshod::Zakljucan : SlogIshod::NijeDodat;
  write(t);
  // The lock is released only after the values are committed.
  t.commit();
  t.unlock();
  return SlogIshod::Upisan;
}

template <typename T>
QList<T> readAll(const QString& alias, const SlogProgres& progress, const std::function<T(dbf::Table&)>& read) {
  QList<T> out;
  // An alias with no work area gives an empty list, the same result as an empty table.
  if (!dbf::selectArea(alias)) return out;
  dbf::Table& t = dbf::current();
  // Order 0 walks the records in record order, not by any index.
  t.setOrder(0);
  const int count = int(t.recCount());
  for (t.top(); !t.eof(); t.skip()) {
    // progress receives the count read so far before each record; with 250 records the last call
    // is (249, 250). Stopping keeps what was read.
    if (progress && !progress(int(out.size()), count)) break;
    out.append(read(t));
  }
  return out;
}

}  // namespace

const dbf::Structure& KOMIT_STRUKTURA() {
  // A PIB longer than 20 characters is cut when stored, and the lookup key is cut the same way, so
  // the buyer is still found.
  static const dbf::Structure s = {{"PIB", 'C', 20, 0},     {"NAZIV", 'C', 80, 0},   {"ADRESA", 'C', 80, 0},
                                   {"MESTO", 'C', 80, 0},   {"POST_BROJ", 'C', 20, 0}, {"EMAIL", 'C', 80, 0},
                                   {"MATBROJ", 'C', 20, 0}, {"JBKJS", 'C', 20, 0},   {"UGOVOR", 'C', 80, 0}};
  return s;
}

const dbf::Structure& ART_STRUKTURA() {
  // STOPA holds 7 digits with 2 decimals and CENB 14 with 4, the same pictures the article picker
  // shows.
  static const dbf::Structure s = {{"SIFRA", 'C', 20, 0}, {"BARKOD", 'C', 20, 0}, {"NAZIV", 'C', 80, 0},
                                   {"JMERE", 'C', 10, 0}, {"STOPA", 'N', 7, 2},   {"CENB", 'N', 14, 4}};
  return s;
}

// These overloads show a failure instead of returning its text.
bool OTVORI_KOMIT_TABELU(bool& opened) { return OTVORI_KOMIT_TABELU(opened, nullptr); }
bool OTVORI_ART_TABELU(bool& opened) { return OTVORI_ART_TABELU(opened, nullptr); }

bool OTVORI_KOMIT_TABELU(bool& opened, QString* why) {
  // KOMIT has a single index, on PIB, which seekExact uses as tag 1.
  return openShared(kKomit, QStringLiteral("KOMITENATA"), {{tablePath(kKomit), QStringLiteral("PIB")}},
                    KOMIT_STRUKTURA(), opened, why);
}

bool OTVORI_ART_TABELU(bool& opened, QString* why) {
  // Three index files, ART, ART2 and ART3, whose order gives tags 1 SIFRA, 2 BARKOD and 3 NAZIV.
  return openShared(kArt, QStringLiteral("ARTIKALA"),
                    {{tablePath(kArt), QStringLiteral("SIFRA")},
                     {tablePath(QStringLiteral("ART2")), QStringLiteral("BARKOD")},
                     {tablePath(QStringLiteral("ART3")), QStringLiteral("NAZIV")}},
                    ART_STRUKTURA(), opened, why);
}

void ZATVORI_AKO(const QString& alias, bool opened) {
  if (opened) dbf::closeArea(alias);
}

bool KORISTI_KOMIT(const std::function<void()>& use, QString* why) {
  return useTable(&OTVORI_KOMIT_TABELU, kKomit, use, why);
}

bool KORISTI_ART(const std::function<void()>& use, QString* why) {
  return useTable(&OTVORI_ART_TABELU, kArt, use, why);
}

SlogIshod UPISI_KOMIT(const SlobunKupac& k, double lockSeconds) {
  // The table must already be open; the caller's KORISTI_KOMIT use provides that.
  dbf::selectArea(kKomit);
  dbf::Table& t = dbf::current();
  return asOneSave(t, [&] {
    // PIB alone is the key; ZAPAMTI_KOMIT never calls this with a blank PIB.
    const bool found = seekExact(t, 1, QStringLiteral("PIB"), k.pib);
    return lockOrAppend(t, found, lockSeconds, [&k](dbf::Table& r) {
      r.put(QStringLiteral("PIB"), k.pib);
      r.put(QStringLiteral("NAZIV"), k.naziv);
      r.put(QStringLiteral("ADRESA"), k.adresa);
      r.put(QStringLiteral("MESTO"), k.mesto);
      r.put(QStringLiteral("POST_BROJ"), k.postBroj);
      r.put(QStringLiteral("EMAIL"), k.email);
      r.put(QStringLiteral("MATBROJ"), k.matbroj);
      r.put(QStringLiteral("JBKJS"), k.jbkjs);
      r.put(QStringLiteral("UGOVOR"), k.ugovor);
    });
  });
}

SlogIshod UPISI_ARTIKAL(const SlobunArtikal& a, double lockSeconds) {
  dbf::selectArea(kArt);
  dbf::Table& t = dbf::current();
  return asOneSave(t, [&] {
    // A key of only blanks is no key: padded, it would find an article stored without one.
    bool found = !a.sifra.trimmed().isEmpty() && seekExact(t, 1, QStringLiteral("SIFRA"), a.sifra);
    if (!found && !a.barkod.trimmed().isEmpty()) found = seekExact(t, 2, QStringLiteral("BARKOD"), a.barkod);
    if (!found && !a.naziv.trimmed().isEmpty()) found = seekExact(t, 3, QStringLiteral("NAZIV"), a.naziv);
    return lockOrAppend(t, found, lockSeconds, [&a](dbf::Table& r) {
      r.put(QStringLiteral("SIFRA"), a.sifra);
      r.put(QStringLiteral("BARKOD"), a.barkod);
      r.put(QStringLiteral("NAZIV"), a.naziv);
      r.put(QStringLiteral("JMERE"), a.jmere);
      r.put(QStringLiteral("STOPA"), a.stopa);
      r.put(QStringLiteral("CENB"), a.cenb);
    });
  });
}

QList<SlogIshod> UPISI_ARTIKLE(const QList<SlobunArtikal>& list, double lockSeconds) {
  dbf::selectArea(kArt);
  dbf::Table& t = dbf::current();
  return asOneSave(t, [&] {
    QList<SlogIshod> out;
    // Each article runs its own asOneSave, which finds the group begun here and joins it.
    for (const SlobunArtikal& a : list) out << UPISI_ARTIKAL(a, lockSeconds);
    return out;
  });
}

namespace {

SlobunKupac readKupac(dbf::Table& t) {
  // The blanks that fixed-width fields are padded with are trimmed from the end; leading blanks
  // stay.
  auto f = [&t](const char* name) { return rtrim(t.value(QString::fromLatin1(name)).toString()); };
  return SlobunKupac{.naziv = f("NAZIV"), .pib = f("PIB"), .mesto = f("MESTO"), .adresa = f("ADRESA"),
                     .postBroj = f("POST_BROJ"), .email = f("EMAIL"), .matbroj = f("MATBROJ"),
                     .jbkjs = f("JBKJS"), .ugovor = f("UGOVOR")};
}

}  // namespace

std::optional<SlobunKupac> NADJI_KOMIT(const QString& pib) {
  // A blank PIB or a table with no work area answers nullopt without seeking.
  if (pib.trimmed().isEmpty() || !dbf::selectArea(kKomit)) return std::nullopt;
  dbf::Table& t = dbf::current();
  if (!seekExact(t, 1, QStringLiteral("PIB"), pib)) return std::nullopt;
  return readKupac(t);
}

QList<SlobunKupac> SVI_KOMITENTI(const SlogProgres& progress) {
  return readAll<SlobunKupac>(kKomit, progress, &readKupac);
}

QList<SlobunArtikal> SVI_ARTIKLI(const SlogProgres& progress) {
  return readAll<SlobunArtikal>(kArt, progress, [](dbf::Table& t) {
    auto f = [&t](const char* name) { return rtrim(t.value(QString::fromLatin1(name)).toString()); };
    return SlobunArtikal{.sifra = f("SIFRA"), .barkod = f("BARKOD"), .naziv = f("NAZIV"), .jmere = f("JMERE"),
                         .stopa = t.value(QStringLiteral("STOPA")).toDouble(),
                         .cenb = t.value(QStringLiteral("CENB")).toDouble()};
  });
}

}  // namespace korvan
