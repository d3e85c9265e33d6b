// Journals left or planted beside a table. Only one that a cut save of this
// table left, in the state it left the files in, is written back. Every
// other (stale, of another table, with an entry out of bounds or longer than
// a page, of the previous format once the index moved on) is set aside and
// told once; a name that is no regular file (a FIFO, a link) is never read
// nor written through and never holds an open; an unreadable one refuses
// the open. Each case is checked with the engine and with Debian's readers.
#include "common/dbf/dbferror.h"
#include "common/dbf/fileio.h"
#include "common/dbf/journalformat.h"
#include "common/dbf/table.h"
#include "dbftest.h"
#include "common/libdbf.h"
#include "support/cutsave.h"
#include "support/scriptedpresenter.h"
#include "support/qstringprint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <thread>
#include <initializer_list>
#include <utility>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace korvan::dbf;
using namespace korvan::dbf::test;
using korvan::test::CutSave;

namespace {

const Structure kRows = {{"KEY", 'C', 12, 0}, {"NAME", 'C', 30, 0}, {"NOTE", 'M', 10, 0}};
const Structure kOther = {{"CODE", 'C', 8, 0}, {"TEXT", 'M', 10, 0}};

QString key(int i) { return QString("K%1").arg(i, 6, 10, QChar('0')); }

// The file's first bytes (a planted journal may be large and sparse).
QByteArray readFile(const QString& p, qint64 most = qint64(16) << 20) {
  QFile f(p);
  return f.open(QIODevice::ReadOnly) ? f.read(most) : QByteArray("<none>");
}
// The table's own files.
FolderFiles tableFiles(const QString& base) {
  FolderFiles out;
  for (const char* ext : {".dbf", ".fpt", ".cdx"}) out[ext] = readFile(base + ext);
  return out;
}
void writeFile(const QString& p, const QByteArray& b) {
  QFile f(p);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(b);
}

// The journal's file format, as far as a forger needs it: a 64-byte header
// (magic, state, save number, checksum of the first 16 bytes), a 96-byte
// state block, then entries of 24 bytes (number, slot, offset, length n,
// checksum of those 20 bytes and the data) each followed by its data: the n
// old bytes and the n bytes the save left there. The previous format had no
// state block and only the old bytes.
constexpr int kHeader = 64, kState = 96, kEntry = 24;
using journalfile::checksum;
void put32(QByteArray& b, qsizetype at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
}
void put64(QByteArray& b, qsizetype at, uint64_t v) {
  put32(b, at, uint32_t(v));
  put32(b, at + 4, uint32_t(v >> 32));
}
uint32_t get32(const QByteArray& b, qsizetype at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(b[at + i]);
  return v;
}
void sealEntry(QByteArray& j, qsizetype e, qsizetype data) {
  auto* p = reinterpret_cast<const uint8_t*>(j.constData());
  put32(j, e + 20, checksum(p + e + kEntry, size_t(data), checksum(p + e, 20)));
}
// The first entry moved to another offset, with its checksum made good.
void moveFirstEntry(QByteArray& j, uint64_t off) {
  const qsizetype e = kHeader + kState;
  put64(j, e + 8, off);
  sealEntry(j, e, 2 * qsizetype(get32(j, e + 16)));
}
// The journal as the previous version wrote it.
QByteArray previousFormat(const QByteArray& j) {
  QByteArray out = j.left(kHeader);
  out[7] = '1';
  put32(out, 16, checksum(reinterpret_cast<const uint8_t*>(out.constData()), 16));
  const uint32_t nonce = get32(j, 12);
  for (qsizetype pos = kHeader + kState; pos + kEntry <= j.size() && get32(j, pos) == nonce;) {
    const qsizetype n = get32(j, pos + 16);
    const qsizetype e = out.size();
    out += j.mid(pos, kEntry + n);  // the header and the old bytes
    sealEntry(out, e, n);
    pos += kEntry + 2 * n;
  }
  return out;
}
bool full(const QByteArray& j) { return j.size() >= kHeader && get32(j, 8) == 1; }

// Leaves a full journal beside the table at base: save runs on a shared open
// and is cut after the journal and `tableWrites` writes of the table.
void leaveFullJournal(const QString& base, int tableWrites, const std::function<void(Table&)>& save) {
  auto t = Table::open(base, false);
  ASSERT_TRUE(t);
  t->setOrder(1);
  CutSave cut(tableWrites);
  setWriteObserver(&cut);
  try {
    t->beginGroup();
    save(*t);
    t->endGroup();
    ADD_FAILURE() << "the save was not cut";
  } catch (const DbfError&) {
  }
  setWriteObserver(nullptr);
  EXPECT_TRUE(cut.cut());
  t->close();
  ASSERT_TRUE(full(readFile(Journal::pathFor(base + ".dbf"))));
}

// What a reader sees of a table: the engine's visible rows (with a line that
// tells when its index does not walk them in key order), and the rows of
// python3-dbfread and dbf_dump and the index of index_dump, each as the
// engine's own would be.
struct Seen {
  QStringList rows;
  QList<QStringList> dbfread, dbfDump, engineDump;
  QList<QPair<QString, uint32_t>> indexDumped, indexWalked;
};

Seen seen(const QString& base) {
  Seen s;
  auto t = Table::open(base, false, true);
  if (!t) return s;
  t->setOrder(0);
  QList<QPair<QString, uint32_t>> keys;
  for (t->top(); !t->eof(); t->skip()) {
    QString note = t->value(3).toString();
    while (note.endsWith(' ')) note.chop(1);
    const QStringList row = {t->value(1).toString().trimmed(), t->value(2).toString().trimmed(), note};
    s.rows << row.join('|');
    s.engineDump << row;
    keys.append({row[0], t->recno()});
  }
  std::sort(keys.begin(), keys.end());
  const ::testing::AssertionResult index = sameEntries(engineTag(*t, 1), keys);
  if (!index) s.rows << QString("index: ") + index.message();
  s.indexWalked = engineTag(*t, 1);
  s.dbfread = dbfreadRecords(base + ".dbf");
  s.dbfDump = dbfDumpRecords(base + ".dbf");
  for (const auto& e : indexDump(base + ".cdx", "KEY")) {
    t->go(e.second);
    if (!t->deleted()) s.indexDumped << e;
  }
  return s;
}

QString shown(const QList<QStringList>& rows, int columns) {
  QStringList out;
  for (const QStringList& r : rows) out << r.mid(0, columns).join('|');
  return out.join('\n');
}

// Debian's readers read what the engine reads (dbf_dump without the memos).
void expectReadersAgree(const Seen& s) {
  EXPECT_EQ(shown(s.dbfread, 3), shown(s.engineDump, 3));
  EXPECT_EQ(shown(s.dbfDump, 2), shown(s.engineDump, 2));
  EXPECT_TRUE(sameEntries(s.indexDumped, s.indexWalked));
}

struct LeftJournal : ::testing::Test {
  QTemporaryDir dir, outside;
  QString base() const { return dir.path() + "/rows"; }
  QString jrn() const { return base() + ".jrn"; }
  QString aside() const { return jrn() + ".1"; }
  QStringList start;  // the rows before any case's save

