// The buyer and article tables on real files in a program folder of their
// own, checked with the Debian readers; a record held by another process.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/apppath.h"
#include "common/dbf/dbftest.h"
#include "common/dbf/fileio.h"
#include "common/dbf/workarea.h"
#include "common/libdbf.h"
#include "common/presenter.h"
#include "support/programfolder.h"
#include "support/scriptedpresenter.h"
#include "windows/slobun_tables.h"
#include "windows/slobun_tables_fixture.h"

using namespace korvan;
using dbf::test::dbfDumpRecords;
using dbf::test::indexDump;

namespace {

using SlobunTables = test::SlobunTablesTest;

TEST_F(SlobunTables, TablesAreMadeWithTheirStructuresAndTags) {
  bool opened = false;
  ASSERT_TRUE(OTVORI_KOMIT_TABELU(opened));
  EXPECT_TRUE(opened);
  EXPECT_EQ(dbf::area("KOMIT")->structure(), KOMIT_STRUKTURA());
  // Nested use: the inner call neither reopens nor may close it.
  bool inner = true;
  ASSERT_TRUE(OTVORI_KOMIT_TABELU(inner));
  EXPECT_FALSE(inner);
  // The inner flag came back false, so this close must leave KOMIT in use; only the outer flag,
  // set true by the first open, closes it.
  ZATVORI_AKO("KOMIT", inner);
  EXPECT_TRUE(dbf::isUsed("KOMIT"));
  ZATVORI_AKO("KOMIT", opened);
  EXPECT_FALSE(dbf::isUsed("KOMIT"));

  ASSERT_TRUE(OTVORI_ART_TABELU(opened));
  dbf::Table* art = dbf::area("ART");
  ASSERT_NE(art, nullptr);
  EXPECT_EQ(art->structure(), ART_STRUKTURA());
  // Tags are counted from 1: ART has three, and the third is keyed on the plain NAZIV expression.
  ASSERT_EQ(art->tagCount(), 3);
  EXPECT_EQ(art->tagName(1), "ART");
  EXPECT_EQ(art->tagName(2), "ART2");
  EXPECT_EQ(art->tagName(3), "ART3");
  EXPECT_EQ(art->tagExpression(3), "NAZIV");
  ZATVORI_AKO("ART", opened);
  // Opening and closing both tables must show no message; on failure the joined texts are printed.
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join("|").toStdString();
}

// A buyer's record is found by PIB: saving the same PIB again rewrites record 1 and appends
// nothing, so the file keeps two records.
TEST_F(SlobunTables, ABuyerIsKeptByItsPib) {
  SlobunKupac k{.naziv = "Kupac d.o.o.", .pib = "101234567", .mesto = "Beograd", .adresa = "Ulica 1",
                .postBroj = "11000", .email = "a@b.rs", .matbroj = "12345678", .jbkjs = "", .ugovor = "U-1"};
  EXPECT_EQ(save(k), SlogIshod::Upisan);
  EXPECT_EQ(save(SlobunKupac{.naziv = "Drugi", .pib = "109999999"}), SlogIshod::Upisan);
  // The same PIB again: overwritten, an emptied field empties the stored one.
  k.email.clear();
  k.ugovor = "U-2";
  k.naziv = QString::fromUtf8("Kupac Šabac");
  EXPECT_EQ(save(k), SlogIshod::Upisan);

  // The file name's case is not fixed, so both spellings are looked for; if neither exists,
  // value(0) yields an empty path and the next assert stops the test.
  const QString dbfFile = QDir(GETAPPPATH() + "BAZE").entryInfoList({"KOMIT.dbf", "KOMIT.DBF"}).value(0).filePath();
  ASSERT_FALSE(dbfFile.isEmpty());
  const QList<QStringList> rows = dbfDumpRecords(dbfFile);
  ASSERT_EQ(rows.size(), 2);
  // Dumped columns run PIB, name, address, place, postal number, email, registry number, JBKJS,
  // contract; the cleared email reads back empty.
  EXPECT_EQ(rows[0], (QStringList{"101234567", QString::fromUtf8("Kupac Šabac"), "Ulica 1", "Beograd", "11000", "",
                                  "12345678", "", "U-2"}));
  const QString cdx = QFileInfo(dbfFile).path() + "/" + QFileInfo(dbfFile).completeBaseName() + ".cdx";
  // If the lowercase index is absent, chopped(3) drops "cdx" and "CDX" is tried instead.
  const auto keys = indexDump(QFileInfo::exists(cdx) ? cdx : cdx.chopped(3) + "CDX", "KOMIT");
  ASSERT_EQ(keys.size(), 2);
  // Keys sort by PIB and point at records 1 and 2, which shows the overwrite stayed in record 1.
  EXPECT_EQ(keys[0], (QPair<QString, uint32_t>{"101234567", 1}));
  EXPECT_EQ(keys[1], (QPair<QString, uint32_t>{"109999999", 2}));

  // A PIB that only begins like a stored one is another buyer.
  EXPECT_EQ(save(SlobunKupac{.naziv = "Kratki", .pib = "10123"}), SlogIshod::Upisan);
  bool opened = false;
  ASSERT_TRUE(OTVORI_KOMIT_TABELU(opened));
  // SVI_KOMITENTI reads the open table in record order: all[0] is the rewritten first buyer, and
  // all[2] is "10123", appended third rather than matched by prefix.
  const QList<SlobunKupac> all = SVI_KOMITENTI();
  ZATVORI_AKO("KOMIT", opened);
  ASSERT_EQ(all.size(), 3);
  EXPECT_EQ(all[0].naziv, QString::fromUtf8("Kupac Šabac"));
  EXPECT_EQ(all[0].ugovor, "U-2");
  EXPECT_EQ(all[2].pib, "10123");
}

TEST_F(SlobunTables, ArticlesAreFoundByCodeThenBarcodeThenName) {
  ASSERT_EQ(save(SlobunArtikal{"A1", "860001", "Stari naziv", "kom", 20, 5}), SlogIshod::Upisan);
  ASSERT_EQ(save(SlobunArtikal{"A2", "860002", "Kafa", "kg", 10, 7.5}), SlogIshod::Upisan);
  ASSERT_EQ(save(SlobunArtikal{"B7", "860003", "Voda", "l", 20, 1}), SlogIshod::Upisan);

  struct Case {
    const char* name;
    SlobunArtikal row;
    int record;  // the record it lands in
  };
  // Traced against the three stored rows: "A1" hits record 1 by code; "Kafa" hits record 2 by name
  // and writes its empty code and barcode over "A2" and "860002"; "860003" hits record 3; "Z9"
  // matches nothing and becomes record 4; each all-empty row appends, as records 5 and 6.
  const Case cases[] = {
      {"code hit, other name and price", {"A1", "", "Novi naziv", "kom", 20, 6.25}, 1},
      {"name hit empties code and barcode", {"", "", "Kafa", "kg", 10, 8}, 2},
      {"barcode hit", {"", "860003", "Voda 0,5", "l", 20, 1.2}, 3},
      {"unknown code, barcode and name append", {"Z9", "", "Čaj", "kg", 10, 8}, 4},
      {"empty keys append", {"", "", "", "", 20, 3}, 5},
      {"empty keys append again", {"", "", "", "", 20, 3}, 6},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE labels a failing save with its case's name.
    SCOPED_TRACE(c.name);
    ASSERT_EQ(save(c.row), SlogIshod::Upisan);
  }
  const QString dbfFile = QDir(GETAPPPATH() + "BAZE").entryInfoList({"ART.dbf", "ART.DBF"}).value(0).filePath();
  const QList<QStringList> rows = dbfDumpRecords(dbfFile);
  ASSERT_EQ(rows.size(), 6);
  EXPECT_EQ(rows[0].mid(0, 4), (QStringList{"A1", "", "Novi naziv", "kom"}));
  // Column 5 holds the price: 6.25 has replaced the 5 first stored in record 1.
  EXPECT_DOUBLE_EQ(rows[0][5].toDouble(), 6.25);
  EXPECT_EQ(rows[1].mid(0, 3), (QStringList{"", "", "Kafa"}));
  EXPECT_EQ(rows[2].mid(0, 3), (QStringList{"", "860003", "Voda 0,5"}));
  EXPECT_EQ(rows[3][0], "Z9");
  EXPECT_EQ(rows[4].mid(0, 3), (QStringList{"", "", ""}));
  EXPECT_EQ(rows[5].mid(0, 3), (QStringList{"", "", ""}));

  // The name tag follows the overwrites.
  const QString cdx = QFileInfo(dbfFile).path() + "/" + QFileInfo(dbfFile).completeBaseName() +
                      (dbfFile.endsWith(".DBF") ? ".CDX" : ".cdx");
  const auto names = indexDump(cdx, "ART3");
  QStringList order;
  for (const auto& [key, rec] : names) order << key + "#" + QString::number(rec);
  // Empty names sort first, then keys in order; "Stari naziv" is gone from the tag, and the
  // expected list puts "Čaj" after the plain Latin names.
  EXPECT_EQ(order, (QStringList{"#5", "#6", "Kafa#2", "Novi naziv#1", "Voda 0,5#3", "Čaj#4"}));
}

// The window saves every line's article before each printout and send: the
// lines are one save of the table, forced to the disk once, so that the
// wait does not grow with the lines. New and found articles alike.
TEST_F(SlobunTables, ManyArticlesAreForcedToTheDiskInOneGo) {
  // Counts calls to beforeSync only; both hooks return 0.
  struct Syncs : dbf::WriteObserver {
    int count = 0;
    int beforeWrite(const QString&, int64_t, int64_t) override { return 0; }
    int beforeSync(const QString&) override {
      ++count;
      return 0;
    }
  };
  // The price is derived from the index so it can be checked later, e.g. i = 7 gives "S7",
  // "86007", 10.5.
  const auto article = [](int i) {
    return SlobunArtikal{QString("S%1").arg(i), QString("8600%1").arg(i), QString("Artikal %1").arg(i), "kom", 20,
                         1.5 * i};
  };
  // The even articles 0 to 38 are stored first, so twenty rows exist before the timed saves.
  for (int i = 0; i < 40; i += 2) ASSERT_EQ(save(article(i)), SlogIshod::Upisan);
  // Lines of found articles (even numbers) and new ones (odd), saved in one call.
  const auto syncsOf = [&](int from, int lines) {
    QList<SlobunArtikal> list;
    for (int i = from; i < from + lines; ++i) list << article(i);
    bool opened = false;
    EXPECT_TRUE(OTVORI_ART_TABELU(opened));
    Syncs syncs;
    dbf::setWriteObserver(&syncs);
    const QList<SlogIshod> saved = UPISI_ARTIKLE(list, 1);
    dbf::setWriteObserver(nullptr);
    ZATVORI_AKO("ART", opened);
    EXPECT_EQ(saved, QList<SlogIshod>(lines, SlogIshod::Upisan));
    return syncs.count;
  };
  // The two initialisers run in order: two saves article 0 (found) and 1 (new), then forty saves
  // twenty found and twenty new lines; equal counts show the syncs do not grow with the lines.
  const int two = syncsOf(0, 2), forty = syncsOf(0, 40);
  EXPECT_GE(two, 3);  // the journal, the files, the journal marked empty
  EXPECT_EQ(forty, two);
  const QList<SlobunArtikal> all = [] {
    bool opened = false;
    EXPECT_TRUE(OTVORI_ART_TABELU(opened));
    const QList<SlobunArtikal> a = SVI_ARTIKLI();
    ZATVORI_AKO("ART", opened);
    return a;
  }();
  // Twenty even articles, article 1 from the first call and nineteen more odd ones from the second
  // make 40, so no found line was appended twice.
  ASSERT_EQ(all.size(), 40);
  // mid(1) drops the "S", e.g. "S13" gives 13 and an expected price of 19.5.
  for (const SlobunArtikal& a : all) EXPECT_DOUBLE_EQ(a.cenb, 1.5 * a.sifra.mid(1).toInt()) << a.sifra.toStdString();
}

// A code, barcode or name of only blanks is no key: the row never lands on a
// stored article that has none.
TEST_F(SlobunTables, AKeyOfOnlyBlanksIsNoKey) {
  // The stored article has no code and no barcode; the rows below must not land on it through
  // their blank keys.
  ASSERT_EQ(save(SlobunArtikal{"", "", QString::fromUtf8("Usluga bez šifre"), "kom", 20, 10}), SlogIshod::Upisan);
  ASSERT_EQ(save(SlobunArtikal{"   ", "", "Sok", "l", 20, 2}), SlogIshod::Upisan);
  ASSERT_EQ(save(SlobunArtikal{"", "  ", "Voda", "l", 10, 1}), SlogIshod::Upisan);
  // Code, barcode and name are all blanks: no key at all, so this row is appended too.
  ASSERT_EQ(save(SlobunArtikal{" ", " ", "  ", "", 20, 3}), SlogIshod::Upisan);
  bool opened = false;
  ASSERT_TRUE(OTVORI_ART_TABELU(opened));
  const QList<SlobunArtikal> all = SVI_ARTIKLI();
  ZATVORI_AKO("ART", opened);
  ASSERT_EQ(all.size(), 4) << "each row appended";
  EXPECT_EQ(all[0].naziv, QString::fromUtf8("Usluga bez šifre"));
  EXPECT_DOUBLE_EQ(all[0].cenb, 10) << "the stored article is untouched";
  EXPECT_EQ(all[1].naziv, "Sok");
  EXPECT_EQ(all[2].naziv, "Voda");
  EXPECT_EQ(all[3].naziv, "");
}

TEST_F(SlobunTables, ReadingStopsWhenAskedAndLongTextsAreCutWhole) {
  // 79 letters and a two-byte letter: 81 bytes, cut before the letter.
  const QString longName = QString(79, 'a') + QString::fromUtf8("š");
  // 79 one-byte letters plus "š", two bytes in UTF-8, make 81 bytes against an 80-byte field;
  // cutting at 80 would split the letter, so the whole letter goes.
  ASSERT_EQ(save(SlobunKupac{.naziv = longName, .pib = "1"}), SlogIshod::Upisan);
  ASSERT_EQ(save(SlobunKupac{.naziv = "B", .pib = "2"}), SlogIshod::Upisan);
  ASSERT_EQ(save(SlobunKupac{.naziv = "C", .pib = "3"}), SlogIshod::Upisan);
  bool opened = false;
  ASSERT_TRUE(OTVORI_KOMIT_TABELU(opened));
  QList<std::pair<int, int>> seen;
  // The callback receives (records read, record count); returning false stops the read. Calls at 0
  // and 1 return true, and the call at 2 returns false, so two buyers are read and three calls are
  // seen.
  const QList<SlobunKupac> two = SVI_KOMITENTI([&seen](int read, int count) {
    seen.append({read, count});
    return read < 2;
  });
  EXPECT_EQ(two.size(), 2);
  EXPECT_EQ(seen, (QList<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}}));
  EXPECT_EQ(two[0].naziv, QString(79, 'a'));
  ZATVORI_AKO("KOMIT", opened);
}

