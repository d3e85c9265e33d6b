// Opening and closing the store, and the status words.
#include "efmdb_fixture.h"

#include "einvoice/efm_status.h"

#include <QFileInfo>

using namespace korvan;
using namespace korvan::efmdbtest;

namespace {

// Lookup is exact. "seen" differs in case and "Seen " has a trailing space, so both come back
// unchanged, which shows no trimming or case folding. "Storno" maps to itself, and an empty word
// gives an empty text.
TEST(EfmStatus, KnownWordsAreTranslatedExactlyOthersPassUnchanged) {
  const struct {
    const char* word;
    const char* text;
  } cases[] = {{"Cancelled", "Otkazano"}, {"Rejected", "Odbijeno"}, {"Sent", "Poslato"},
               {"Seen", "Viđeno"},        {"Approved", "Odobreno"}, {"Storno", "Storno"},
               {"seen", "seen"},          {"Seen ", "Seen "},       {"Unknown", "Unknown"},
               {"", ""}};
  // Both sides go through u8, so non-ASCII texts such as "Viđeno" compare as the same QString. The
  // streamed word names the case that failed.
  for (const auto& c : cases) EXPECT_EQ(EFM_PREVEDI_STATUS(u8(c.word)), u8(c.text)) << c.word;
}

TEST_F(Store, OpenCreatesBothTablesWithTheirIndexAndCloseEndsBoth) {
  // No makeStore call here, so the tables and files checked below are created by the open itself.
  ASSERT_TRUE(EFMDB_OTVORI_BAZE());
  ASSERT_TRUE(dbf::isUsed("INVOICE"));
  ASSERT_TRUE(dbf::isUsed("FALS"));
  // Each table carries exactly one tag, named after the table and keyed on direction plus id. That
  // tag is already the active order after opening, so seeks by UI+INV_ID work with no further
  // setup.
  for (const char* name : {"INVOICE", "FALS"}) {
    dbf::Table& t = *dbf::area(name);
    EXPECT_EQ(t.tagCount(), 1) << name;
    EXPECT_EQ(t.tagName(1), name);
    EXPECT_EQ(t.tagExpression(1), "UI+INV_ID");
    EXPECT_EQ(t.order(), 1);
  }
  // Widths matter elsewhere. IZNOS is N 14,2, so an amount whose text needs more than 14
  // characters cannot be stored. RAZLOGODB at 30 and ODOBRENO at 2 cut or pad what users write.
  EXPECT_EQ(dbf::area("INVOICE")->structure(),
            dbf::Structure({{"UI", 'C', 1, 0},
                            {"INV_ID", 'C', 20, 0},
                            {"BRDOK", 'C', 30, 0},
                            {"TIPDOK", 'C', 10, 0},
                            {"STATUS", 'C', 10, 0},
                            {"KOMITENT", 'C', 40, 0},
                            {"IZNOS", 'N', 14, 2},
                            {"DATPROM", 'D', 8, 0},
                            {"DATIZD", 'D', 8, 0},
                            {"DATDOSP", 'D', 8, 0},
                            {"XML", 'M', 10, 0},
                            {"ODOBRENO", 'C', 2, 0},
                            {"NACINODOBR", 'C', 20, 0},
                            {"RAZLOGODB", 'C', 30, 0}}));
  EXPECT_EQ(dbf::area("FALS")->structure(), dbf::Structure({{"UI", 'C', 1, 0}, {"INV_ID", 'C', 20, 0}}));
  // A second open while both tables are in use still answers true.
  EXPECT_TRUE(EFMDB_OTVORI_BAZE());  // open already: stays open
  EFMDB_ZATVORI_BAZE();
  EXPECT_FALSE(dbf::isUsed("INVOICE"));
  EXPECT_FALSE(dbf::isUsed("FALS"));
  // Closing leaves the memo file (for the XML field) and the FALS index on disk.
  EXPECT_TRUE(QFileInfo::exists(table("INVOICE.fpt")));
  EXPECT_TRUE(QFileInfo::exists(table("FALS.cdx")));
  EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(Store, FalsThatCannotBeOpenedLeavesNothingOpen) {
  makeStore();
  auto holder = other("FALS", true);
  ASSERT_TRUE(holder);
  // Failing on FALS also undoes INVOICE, so a half-open store never remains.
  EXPECT_FALSE(EFMDB_OTVORI_BAZE());
  EXPECT_FALSE(dbf::isUsed("INVOICE"));
  EXPECT_FALSE(dbf::isUsed("FALS"));
  // Exactly one box: the lock text followed by NET_USE, separated by CR LF.
  EXPECT_EQ(boxes.texts(), QStringList{"BAZA FALS JE ZAKLJUCANA !\r\nNET_USE"});
  // A listing then reads nothing, and says it did not read the direction.
  bool whole = true;
  // The listing clears `whole` even though the caller preset it to true. An empty result after a
  // failed open is therefore never mistaken for an empty direction.
  EXPECT_TRUE(efmdbRows("I", {}, &whole).isEmpty());
  EXPECT_FALSE(whole);
  // Once the other handle lets go, the same open succeeds, so the failure left nothing behind.
  holder->close();
  EXPECT_TRUE(EFMDB_OTVORI_BAZE());
}

TEST_F(Store, AnOperationLeavesTheCallersWorkAreaCurrent) {
  makeStore();
  // The caller's own work area, aliased DRUGA, is current before the call.
  ASSERT_TRUE(dbf::useArea(table("FALS"), "DRUGA", false));
  // The store is empty, so id 5 is not found. The operation opens and closes the store by itself.
  EXPECT_FALSE(EFMDB_POSTOJI_INVOICE({}, "I", 5));
  EXPECT_EQ(dbf::currentAlias(), "DRUGA");
  EXPECT_FALSE(dbf::isUsed("INVOICE"));
}

}  // namespace