  void SetUp() override {
    Table::create(base(), kRows);
    auto t = Table::open(base(), true);
    t->buildTag("KEY", "KEY");
    for (int i = 0; i < 70; ++i) {
      ASSERT_TRUE(t->appendBlank());
      t->put("KEY", key(2 * i));
      t->put("NAME", QString("Ime %1").arg(i));
      t->put("NOTE", QString("Beleška %1 ").arg(i).repeated(1 + i % 3));
    }
    t->close();
    start = seen(base()).rows;
  }
  void TearDown() override { setWriteObserver(nullptr); }

  // The save the cases cut: a new record and a record moved to another key.
  static void rowsSave(Table& t) {
    ASSERT_TRUE(t.appendBlank());
    t.put("KEY", key(41));
    t.put("NOTE", QString("Nova beleška ").repeated(20));
    t.go(5);
    ASSERT_TRUE(t.lock());
    t.put("KEY", key(999));
  }
  // A save as the previous version made one: a single change of the index.
  static void moveSave(Table& t) {
    t.go(5);
    ASSERT_TRUE(t.lock());
    t.put("KEY", key(999));
    t.put("NOTE", QString("Duža beleška ").repeated(30));
  }
  // Saves of the table after its journal was taken away.
  void growTable() {
    auto t = Table::open(base(), false);
    for (int i = 0; i < 30; ++i) {
      ASSERT_TRUE(t->appendBlank());
      t->put("KEY", key(2 * i + 1));
      t->flush();
    }
  }
  void moveKey() {
    auto t = Table::open(base(), false);
    t->go(9);
    ASSERT_TRUE(t->lock());
    t->put("KEY", key(777));
    t->flush();
  }
  // A full journal of the cut save, taken out of the folder.
  QByteArray takenJournal(void (*save)(Table&) = &rowsSave) {
    leaveFullJournal(base(), 0, save);
    const QByteArray j = readFile(jrn());
    QFile::remove(jrn());
    return j;
  }
};

enum class Outcome {
  WrittenBack,  // the table is as before the cut save
  SetAside,     // the journal is moved to "<journal>.1" and told; the table as it was
  Ignored,      // no regular file: left, not read; the table as it was; a save is refused
};

struct Case {
  const char* name;
  // Plants the journal; the table as it then is is what must stay (unless
  // the journal is written back).
  std::function<void(LeftJournal&)> plant;
  Outcome outcome;
};

TEST_F(LeftJournal, OnlyAJournalThatBelongsIsWrittenBack) {
  const QList<Case> cases = {
      {"a save cut short", [](LeftJournal& f) { leaveFullJournal(f.base(), 2, &LeftJournal::rowsSave); },
       Outcome::WrittenBack},
      {"stale: put back after the table grew",
       [](LeftJournal& f) {
         const QByteArray j = f.takenJournal();
         f.growTable();
         writeFile(f.jrn(), j);
       },
       Outcome::SetAside},
      {"stale: put back after a key changed in place",
       [](LeftJournal& f) {
         const QByteArray j = f.takenJournal();
         f.moveKey();
         writeFile(f.jrn(), j);
       },
       Outcome::SetAside},
      {"another table's",
       [](LeftJournal& f) {
         const QString other = f.outside.path() + "/other";
         Table::create(other, kOther);
         {
           auto t = Table::open(other, true);
           t->buildTag("CODE", "CODE");
           for (int i = 0; i < 20; ++i) {
             ASSERT_TRUE(t->appendBlank());
             t->put("CODE", QString("C%1").arg(i));
           }
         }
         leaveFullJournal(other, 0, [](Table& t) {
           t.go(3);
           ASSERT_TRUE(t.lock());
           t.put("CODE", QString("C99"));
           t.put("TEXT", QString("tekst"));
         });
         writeFile(f.jrn(), readFile(other + ".jrn"));
       },
       Outcome::SetAside},
      {"an entry at 2^40",
       [](LeftJournal& f) {
         QByteArray j = f.takenJournal();
         moveFirstEntry(j, uint64_t(1) << 40);
         writeFile(f.jrn(), j);
       },
       Outcome::SetAside},
      {"an entry at 2^62",
       [](LeftJournal& f) {
         QByteArray j = f.takenJournal();
         moveFirstEntry(j, uint64_t(1) << 62);
         writeFile(f.jrn(), j);
       },
       Outcome::SetAside},
      {"an entry of 512 MB",
       [](LeftJournal& f) {
         QByteArray j = f.takenJournal();
         put32(j, kHeader + kState + 16, 512u << 20);
         writeFile(f.jrn(), j);
         // Room for it in the file, without the disk: a sparse file.
         ASSERT_EQ(::truncate(QFile::encodeName(f.jrn()).constData(), int64_t(600) << 20), 0);
       },
       Outcome::SetAside},
      {"the previous format, its save cut short",
       [](LeftJournal& f) {
         leaveFullJournal(f.base(), 2, &LeftJournal::moveSave);
         writeFile(f.jrn(), previousFormat(readFile(f.jrn())));
       },
       Outcome::WrittenBack},
      // (One save since could be the cut save's own change of the index:
      // that format tells nothing more.)
      {"the previous format, the table saved on since",
       [](LeftJournal& f) {
         const QByteArray j = f.takenJournal(&LeftJournal::moveSave);
         f.growTable();
         writeFile(f.jrn(), previousFormat(j));
       },
       Outcome::SetAside},
      {"a FIFO", [](LeftJournal& f) { ASSERT_EQ(::mkfifo(QFile::encodeName(f.jrn()).constData(), 0644), 0); },
       Outcome::Ignored},
      {"a link to a full journal outside the folder",
       [](LeftJournal& f) {
         const QByteArray j = f.takenJournal();
         writeFile(f.outside.path() + "/full.jrn", j);
         ASSERT_TRUE(QFile::link(f.outside.path() + "/full.jrn", f.jrn()));
       },
       Outcome::Ignored},
  };
  const FolderFiles clean = snapshotFolder(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restoreFolder(dir.path(), clean);
    QDir(outside.path()).removeRecursively();
    QDir().mkpath(outside.path());
    c.plant(*this);
    if (HasFailure()) return;
    const QFileInfo planted(jrn());
    const bool link = planted.isSymLink();
    const QByteArray journal = link || !planted.isFile() ? QByteArray() : readFile(jrn());
    const QByteArray linkTarget = link ? readFile(planted.symLinkTarget()) : QByteArray();
    const FolderFiles table = tableFiles(base());
    takeNotices();

    // The open, which must come back whatever lies there.
    std::promise<void> done;
    std::future<void> opened = done.get_future();
    std::unique_ptr<Table> t;
    QString refused;
    std::thread open([&] {
      try {
        t = Table::open(base(), false);
      } catch (const DbfError& e) {
        refused = e.what();
      }
      done.set_value();
    });
    if (opened.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "the open waits on the journal's name";
      const int fd = ::open(QFile::encodeName(jrn()).constData(), O_WRONLY | O_NONBLOCK);  // lets it go
      opened.wait();
      if (fd >= 0) ::close(fd);
    }
    open.join();
    const QStringList told = takeNotices();
    EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
    ASSERT_TRUE(t);
    switch (c.outcome) {
      case Outcome::WrittenBack:
        EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
        EXPECT_FALSE(full(readFile(jrn())));
        break;
      case Outcome::SetAside:
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(aside())) << told[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(jrn()));
        EXPECT_EQ(readFile(aside(), 4096), journal.left(4096));
        EXPECT_EQ(tableFiles(base()), table) << "a byte of the table changed";
        break;
      case Outcome::Ignored:
        EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
        EXPECT_TRUE(QFileInfo(jrn()).isSymLink() || QFileInfo::exists(jrn()));
        EXPECT_EQ(tableFiles(base()), table) << "a byte of the table changed";
        break;
    }
    if (t) {
      // The open does not tell twice, and the table saves on; a name that is
      // no journal in the journal's way is moved aside (not followed) and told.
      auto again = Table::open(base(), false, true);
      EXPECT_TRUE(takeNotices().isEmpty());
      again.reset();
      t->go(1);
      ASSERT_TRUE(t->lock());
      t->put("NAME", QString("Posle"));
      EXPECT_NO_THROW(t->flush());
      const QStringList movedAside = takeNotices();
      if (c.outcome == Outcome::Ignored) {
        ASSERT_EQ(movedAside.size(), 1);
        EXPECT_TRUE(movedAside[0].contains(aside())) << movedAside[0].toStdString();
        EXPECT_TRUE(QFileInfo(aside()).isSymLink() || !QFileInfo(aside()).isFile());
      } else {
        EXPECT_TRUE(movedAside.isEmpty()) << movedAside.join('\n').toStdString();
      }
      t.reset();
    }
    const Seen s = seen(base());
    if (c.outcome == Outcome::WrittenBack) {
      QStringList want = start;
      want[0] = want[0].section('|', 0, 0) + "|Posle|" + want[0].section('|', 2);
      EXPECT_EQ(s.rows, want);
    }
    EXPECT_FALSE(s.rows.join('\n').contains("index:")) << s.rows.join('\n').toStdString();
    expectReadersAgree(s);
    if (link) {
      EXPECT_EQ(readFile(outside.path() + "/full.jrn"), linkTarget) << "the link was written through";
    }
    QFile::remove(jrn());
  }
}

