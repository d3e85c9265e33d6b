#pragma once
// The buyer table BAZE/KOMIT and the article table BAZE/ART of the free-entry
// window: opening (shared, through OTVORI, nesting-safe), saving one buyer
// or a list of articles, finding one buyer by PIB, and reading all records
// for the pickers.
//
// The save functions answer what happened to each record; the window shows
// the messages. Each call's saves reach the disk as one save of the table
// (one wait for the disk, not one per record), on the disk when it returns;
// the table's save lock is held meanwhile. A write that fails (a full disk)
// throws the engine's error after the engine has undone that call's saves,
// all of them (see upisan in common/libdbf.h). OTVORI shows its own message
// when a table cannot be opened, made or indexed; an open the engine refuses
// (a folder or file the user may not write, a damaged file) is told the same
// way and never ends the program. KORISTI_KOMIT and KORISTI_ART run one use
// of a table so that no engine error of the use ends the program either.
// Texts are stored as given, cut at the field width (never inside a
// character); lookups pad the text to the field width and find only that key.
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "common/dbf/dbfformat.h"
#include "common/libdbf.h"

namespace korvan {

struct SlobunKupac {
  QString naziv, pib, mesto, adresa, postBroj, email, matbroj, jbkjs, ugovor;
};

struct SlobunArtikal {
  QString sifra, barkod, naziv, jmere;
  double stopa = 0;
  double cenb = 0;
};

const dbf::Structure& KOMIT_STRUKTURA();
const dbf::Structure& ART_STRUKTURA();

// Opens the table when no work area has its alias (opened := true) and
// answers OTVORI's result; an alias already open: opened := false, true. A
// caller closes the table only when its own call opened it. An engine error
// of the open answers false too, told as dbfErrorText (common/libdbf.h)
// gives it and "Baza KOMITENATA nije otvorena." ("Baza ARTIKALA ..."). The
// failure's text goes into *why when given (OTVORI's own too), else it is
// shown.
bool OTVORI_KOMIT_TABELU(bool& opened);
bool OTVORI_ART_TABELU(bool& opened);
bool OTVORI_KOMIT_TABELU(bool& opened, QString* why);
bool OTVORI_ART_TABELU(bool& opened, QString* why);
// Closes alias when opened says this caller opened it.
void ZATVORI_AKO(const QString& alias, bool opened);

// One use of the table: opened for it as above and closed again after it,
// also when it fails. True when the use ran to its end. Otherwise false
// with the text that tells why, into *why when given, else shown: the
// open's, or for a write of the use that failed upisan's (its reason and
// "Izmena nije upisana u bazu."), or for any other engine error of the use
// (a read the engine refused, a damaged file) dbfErrorText's. What the
// engine did on its own meanwhile (a journal set aside) is shown first.
bool KORISTI_KOMIT(const std::function<void()>& use, QString* why = nullptr);
bool KORISTI_ART(const std::function<void()>& use, QString* why = nullptr);

enum class SlogIshod {
  Upisan,     // locked or appended, written, committed
  Zakljucan,  // lock failed: "Slog je zaključan !"
  NijeDodat,  // append failed: "Ne može se dodati slog !"
};

// The buyer by PIB (found: overwritten with all nine texts; else appended).
// The table must be open (OTVORI_KOMIT_TABELU).
SlogIshod UPISI_KOMIT(const SlobunKupac& k, double lockSeconds = 4);
// One article: found by code, else barcode, else name (each only when not
// empty or all blanks), overwritten with all six values; else appended. ART
// must be open.
SlogIshod UPISI_ARTIKAL(const SlobunArtikal& a, double lockSeconds = 4);
// The articles in order, each as UPISI_ARTIKAL, as one save; what happened
// to each, in the same order. The caller shows the messages once this has
// returned, so that no message waits for the user while the save lock is held.
QList<SlogIshod> UPISI_ARTIKLE(const QList<SlobunArtikal>& list, double lockSeconds = 4);

// The stored buyer with exactly this PIB, trailing blanks trimmed; nullopt
// when there is none (an empty PIB finds none). KOMIT must be open.
std::optional<SlobunKupac> NADJI_KOMIT(const QString& pib);

// Every visible record in record order, trailing blanks trimmed. progress is
// called before each record with (records read, record count) and answers
// false to stop; the records read so far are then the result.
using SlogProgres = std::function<bool(int read, int count)>;
QList<SlobunKupac> SVI_KOMITENTI(const SlogProgres& progress = {});
QList<SlobunArtikal> SVI_ARTIKLI(const SlogProgres& progress = {});

}  // namespace korvan