// The other process: holds record REC of KOMIT until the file STOP appears.
TEST(SlobunTablesChild, DISABLED_HoldRecord) {
  SET_APPPATH(qEnvironmentVariable("APP"));
  // The child process opens the table directly; no work areas are involved.
  std::unique_ptr<dbf::Table> t = dbf::Table::open(GETAPPPATH() + "BAZE/KOMIT", false);
  ASSERT_NE(t, nullptr);
  // Record 1 is the first buyer the parent saved before starting this process.
  t->go(1);
  ASSERT_TRUE(t->lock());
  // READY is touched only after the lock succeeds, so its existence tells the parent the record is
  // held.
  ASSERT_TRUE(dbf::test::touch(qEnvironmentVariable("READY")));
  // The record is held until STOP appears, or for at most 60000 ms.
  dbf::test::waitForFile(qEnvironmentVariable("STOP"), 60000);
  t->close();
}

TEST_F(SlobunTables, ABuyerLockedByAnotherProcessIsNotWritten) {
  ASSERT_EQ(save(SlobunKupac{.naziv = "Prvi", .pib = "100"}), SlogIshod::Upisan);
  const QString ready = dir.filePath("ready"), stop = dir.filePath("stop");
  // startChild runs the disabled test by name in another process, passing the paths through the
  // environment; the DISABLED_ prefix keeps ordinary runs from starting it.
  const qint64 child = dbf::test::startChild("SlobunTablesChild.DISABLED_HoldRecord",
                                             {"APP=" + GETAPPPATH(), "READY=" + ready, "STOP=" + stop});
  dbf::test::waitForFile(ready);
  // The existence check separates a held lock from a wait that merely ended.
  ASSERT_TRUE(QFileInfo::exists(ready)) << "the other process did not lock the record";

  // The same PIB leads to the held record 1, so the save reports Zakljucan instead of writing.
  EXPECT_EQ(save(SlobunKupac{.naziv = "Izmenjen", .pib = "100"}), SlogIshod::Zakljucan);
  // Another buyer is still appended beside the held record.
  EXPECT_EQ(save(SlobunKupac{.naziv = "Novi", .pib = "200"}), SlogIshod::Upisan);

  // STOP lets the child close the table and release its lock; waitChild returns its exit code,
  // expected to be 0.
  dbf::test::touch(stop);
  EXPECT_EQ(dbf::test::waitChild(child), 0);
  bool opened = false;
  ASSERT_TRUE(OTVORI_KOMIT_TABELU(opened));
  const QList<SlobunKupac> all = SVI_KOMITENTI();
  ZATVORI_AKO("KOMIT", opened);
  // Only "Novi" was added, and record 1 still holds "Prvi".
  ASSERT_EQ(all.size(), 2);
  EXPECT_EQ(all[0].naziv, "Prvi");
  EXPECT_EQ(all[1].naziv, "Novi");
}

}  // namespace