// A journal the program cannot read (another user's) may be full: the open
// is refused with a message, and the journal and the table stay as they are.
TEST_F(LeftJournal, AnUnreadableJournalRefusesTheOpen) {
  leaveFullJournal(base(), 0, &LeftJournal::rowsSave);
  const QByteArray journal = readFile(jrn());
  const FolderFiles table = tableFiles(base());
  ASSERT_EQ(::chmod(QFile::encodeName(jrn()).constData(), 0), 0);
  // Root reads any file: the open then runs as another user, who may use
  // the table but not the journal.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    for (const char* ext : {".dbf", ".fpt", ".cdx"})
      ASSERT_EQ(::chmod(QFile::encodeName(base() + ext).constData(), 0666), 0);
  }
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(pipe[0]);
    QByteArray said = "opened";
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      said = "cannot become another user";
    } else {
      try {
        Table::open(base(), false);
      } catch (const DbfError& e) {
        said = (e.info().description + "|" + e.info().fileName + "|" + e.info().operation).toUtf8();
      }
      // And as the program opens it: told, and not opened.
      korvan::ScriptedPresenter boxes;
      const bool opened = korvan::OTVORI(base(), false, "REDOVI", "REDOVI", {}, {});
      said += "\n" + QByteArray(opened ? "opened" : "not opened") + "|" + boxes.texts().join("|").toUtf8();
    }
    if (::write(pipe[1], said.constData(), size_t(said.size())) < 0) ::_exit(2);
    ::_exit(0);
  }
  ::close(pipe[1]);
  QByteArray said;
  char buf[512];
  for (ssize_t n; (n = ::read(pipe[0], buf, sizeof buf)) > 0;) said.append(buf, n);
  ::close(pipe[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_EQ(QString::fromUtf8(said), QString::fromUtf8("Dnevnik izmena se ne može pročitati|") + jrn() +
                                         "|journal\nnot opened|" +
                                         QString::fromUtf8("Dnevnik izmena se ne može pročitati: ") + jrn() +
                                         " (DOS Error 5)\r\nBaza REDOVI nije otvorena.");
  EXPECT_EQ(tableFiles(base()), table);
  ASSERT_EQ(::chmod(QFile::encodeName(jrn()).constData(), 0644), 0);
  EXPECT_EQ(readFile(jrn()), journal);
  // Readable again, it is the cut save's and is written back.
  takeNotices();
  const Seen s = seen(base());
  EXPECT_EQ(s.rows, start);
  EXPECT_TRUE(takeNotices().isEmpty());
  expectReadersAgree(s);
}

// A write-back cut at any of its writes (the program killed while it puts
// a save back) leaves a journal that still belongs: the next open writes it
// back whole. While index pages go back, the index's change counter on the
// disk stays odd, so that a reader without a lock never takes a half put
// back index for whole.
TEST_F(LeftJournal, AWriteBackCutAtAnyWriteIsDoneAgainAndKeepsTheIndexMarked) {
  leaveFullJournal(base(), 3, &LeftJournal::rowsSave);
  const FolderFiles left = snapshotFolder(dir.path());
  struct Cut : WriteObserver {
    QString cdx;
    int at = 0, count = 0;
    QList<uint32_t> counters;  // on the disk before each write of the index
    int beforeWrite(const QString& path, int64_t, int64_t) override {
      if (path == cdx) {
        const QByteArray b = readFile(cdx, 12);
        counters << (uint32_t(uint8_t(b[8])) << 24 | uint32_t(uint8_t(b[9])) << 16 | uint32_t(uint8_t(b[10])) << 8 |
                     uint8_t(b[11]));
      }
      return ++count == at ? EIO : 0;
    }
  };
  int writes = 0;
  {
    Cut all;
    all.cdx = base() + ".cdx";
    setWriteObserver(&all);
    EXPECT_NO_THROW(Table::open(base(), false));
    setWriteObserver(nullptr);
    writes = all.count;
    ASSERT_GT(all.counters.size(), 2);
    for (int i = 1; i < all.counters.size(); ++i) EXPECT_EQ(all.counters[i] & 1, 1u) << "before index write " << i;
  }
  ASSERT_GT(writes, 4);
  EXPECT_EQ(seen(base()).rows, start);
  for (int at = 1; at <= writes; ++at) {
    SCOPED_TRACE("the write-back cut at its write " + std::to_string(at));
    restoreFolder(dir.path(), left);
    Cut cut;
    cut.cdx = base() + ".cdx";
    cut.at = at;
    setWriteObserver(&cut);
    EXPECT_THROW(Table::open(base(), false), DbfError);
    setWriteObserver(nullptr);
    ASSERT_TRUE(full(readFile(jrn())));
    takeNotices();
    const Seen s = seen(base());
    EXPECT_TRUE(takeNotices().isEmpty());
    EXPECT_EQ(s.rows, start);
    EXPECT_FALSE(full(readFile(jrn())));
  }
}

// A full journal that is also another file's name (a second name made
// before the open), or whose name leads elsewhere by the end of its
// write-back (another file's second name, a link or a FIFO planted in its
// place), is never marked through that name: the save is written back, the
// name is moved aside and told, and the other file keeps its bytes.
TEST_F(LeftJournal, AJournalWithASecondNameIsNotMarkedThroughIt) {
  // Plants on the write-back's first write.
  struct Plant : WriteObserver {
    std::function<void()> now;
    int beforeWrite(const QString&, int64_t, int64_t) override {
      if (auto p = std::exchange(now, nullptr)) p();
      return 0;
    }
  };
  enum class Name { SecondBefore, OtherFileDuring, SymlinkDuring, FifoDuring };
  const QString victim = outside.filePath("victim.txt");
  const QByteArray j = QFile::encodeName(jrn()), v = QFile::encodeName(victim);
  for (const auto& [name, trace] : std::initializer_list<std::pair<Name, const char*>>{
           {Name::SecondBefore, "the journal with a second name outside"},
           {Name::OtherFileDuring, "another file's second name planted during the write-back"},
           {Name::SymlinkDuring, "a link planted during the write-back"},
           {Name::FifoDuring, "a FIFO planted during the write-back"}}) {
    SCOPED_TRACE(trace);
    ::unlink(QFile::encodeName(aside()).constData());
    ::unlink(v.constData());
    const FolderFiles before = tableFiles(base());
    leaveFullJournal(base(), 3, &LeftJournal::rowsSave);
    ASSERT_NE(tableFiles(base()), before) << "the cut save changed nothing";
    Plant plant;
    if (name == Name::SecondBefore) {
      ASSERT_EQ(::link(j.constData(), v.constData()), 0);
    } else {
      writeFile(victim, "ostaje");
      plant.now = [&, name = name] {
        ASSERT_EQ(::unlink(j.constData()), 0);
        const int rc = name == Name::OtherFileDuring ? ::link(v.constData(), j.constData())
                       : name == Name::SymlinkDuring ? ::symlink(v.constData(), j.constData())
                                                     : ::mkfifo(j.constData(), 0644);
        ASSERT_EQ(rc, 0);
      };
    }
    const QByteArray victimBytes = readFile(victim);
    takeNotices();
    setWriteObserver(&plant);
    std::unique_ptr<Table> t;
    EXPECT_NO_THROW(t = Table::open(base(), false));
    setWriteObserver(nullptr);
    EXPECT_FALSE(plant.now) << "the write-back wrote nothing";
    const QStringList told = takeNotices();
    EXPECT_EQ(told.size(), 1);
    EXPECT_TRUE(told.join('\n').contains(aside())) << told.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo(jrn()).exists() || QFileInfo(jrn()).isSymLink());
    EXPECT_EQ(readFile(victim), victimBytes) << "written through the other name";
    ASSERT_TRUE(t);
    t.reset();
    const Seen s = seen(base());
    EXPECT_EQ(s.rows, start);
    expectReadersAgree(s);
  }
}

