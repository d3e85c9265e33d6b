// The keys of the records a group appends are held and go into the index
// together, in order, when the index is next read or the group ends: the
// index must come out as the same rows saved one by one make it, reads in
// the group must see every key saved before them, and a group dropped must
// leave none of its keys behind.
#include "common/dbf/dbferror.h"
#include "common/dbf/fileio.h"
#include "common/dbf/table.h"
#include "dbftest.h"

#include <QRandomGenerator>
#include <cerrno>
#include <gtest/gtest.h>

using namespace korvan::dbf;
using namespace korvan::dbf::test;

namespace {

const Structure kRows = {{"KEY", 'C', 8, 0}, {"NAME", 'C', 12, 0}};

std::unique_ptr<Table> newTable(const QString& path) {
  Table::create(path, kRows);
  {
    auto e = Table::open(path, true);
    e->buildTag("KEY", "KEY");
    e->buildTag("NAMEKEY", "NAME+KEY");
  }
  auto t = Table::open(path, false);
  t->setOrder(1);
  return t;
}

TEST(GroupKeys, AGroupsHeldKeysMakeTheIndexThatSavesOneByOneMake) {
  QTemporaryDir dir;
  auto single = newTable(dir.path() + "/single");
  auto grouped = newTable(dir.path() + "/grouped");
  QRandomGenerator rng(4040);
  // Few keys and names, so that many entries repeat a key and only their
  // record numbers order them; some rows are left blank.
  auto key = [&] { return QString::number(rng.bounded(900)).rightJustified(5, '0'); };
  auto name = [&] { return QStringList{"", "Ana", "Zmaj", "Čačak"}[int(rng.bounded(4))]; };
  int left = 4000, seeks = 0;
  while (left > 0) {
    const int size = std::min(left, 1 + int(rng.bounded(400)));
    left -= size;
    SCOPED_TRACE("group of " + std::to_string(size) + ", " + std::to_string(left) + " rows after it");
    grouped->beginGroup();
    QList<QPair<QString, uint32_t>> saved;  // this group's keys, for the reads in it
    for (int i = 0; i < size; ++i) {
      const int what = int(rng.bounded(100));
      if (what < 6 && !saved.isEmpty()) {  // a row of this group saved again under another key
        const uint32_t rec = saved[int(rng.bounded(uint32_t(saved.size())))].second;
        const QString k = key();
        for (Table* t : {single.get(), grouped.get()}) {
          t->go(rec);
          ASSERT_TRUE(t->lock());
          t->put("KEY", k);
          t->unlock();
        }
        saved.removeIf([&](const QPair<QString, uint32_t>& e) { return e.second == rec; });
        saved.append({k, rec});
        continue;
      }
      if (what < 10 && !saved.isEmpty()) {  // a read in the group finds what it saved
        const auto& [k, rec] = saved[int(rng.bounded(uint32_t(saved.size())))];
        ASSERT_TRUE(grouped->seek(k)) << k.toStdString();
        EXPECT_EQ(grouped->value("KEY").toString().trimmed(), k);
        grouped->skip(-1);
        grouped->skip(2);
        ++seeks;
        continue;
      }
      const bool blank = what < 15;
      const QString k = key(), n = name();
      for (Table* t : {single.get(), grouped.get()}) {
        ASSERT_TRUE(t->appendBlank());
        if (!blank) {
          t->put("KEY", k);
          t->put("NAME", n);
        }
        if (i + 1 < size || !blank) t->unlock();  // the group's last blank row is saved by its end
      }
      if (!blank) saved.append({k, grouped->recno()});
    }
    grouped->endGroup();
    single->unlock();
  }
  ASSERT_GT(seeks, 50);
  for (int order : {1, 2}) {
    SCOPED_TRACE("tag " + std::to_string(order));
    const QList<QPair<QString, uint32_t>> want = engineTag(*single, order);
    EXPECT_EQ(want.size(), single->recCount());
    EXPECT_TRUE(sameEntries(engineTag(*grouped, order), want));
  }
  const QString singleDir = dir.path() + "/single", groupedDir = dir.path() + "/grouped";
  single->close();
  grouped->close();
  for (const char* tag : {"KEY", "NAMEKEY"}) {
    SCOPED_TRACE(tag);
    const QList<QPair<QString, uint32_t>> want = indexDump(singleDir + ".cdx", tag);
    ASSERT_GT(want.size(), 3000);
    EXPECT_TRUE(sameEntries(indexDump(groupedDir + ".cdx", tag), want));
  }
}

// Fails every write while set, as a full disk would.
struct FullDisk : WriteObserver {
  int beforeWrite(const QString&, int64_t, int64_t) override { return ENOSPC; }
};

TEST(GroupKeys, AGroupDroppedOrFailedLeavesNoneOfItsKeys) {
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "failed at its end" : "dropped");
    QTemporaryDir dir;
    const QString path = dir.path() + "/rows";
    auto t = newTable(path);
    for (int i = 0; i < 20; ++i) {
      ASSERT_TRUE(t->appendBlank());
      t->put("KEY", QString("K%1").arg(i, 3, 10, QChar('0')));
      t->unlock();
    }
    const QList<QPair<QString, uint32_t>> before = engineTag(*t, 1);
    t->beginGroup();
    for (int i = 0; i < 30; ++i) {
      ASSERT_TRUE(t->appendBlank());
      t->put("KEY", QString("G%1").arg(i, 3, 10, QChar('0')));
      t->unlock();
    }
    if (fails) {
      FullDisk full;
      setWriteObserver(&full);
      EXPECT_THROW(t->endGroup(), DbfError);
      setWriteObserver(nullptr);
    } else {
      t->dropGroup();
    }
    EXPECT_FALSE(t->seek("G005"));
    EXPECT_TRUE(sameEntries(engineTag(*t, 1), before));
    // The next group's keys go in alone.
    t->beginGroup();
    ASSERT_TRUE(t->appendBlank());
    t->put("KEY", QString("H000"));
    t->unlock();
    t->endGroup();
    EXPECT_TRUE(t->seek("H000"));
    const uint32_t h = t->recno();
    t->close();
    QList<QPair<QString, uint32_t>> want = before;
    want.prepend({"H000", h});
    EXPECT_TRUE(sameEntries(indexDump(path + ".cdx", "KEY"), want));
  }
}

TEST(GroupKeys, TheRecordLocksAGroupKeptGoAtItsEndButNotOneTheOpenStillHolds) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/rows";
  auto a = newTable(path);
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(a->appendBlank());
    a->put("KEY", QString("K%1").arg(i));
    a->unlock();
  }
  auto b = Table::open(path, false);
  ASSERT_TRUE(b);
  a->beginGroup();
  a->go(3);
  ASSERT_TRUE(a->lock());
  for (int i = 0; i < 5; ++i) {  // records 6 to 10
    ASSERT_TRUE(a->appendBlank());
    a->put("KEY", QString("G%1").arg(i));
    a->unlock();
  }
  a->go(8);
  ASSERT_TRUE(a->lock());  // held on past the group's end
  auto lockedByA = [&](uint32_t r) {
    b->go(r);
    if (b->eof()) return true;  // not counted yet for another open
    const bool got = b->lock();
    b->unlock();
    return !got;
  };
  for (uint32_t r : {3u, 6u, 8u, 10u}) EXPECT_TRUE(lockedByA(r)) << "in the group, record " << r;
  a->endGroup();
  for (uint32_t r = 1; r <= 10; ++r) EXPECT_EQ(lockedByA(r), r == 8) << "after the group, record " << r;
  a->unlock();
  EXPECT_FALSE(lockedByA(8));
}

}  // namespace
