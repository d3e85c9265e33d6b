// Index walks that must not take sound files for damaged ones: a walk in a
// shared open while another process's saves stand half done (its index
// written, its record or count not yet) or after that process died there,
// and an index larger than the memory the engine keeps decoded pages in,
// read and changed as a small one.
#include "common/dbf/dbferror.h"
#include "common/dbf/fileio.h"
#include "common/dbf/table.h"
#include "dbftest.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <set>

using namespace korvan::dbf;
using namespace korvan::dbf::test;

namespace {

QString env(const char* name) { return qEnvironmentVariable(name); }
QString keyOf(int id) { return QString("K%1").arg(id, 6, 10, QChar('0')); }

// Holds each of its saves open before every write to the .dbf, while the
// save lock is held: the index already has the new entry, the record or the
// record count does not yet.
struct SlowRecordWrites : WriteObserver {
  int pauseMs = 0;
  int beforeWrite(const QString& path, int64_t, int64_t) override {
    if (path.endsWith(".dbf", Qt::CaseInsensitive)) QThread::msleep(pauseMs);
    return 0;
  }
};

// Appends records and moves existing ones to new keys, each save held open
// PAUSE ms at every record write; touches READY before and DONE after.
TEST(Child, DISABLED_SlowSaves) {
  if (!isChild()) GTEST_SKIP();
  auto t = Table::open(env("TABLE"), false);
  ASSERT_TRUE(t);
  t->setOrder(1);
  SlowRecordWrites slow;
  slow.pauseMs = env("PAUSE").toInt();
  setWriteObserver(&slow);
  touch(env("READY"));
  QRandomGenerator rng(3);
  for (int i = 0; i < env("COUNT").toInt(); ++i) {
    if (i % 2) {
      ASSERT_TRUE(t->appendBlank());
      t->put("KEY", keyOf(5000 + i));
    } else {
      t->go(1 + rng.bounded(t->recCount()));
      ASSERT_TRUE(t->lock());
      t->put("KEY", keyOf(6000 + i));
    }
    t->unlock();
    QThread::msleep(5);  // room between the saves for the reader's locked reads
  }
  setWriteObserver(nullptr);
  touch(env("DONE"));
}

// Dies before the .dbf write at offset KILL_AT (any offset when it is -1).
struct DieAtRecordWrite : WriteObserver {
  int64_t at = -1;
  int beforeWrite(const QString& path, int64_t offset, int64_t) override {
    if (path.endsWith(".dbf", Qt::CaseInsensitive) && (at < 0 || offset == at)) ::raise(SIGKILL);
    return 0;
  }
};

// MODE=append dies appending, before the header counts the new record;
// MODE=move gives record 5 a new key and dies before the record has it.
TEST(Child, DISABLED_DieMidSave) {
  if (!isChild()) GTEST_SKIP();
  auto t = Table::open(env("TABLE"), false);
  ASSERT_TRUE(t);
  t->setOrder(1);
  DieAtRecordWrite die;
  if (env("MODE") == "append") {
    die.at = 1;  // the record count, the append's last .dbf write
    setWriteObserver(&die);
    t->appendBlank();
  } else {
    t->go(5);
    ASSERT_TRUE(t->lock());
    t->put("KEY", keyOf(2));
    setWriteObserver(&die);
    t->unlock();
  }
}

TEST(SharedWalk, AProcessKilledBetweenItsIndexAndItsRecordIsUndoneNotTakenForDamage) {
  for (const char* mode : {"append", "move"}) {
    SCOPED_TRACE(mode);
    QTemporaryDir dir;
    const QString table = dir.path() + "/rows";
    Table::create(table, {{"KEY", 'C', 20, 0}});
    {
      auto t = Table::open(table, true);
      t->buildTag("KEY", "KEY");
      for (int i = 1; i <= 300; ++i) {
        ASSERT_TRUE(t->appendBlank());
        t->put("KEY", keyOf(i * 3));
      }
    }
    auto t = Table::open(table, false);
    ASSERT_TRUE(t);
    t->setOrder(1);
    const uint32_t count = t->recCount();
    const qint64 pid = startChild("Child.DISABLED_DieMidSave", {"TABLE=" + table, QString("MODE=") + mode});
    ASSERT_EQ(waitChild(pid), 128 + SIGKILL);
    // The dead save's index entry leads first; the table is as before it.
    for (int dir : {1, -1}) {
      QList<QPair<QString, uint32_t>> met;
      try {
        for (dir > 0 ? t->top() : t->bottom(); !t->eof() && !t->bof(); t->skip(dir))
          met.append({t->value("KEY").toString().trimmed(), t->recno()});
      } catch (const DbfError& e) {
        ADD_FAILURE() << (dir > 0 ? "forward: " : "backward: ") << e.what();
      }
      if (dir < 0) std::reverse(met.begin(), met.end());
      ASSERT_EQ(met.size(), 300) << dir;
      for (int i = 0; i < met.size(); ++i) EXPECT_EQ(met[i], qMakePair(keyOf((i + 1) * 3), uint32_t(i + 1))) << dir;
    }
    EXPECT_EQ(t->recCount(), count);
  }
}

TEST(SharedWalk, AnotherProcessesHalfDoneSavesAreNotTakenForDamage) {
  QTemporaryDir dir;
  const QString table = dir.path() + "/rows";
  Table::create(table, {{"KEY", 'C', 20, 0}, {"NAME", 'C', 20, 0}});
  {
    auto t = Table::open(table, true);
    t->buildTag("KEY", "KEY");
    for (int i = 1; i <= 300; ++i) {
      ASSERT_TRUE(t->appendBlank());
      t->put("KEY", keyOf(i * 3));
    }
  }
  // Open before the saves begin: an open waits for a save that is running.
  auto t = Table::open(table, false);
  ASSERT_TRUE(t);
  t->setOrder(1);
  const QString ready = dir.path() + "/ready", done = dir.path() + "/done";
  const qint64 pid = startChild("Child.DISABLED_SlowSaves", {"TABLE=" + table, "PAUSE=20", "COUNT=30",
                                                             "READY=" + ready, "DONE=" + done});
  waitForFile(ready);
  ASSERT_TRUE(QFileInfo::exists(ready));
  int walks = 0;
  try {
    for (; !QFileInfo::exists(done) && walks < 100000; ++walks) {
      // Both ways, and a seek with steps around it, as a browse moves.
      walks % 2 ? t->top() : t->bottom();
      while (!t->eof() && !t->bof()) t->skip(walks % 2 ? 1 : -1);
      t->seek(keyOf(3 * (1 + walks % 300)));
      t->skip(-1);
      t->skip(2);
    }
  } catch (const DbfError& e) {
    ADD_FAILURE() << "walk " << walks << ": " << e.what();
  }
  EXPECT_EQ(waitChild(pid), 0);
  EXPECT_GT(walks, 0);
  // At rest every record is met once, with its own key.
  std::set<uint32_t> met;
  for (t->top(); !t->eof(); t->skip()) EXPECT_TRUE(met.insert(t->recno()).second) << t->recno();
  EXPECT_EQ(met.size(), size_t(t->recCount()));
}

// Pages of 150-byte keys hold three entries, so 140,000 records make an index
// whose decoded pages need more memory than the engine keeps for them (some
// 45 MB): it keeps dropping some while it is read and changed.
TEST(LargeIndex, ReadsAndChangesAsASmallOneWhileItsPagesComeAndGo) {
  QTemporaryDir dir;
  const QString table = dir.path() + "/wide";
  constexpr int kRows = 140000, kKey = 150;
  Table::create(table, {{"KEY", 'C', kKey, 0}});
  // Records written straight into the file: the test is about the index.
  QRandomGenerator rng(11);
  QList<QByteArray> keys;
  {
    QFile f(table + ".dbf");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray head = f.read(32);
    const int headerLen = qFromLittleEndian<uint16_t>(head.constData() + 8);
    QByteArray body;
    body.reserve(qsizetype(kRows) * (kKey + 1) + 1);
    for (int i = 0; i < kRows; ++i) {
      QByteArray k(kKey, ' ');
      for (int j = 0; j < 12; ++j) k[j] = char('A' + rng.bounded(26));
      k.replace(12, 6, QByteArray::number(i).rightJustified(6, '0'));  // unique
      for (int j = 18; j < kKey; ++j) k[j] = char('a' + rng.bounded(26));  // no blanks to drop
      keys << k;
      body += ' ' + k;
    }
    body += char(0x1A);
    f.seek(headerLen);
    f.write(body);
    uchar count[4];
    qToLittleEndian<uint32_t>(kRows, count);
    f.seek(4);
    f.write(reinterpret_cast<const char*>(count), 4);
  }
  Table::open(table, true)->buildTag("KEY", "KEY");
  QList<QPair<QByteArray, uint32_t>> want;
  for (int i = 0; i < kRows; ++i) want.append({keys[i], uint32_t(i + 1)});
  auto check = [&](Table& t) {
    SCOPED_TRACE(t.exclusive() ? "exclusive" : "shared");
    std::sort(want.begin(), want.end());
    t.setOrder(1);
    int i = 0;
    for (t.top(); !t.eof() && i < kRows; t.skip(), ++i)
      if (t.recno() != want[i].second) break;
    EXPECT_EQ(i, kRows) << "forward walk differs at " << i;
    i = kRows;
    for (t.bottom(); !t.bof() && i > 0; t.skip(-1), --i)
      if (t.recno() != want[i - 1].second) break;
    EXPECT_EQ(i, 0) << "backward walk differs at " << i;
    for (int n = 0; n < 3000; ++n) {
      const auto& [k, r] = want[int(rng.bounded(kRows))];
      ASSERT_TRUE(t.seekBytes(k, false, true)) << n;
      ASSERT_EQ(t.recno(), r) << n;
    }
  };
  for (bool exclusive : {true, false}) {
    auto t = Table::open(table, exclusive);
    ASSERT_TRUE(t);
    check(*t);
    // Moves between reads of a cache that is full: keys change, pages split.
    for (int n = 0; n < 200; ++n) {
      const int i = int(rng.bounded(kRows));
      const QByteArray k = QByteArray(1, char('A' + n % 26)) + want[i].first.mid(1);
      t->go(want[i].second);
      ASSERT_TRUE(t->lock());
      t->put("KEY", QString::fromLatin1(k));
      t->unlock();
      want[i].first = k;
    }
    check(*t);
  }
}

}  // namespace
