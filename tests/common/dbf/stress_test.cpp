// Several processes appending to one shared table at once, pinned to two
// CPUs so that they interleave inside each other's index writes. Keys are
// spread over the whole key range (pages split in the middle of the tree),
// each process reads the index between its writes as an idle copy of the
// program does, and some saves move a record to another key; in every other
// round one more process is killed in the middle of a save. After each round
// every record must be whole, every survivor's record there, and the index
// hold exactly the records' keys, walked both ways by the engine and read by
// Debian's index_dump.
//
// CI runs a few rounds; KORVAN_STRESS_ROUNDS=300 with --gtest_also_run_disabled_tests
// and the filter AppendStress.DISABLED_* runs the long version.
#include "common/dbf/fileio.h"
#include "common/dbf/table.h"
#include "dbftest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <csignal>
#include <sched.h>

using namespace korvan::dbf;
using namespace korvan::dbf::test;

namespace {

QString env(const char* name) { return qEnvironmentVariable(name); }

// The first `count` CPUs this process may run on, as "0,1".
QString fewCpus(int count) {
  cpu_set_t set;
  CPU_ZERO(&set);
  QStringList cpus;
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    for (int c = 0; c < CPU_SETSIZE && cpus.size() < count; ++c)
      if (CPU_ISSET(c, &set)) cpus << QString::number(c);
  return cpus.join(',');
}

void pinTo(const QString& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (const QString& c : cpus.split(',', Qt::SkipEmptyParts)) CPU_SET(c.toInt(), &set);
  if (CPU_COUNT(&set) > 0) sched_setaffinity(0, sizeof set, &set);
}

QString partner(int id) { return QString("Proces %1 slog %2").arg(id % 10).arg(id / 10); }
QString memo(int id) { return QString("<Invoice id=\"%1\"/>").arg(id).repeated(1 + id % 7); }

int idOf(int who, int i, int n) { return int((uint32_t(i) * 7919u) % uint32_t(n)) * 10 + who; }

// Kills the process before its write number KILL_AT.
struct KillAt : WriteObserver {
  int at = 0, count = 0;
  int beforeWrite(const QString&, int64_t, int64_t) override {
    if (++count == at) ::raise(SIGKILL);
    return 0;
  }
};

// Appends COUNT records whose ids are spread over the key range and unique
// per process (the last digit is WHO); every fifth save moves an earlier
// record of its own from "I" to "U", and a seek runs between the writes.
// With KILL_AT the process dies in the middle of some save.
TEST(StressChild, DISABLED_Append) {
  if (!isChild()) GTEST_SKIP();
  pinTo(env("CPUS"));
  KillAt kill;
  kill.at = env("KILL_AT").toInt();
  if (kill.at > 0) setWriteObserver(&kill);
  const int who = env("WHO").toInt(), n = env("COUNT").toInt();
  QRandomGenerator rng(env("SEED").toUInt() * 7 + uint32_t(who));
  waitForFile(env("GO"));
  auto t = Table::open(env("TABLE"), false);
  ASSERT_TRUE(t);
  t->setOrder(1);
  QList<uint32_t> mine;
  for (int i = 0; i < n; ++i) {
    bool added = false;
    for (int tries = 0; tries < 200 && !(added = t->appendBlank()); ++tries) QThread::msleep(5);
    ASSERT_TRUE(added);
    const int id = idOf(who, i, n);
    t->put("UI", QString("I"));
    t->put("INV_ID", QString::number(id).rightJustified(20));
    t->put("KOMITENT", partner(id));
    t->put("IZNOS", id / 100.0);
    t->put("XML", memo(id));
    t->unlock();
    mine << t->recno();
    const int probe = int(rng.bounded(uint32_t(n))) * 10 + int(rng.bounded(5u));
    t->seek("I" + QString::number(probe).rightJustified(20));
    if (i % 5 == 4) {
      t->go(mine[int(rng.bounded(uint32_t(mine.size())))]);
      ASSERT_TRUE(t->lock());
      t->put("UI", QString("U"));
      t->unlock();
    }
  }
}

struct AppendStress : ::testing::Test {
  // One round: `procs` processes append `count` records each, and with a
  // victim one more that is killed in the middle of a save; the table is then
  // checked, and kept (its folder named) when it is damaged.
  void round(int r, int procs, int count, bool victim) {
    SCOPED_TRACE("round " + std::to_string(r) + ", " + std::to_string(procs) + " processes" +
                 (victim ? " and one killed" : ""));
    QTemporaryDir dir;
    const QString table = dir.path() + "/invoice";
    Table::create(table, storeLike());
    Table::open(table, true)->buildTag("INVOICE", "UI+INV_ID");
    const QString cpus = fewCpus(2);
    QRandomGenerator rng(uint32_t(r) * 31 + 5);
    QList<qint64> kids;
    for (int w = 1; w <= procs + (victim ? 1 : 0); ++w) {
      QStringList e = {"TABLE=" + table, "WHO=" + QString::number(w), "COUNT=" + QString::number(count),
                       "SEED=" + QString::number(r), "CPUS=" + cpus, "GO=" + dir.path() + "/go"};
      if (w > procs) e << "KILL_AT=" + QString::number(50 + rng.bounded(uint32_t(count) * 12));
      kids << startChild("StressChild.DISABLED_Append", e);
    }
    touch(dir.path() + "/go");
    for (int k = 0; k < kids.size(); ++k) EXPECT_EQ(waitChild(kids[k]), k < procs ? 0 : 128 + SIGKILL);
    check(table, procs, count);
    if (HasFailure()) {
      dir.setAutoRemove(false);
      ADD_FAILURE() << "damaged table kept in " << dir.path().toStdString();
    }
  }

