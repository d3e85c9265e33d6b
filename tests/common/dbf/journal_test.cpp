// A save whose write fails at any point (a full disk) is undone in place:
// the open that saved reads the table as before, saves on, and the files
// agree with Debian's readers. The saves add records that split index pages
// and move keys and memos.
#include "common/dbf/dbferror.h"
#include "common/dbf/fileio.h"
#include "common/dbf/table.h"
#include "dbftest.h"
#include "support/ordinaryuser.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

#include "support/umask.h"
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace korvan::dbf;
using namespace korvan::dbf::test;

namespace {

const Structure kRows = {{"KEY", 'C', 12, 0}, {"NAME", 'C', 30, 0}, {"NOTE", 'M', 10, 0}};

// Fails the write numbered `at` (1-based) with ENOSPC, and counts them all.
struct FailAt : WriteObserver {
  int at = 0, count = 0;
  int beforeWrite(const QString&, int64_t, int64_t) override { return ++count == at ? ENOSPC : 0; }
};

QString key(int i) { return QString("K%1").arg(i, 6, 10, QChar('0')); }

struct Journaled : ::testing::Test {
  QTemporaryDir dir;
  QString base() const { return dir.path() + "/rows"; }

  void SetUp() override {
    Table::create(base(), kRows);
    auto t = Table::open(base(), true);
    t->buildTag("KEY", "KEY");
    for (int i = 0; i < 300; ++i) {  // full leaves around the keys the saves add
      ASSERT_TRUE(t->appendBlank());
      t->put("KEY", key(2 * i));
      t->put("NAME", QString("Ime %1").arg(i));
      t->put("NOTE", QString("Beleška %1 ").arg(i).repeated(1 + i % 3));
    }
  }
  void TearDown() override { setWriteObserver(nullptr); }

