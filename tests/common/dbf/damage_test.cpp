// Damaged index files: broken page links end an ordered walk with the
// engine's error in bounded time, and the records still read in record order.
// Entries that name no record, or one the walk has shown, end it before the
// walk shows any record twice.
#include "common/dbf/cdx.h"
#include "common/dbf/cdxpage.h"
#include "common/dbf/dbferror.h"
#include "common/dbf/table.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace korvan::dbf;

namespace {

const Structure kRows = {{"KEY", 'C', 20, 0}, {"NAME", 'C', 30, 0}};

// Page header of a compound index: attributes, count, left and right links.
struct PageHead {
  uint16_t attr = 0, count = 0;
  uint32_t left = 0, right = 0;
};

struct Damage : ::testing::Test {
  QTemporaryDir dir;
  QString base() const { return dir.path() + "/rows"; }
  QString cdx() const { return base() + ".cdx"; }

  void SetUp() override {
    Table::create(base(), kRows);
    auto t = Table::open(base(), true);
    t->buildTag("KEY", "KEY");
    for (int i = 1; i <= 700; ++i) {
      ASSERT_TRUE(t->appendBlank());
      t->put("KEY", QString("K%1").arg(i, 6, 10, QChar('0')));
      t->put("NAME", QString("Ime %1").arg(i));
    }
  }

  TagInfo tag() {
    CdxFile c;
    c.open(cdx(), false, nullptr, true);
    const QList<TagInfo> tags = c.tags();
    EXPECT_EQ(tags.size(), 1);
    return tags.value(0);
  }
  QByteArray bytes(qint64 off, int len) {
    QFile f(cdx());
    f.open(QIODevice::ReadOnly);
    f.seek(off);
    return f.read(len);
  }
  void patch(qint64 off, uint32_t v, bool bigEndian = false) {
    uchar b[4];
    bigEndian ? qToBigEndian(v, b) : qToLittleEndian(v, b);
    QFile f(cdx());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(off);
    f.write(reinterpret_cast<const char*>(b), 4);
  }
  PageHead head(qint64 off) {
    const QByteArray b = bytes(off, 12);
    const auto* p = reinterpret_cast<const uchar*>(b.constData());
    return {qFromLittleEndian<uint16_t>(p), qFromLittleEndian<uint16_t>(p + 2), qFromLittleEndian<uint32_t>(p + 4),
            qFromLittleEndian<uint32_t>(p + 8)};
  }
  // Child page i of an interior page (entries: key, record, child; big-endian).
  uint32_t child(qint64 page, int keyLen, int i) {
    const qint64 at = page + 12 + qint64(i) * (keyLen + 8) + keyLen + 4;
    return qFromBigEndian<uint32_t>(reinterpret_cast<const uchar*>(bytes(at, 4).constData()));
  }
  qint64 childLink(qint64 page, int keyLen, int i) { return page + 12 + qint64(i) * (keyLen + 8) + keyLen + 4; }
  Page decoded(qint64 off, int keyLen) {
    const QByteArray b = bytes(off, kPageSize);
    Page p;
    EXPECT_TRUE(decodePage(reinterpret_cast<const uint8_t*>(b.constData()), keyLen, p)) << off;
    return p;
  }
  // Changes a page's entries through the engine's page codec.
  void rewrite(qint64 off, int keyLen, const std::function<void(Page&)>& change) {
    Page p = decoded(off, keyLen);
    change(p);
    QByteArray now(kPageSize, '\0');
    ASSERT_TRUE(encodePage(p, reinterpret_cast<uint8_t*>(now.data())));
    QFile f(cdx());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(off);
    f.write(now);
  }
  void putBack(const QByteArray& file) {
    QFile f(cdx());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(file);
  }