// Opens the table at TABLE once GO exists and writes the notices it was
// given into TOLD.
TEST(LeftJournalChild, DISABLED_Open) {
  if (!isChild()) GTEST_SKIP();
  waitForFile(qEnvironmentVariable("GO"));
  auto t = Table::open(qEnvironmentVariable("TABLE"), false);
  ASSERT_TRUE(t);
  QFile told(qEnvironmentVariable("TOLD"));
  ASSERT_TRUE(told.open(QIODevice::WriteOnly));
  told.write(takeNotices().join('\n').toUtf8());
}

// Two copies open the table at once beside a stale journal: it is set aside
// once, told by one of them, and no byte of the table changes.
TEST_F(LeftJournal, TwoCopiesOpeningAtOnceSetAStaleJournalAsideOnce) {
  const QByteArray j = takenJournal();
  growTable();
  writeFile(jrn(), j);
  const FolderFiles table = tableFiles(base());
  const QString go = outside.path() + "/go";
  QList<qint64> copies;
  for (int i = 0; i < 2; ++i)
    copies << startChild("LeftJournalChild.DISABLED_Open", {"TABLE=" + base(), "GO=" + go,
                                                            "TOLD=" + outside.path() + "/told" + QString::number(i)});
  ASSERT_TRUE(korvan::test::touch(go));
  for (qint64 c : copies) EXPECT_EQ(waitChild(c), 0);
  QStringList told;
  for (int i = 0; i < 2; ++i) {
    const QByteArray t = readFile(outside.path() + "/told" + QString::number(i));
    if (!t.isEmpty()) told << QString::fromUtf8(t);
  }
  ASSERT_EQ(told.size(), 1) << told.join(" / ").toStdString();
  EXPECT_TRUE(told[0].contains(aside())) << told[0].toStdString();
  EXPECT_FALSE(QFileInfo::exists(jrn()));
  EXPECT_FALSE(QFileInfo::exists(jrn() + ".2"));
  EXPECT_EQ(readFile(aside()), j);
  EXPECT_EQ(tableFiles(base()), table);
}

}  // namespace