  // Every visible record whole, every survivor's record there once, and the
  // index holding exactly the records' keys.
  void check(const QString& table, int procs, int count) {
    auto t = Table::open(table, false, true);
    ASSERT_TRUE(t);
    QList<QPair<QString, uint32_t>> want;
    QMap<int, int> seen;
    t->setOrder(0);
    for (t->top(); !t->eof(); t->skip()) {
      const int id = t->value("INV_ID").toString().trimmed().toInt();
      EXPECT_EQ(t->value("KOMITENT").toString().trimmed(), partner(id));
      EXPECT_EQ(t->value("XML").toString(), memo(id));
      ++seen[id];
      want.append({t->value("UI").toString() + t->value("INV_ID").toString().trimmed().rightJustified(20),
                   t->recno()});
    }
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) EXPECT_EQ(it.value(), 1) << it.key();
    int missing = 0;
    for (int w = 1; w <= procs; ++w)
      for (int i = 0; i < count; ++i) missing += !seen.contains(idOf(w, i, count));
    EXPECT_EQ(missing, 0);
    std::sort(want.begin(), want.end());
    for (auto& w : want) w.first = w.first.trimmed();
    try {
      EXPECT_TRUE(sameEntries(engineTag(*t, 1), want));
      QList<QPair<QString, uint32_t>> back;
      t->setOrder(1);
      for (t->bottom(); !t->eof() && !t->bof(); t->skip(-1))
        back.prepend({(t->value("UI").toString() + t->value("INV_ID").toString()).trimmed(), t->recno()});
      EXPECT_TRUE(sameEntries(back, want));
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    // index_dump also lists the keys of records a killed save left deleted.
    QList<QPair<QString, uint32_t>> dumped = indexDump(table + ".cdx", "INVOICE");
    EXPECT_EQ(dumped.size(), int(t->recCount()));
    dumped.removeIf([&](const QPair<QString, uint32_t>& k) {
      t->go(k.second);
      return t->deleted();
    });
    EXPECT_TRUE(sameEntries(dumped, want));
  }

  void run(int rounds, int count) {
    for (int r = 0; r < rounds && !HasFailure(); ++r) round(r, 2 + r % 3, count, r % 2 == 1);
  }
};

TEST_F(AppendStress, TwoToFourProcessesOnTwoCpus) { run(6, 300); }

TEST_F(AppendStress, DISABLED_ManyRounds) {
  const int rounds = qEnvironmentVariableIsSet("KORVAN_STRESS_ROUNDS") ? env("KORVAN_STRESS_ROUNDS").toInt() : 300;
  run(rounds, 500);
}

}  // namespace
