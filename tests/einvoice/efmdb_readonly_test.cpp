// A store that cannot be written (a folder whose rights were taken away, a
// read-only share): every operation fails with the store's reason instead of
// the engine's error ending the program, and the store is left closed.
#include "efmdb_fixture.h"

#include "einvoice/myeracun.h"
#include "support/ordinaryuser.h"

#include <functional>

using namespace korvan;
using namespace korvan::efmdbtest;

namespace {

const QString kStoreError = u8("Greška lokalne baze eFaktura: ");
const QString kDenied = u8("(DOS Error 5: pristup nije dozvoljen)");

class ReadOnlyStore : public Store {
 protected:
  void SetUp() override {
    Store::SetUp();
    makeStore();
    addRow("I", 11, {{"BRDOK", "R-11"}});
    ASSERT_TRUE(test::openToAll(dir.path()));
  }
  void TearDown() override {
    test::setMode(GETAPPPATH() + "BAZE", 0777);
    Store::TearDown();
  }
  // Takes the rights to write away from the store's folder, and with
  // `files` from its tables too.
  void readOnly(bool files) {
    if (files) {
      ASSERT_TRUE(test::setFilesMode(GETAPPPATH() + "BAZE", 0444));
    }
    ASSERT_TRUE(test::setMode(GETAPPPATH() + "BAZE", 0555));
  }
};

TEST_F(ReadOnlyStore, EveryOperationFailsWithTheReasonAndNothingStaysOpen) {
  readOnly(true);
  const EfmdbSlog row{1, "I", 11};
  MyERACUN record;
  record.cBRDOK = "R-12";
  EfmPromene changes;
  const EfmZaglavlje header = {QVariant::fromValue(qint64(12)), QDate(), QString("R-12"), QDate(), QString(), 1.0,
                               QString("K"), QDate(), QString("<x/>"), QString("Poslato")};
  struct Case {
    const char* name;
    std::function<bool()> failed;  // true when the operation answered failure
  };
  const QList<Case> cases = {
      {"open", [] { return !EFMDB_OTVORI_BAZE(); }},
      {"list", [] {
         bool whole = true;
         return efmdbRows("I", {}, &whole).isEmpty() && !whole;
       }},
      {"read", [&] {
         qint64 id = -1;
         return !EFMDB_UZMI_IZ_BAZE({}, row, &id, nullptr, nullptr, nullptr) && id == -1;
       }},
      {"exists", [] { return !EFMDB_POSTOJI_INVOICE({}, "I", 11); }},
      {"add", [&] { return !EFMDB_DODAJ_IZMENI({}, "I", header, changes) && changes.isEmpty(); }},
      {"missing document", [] {
         EFMDB_PISI_FALS({}, "I", 13);
         return true;
       }},
      {"delete", [&] { return !EFMDB_BRISI({}, row); }},
      {"approval", [&] { return !EFMDB_SG_ODOBRENO({}, row).has_value(); }},
      {"reject reason", [&] {
         EFMDB_SG_RAZLOG_ODBIJANJA({}, row, QString("razlog"));
         return true;
       }},
  };
  const test::OrdinaryUserFiles asUser;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.shown.clear();
    EXPECT_TRUE(c.failed());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(kStoreError)) << boxes.shown[0].text.toStdString();
    EXPECT_TRUE(boxes.shown[0].text.contains(kDenied)) << boxes.shown[0].text.toStdString();
    EXPECT_FALSE(dbf::isUsed("INVOICE"));
    EXPECT_FALSE(dbf::isUsed("FALS"));
  }
}

// The record of a send says why it was not made instead of showing it: the
// status dialog tells it together with the invoice's id.
TEST_F(ReadOnlyStore, ASendsRecordIsRefusedWithItsReasonAndShowsNothing) {
  const QString xml = dir.filePath("R-12.xml");
  ASSERT_TRUE(dir.write("R-12.xml", "<Invoice/>"));
  MyERACUN record;
  record.cBRDOK = "R-12";
  struct Case {
    const char* name;
    bool files;
    QString reason;  // what the refusal holds
  };
  const QList<Case> cases = {
      {"tables read-only", true, kStoreError + u8("Greška pri otvaranju tabele")},
      {"folder read-only: no journal", false, u8("Izmena nije upisana u bazu.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::setMode(GETAPPPATH() + "BAZE", 0777);
    ASSERT_TRUE(test::openToAll(dir.path()));
    readOnly(c.files);
    boxes.shown.clear();
    EfmdbUpis u;
    {
      const test::OrdinaryUserFiles asUser;
      u = EFMDB_OK_ODGOVOR_U_BAZU({}, xml, R"({"InvoiceId": 12, "Status": "Sent"})", record);
    }
    EXPECT_EQ(u.ishod, EfmdbUpis::NijeUpisan);
    EXPECT_TRUE(u.razlog.contains(c.reason)) << u.razlog.toStdString();
    EXPECT_TRUE(u.razlog.contains("BAZE/INVOICE")) << u.razlog.toStdString();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_FALSE(dbf::isUsed("INVOICE"));
    EXPECT_EQ(rows("INVOICE", {"INV_ID"}), QList<QStringList>{{EFMDB_ID20(11)}});
  }
  // Writable again: the same answer is recorded.
  test::setMode(GETAPPPATH() + "BAZE", 0777);
  ASSERT_TRUE(test::openToAll(dir.path()));
  EXPECT_EQ(EFMDB_OK_ODGOVOR_U_BAZU({}, xml, R"({"InvoiceId": 12, "Status": "Sent"})", record).ishod,
            EfmdbUpis::Upisan);
  EXPECT_EQ(rows("INVOICE", {"INV_ID", "BRDOK"}).value(1), (QStringList{EFMDB_ID20(12), padded("R-12", 30)}));
}

}  // namespace
