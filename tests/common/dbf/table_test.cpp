// The engine on tables it creates: structure, field rules, moving, seeking,
// deleted records, memo growth and the readers' view of the files.
#include "common/dbf/dbferror.h"
#include "common/dbf/memo.h"
#include "common/dbf/table.h"
#include "dbftest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace korvan::dbf;
using namespace korvan::dbf::test;

namespace {

// The invoice layout the fixture builds on. The readers' rows index it from zero, so column 10 is
// XML and 6 is IZNOS, while raw() and field() count from one: raw(1) is the first field.
const Structure kInvoice = {
    {"UI", 'C', 1, 0},        {"INV_ID", 'C', 20, 0},  {"BRDOK", 'C', 30, 0},   {"TIPDOK", 'C', 10, 0},
    {"STATUS", 'C', 10, 0},   {"KOMITENT", 'C', 40, 0}, {"IZNOS", 'N', 14, 2},  {"DATPROM", 'D', 8, 0},
    {"DATIZD", 'D', 8, 0},    {"DATDOSP", 'D', 8, 0},  {"XML", 'M', 10, 0},     {"ODOBRENO", 'C', 2, 0},
    {"NACINODOBR", 'C', 20, 0}, {"RAZLOGODB", 'C', 30, 0}};

// Whole contents of a file, for the byte-level layout checks; a file that cannot be opened gives
// an empty array, which the size assertions then catch.
QByteArray fileBytes(const QString& p) {
  QFile f(p);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// Right-justified to the 20 bytes of INV_ID, so that keys built from it sort by number: id20(9) is
// nineteen spaces and "9", which sorts before id20(10).
QString id20(int id) { return QString::number(id).rightJustified(20, ' '); }

// Each test gets its own temporary folder; path() gives names without extension, and create/open
// add .dbf, .fpt and .cdx themselves.
struct Tables : ::testing::Test {
  QTemporaryDir dir;
  QString path(const QString& name) const { return dir.path() + "/" + name; }
  // A shared-open table with rows (UI, id, partner) and the tag UI+INV_ID.
  std::unique_ptr<Table> invoices(const QList<QPair<QString, int>>& rows) {
    // Built and filled in an exclusive open (second argument true), where puts need no record
    // lock. The inner scope closes that handle before the shared reopen, and order 1 is the
    // INVOICE tag, the only one built here.
    Table::create(path("invoice"), kInvoice);
    {
      auto t = Table::open(path("invoice"), true);
      t->buildTag("INVOICE", "UI+INV_ID");
      for (const auto& [ui, id] : rows) {
        EXPECT_TRUE(t->appendBlank());
        t->put("UI", ui);
        t->put("INV_ID", id20(id));
        t->put("KOMITENT", "Kupac " + QString::number(id));
      }
    }
    auto t = Table::open(path("invoice"), false);
    t->setOrder(1);
    return t;
  }
  static QString id(Table& t) { return t.value("INV_ID").toString().trimmed(); }
};

// With no records the file is header (32), one 32-byte descriptor per field, the 0x0D terminator
// and the 0x1A end byte: 32 + 96 + 1 + 1 = 130.
TEST_F(Tables, CreateWritesTheFoxProLayout) {
  Table::create(path("plain"), {{"A", 'C', 5, 0}, {"D", 'D', 3, 0}, {"L", 'L', 9, 0}});
  const QByteArray b = fileBytes(path("plain.dbf"));
  ASSERT_EQ(b.size(), 32 + 3 * 32 + 1 + 1);
  EXPECT_EQ(uint8_t(b[0]), 0x03);
  EXPECT_EQ(uint8_t(b[b.size() - 1]), 0x1A);
  EXPECT_FALSE(QFileInfo::exists(path("plain.fpt")));
  // A memo field changes the version byte from 0x03 to 0xF5 and brings a .fpt file, which the
  // plain table did not get.
  Table::create(path("memo"), {{"M", 'M', 4, 0}, {"N", 'N', 5, 1}});
  EXPECT_EQ(uint8_t(fileBytes(path("memo.dbf"))[0]), 0xF5);
  const QByteArray fpt = fileBytes(path("memo.fpt"));
  ASSERT_EQ(fpt.size(), 512);
  // The 512-byte memo header is eight blocks of 64, so the first free block is 8.
  EXPECT_EQ(fpt.mid(0, 8), QByteArray::fromHex("0000000800000040"));  // next free block 8, blocks of 64
  auto t = Table::open(path("plain"), false, true);
  EXPECT_EQ(t->structure(), (Structure{{"A", 'C', 5, 0}, {"D", 'D', 8, 0}, {"L", 'L', 1, 0}}));
  auto m = Table::open(path("memo.DBF"), false, true);  // extension in any case
  EXPECT_EQ(m->field(1), (FieldDef{"M", 'M', 10, 0}));
}

TEST_F(Tables, CreateRefusesBadListsAndExistingTables) {
  // In order: no fields, a name starting with a digit, an 11-character name, width 0, numeric
  // width 21, 4 decimals in width 5, an unknown type, and two names equal apart from case.
  const QList<Structure> bad = {
      {},
      {{"1A", 'C', 5, 0}},
      {{"TOOLONGNAME", 'C', 5, 0}},
      {{"A", 'C', 0, 0}},
      {{"A", 'N', 21, 0}},
      {{"A", 'N', 5, 4}},
      {{"A", 'X', 5, 0}},
      {{"A", 'C', 5, 0}, {"a", 'C', 5, 0}},
  };
  for (const Structure& s : bad) EXPECT_THROW(Table::create(path("bad"), s), DbfError);
  // A refused list leaves no file behind.
  EXPECT_FALSE(QFileInfo::exists(path("bad.dbf")));
  Table::create(path("t"), {{"A", 'C', 5, 0}});
  {
    auto t = Table::open(path("t"), true);
    ASSERT_TRUE(t->appendBlank());
  }
  try {
    // Without the overwrite flag an existing table is refused with EG_CREATE and keeps its record.
    Table::create(path("t"), {{"B", 'C', 5, 0}});
    FAIL();
  } catch (const DbfError& e) {
    EXPECT_EQ(e.info().genCode, EG_CREATE);
  }
  {
    auto open = Table::open(path("t"), false);
    EXPECT_THROW(Table::create(path("t"), {{"B", 'C', 5, 0}}, true), DbfError);  // in use: kept
  }
  EXPECT_EQ(Table::open(path("t"), false)->recCount(), 1u);
  // With the flag and no other open handle, the table is recreated empty.
  Table::create(path("t"), {{"B", 'C', 5, 0}}, true);
  EXPECT_EQ(Table::open(path("t"), false)->recCount(), 0u);
}

TEST_F(Tables, FieldRules) {
  Table::create(path("f"), {{"C", 'C', 5, 0}, {"N", 'N', 8, 2}, {"I", 'N', 4, 0}, {"D", 'D', 8, 0}, {"L", 'L', 1, 0}});
  auto t = Table::open(path("f"), true);
  ASSERT_TRUE(t->appendBlank());
  // A blank record: character fields are spaces, numbers 0, dates invalid, logicals false.
  EXPECT_EQ(t->value("C").toString(), "     ");
  EXPECT_EQ(t->value("N").toDouble(), 0);
  EXPECT_FALSE(t->value("D").toDate().isValid());
  EXPECT_EQ(t->value("L").toBool(), false);
  struct TextCase {
    QString in;
    QByteArray stored;
  };
  // Widths count UTF-8 bytes; a letter of two bytes is never cut in half.
  for (const TextCase& c : {TextCase{"abc", "abc  "}, TextCase{"abcdefg", "abcde"}, TextCase{"ćčž", "ćč "},
                            TextCase{"abčd", "abčd"}, TextCase{"abcdč", "abcd "}}) {
    t->put("C", c.in);
    EXPECT_EQ(t->raw(1), c.stored) << c.in.toStdString();
  }
  struct NumCase {
    QVariant in;
    QByteArray stored;
  };
  // N(8,2): halves round away from zero (1.005 to 1.01, -0.005 to -0.01), a rounded-away minus
  // sign is dropped (-0.004 to 0.00), and text may carry '+', a bare point, leading zeros or
  // spaces. 99999.995 would round to 100000.00, nine characters.
  for (const NumCase& c : {NumCase{1.005, "    1.01"}, NumCase{-2.5, "   -2.50"}, NumCase{12345.678, "12345.68"},
                           NumCase{0.004, "    0.00"}, NumCase{-0.004, "    0.00"}, NumCase{7, "    7.00"},
                           NumCase{9.995, "   10.00"}, NumCase{0.995, "    1.00"}, NumCase{QString(".5"), "    0.50"},
                           NumCase{QString("+3"), "    3.00"}, NumCase{QString("-0"), "    0.00"},
                           NumCase{QString("-0.005"), "   -0.01"}, NumCase{QString("007.1"), "    7.10"},
                           NumCase{QString(" 3.145 "), "    3.15"}, NumCase{99999.995, "********"}}) {
    // The row of asterisks only marks a value that must be refused; it is never compared.
    if (c.stored.startsWith('*')) {
      EXPECT_THROW(t->put("N", c.in), DbfError) << "a number that does not fit is refused, never cut";
      continue;
    }
    t->put("N", c.in);
    EXPECT_EQ(t->raw(2), c.stored) << c.in.toString().toStdString();
  }
  for (const NumCase& c : {NumCase{2.5, "   3"}, NumCase{-2.5, "  -3"}, NumCase{-0.4, "   0"}, NumCase{999.5, "1000"}}) {
    t->put("I", c.in);
    EXPECT_EQ(t->raw(3), c.stored) << c.in.toString().toStdString();
  }
  t->put("I", 1234);
  EXPECT_EQ(t->raw(3), "1234");
  EXPECT_THROW(t->put("I", 12345), DbfError);
  EXPECT_THROW(t->put("N", QString("12a")), DbfError);
  // Type mismatches are refused rather than converted: a number into a character field, and text
  // that is no number into N.
  EXPECT_THROW(t->put("C", 5), DbfError);
  // Years 1 to 9999 are written as eight digits with the year zero-padded; year 10000 and an
  // invalid date both store eight spaces.
  const QList<QPair<QDate, QByteArray>> dates = {{QDate(1, 1, 1), "00010101"},      {QDate(999, 10, 9), "09991009"},
                                                 {QDate(9999, 12, 31), "99991231"}, {QDate(10000, 1, 1), "        "},
                                                 {QDate(), "        "},             {QDate(2022, 12, 14), "20221214"}};
  for (const auto& [d, stored] : dates) {
    t->put("D", d);
    EXPECT_EQ(t->raw(4), stored) << d.toString(Qt::ISODate).toStdString();
  }
  t->put("L", true);
  EXPECT_EQ(t->raw(5), "T");
  // Closing writes the buffer, so the read-only open (third argument true) sees the last number
  // written, " 3.145 " stored as 3.15.
  t->close();
  auto r = Table::open(path("f"), false, true);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->value("N").toDouble(), 3.15);  // the last number written
  EXPECT_EQ(r->value("D").toDate(), QDate(2022, 12, 14));
  EXPECT_TRUE(r->value("L").toBool());
}

// A table another program made, with a date field of 10 bytes and a logical
// of 3: they read as well as their bytes allow, and a write into them is
// refused with its reason and changes nothing.
TEST_F(Tables, DateOrLogicalFieldsOfAnotherWidthAreRefusedOnWrite) {
  struct Field {
    const char* name;
    char type;
    int len;
  };
  const QList<Field> fields = {{"NAZIV", 'C', 6}, {"DATUM", 'D', 10}, {"AKTIVAN", 'L', 3}};
  // A header made by hand so that D and L can carry widths create would never write: 32 bytes,
  // then one 32-byte descriptor per field with the name at 0, type at 11 and width at 16.
  QByteArray header(32, '\0');
  int recordLen = 1;
  for (const Field& f : fields) {
    QByteArray d(32, '\0');
    d.replace(0, int(qstrlen(f.name)), f.name);
    d[11] = f.type;
    d[16] = char(f.len);
    header += d;
    recordLen += f.len;
  }
  header += '\r';
  header[0] = 0x03;
  header[1] = 124;
  header[2] = 1;
  header[3] = 1;
  // The record count is little-endian from byte 4, so one record sets only its low byte.
  header[4] = 1;  // one record
  // Header length, little-endian at bytes 8 and 9: 32 + 3 × 32 + 1 = 129.
  header[8] = char(header.size() & 0xFF);
  header[9] = char(header.size() >> 8);
  // Record length at byte 10: the deletion flag plus 6 + 10 + 3 = 20.
  header[10] = char(recordLen);
  // The deletion flag, "Pera  " in NAZIV, the date digits followed by two spaces in the 10-byte
  // DATUM, and "T  " in AKTIVAN.
  const QByteArray record = " Pera  20230305  T  ";
  ASSERT_EQ(record.size(), recordLen);
  QFile f(path("strana.dbf"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(header + record + "\x1a");
  f.close();
  const QByteArray before = fileBytes(path("strana.dbf"));

  auto t = Table::open(path("strana"), true);
  ASSERT_TRUE(t);
  t->go(1);
  EXPECT_EQ(t->value("NAZIV").toString().trimmed(), "Pera");
  EXPECT_EQ(t->value("DATUM").toDate(), QDate(2023, 3, 5));
  EXPECT_TRUE(t->value("AKTIVAN").toBool());
  // A date, an empty value and a logical: each is refused with EG_DATAWIDTH and a message naming
  // the field.
  const QList<QPair<QString, QVariant>> writes = {{"DATUM", QDate(2024, 1, 31)}, {"DATUM", QVariant()},
                                                   {"AKTIVAN", false}};
  for (const auto& [name, v] : writes) {
    SCOPED_TRACE(name.toStdString());
    try {
      t->put(name, v);
      ADD_FAILURE() << "written";
    } catch (const DbfError& e) {
      EXPECT_EQ(e.info().genCode, EG_DATAWIDTH);
      EXPECT_TRUE(e.info().description.startsWith("Polje " + name)) << e.what();
    }
  }
  t->put("NAZIV", QString("Mika"));  // the other fields take writes
  t.reset();
  QByteArray after = before;
  // After the reset closes the handle, only the six NAZIV bytes, just past the deletion flag of
  // the one record, may differ from the file as it was made.
  after.replace(header.size() + 1, 6, "Mika  ");
  EXPECT_EQ(fileBytes(path("strana.dbf")), after);
}

TEST_F(Tables, NumberTextThatIsNoNumberIsNotReadAsZero) {
  Table::create(path("f"), {{"N", 'N', 6, 2}});
  {
    auto t = Table::open(path("f"), true);
    ASSERT_TRUE(t->appendBlank());
  }
  QFile f(path("f.dbf"));
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  // Header (32 + 32 + 1) plus the deletion flag lands on the six bytes of N in the only record.
  f.seek(32 + 32 + 1 + 1);
  f.write("******");
  f.close();
  auto t = Table::open(path("f"), false, true);
  EXPECT_THROW(t->value("N"), DbfError);
}

TEST_F(Tables, MovingInRecordOrderWithBofAndEof) {
  Table::create(path("m"), {{"A", 'C', 3, 0}});
  auto t = Table::open(path("m"), true);
  // An empty table is at both ends at once, with the pointer on record 1, one past the zero
  // records.
  t->top();
  EXPECT_TRUE(t->eof());
  EXPECT_TRUE(t->bof());
  EXPECT_EQ(t->recno(), 1u);
  for (const char* v : {"a", "b", "c"}) {
    ASSERT_TRUE(t->appendBlank());
    t->put(1, QString(v));
  }
  t->top();
  EXPECT_EQ(t->recno(), 1u);
  t->skip(2);
  EXPECT_EQ(t->value(1).toString().trimmed(), "c");
  t->skip();
  EXPECT_TRUE(t->eof());
  // Skipping past the last record gives record count + 1 and blank field values; skipping back
  // past the first stops on record 1 with bof set.
  EXPECT_EQ(t->recno(), 4u);
  EXPECT_EQ(t->value(1).toString(), "   ");  // blank at end-of-file
  t->skip(-1);
  EXPECT_FALSE(t->eof());
  EXPECT_EQ(t->recno(), 3u);
  t->skip(-5);
  EXPECT_TRUE(t->bof());
  EXPECT_EQ(t->recno(), 1u);
  t->go(2);
  EXPECT_EQ(t->value(1).toString().trimmed(), "b");
  t->go(9);
  EXPECT_TRUE(t->eof());
  t->go(2);
  // The exclusive open needs no lock to delete; skip passes over the record, go() still reaches
  // it, and recCount() still counts it.
  t->markDeleted();
  t->top();
  t->skip();
  EXPECT_EQ(t->recno(), 3u);  // the deleted record is hidden
  t->go(2);
  EXPECT_TRUE(t->deleted());  // but can be gone to by number
  EXPECT_EQ(t->recCount(), 3u);
}

TEST_F(Tables, SoftSeekThenSkipBackToBof) {
  // In index order the keys are I 3, I 9, I 10 and U 5, since the ids are right-justified.
  auto t = invoices({{"I", 9}, {"I", 10}, {"I", 3}, {"U", 5}});
  // The listing of one direction: soft seek past its last key, step back.
  EXPECT_FALSE(t->seek("J", true));
  ASSERT_FALSE(t->eof());
  EXPECT_EQ(t->value("UI").toString(), "U");
  t->skip(-1);
  EXPECT_EQ(id(*t), "10");
  t->skip(-1);
  EXPECT_EQ(id(*t), "9");
  t->skip(-1);
  EXPECT_EQ(id(*t), "3");
  EXPECT_FALSE(t->bof());
  // Stepping back from the first key sets bof and leaves the pointer on that first record.
  t->skip(-1);
  EXPECT_TRUE(t->bof());
  EXPECT_EQ(id(*t), "3");
  // Soft seek past every key: end-of-file, and a step back reaches the last key.
  EXPECT_FALSE(t->seek("V", true));
  EXPECT_TRUE(t->eof());
  t->skip(-1);
  EXPECT_EQ(t->value("UI").toString(), "U");
  EXPECT_TRUE(t->seek("I" + id20(9)));
  EXPECT_EQ(t->recno(), 1u);
  EXPECT_FALSE(t->seek("I" + id20(8)));
  EXPECT_TRUE(t->eof());
  EXPECT_TRUE(t->seek("I"));
  EXPECT_EQ(id(*t), "3");
}

TEST_F(Tables, DeletedRowStaysHiddenAndAReAddedKeyIsFoundOnce) {
  auto t = invoices({{"I", 1}, {"I", 2}, {"I", 3}});
  ASSERT_TRUE(t->seek("I" + id20(2)));
  ASSERT_TRUE(t->lock());
  t->markDeleted();
  t->unlock();
  EXPECT_FALSE(t->seek("I" + id20(2)));
  ASSERT_TRUE(t->appendBlank());
  t->put("UI", QString("I"));
  t->put("INV_ID", id20(2));
  // appendBlank leaves the new record locked for its puts, so unlock releases it, as in the other
  // writes.
  t->unlock();
  ASSERT_TRUE(t->seek("I" + id20(2)));
  EXPECT_EQ(t->recno(), 4u);
  int seen = 0;
  for (t->top(); !t->eof(); t->skip()) seen += id(*t) == "2";
  EXPECT_EQ(seen, 1);
  // The re-added key sits in the index where the deleted one was, between 1 and 3.
  t->seek("I" + id20(2));
  t->skip(-1);
  EXPECT_EQ(id(*t), "1");
  t->skip(1);
  EXPECT_EQ(t->recno(), 4u);
}

TEST_F(Tables, WritingInASharedOpenNeedsTheRecordLock) {
  auto t = invoices({{"I", 1}, {"I", 2}});
  t->go(1);
  try {
    t->put("STATUS", QString("Poslato"));
    // FAIL() leaves the test at once, so a write that was allowed never reaches the lock below.
    FAIL() << "unlocked write allowed";
  } catch (const DbfError& e) {
    EXPECT_EQ(e.info().genCode, EG_UNLOCKED);
  }
  ASSERT_TRUE(t->lock());
  t->put("STATUS", QString("Poslato"));
  t->go(2);  // moving writes the buffer
  auto other = Table::open(path("invoice"), false, true);
  other->go(1);
  EXPECT_EQ(other->value("STATUS").toString().trimmed(), "Poslato");
  EXPECT_THROW(other->put("STATUS", QString("x")), DbfError);  // read-only
  ASSERT_TRUE(t->lock());
  // A handle holds one record lock at a time: locking record 2 released record 1.
  EXPECT_FALSE(t->isLocked(1));  // locking one record released the other
}

TEST_F(Tables, KeyChangesMoveTheRecordInTheIndex) {
  auto t = invoices({{"I", 1}, {"I", 2}, {"I", 3}});
  ASSERT_TRUE(t->seek("I" + id20(1)));
  ASSERT_TRUE(t->lock());
  // Record 1 becomes I 7, the greatest key, so stepping back from it reaches 3, and its old key is
  // gone from the index.
  t->put("INV_ID", id20(7));
  t->unlock();
  EXPECT_EQ(id(*t), "7");  // the pointer follows the record
  t->skip(-1);
  EXPECT_EQ(id(*t), "3");
  EXPECT_FALSE(t->seek("I" + id20(1)));
  EXPECT_TRUE(t->seek("I" + id20(7)));
  EXPECT_EQ(t->recno(), 1u);
}

TEST_F(Tables, MemoGrowthAndRewrite) {
  auto t = invoices({{"I", 1}, {"I", 2}});
  const QString fpt = path("invoice.fpt");
  t->go(1);
  ASSERT_TRUE(t->lock());
  // 180 bytes of text, which the comment counts as three 64-byte blocks.
  t->put("XML", QString("<Invoice>").repeated(20));  // 180 bytes: 3 blocks
  t->unlock();
  const qint64 afterFirst = QFileInfo(fpt).size();
  const QByteArray ref = t->raw(t->fieldPos("XML"));
  ASSERT_TRUE(t->lock());
  // "<Račun/>" is nine UTF-8 bytes, so ten copies are 90 bytes; they fit in the blocks already
  // held, so the reference and the file size stay.
  t->put("XML", QString("<Račun/>").repeated(10));  // shorter: same blocks
  t->unlock();
  EXPECT_EQ(t->raw(t->fieldPos("XML")), ref);
  EXPECT_EQ(QFileInfo(fpt).size(), afterFirst);
  ASSERT_TRUE(t->lock());
  const QString big = QString("<cac:InvoiceLine>ćž</cac:InvoiceLine>").repeated(300);
  // Text larger than its blocks goes elsewhere: the reference changes and the file grows by at
  // least the text's byte size.
  t->put("XML", big);
  t->unlock();
  EXPECT_NE(t->raw(t->fieldPos("XML")), ref);
  EXPECT_GE(QFileInfo(fpt).size(), afterFirst + big.toUtf8().size());
  t->go(2);
  ASSERT_TRUE(t->lock());
  t->put("XML", QString("drugi"));
  t->unlock();
  t->go(1);
  EXPECT_EQ(t->value("XML").toString(), big);
  t->go(2);
  EXPECT_EQ(t->value("XML").toString(), "drugi");
  ASSERT_TRUE(t->lock());
  // An empty memo clears the reference to ten spaces, which the external reader shows as an empty
  // string.
  t->put("XML", QString());
  t->unlock();
  EXPECT_EQ(t->raw(t->fieldPos("XML")), QByteArray(10, ' '));
  const QList<QStringList> rows = dbfreadRecords(path("invoice.dbf"));
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0][10], big);
  EXPECT_EQ(rows[1][10], "");
}

TEST_F(Tables, ManyLevelIndexAgreesWithTheReaders) {
  Table::create(path("big"), kInvoice);
  auto t = Table::open(path("big"), true);
  t->buildTag("INVOICE", "UI+INV_ID");
  t->buildTag("KOMIT", "KOMITENT");
  // Keys arrive out of order, so pages split everywhere, not only at the end.
  for (int i = 0; i < 3000; ++i) {
    ASSERT_TRUE(t->appendBlank());
    // 3001 is prime, so i × 7919 mod 3001 gives 3000 different ids in scattered order.
    const int id = (i * 7919) % 3001;
    t->put("UI", QString(i % 3 ? "I" : "U"));
    t->put("INV_ID", id20(id));
    t->put("KOMITENT", QString("Firma %1 d.o.o. Šabac").arg(id % 97));
  }
  // Every seventh record, 429 in all, moves to an id above every other, taking its entry out of
  // the middle of the tree.
  for (int r = 1; r <= 3000; r += 7) {  // key changes remove entries from inner pages
    t->go(uint32_t(r));
    t->put("INV_ID", id20(100000 + r));
  }
  // Flushed so that index_dump reads on disk what the engine holds; tags are numbered in build
  // order, INVOICE 1 and KOMIT 2.
  t->commit();
  // Rebuilding over the same records gives the same order.
  const auto before = engineTag(*t, 1);
  EXPECT_EQ(before.size(), 3000);
  EXPECT_EQ(before, indexDump(path("big.cdx"), "INVOICE"));
  EXPECT_EQ(engineTag(*t, 2), indexDump(path("big.cdx"), "KOMIT"));
  t->buildTag("INVOICE", "UI+INV_ID");
  EXPECT_EQ(engineTag(*t, 1), before);
  EXPECT_EQ(engineTag(*t, 1), indexDump(path("big.cdx"), "INVOICE"));
  EXPECT_EQ(dbfreadRecords(path("big.dbf")).size(), 3000);
}

TEST_F(Tables, AppendFromCopiesVisibleRecordsByName) {
  auto src = invoices({{"I", 1}, {"I", 2}, {"U", 3}});
  src->go(2);
  ASSERT_TRUE(src->lock());
  src->put("XML", QString("<x>ž</x>"));
  src->put("IZNOS", 12.5);
  src->put("DATIZD", QDate(2022, 1, 31));
  src->go(3);
  ASSERT_TRUE(src->lock());
  src->markDeleted();
  src->close();
  Table::create(path("tmp"), {{"INV_ID", 'C', 5, 0}, {"UI", 'C', 1, 0}, {"XML", 'M', 10, 0},
                              {"IZNOS", 'N', 10, 3}, {"DATIZD", 'D', 8, 0}, {"NOVO", 'C', 3, 0}});
  auto t = Table::open(path("tmp"), true);
  // Fields are matched by name and the deleted record 3 is skipped, so two records come over.
  EXPECT_EQ(t->appendFrom(path("invoice")), 2);
  t->go(2);
  EXPECT_EQ(t->value("INV_ID").toString(), "     ");  // the first 5 of 20 right-aligned bytes
  EXPECT_EQ(t->value("XML").toString(), "<x>ž</x>");
  // 12.5 is written again in the target's N(10,3) form; NOVO, absent from the source, stays blank.
  EXPECT_EQ(t->raw(4), "    12.500");
  EXPECT_EQ(t->value("DATIZD").toDate(), QDate(2022, 1, 31));
  EXPECT_EQ(t->value("NOVO").toString(), "   ");
  EXPECT_EQ(t->recCount(), 2u);
}

TEST_F(Tables, BuildTagNeedsTheTableAloneAndACharacterKey) {
  auto t = invoices({{"I", 1}});
  // Refused in a shared open, for a numeric key, for an expression with a function and for an
  // 11-character name; none of them adds a tag.
  EXPECT_THROW(t->buildTag("X", "UI"), DbfError);  // shared open
  t->close();
  auto e = Table::open(path("invoice"), true);
  EXPECT_THROW(e->buildTag("X", "IZNOS"), DbfError);
  EXPECT_THROW(e->buildTag("X", "UPPER(UI)"), DbfError);
  EXPECT_THROW(e->buildTag("ELEVENCHARS", "UI"), DbfError);
  EXPECT_EQ(e->tagCount(), 1);
  // Order 2 is beyond the one tag, and in record order (0) there is no index to seek in.
  EXPECT_THROW(e->setOrder(2), DbfError);
  e->setOrder(0);
  EXPECT_THROW(e->seek("I"), DbfError);
}

TEST_F(Tables, CreatedTablesPassTheReaders) {
  auto t = invoices({{"I", 42}, {"U", 7}});
  t->go(1);
  ASSERT_TRUE(t->lock());
  t->put("BRDOK", QString("F-1/2022 Šđčćž"));
  t->put("IZNOS", -1234.5);
  t->put("DATIZD", QDate(2022, 12, 14));
  t->put("XML", QString("<Invoice/>"));
  t->unlock();
  const QList<QStringList> rows = dbfreadRecords(path("invoice.dbf"));
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0][0], "I");
  EXPECT_EQ(rows[0][1], id20(42));
  EXPECT_EQ(rows[0][2], "F-1/2022 Šđčćž");
  // dbfread shows the number as -1234.5, while pgdbf prints it with its two decimals.
  EXPECT_EQ(rows[0][6], "-1234.5");
  EXPECT_EQ(rows[0][8], "20221214");
  EXPECT_EQ(rows[0][10], "<Invoice/>");
  const QList<QStringList> dumped = dbfDumpRecords(path("invoice.dbf"));
  ASSERT_EQ(dumped.size(), 2);
  EXPECT_EQ(dumped[0][2], "F-1/2022 Šđčćž");
  EXPECT_EQ(dumped[0][10], "<Invoice/>");
  EXPECT_EQ(indexDump(path("invoice.cdx"), "INVOICE"),
            (QList<QPair<QString, uint32_t>>{{"I" + id20(42), 1}, {"U" + id20(7), 2}}));
  const ToolResult pg = runTool("pgdbf", {"-m", path("invoice.fpt"), path("invoice.dbf")});
  EXPECT_EQ(pg.exitCode, 0) << pg.err.toStdString();
  EXPECT_TRUE(pg.out.contains("F-1/2022 Šđčćž")) << pg.out.left(2000).toStdString();
  EXPECT_TRUE(pg.out.contains("<Invoice/>"));
  EXPECT_TRUE(pg.out.contains("-1234.50"));
}

}  // namespace

