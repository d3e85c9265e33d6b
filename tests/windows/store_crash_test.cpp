// A save of each of the program's tables killed before each of its writes:
// a child process runs the save with a write observer that kills it at
// write N, for every N. After each kill the next open (any copy) must find
// every row as before the save or as after it, the index agreeing with the
// records as the engine and Debian's readers see them, and the program
// saving on. The new rows split index pages. A save another process is in
// the middle of is never undone by an open that waits for it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

#include "common/apppath.h"
#include "common/dbf/dbftest.h"
#include "common/dbf/fileio.h"
#include "common/dbf/table.h"
#include "common/dbf/workarea.h"
#include "common/libdbf.h"
#include "einvoice/efmdbdbf.h"
#include "support/programfolder.h"
#include "support/qstringprint.h"
#include "support/scriptedpresenter.h"
#include "windows/slobun_tables.h"
#include "windows/slobun_tables_fixture.h"

using namespace korvan;
using dbf::test::dbfDumpRecords;
using dbf::test::dbfreadRecords;
using dbf::test::indexDump;

namespace {

QString env(const char* name) { return qEnvironmentVariable(name); }

EfmZaglavlje invoiceHeader(qint64 id, const QString& status, int xmlRepeat) {
  EfmZaglavlje h(ZAG_BROJ);
  h[ZAG_ID] = id;
  h[ZAG_DATPROM] = QDate(2023, 3, 1);
  h[ZAG_BRDOK] = QString("R-%1/2023").arg(id);
  h[ZAG_DATIZD] = QDate(2023, 3, 2);
  h[ZAG_TIPDOK] = QString::fromUtf8("Račun");
  h[ZAG_IZNOS] = id * 1.25;
  h[ZAG_KOMITENT] = QString::fromUtf8("Dobavljač %1").arg(id);
  h[ZAG_DATDOSP] = QDate(2023, 4, 1);
  h[ZAG_XML] = QString("<Invoice id=\"%1\">%2</Invoice>").arg(id).arg(QString::fromUtf8("Đ").repeated(xmlRepeat));
  h[ZAG_STATUS] = status;
  return h;
}

bool saveInvoice(qint64 id, const QString& status, int xmlRepeat) {
  EfmPromene changes;
  return EFMDB_DODAJ_IZMENI({}, "U", invoiceHeader(id, status, xmlRepeat), changes);
}

SlogIshod saveBuyer(const QString& pib, const QString& naziv) {
  bool opened = false;
  if (!OTVORI_KOMIT_TABELU(opened)) return SlogIshod::NijeDodat;
  const SlogIshod r = UPISI_KOMIT({.naziv = naziv, .pib = pib, .mesto = QString::fromUtf8("Niš"),
                                   .adresa = "Adresa " + pib, .email = pib + "@firma.rs"});
  ZATVORI_AKO("KOMIT", opened);
  return r;
}

SlogIshod saveArticle(const QString& code, const QString& barcode, const QString& name, double price) {
  bool opened = false;
  if (!OTVORI_ART_TABELU(opened)) return SlogIshod::NijeDodat;
  const SlogIshod r =
      UPISI_ARTIKAL({.sifra = code, .barkod = barcode, .naziv = name, .jmere = "kom", .stopa = 20, .cenb = price});
  ZATVORI_AKO("ART", opened);
  return r;
}

// Rows are filled with keys that land in the same leaves as the saved row's,
// so that its save splits them once there are enough of them.
struct SaveCase {
  const char* name;
  const char* table;
  std::function<void(int)> fill;  // row i of the table before the save
  std::function<bool()> save;
  bool grows;                     // the save must split index pages
};

const QList<SaveCase>& saveCases() {
  static const QList<SaveCase> cases = {
      {"INVOICE, a new row", "INVOICE", [](int i) { saveInvoice(1000 + 2 * i, "Poslato", 1 + i % 4); },
       [] { return saveInvoice(1001, "Poslato", 9); }, true},
      {"INVOICE, a row downloaded again with a longer document", "INVOICE",
       [](int i) { saveInvoice(1000 + 2 * i, "Poslato", 1 + i % 4); },
       [] { return saveInvoice(1010, QString::fromUtf8("Viđeno"), 40); }, false},
      {"KOMIT, a new buyer", "KOMIT", [](int i) { saveBuyer(QString::number(100000000 + 2 * i), "Kupac"); },
       [] { return saveBuyer("100000001", QString::fromUtf8("Novi kupac Šabac")) == SlogIshod::Upisan; }, true},
      {"KOMIT, a changed buyer", "KOMIT", [](int i) { saveBuyer(QString::number(100000000 + 2 * i), "Kupac"); },
       [] { return saveBuyer("100000004", QString::fromUtf8("Promenjen kupac Čačak")) == SlogIshod::Upisan; }, false},
      {"ART, a new article", "ART",
       [](int i) {
         const QString n = QString::number(2 * i).rightJustified(6, '0');
         saveArticle("A" + n, "860" + n, "Artikal " + n, i);
       },
       [] { return saveArticle("A000001", "860000001", "Artikal 000001", 9.5) == SlogIshod::Upisan; }, true},
      {"ART, an article whose barcode and name change", "ART",
       [](int i) {
         const QString n = QString::number(2 * i).rightJustified(6, '0');
         saveArticle("A" + n, "860" + n, "Artikal " + n, i);
       },
       [] { return saveArticle("A000004", "869999999", QString::fromUtf8("Žuti artikal"), 7) == SlogIshod::Upisan; },
       false},
  };
  return cases;
}

const SaveCase& saveCase(const QString& name) {
  for (const SaveCase& c : saveCases())
    if (name == c.name) return c;
  static const SaveCase none{};
  return none;
}

// Counts the writes; at write KILL_AT the process dies, at PAUSE_AT it waits
// for the file GO (after making PAUSED).
class Writes : public dbf::WriteObserver {
 public:
  int count = 0;
  int killAt = 0, pauseAt = 0;
  int beforeWrite(const QString&, int64_t, int64_t) override {
    ++count;
    if (count == killAt) ::raise(SIGKILL);
    if (count == pauseAt) {
      dbf::test::touch(env("PAUSED"));
      dbf::test::waitForFile(env("GO"));
    }
    return 0;
  }
};

// Runs the case's save in a program folder (APP), counting its writes into
// COUNT; killed at write KILL_AT, or paused at PAUSE_AT.
TEST(StoreCrashChild, DISABLED_Save) {
  if (!dbf::test::isChild()) GTEST_SKIP();
  SET_APPPATH(env("APP"));
  setLibdbfDelay([](double s) { QThread::msleep(int(s * 40)); });
  ScriptedPresenter boxes;
  Writes writes;
  writes.killAt = env("KILL_AT").toInt();
  writes.pauseAt = env("PAUSE_AT").toInt();
  dbf::setWriteObserver(&writes);
  const bool saved = saveCase(env("CASE")).save();
  dbf::setWriteObserver(nullptr);
  dbf::closeAllAreas();
  QFile out(env("COUNT"));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(QByteArray::number(saved ? writes.count : -1) + "\n" + boxes.texts().join("|").toUtf8());
}

using Rows = QList<QStringList>;

class StoreCrash : public test::SlobunTablesTest {
 protected:
  QString baze() const { return GETAPPPATH() + "BAZE"; }
  QString file(const QString& n) const { return dir.filePath(n); }