  static QList<QStringList> rows(Table& t) {
    QList<QStringList> out;
    const int was = t.order();
    t.setOrder(0);
    for (t.top(); !t.eof(); t.skip())
      out << QStringList{t.value(1).toString().trimmed(), t.value(2).toString().trimmed(), t.value(3).toString()};
    t.setOrder(was);
    return out;
  }
  // The visible records' keys in key order, as the index must give them.
  static QList<QPair<QString, uint32_t>> keys(Table& t) {
    QList<QPair<QString, uint32_t>> out;
    const int was = t.order();
    t.setOrder(0);
    for (t.top(); !t.eof(); t.skip()) out.append({t.value(1).toString().trimmed(), t.recno()});
    t.setOrder(was);
    std::sort(out.begin(), out.end());
    return out;
  }
  // The index as the engine and index_dump read it (deleted records keep keys).
  void expectIndexSound() {
    auto t = Table::open(base(), false, true);
    ASSERT_TRUE(t);
    const QList<QPair<QString, uint32_t>> want = keys(*t);
    EXPECT_TRUE(sameEntries(engineTag(*t, 1), want));
    QList<QPair<QString, uint32_t>> dumped = indexDump(base() + ".cdx", "KEY");
    EXPECT_EQ(dumped.size(), int(t->recCount()));
    dumped.removeIf([&](const QPair<QString, uint32_t>& k) {
      t->go(k.second);
      return t->deleted();
    });
    EXPECT_TRUE(sameEntries(dumped, want));
  }
};

TEST_F(Journaled, AFailedWriteAtAnyPointUndoesTheSave) {
  struct Case {
    const char* name;
    std::function<void(Table&)> save;
  };
  const QList<Case> cases = {
      {"a new record in the middle of the keys",
       [](Table& t) {
         ASSERT_TRUE(t.appendBlank());
         t.put("KEY", key(301));
         t.put("NAME", QString("Novi"));
         t.put("NOTE", QString("Nova beleška ").repeated(40));
         t.flush();
       }},
      {"a record moved to another key with a longer memo",
       [](Table& t) {
         t.go(7);
         ASSERT_TRUE(t.lock());
         t.put("KEY", key(451));
         t.put("NOTE", QString("Duža beleška ").repeated(60));
         t.flush();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FolderFiles start = snapshotFolder(dir.path());
    QList<QStringList> before, after;
    int writes = 0;
    {
      auto t = Table::open(base(), false);
      t->setOrder(1);
      before = rows(*t);
      FailAt count;
      setWriteObserver(&count);
      c.save(*t);
      setWriteObserver(nullptr);
      writes = count.count;
      after = rows(*t);
    }
    ASSERT_GT(writes, 5);
    ASSERT_NE(before, after);
    for (int at = 1; at <= writes && !HasFailure(); ++at) {
      SCOPED_TRACE("write " + std::to_string(at) + " of " + std::to_string(writes) + " fails");
      restoreFolder(dir.path(), start);
      auto t = Table::open(base(), false);
      t->setOrder(1);
      FailAt fail;
      fail.at = at;
      setWriteObserver(&fail);
      try {
        c.save(*t);
        ADD_FAILURE() << "the failed write was not raised";
      } catch (const DbfError& e) {
        EXPECT_EQ(e.info().genCode, EG_WRITE) << e.what();
        EXPECT_EQ(e.info().osCode, 112) << e.what();
      }
      setWriteObserver(nullptr);
      EXPECT_EQ(rows(*t), before);
      EXPECT_TRUE(sameEntries(engineTag(*t, 1), keys(*t)));
      expectIndexSound();
      c.save(*t);  // and saves on
      EXPECT_EQ(rows(*t), after);
      t.reset();
      expectIndexSound();
      EXPECT_EQ(dbfreadRecords(base() + ".dbf").size(), after.size());
      EXPECT_FALSE(QFile::exists(base() + ".jrn"));
    }
  }
}

// Another open reads a save's pages before the save is undone; a later save
// must not bring the index's change counter back to the value under which
// that open saw them, or it would take its stale pages for current ones.
TEST_F(Journaled, AnOpenThatSawAnUndoneSaveDoesNotTrustWhatItSaw) {
  auto a = Table::open(base(), false);
  auto b = Table::open(base(), false);
  a->setOrder(1);
  b->setOrder(1);
  ASSERT_TRUE(a->seek(key(0)));
  struct Meanwhile : WriteObserver {
    Table* other = nullptr;
    int beforeWrite(const QString& path, int64_t offset, int64_t length) override {
      if (path.endsWith(".dbf") && offset == 1 && length == 7) other->seek(key(2));  // the index is written
      return path.endsWith(".jrn") && offset == 0 && length == 64 ? ENOSPC : 0;   // the end of the save
    }
  } meanwhile;
  meanwhile.other = a.get();
  setWriteObserver(&meanwhile);
  EXPECT_THROW(b->appendBlank(), DbfError);
  setWriteObserver(nullptr);
  b->go(3);  // a save of b that changes the first leaf another way
  ASSERT_TRUE(b->lock());
  b->put("KEY", QString("A"));
  b->flush();
  ASSERT_TRUE(a->appendBlank());  // a changes the first leaf too
  a->put("KEY", key(1));
  a->flush();
  a.reset();
  b.reset();
  expectIndexSound();
}

}  // namespace

// A journal name planted as a link in the shared folder (a symbolic link,
// or a second name of another file) is not written through and does not
// stop the table: the name is moved aside and told, the save goes on, and
// the linked file keeps its bytes.
TEST_F(Journaled, AJournalLinkIsNotWrittenThrough) {
  for (const bool hard : {false, true}) {
    SCOPED_TRACE(hard ? "hard link" : "symbolic link");
    QTemporaryDir other;
    const QString victim = other.filePath("victim.txt");
    {
      QFile f(victim);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("ostaje");
    }
    QFile::remove(base() + ".jrn");
    QFile::remove(base() + ".jrn.1");
    if (hard) {
      ASSERT_EQ(::link(QFile::encodeName(victim).constData(), QFile::encodeName(base() + ".jrn").constData()), 0);
    } else {
      ASSERT_TRUE(QFile::link(victim, base() + ".jrn"));
    }
    takeNotices();
    auto t = Table::open(base(), true);
    t->top();
    ASSERT_FALSE(t->eof());
    const QString name = QString("Novo ime %1").arg(hard);
    EXPECT_NO_THROW({
      t->put("NAME", name);
      t->flush();
    });
    const QStringList told = takeNotices();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(base() + ".jrn.1")) << told[0].toStdString();
    if (!hard) {
      EXPECT_EQ(QFileInfo(base() + ".jrn.1").symLinkTarget(), victim);
    }
    EXPECT_FALSE(QFileInfo(base() + ".jrn").isSymLink());
    t.reset();
    auto again = Table::open(base(), false);
    again->top();
    EXPECT_EQ(again->value("NAME").toString().trimmed(), name);
    for (const QString& p : {victim, base() + ".jrn.1"}) {
      QFile f(p);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll(), QByteArray("ostaje")) << p.toStdString();
    }
  }
}