// Damaged memo files: each fault is refused with the engine's error, the
// memo file keeps its size and the memo already written reads as before.
TEST_F(Tables, DamagedMemoFilesAreRefusedAndLeftAsTheyWere) {
  struct Case {
    const char* what;
    // Offset 0 writes the header's next free block; any other value means the length field four
    // bytes into the block of the first memo.
    qint64 offset;     // 0 = the header's next free block; else the first memo's length field
    QByteArray bytes;  // big-endian value written there
    bool failsOnRead;
  };
  const Case cases[] = {
      {"next free block 0xFFFFFFFF", 0, QByteArray::fromHex("FFFFFFFF"), false},
      {"next free block past the end", 0, QByteArray::fromHex("00001000"), false},
      {"memo length 2^31", -1, QByteArray::fromHex("80000000"), true},
      {"memo length 2^31 - 1", -1, QByteArray::fromHex("7FFFFFFF"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for every case, so earlier damage never carries over.
    QDir(path("")).removeRecursively();
    QDir().mkpath(path(""));
    {
      auto t = invoices({{"I", 1}, {"I", 2}});
      t->go(1);
      ASSERT_TRUE(t->lock());
      t->put("XML", QString("prvi"));
      t->unlock();
    }
    const QString fpt = path("invoice.fpt");
    {
      auto t = Table::open(path("invoice"), false);
      t->go(1);
      // The block number is read from the record's 10-byte memo reference.
      const uint32_t block = memoRefBlock(reinterpret_cast<const uint8_t*>(t->raw(t->fieldPos("XML")).constData()), t->field(t->fieldPos("XML")).len);
      QFile f(fpt);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      f.seek(c.offset == 0 ? 0 : qint64(block) * kMemoBlockSize + 4);
      f.write(c.bytes);
    }
    const qint64 before = QFileInfo(fpt).size();
    auto t = Table::open(path("invoice"), false);
    t->go(1);
    // A bad length fails when the memo is read; a bad free-block pointer still lets the old memo
    // read but refuses the new write, which may fail at put or at unlock.
    if (c.failsOnRead) {
      EXPECT_THROW(t->value("XML"), DbfError);
    } else {
      EXPECT_EQ(t->value("XML").toString(), "prvi");
      t->go(2);
      ASSERT_TRUE(t->lock());
      EXPECT_THROW(
          {
            t->put("XML", QString("drugi"));
            t->unlock();
          },
          DbfError);
      // Reopened so the check reads the file, not the buffer of the failed write.
      t.reset();
      auto again = Table::open(path("invoice"), false);
      again->go(1);
      EXPECT_EQ(again->value("XML").toString(), "prvi");
    }
    // In every case the memo file keeps the size it had after the damage.
    EXPECT_EQ(QFileInfo(fpt).size(), before);
  }
}