  dbf::test::FolderFiles snapshot() const { return dbf::test::snapshotFolder(baze()); }
  void restore(const dbf::test::FolderFiles& files) const {
    dbf::closeAllAreas();
    dbf::test::restoreFolder(baze(), files);
  }
  // The visible rows of the table in record order, every field as text.
  Rows rows(const QString& table) const {
    auto t = dbf::Table::open(baze() + "/" + table, false, true);
    EXPECT_TRUE(t);
    Rows out;
    if (!t) return out;
    for (t->top(); !t->eof(); t->skip()) {
      QStringList r;
      for (int i = 1; i <= t->fieldCount(); ++i) {
        const QVariant v = t->value(i);
        r << (v.typeId() == QMetaType::QDate ? v.toDate().toString("yyyyMMdd") : v.toString().trimmed());
      }
      out << r;
    }
    return out;
  }
  // Each tag as the engine walks it and as index_dump reads it (deleted
  // records keep their keys); the records as dbfread and dbf_dump read them.
  void expectSound(const QString& table, const Rows& want) {
    auto t = dbf::Table::open(baze() + "/" + table, false, true);
    ASSERT_TRUE(t);
    ASSERT_GE(t->tagCount(), 1);
    for (int order = 1; order <= t->tagCount(); ++order) {
      SCOPED_TRACE(t->tagName(order).toStdString());
      QList<QPair<QString, uint32_t>> dumped = indexDump(baze() + "/" + table + ".cdx", t->tagName(order));
      EXPECT_EQ(dumped.size(), int(t->recCount()));
      QList<QPair<QString, uint32_t>> visible;
      for (const auto& k : dumped) {
        t->go(k.second);
        if (!t->eof() && !t->deleted()) visible << k;
      }
      EXPECT_TRUE(dbf::test::sameEntries(dbf::test::engineTag(*t, order), visible));
      EXPECT_EQ(visible.size(), want.size());
    }
    const Rows read = dbfreadRecords(baze() + "/" + table + ".dbf");
    ASSERT_EQ(read.size(), want.size());
    for (int i = 0; i < read.size(); ++i) {
      EXPECT_EQ(read[i].value(0).trimmed(), want[i].value(0)) << i;
      EXPECT_EQ(read[i].value(1).trimmed(), want[i].value(1)) << i;
      if (table == "INVOICE") {
        EXPECT_EQ(read[i].value(10), want[i].value(10)) << i;
      }
    }
    EXPECT_EQ(dbfDumpRecords(baze() + "/" + table + ".dbf").size(), want.size());
  }
  // The child's answer: writes counted (-1: the save failed), boxes shown.
  QPair<int, QString> childRun(const SaveCase& c, const QStringList& more, int* status) {
    QFile::remove(file("count"));
    const qint64 pid = dbf::test::startChild(
        "StoreCrashChild.DISABLED_Save", QStringList{"APP=" + GETAPPPATH(), "CASE=" + QString(c.name),
                                                     "COUNT=" + file("count")} + more);
    *status = dbf::test::waitChild(pid);
    QFile f(file("count"));
    if (!f.open(QIODevice::ReadOnly)) return {0, QString()};
    const QList<QByteArray> lines = f.readAll().split('\n');
    return {lines.value(0).toInt(), QString::fromUtf8(lines.value(1))};
  }
  // Fills the table so that the case's save splits index pages when it must.
  void prepare(const SaveCase& c) {
    int n = 12;
    for (int i = 0; i < n; ++i) c.fill(i);
    while (c.grows) {
      const auto before = snapshot();
      const qint64 size = QFileInfo(baze() + "/" + c.table + ".cdx").size();
      ASSERT_TRUE(c.save());
      dbf::closeAllAreas();
      const bool split = QFileInfo(baze() + "/" + c.table + ".cdx").size() > size;
      restore(before);
      if (split) break;
      ASSERT_LT(n, 400) << "the save never splits a page";
      c.fill(n++);
    }
    dbf::closeAllAreas();
  }
};

class StoreCrashSweep : public StoreCrash, public ::testing::WithParamInterface<int> {};

TEST_P(StoreCrashSweep, ASaveKilledAtAnyWriteLeavesTheRowAsBeforeOrAsSaved) {
  const SaveCase& c = saveCases()[GetParam()];
  SCOPED_TRACE(c.name);
  prepare(c);
  const auto start = snapshot();
  const Rows before = rows(c.table);
  int status = 0;
  const auto [writes, texts] = childRun(c, {}, &status);
  ASSERT_EQ(status, 0);
  ASSERT_GT(writes, 0) << texts.toStdString();
  EXPECT_TRUE(texts.isEmpty()) << texts.toStdString();
  const Rows after = rows(c.table);
  ASSERT_NE(after, before);
  // A kill before the journal is marked empty undoes the whole save, so
  // "after" is the child that was not killed.
  int asBefore = 0;
  for (int kill = 1; kill <= writes && !HasFailure(); ++kill) {
    SCOPED_TRACE("killed before write " + std::to_string(kill) + " of " + std::to_string(writes));
    restore(start);
    childRun(c, {"KILL_AT=" + QString::number(kill)}, &status);
    ASSERT_EQ(status, 128 + SIGKILL);
    const Rows now = rows(c.table);  // this open puts back what the save left
    EXPECT_TRUE(now == before || now == after) << now.size() << " rows";
    asBefore += now == before;
    expectSound(c.table, now);
    // The program saves on, and the save comes out whole.
    boxes.shown.clear();
    EXPECT_TRUE(c.save());
    dbf::closeAllAreas();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join("|").toStdString();
    EXPECT_EQ(rows(c.table), after);
    const QString name(c.table);
    QStringList want = {name + ".cdx", name + ".dbf"};
    if (name == "INVOICE") want << name + ".fpt";
    EXPECT_EQ(QDir(baze()).entryList(QDir::Files).filter(name + "."), want);
  }
  EXPECT_GT(asBefore, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryTable, StoreCrashSweep, ::testing::Range(0, int(saveCases().size())),
                         [](const ::testing::TestParamInfo<int>& i) {
                           QString n = QString::fromLatin1(saveCases()[i.param].name);
                           n.replace(QRegularExpression("[^A-Za-z]+"), "_");
                           return n.toStdString();
                         });

// A process stopped in the middle of its save (the journal full, the save
// lock held): another copy's open waits for it and undoes nothing.
TEST_F(StoreCrash, AnOpenWaitsForALiveSaveAndLeavesItsJournalAlone) {
  const SaveCase& c = saveCase("ART, a new article");
  prepare(c);
  const auto start = snapshot();
  const Rows before = rows(c.table);
  int status = 0;
  const int writes = childRun(c, {}, &status).first;
  ASSERT_GT(writes, 4);
  const Rows after = rows(c.table);
  restore(start);
  const QString paused = file("paused"), go = file("go");
  const qint64 pid = dbf::test::startChild(
      "StoreCrashChild.DISABLED_Save",
      {"APP=" + GETAPPPATH(), "CASE=" + QString(c.name), "COUNT=" + file("count"),
       "PAUSE_AT=" + QString::number(writes - 1), "PAUSED=" + paused, "GO=" + go});
  dbf::test::waitForFile(paused);
  ASSERT_TRUE(QFileInfo::exists(paused));
  std::thread later([&] {
    QThread::msleep(400);
    dbf::test::touch(go);
  });
  const Rows seen = rows(c.table);  // waits for the save to end
  later.join();
  EXPECT_EQ(dbf::test::waitChild(pid), 0);
  EXPECT_EQ(seen, after);
  EXPECT_EQ(rows(c.table), after);
  expectSound(c.table, after);
  EXPECT_NE(before, after);
}

}  // namespace