// A second name planted after the open made its journal, between two of
// its saves (the journal's name now another file's, or the journal given a
// name outside), is not written through either: the next save moves the
// name aside, tells it, and saves with a journal of its own.
TEST_F(Journaled, ASecondNamePlantedBetweenSavesIsNotWrittenThrough) {
  for (const bool outside : {false, true}) {
    SCOPED_TRACE(outside ? "the journal given a name outside" : "the journal's name given to another file");
    QTemporaryDir other;
    const QString victim = other.filePath("victim.txt");
    QFile::remove(base() + ".jrn.1");
    auto t = Table::open(base(), false);
    t->go(1);
    ASSERT_TRUE(t->lock());
    t->put("NAME", QString("Prva izmena"));
    t->flush();
    const QByteArray jrn = QFile::encodeName(base() + ".jrn"), v = QFile::encodeName(victim);
    if (outside) {
      ASSERT_EQ(::link(jrn.constData(), v.constData()), 0);
    } else {
      QFile f(victim);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("ostaje");
      f.close();
      ASSERT_EQ(::unlink(jrn.constData()), 0);
      ASSERT_EQ(::link(v.constData(), jrn.constData()), 0);
    }
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray kept = f.readAll();
    f.close();
    takeNotices();
    t->put("NAME", QString("Druga izmena"));
    EXPECT_NO_THROW(t->flush());
    const QStringList told = takeNotices();
    EXPECT_EQ(told.size(), 1);
    EXPECT_TRUE(told.join('\n').contains(base() + ".jrn.1")) << told.join('\n').toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), kept) << "written through the second name";
    t.reset();
    auto again = Table::open(base(), false, true);
    again->go(1);
    EXPECT_EQ(again->value("NAME").toString().trimmed(), QString("Druga izmena"));
  }
}

// Tables are shared by the users of one group (their files are made 0664
// whatever the umask). The journal one user's copy made, and keeps while its
// open lasts, is written by another user's copy of that group too, instead
// of refusing all its saves.
TEST_F(Journaled, AJournalAnotherUserMadeIsWrittenByTheGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
  constexpr gid_t kGroup = 65534;  // the ordinary user's own group
  ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), ::geteuid(), kGroup), 0);
  ASSERT_TRUE(korvan::test::setMode(dir.path(), 02775));  // new files take the folder's group
  for (const char* ext : {".dbf", ".fpt", ".cdx"}) {
    ASSERT_EQ(::chown(QFile::encodeName(base() + ext).constData(), ::geteuid(), kGroup), 0);
    ASSERT_TRUE(korvan::test::setMode(base() + ext, 0664));
  }
  const korvan::test::ScopedUmask restore(022);
  auto first = Table::open(base(), false);
  first->go(1);
  ASSERT_TRUE(first->lock());
  first->put("NAME", QString("Prvi korisnik"));
  first->flush();
  first->unlock();
  ASSERT_TRUE(QFileInfo::exists(base() + ".jrn"));
  {
    const korvan::test::OrdinaryUserFiles asUser;
    auto other = Table::open(base(), false);
    other->go(2);
    ASSERT_TRUE(other->lock());
    other->put("NAME", QString("Drugi korisnik"));
    EXPECT_NO_THROW(other->flush());
  }
  first.reset();
  auto t = Table::open(base(), false);
  t->go(2);
  EXPECT_EQ(t->value("NAME").toString().trimmed(), QString("Drugi korisnik"));
}

