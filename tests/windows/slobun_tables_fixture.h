#pragma once
// The buyer and article tables in a program folder of their own, with
// scripted boxes and retries that do not wait; saves open and close the
// table around them, as the window does.
#include <gtest/gtest.h>

#include "common/apppath.h"
#include "common/dbf/workarea.h"
#include "common/libdbf.h"
#include "support/programfolder.h"
#include "support/scriptedpresenter.h"
#include "windows/slobun_tables.h"

namespace korvan::test {

class SlobunTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    setLibdbfDelay([](double) {});
  }
  void TearDown() override {
    dbf::closeAllAreas();
    setLibdbfDelay({});
  }
  static SlogIshod save(const SlobunKupac& k) { return saveIn(OTVORI_KOMIT_TABELU, UPISI_KOMIT, "KOMIT", k); }
  static SlogIshod save(const SlobunArtikal& a) { return saveIn(OTVORI_ART_TABELU, UPISI_ARTIKAL, "ART", a); }
  template <class Row>
  static SlogIshod saveIn(bool (*open)(bool&), SlogIshod (*write)(const Row&, double), const char* alias,
                          const Row& row) {
    bool opened = false;
    EXPECT_TRUE(open(opened));
    const SlogIshod r = write(row, 1);
    ZATVORI_AKO(QString::fromLatin1(alias), opened);
    return r;
  }

  TempProgramFolder dir;
  ScriptedPresenter boxes;
};

}  // namespace korvan::test
