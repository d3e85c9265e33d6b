#pragma once
// The ways the folder BAZE of the buyer and article tables refuses a user's
// writes (a share mounted read-only, tables of another user), made for the
// test's thread with OrdinaryUserFiles (we run as root), and what a message
// then says of one table.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

#include "common/apppath.h"
#include "common/dbf/workarea.h"
#include "support/ordinaryuser.h"
#include "windows/slobun_tables.h"

#include <sys/stat.h>

namespace korvan::test {

struct Unwritable {
  const char* name;
  bool tables;     // the tables are there (else BAZE is empty)
  mode_t folder;   // the mode of BAZE
  mode_t files;    // the mode of the tables' files
  bool readable;   // the tables can still be opened and read
  // What a message says of the table at file ("<folder>/BAZE/KOMIT.dbf")
  // titled title ("KOMITENATA"): reason and what it meant, one per line.
  QStringList (*told)(const QString& file, const QString& title);
};

inline QString u8u(const char* s) { return QString::fromUtf8(s); }

// The open refused: the engine's error with the meaning of its code.
inline QStringList refusedOpen(const QString& file, const QString& title) {
  return {u8u("Greška pri otvaranju tabele: ") + file + u8u(" (DOS Error 5: pristup nije dozvoljen)"),
          "Baza " + title + " nije otvorena."};
}

// Opened, but the save's journal cannot be made beside the table.
inline QStringList noJournal(const QString& file, const QString&) {
  return {u8u("Ne može se napraviti dnevnik izmena: ") + QString(file).replace(".dbf", ".jrn") + " (DOS Error 5)",
          u8u("Izmena nije upisana u bazu.")};
}

// No table to open, and none can be made in the folder.
inline QStringList notMade(const QString& file, const QString& title) {
  return {u8u("Ne može se napraviti fajl: ") + file + " (DOS Error 5)", "Baza " + title + " nije otvorena."};
}

inline const QList<Unwritable>& unwritableWays() {
  static const QList<Unwritable> all = {
      {"read-only folder and tables", true, 0555, 0444, false, refusedOpen},
      {"read-only tables in a writable folder", true, 0777, 0444, false, refusedOpen},
      {"no tables in a read-only folder", false, 0555, 0444, false, notMade},
      {"writable tables in a read-only folder", true, 0555, 0666, true, noJournal},
  };
  return all;
}

// BAZE below the program folder and its tables, as a test sets them up.
class UnwritableStore {
 public:
  static QString baze() { return GETAPPPATH() + "BAZE"; }
  static QString file(const char* table) { return baze() + "/" + table + ".dbf"; }

  // Everything writable again, for the test's own checks and the next case.
  static void writable() {
    if (QFileInfo::exists(baze())) {
      setMode(baze(), 0777);
      setFilesMode(baze(), 0666);
    }
  }
  // BAZE made again: with the case's tables holding buyer and article, or empty.
  static void prepare(const Unwritable& way, const SlobunKupac& buyer, const SlobunArtikal& article) {
    dbf::closeAllAreas();
    writable();
    QDir(baze()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(baze()));
    if (way.tables) {
      bool opened = false;
      ASSERT_TRUE(OTVORI_KOMIT_TABELU(opened));
      ASSERT_EQ(UPISI_KOMIT(buyer), SlogIshod::Upisan);
      ZATVORI_AKO("KOMIT", opened);
      ASSERT_TRUE(OTVORI_ART_TABELU(opened));
      ASSERT_EQ(UPISI_ARTIKAL(article), SlogIshod::Upisan);
      ZATVORI_AKO("ART", opened);
    }
  }
  // Everything below top (the test's folder) open to the ordinary user;
  // BAZE refusing as the case says.
  static void refuse(const Unwritable& way, const QString& top) {
    ASSERT_TRUE(openToAll(top));
    ASSERT_TRUE(setFilesMode(baze(), way.files));
    ASSERT_TRUE(setMode(baze(), way.folder));
  }
  // The stored rows (as root; tables that are not there are made),
  // "buyer PIB|NAZIV" and "article SIFRA|NAZIV|CENB".
  static QStringList stored() {
    QStringList out;
    bool opened = false;
    if (OTVORI_KOMIT_TABELU(opened)) {
      for (const SlobunKupac& k : SVI_KOMITENTI()) out << "buyer " + k.pib + "|" + k.naziv;
      ZATVORI_AKO("KOMIT", opened);
    }
    if (OTVORI_ART_TABELU(opened)) {
      for (const SlobunArtikal& a : SVI_ARTIKLI()) out << "article " + a.sifra + "|" + a.naziv + "|" + QString::number(a.cenb);
      ZATVORI_AKO("ART", opened);
    }
    return out;
  }
};

}  // namespace korvan::test