// A new journal (the records' bytes) and a rebuilt index (their keys) are
// shared as their table is, whatever the umask of the copy that made them:
// a table of the group gets files the group writes; a private table,
// private ones.
TEST_F(Journaled, FilesMadeForATableAreSharedAsItIs) {
  struct Case {
    mode_t table, umask;
  };
  const korvan::test::ScopedUmask restore(022);
  for (const Case& c : {Case{0664, 022}, Case{0664, 077}, Case{0640, 0}, Case{0600, 0}, Case{0600, 022}}) {
    SCOPED_TRACE(
        QString("table %1, umask %2").arg(c.table, 4, 8, QChar('0')).arg(c.umask, 3, 8, QChar('0')).toStdString());
    ASSERT_FALSE(QFileInfo::exists(base() + ".jrn"));
    ASSERT_TRUE(korvan::test::setMode(base() + ".dbf", c.table));
    ::umask(c.umask);
    auto t = Table::open(base(), false);
    t->go(1);
    ASSERT_TRUE(t->lock());
    t->put("NAME", QString("Izmena"));
    t->flush();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(base() + ".jrn").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.table);
    t.reset();
    auto alone = Table::open(base(), true);
    alone->rebuildIndex({{"KEY", "KEY"}});
    ASSERT_EQ(::lstat(QFile::encodeName(base() + ".cdx").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.table) << "the rebuilt index";
  }
}

// A folder the user may write and pass but not read (mode 0333) cannot be
// opened to sync its entries: the save still goes on, its files synced, as
// SQLite's does, instead of failing every save there.
TEST_F(Journaled, AFolderThatCannotBeReadStillSaves) {
  setDiskSyncs(true);
  struct SyncsOff {
    ~SyncsOff() { setDiskSyncs(false); }
  } off;
  ASSERT_TRUE(korvan::test::openToAll(dir.path()));
  ASSERT_TRUE(korvan::test::setMode(dir.path(), 0333));
  {
    const korvan::test::OrdinaryUserFiles asUser;
    auto t = Table::open(base(), false);
    t->go(1);
    ASSERT_TRUE(t->lock());
    t->put("NAME", QString("Posle"));
    EXPECT_NO_THROW(t->flush());
  }
  ASSERT_TRUE(korvan::test::setMode(dir.path(), 0755));
  auto t = Table::open(base(), false);
  t->go(1);
  EXPECT_EQ(t->value("NAME").toString().trimmed(), QString("Posle"));
}


// An index built anew replaces the old one by a rename. The rename reaches
// the disk (its folder synced) before the next save's writes, so a power cut
// cannot bring back the old index beside records saved after the new one.
TEST_F(Journaled, ARebuiltIndexIsOnTheDiskBeforeTheNextSave) {
  struct Order : WriteObserver {
    QString folder;
    QStringList seen;  // "sync:<folder>" and "write:<file>"
    int beforeWrite(const QString& path, int64_t, int64_t) override {
      seen << "write:" + QFileInfo(path).fileName();
      return 0;
    }
    int beforeSync(const QString& path) override {
      if (QFileInfo(path).absoluteFilePath() == folder) seen << "sync:folder";
      return 0;
    }
  } order;
  order.folder = QFileInfo(dir.path()).absoluteFilePath();
  auto t = Table::open(base(), true);
  t->go(1);
  t->put("NAME", QString("Prvo"));  // the open's first save has synced the folder already
  t->flush();
  setWriteObserver(&order);
  t->rebuildIndex({{"KEY", "KEY"}});
  ASSERT_TRUE(t->appendBlank());
  t->put("KEY", key(1));
  t->flush();
  setWriteObserver(nullptr);
  const qsizetype folderSync = order.seen.indexOf("sync:folder");
  const qsizetype firstTableWrite = order.seen.indexOf("write:rows.dbf");
  ASSERT_GE(firstTableWrite, 0) << order.seen.join(" ").toStdString();
  EXPECT_GE(folderSync, 0) << order.seen.join(" ").toStdString();
  EXPECT_LT(folderSync, firstTableWrite) << order.seen.join(" ").toStdString();
}