  // Walks the tag forward and back; both must fail with the engine's error.
  void expectOrderedWalksFail() {
    for (int dir : {1, -1}) {
      SCOPED_TRACE(dir);
      EXPECT_THROW(
          {
            auto t = Table::open(base(), false);
            t->setOrder(1);
            dir > 0 ? t->top() : t->bottom();
            for (int n = 0; n < 2000 && !(dir > 0 ? t->eof() : t->bof()); ++n) t->skip(dir);
            ADD_FAILURE() << "walk ended without an error";
          },
          DbfError);
    }
    auto t = Table::open(base(), false);
    t->setOrder(0);
    t->go(700);
    EXPECT_EQ(t->value("NAME").toString().trimmed(), "Ime 700");
  }
};

// Walks the tag both ways in an exclusive and a shared open: each walk must
// end in the engine's damage error before it shows any record twice.
void expectDamageBeforeARepeat(const QString& base, bool alsoShared = true) {
  for (bool exclusive : {true, false}) {
    if (!exclusive && !alsoShared) continue;
    for (int dir : {1, -1}) {
      SCOPED_TRACE(std::string(exclusive ? "exclusive" : "shared") + (dir > 0 ? ", forward" : ", backward"));
      auto t = Table::open(base, exclusive);
      ASSERT_TRUE(t);
      t->setOrder(1);
      std::set<uint32_t> shown;
      try {
        dir > 0 ? t->top() : t->bottom();
        for (int n = 0; n < 2000 && !(dir > 0 ? t->eof() : t->bof()); ++n) {
          EXPECT_TRUE(shown.insert(t->recno()).second) << "record " << t->recno() << " shown again";
          t->skip(dir);
        }
        ADD_FAILURE() << "walk ended without an error after " << shown.size() << " records";
      } catch (const DbfError& e) {
        EXPECT_EQ(e.info().genCode, EG_CORRUPTION) << e.what();
      }
    }
  }
}

TEST_F(Damage, TheIndexUnderTestHasInteriorAndLeafPages) {
  const TagInfo t = tag();
  const PageHead root = head(t.root);
  ASSERT_EQ(root.attr & 2, 0) << "root is a leaf; the cases below need two levels";
  ASSERT_GE(root.count, 2);
  const uint32_t a = child(t.root, t.keyLen, 0), b = child(t.root, t.keyLen, 1);
  EXPECT_EQ(head(a).right, b);
  EXPECT_EQ(head(b).left, a);
}

TEST_F(Damage, LeafLinkedToItselfEndsTheWalk) {
  const TagInfo t = tag();
  const uint32_t a = child(t.root, t.keyLen, 0);
  patch(a + 8, a);
  expectOrderedWalksFail();
}

TEST_F(Damage, TwoLeavesLinkedInACircleEndTheWalk) {
  // Both directions agree with each other, so only the key order shows the loop.
  const TagInfo t = tag();
  const uint32_t a = child(t.root, t.keyLen, 0), b = child(t.root, t.keyLen, 1);
  patch(b + 8, a);
  patch(a + 4, b);
  expectOrderedWalksFail();
}

TEST_F(Damage, LinksOutsideTheFileOrOffThePageGridEndTheWalk) {
  const TagInfo t = tag();
  const uint32_t a = child(t.root, t.keyLen, 0);
  for (uint32_t bad : {0x7FFFFE00u, uint32_t(a + 100)}) {
    SCOPED_TRACE(bad);
    const QByteArray keep = bytes(a + 8, 4);
    patch(a + 8, bad);
    expectOrderedWalksFail();
    QFile f(cdx());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(a + 8);
    f.write(keep);
  }
}

TEST_F(Damage, EntriesNamingNoRecordOrARecordAgainEndTheWalkBeforeItRepeats) {
  const TagInfo t = tag();
  const uint32_t a = child(t.root, t.keyLen, 0), b = child(t.root, t.keyLen, 1);
  const QByteArray sound = bytes(0, int(QFile(cdx()).size()));
  const uint32_t firstOfA = decoded(a, t.keyLen).recs[0];
  struct Case {
    const char* what;
    uint32_t page;
    std::function<void(Page&)> change;
  };
  const Case cases[] = {
      // Only an append that is still running leaves count + 1, and none runs.
      {"a record past the count", a, [](Page& p) { p.recs[2] = 701; }},
      {"record 0", a, [](Page& p) { p.recs[2] = 0; }},
      {"a record again under another key", a, [](Page& p) { p.recs[3] = p.recs[1]; }},
      {"a record again in the next leaf", b, [&](Page& p) { p.recs[0] = firstOfA; }},
      {"keys out of order in a leaf", a, [](Page& p) {
         std::swap_ranges(p.keys.begin() + 2 * p.keyLen, p.keys.begin() + 3 * p.keyLen, p.keys.begin() + 3 * p.keyLen);
         std::swap(p.recs[2], p.recs[3]);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rewrite(c.page, t.keyLen, c.change);
    expectDamageBeforeARepeat(base());
    putBack(sound);
  }
}

TEST_F(Damage, InAnOrderWhoseKeysCannotBeCheckedARepeatIsDamage) {
  // A key the engine does not compute: the entries' keys cannot be compared
  // with their records, so a record met twice is the sign.
  const TagInfo t = tag();
  QFile f(cdx());
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  f.seek(t.header + 512);
  f.write(QByteArray("UPPER(KEY)\0", 11));
  f.close();
  {  // sound: each record once, whichever way the walk starts or turns
    auto tb = Table::open(base(), true);
    tb->setOrder(1);
    ASSERT_FALSE(tb->tagMaintained(1));
    std::set<uint32_t> shown;
    for (tb->top(); !tb->eof(); tb->skip()) EXPECT_TRUE(shown.insert(tb->recno()).second) << tb->recno();
    EXPECT_EQ(shown.size(), 700u);
    tb->go(350);
    for (int step : {1, 1, -1, -1, -1, 1, 5, -7}) EXPECT_NO_THROW(tb->skip(step)) << step;
    tb->seek("K000500");
    for (int step : {-1, 1, 1, -1}) EXPECT_NO_THROW(tb->skip(step)) << step;
    shown.clear();
    for (tb->bottom(); !tb->bof(); tb->skip(-1)) EXPECT_TRUE(shown.insert(tb->recno()).second) << tb->recno();
    EXPECT_EQ(shown.size(), 700u);
  }
  rewrite(child(t.root, t.keyLen, 0), t.keyLen, [](Page& p) { p.recs[3] = p.recs[1]; });
  // In a shared open another copy may move a record while the walk passes
  // it, so a repeat alone is no proof there.
  expectDamageBeforeARepeat(base(), false);
}

TEST_F(Damage, ASeekThatTheInteriorPageMisleadsIsRefused) {
  // The first leaf's separator raised to just below the second leaf's last
  // key (the page stays in order): a seek of a key in the second leaf goes
  // to the first and would land on an entry before the key.
  const TagInfo t = tag();
  const uint32_t b = child(t.root, t.keyLen, 1);
  const Page leafB = decoded(b, t.keyLen);
  auto idAt = [&](int i) { return QByteArray(reinterpret_cast<const char*>(leafB.key(i)) + 1, 6).toInt(); };
  const int lastId = idAt(leafB.count() - 1);
  rewrite(t.root, t.keyLen, [&](Page& p) {
    const QByteArray raised = QString("K%1").arg(lastId - 1, 6, 10, QChar('0')).toLatin1().leftJustified(p.keyLen, ' ');
    std::memcpy(p.keys.data(), raised.constData(), size_t(p.keyLen));
  });
  const QString inB = QString("K%1").arg(idAt(0) + 1, 6, 10, QChar('0'));
  auto tb = Table::open(base(), false);
  tb->setOrder(1);
  EXPECT_THROW(tb->seek(inB), DbfError);
}

TEST_F(Damage, ASeekChecksTheWholeLeafItLandsInAndChecksItAgainOnceAnotherOpenChangedTheIndex) {
  // The leaf's last two entries swapped: a seek of its first key never reads
  // them, and finds that key all the same unless the leaf is checked whole.
  const TagInfo t = tag();
  const uint32_t a = child(t.root, t.keyLen, 0);
  const QByteArray first = QByteArray(reinterpret_cast<const char*>(decoded(a, t.keyLen).key(0)), t.keyLen);
  const QByteArray sound = bytes(0, int(QFile(cdx()).size()));
  auto swapLastTwo = [&](Page& p) {
    const int n = p.count();
    std::swap_ranges(p.keys.begin() + (n - 2) * p.keyLen, p.keys.begin() + (n - 1) * p.keyLen,
                     p.keys.begin() + (n - 1) * p.keyLen);
  };
  rewrite(a, t.keyLen, swapLastTwo);
  {
    auto tb = Table::open(base(), false);
    tb->setOrder(1);
    EXPECT_THROW(tb->seek(QString::fromLatin1(first)), DbfError);
  }
  // An open that checked the sound leaf meets it damaged after the change
  // counter moved, as another open's write moves it.
  putBack(sound);
  auto tb = Table::open(base(), false);
  tb->setOrder(1);
  ASSERT_TRUE(tb->seek(QString::fromLatin1(first)));
  rewrite(a, t.keyLen, swapLastTwo);
  const uint32_t counter = qFromBigEndian<uint32_t>(reinterpret_cast<const uchar*>(bytes(8, 4).constData()));
  patch(8, counter + 2, true);
  EXPECT_THROW(tb->seek(QString::fromLatin1(first)), DbfError);
}

TEST_F(Damage, InteriorPageThatIsItsOwnChildIsRefused) {
  const TagInfo t = tag();
  patch(childLink(t.root, t.keyLen, 0), uint32_t(t.root), true);
  auto tb = Table::open(base(), false);
  tb->setOrder(1);
  EXPECT_THROW(tb->top(), DbfError);
  EXPECT_THROW(tb->seek("K000001"), DbfError);
}

TEST_F(Damage, TagDirectoryLinkedToItselfIsRefusedBeforeAnyWrite) {
  const uint32_t dirRoot = qFromLittleEndian<uint32_t>(reinterpret_cast<const uchar*>(bytes(0, 4).constData()));
  patch(dirRoot + 8, dirRoot);
  const QByteArray before = bytes(0, int(QFile(cdx()).size()));
  QFile dbf(base() + ".dbf");
  const qint64 dbfSize = dbf.size();
  EXPECT_THROW(
      {
        auto tb = Table::open(base(), true);
        tb->appendBlank();
        tb->put("KEY", QString("NOVI"));
      },
      DbfError);
  EXPECT_EQ(bytes(0, int(QFile(cdx()).size())), before);
  EXPECT_EQ(dbf.size(), dbfSize);
}

}  // namespace

namespace {

// Damaged table headers: the open fails with the engine's error, or (a record
// count beyond the file) reads only what the file holds.
TEST(DamagedHeader, LengthsThatDoNotFitTheFileAreRefused) {
  struct Case {
    const char* what;
    int offset;
    QByteArray bytes;  // little-endian value written there
  };
  const Case cases[] = {
      {"record length 0", 10, QByteArray::fromHex("0000")},
      {"record length 65535", 10, QByteArray::fromHex("FFFF")},
      {"record length one byte short", 10, QByteArray::fromHex("32")},
      {"header length past the file", 8, QByteArray::fromHex("FFFF")},
      {"header length without fields", 8, QByteArray::fromHex("2000")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString base = dir.path() + "/rows";
    Table::create(base, kRows);
    {
      auto t = Table::open(base, true);
      ASSERT_TRUE(t->appendBlank());
      t->put("KEY", QString("A"));
    }
    QFile f(base + ".dbf");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(c.offset);
    f.write(c.bytes);
    f.close();
    EXPECT_THROW(Table::open(base, false), DbfError);
  }
}

TEST(DamagedHeader, RecordCountBeyondTheFileReadsWhatTheFileHolds) {
  QTemporaryDir dir;
  const QString base = dir.path() + "/rows";
  Table::create(base, kRows);
  {
    auto t = Table::open(base, true);
    for (const char* k : {"A", "B"}) {
      ASSERT_TRUE(t->appendBlank());
      t->put("KEY", QString(k));
    }
  }
  QFile f(base + ".dbf");
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  f.seek(4);
  f.write(QByteArray::fromHex("FFFFFF7F"));
  f.close();
  auto t = Table::open(base, false);
  EXPECT_EQ(t->recCount(), 2u);
  t->go(2);
  EXPECT_EQ(t->value("KEY").toString().trimmed(), "B");
}

}  // namespace
