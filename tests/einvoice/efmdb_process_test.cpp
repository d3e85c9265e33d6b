// Another copy of the program on the same store: its row lock holds across
// processes. The child is this test program started again on one test.
#include "efmdb_fixture.h"

#include "common/dbf/dbftest.h"
#include "common/msg.h"
#include "support/scriptedpresenter.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QThread>

using namespace korvan;
using namespace korvan::efmdbtest;
using korvan::dbf::test::isChild;
using korvan::dbf::test::startChild;
using korvan::dbf::test::touch;
using korvan::dbf::test::waitChild;
using korvan::dbf::test::waitForFile;

namespace {

// Only the id, document number and status slots are filled. The other ZAG_BROJ slots stay default
// QVariants.
EfmZaglavlje header(qint64 id, const char* status) {
  EfmZaglavlje h(ZAG_BROJ);
  h[ZAG_ID] = id;
  h[ZAG_BRDOK] = "R-1";
  h[ZAG_STATUS] = status;
  return h;
}

// Updates invoice 42 inside a batch, so that its row stays locked, until STOP exists.
TEST(EfmdbChild, DISABLED_BatchHoldsARow) {
  // The DISABLED_ prefix keeps a normal run from executing this. startChild names it explicitly,
  // and isChild skips it when disabled tests are run by hand.
  if (!isChild()) GTEST_SKIP();
  ScriptedPresenter boxes;
  // APP carries the parent's application path, so both processes work on the same store folder.
  SET_APPPATH(qEnvironmentVariable("APP"));
  // Opening explicitly makes this a batch, so the update below keeps its row locked until the
  // close.
  ASSERT_TRUE(EFMDB_OTVORI_BAZE());
  EfmPromene list;
  EFMDB_DODAJ_IZMENI({}, "U", header(42, "Seen"), list);
  // READY tells the parent the row is held. The row lock lasts until STOP appears and the store is
  // closed.
  touch(qEnvironmentVariable("READY"));
  waitForFile(qEnvironmentVariable("STOP"));
  EFMDB_ZATVORI_BAZE();
  EXPECT_TRUE(boxes.shown.isEmpty());
}

// Enough ids that the two copies' writes overlap rather than one finishing first.
constexpr int kSharedIds = 200;

// Records new invoices 1..kSharedIds, one store open each, starting when GO exists.
TEST(EfmdbChild, DISABLED_RecordsTheSharedIds) {
  if (!isChild()) GTEST_SKIP();
  ScriptedPresenter boxes;
  SET_APPPATH(qEnvironmentVariable("APP"));
  touch(qEnvironmentVariable("READY"));
  // Both copies start within a millisecond or so of each other.
  const QString go = qEnvironmentVariable("GO");
  // This polls every 100 microseconds, up to 300000 times (about 30 seconds), then starts anyway.
  for (int i = 0; i < 300000 && !QFileInfo::exists(go); ++i) QThread::usleep(100);
  EfmPromene list;
  // No open is done here, so each call opens and closes the store on its own, racing the other
  // copy on every id.
  for (qint64 id = 1; id <= kSharedIds; ++id) EFMDB_DODAJ_IZMENI({}, "U", header(id, "Poslato"), list);
  EXPECT_EQ(boxes.texts(), QStringList());
}

TEST_F(Store, TwoCopiesRecordingTheSameNewIdsAtOnceLeaveOneRowPerId) {
  makeStore();
  const QString go = dir.filePath("go");
  QList<qint64> children;
  // The children are started one at a time, each waiting for its ready file, so both are parked
  // before go is touched.
  for (const char* who : {"a", "b"}) {
    const QString ready = dir.filePath(QString("ready-") + who);
    children << startChild("EfmdbChild.DISABLED_RecordsTheSharedIds", {"APP=" + GETAPPPATH(), "READY=" + ready, "GO=" + go});
    waitForFile(ready);
    ASSERT_TRUE(QFileInfo::exists(ready));
  }
  touch(go);
  for (qint64 child : children) EXPECT_EQ(waitChild(child), 0);
  QMap<QString, int> perId;
  // Counting per INV_ID: 200 distinct ids each seen once. A 2 would mean both copies added the
  // same new id.
  for (const QStringList& r : rows("INVOICE", {"INV_ID"})) ++perId[r.first()];
  EXPECT_EQ(perId.size(), kSharedIds);
  for (auto it = perId.cbegin(); it != perId.cend(); ++it) EXPECT_EQ(it.value(), 1) << qPrintable(it.key());
}

TEST_F(Store, ARowLockedByAnotherCopyIsReportedAndWrittenOnceReleased) {
  EfmPromene list;
  EFMDB_DODAJ_IZMENI({}, "U", header(42, "Poslato"), list);
  const QString ready = dir.filePath("ready"), stop = dir.filePath("stop");
  const qint64 child =
      startChild("EfmdbChild.DISABLED_BatchHoldsARow", {"APP=" + GETAPPPATH(), "READY=" + ready, "STOP=" + stop});
  waitForFile(ready);
  ASSERT_TRUE(QFileInfo::exists(ready));

  list.clear();
  // With row 42 held by the child, the update is refused and nothing is added to `list`.
  EFMDB_DODAJ_IZMENI({}, "U", header(42, "Odbijeno"), list);
  EXPECT_FALSE(EFMDB_BRISI({}, {1, "U", 42}));
  // One lock box per refused operation: the update and the delete.
  EXPECT_EQ(boxes.texts(), QStringList(2, ERR_LOCK()));
  // Sixteen recorded waits are eight half-second tries for each of the two operations.
  EXPECT_EQ(waits, QList<double>(16, 0.5));
  EXPECT_TRUE(list.isEmpty());

  touch(stop);
  EXPECT_EQ(waitChild(child), 0);
  // The child's "Seen" is stored, padded to the field's 10 characters. The parent's "Odbijeno" was
  // not written.
  EXPECT_EQ(rows("INVOICE", {"STATUS"}), QList<QStringList>{{"Seen      "}});
  EFMDB_DODAJ_IZMENI({}, "U", header(42, "Odbijeno"), list);
  // After release the same update succeeds and is reported as a change to an existing row.
  EXPECT_EQ(list, (EfmPromene{{42, EFM_IZMENJEN}}));
  EXPECT_EQ(rows("INVOICE", {"STATUS"}), QList<QStringList>{{"Odbijeno  "}});
  // Still only the two lock boxes from before; the successful update adds none.
  EXPECT_EQ(boxes.shown.size(), 2);
}

}  // namespace
