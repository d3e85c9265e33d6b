// A power cut at any point of a series of saves leaves the table as before
// the save that was running or as after it, and never loses a save that had
// returned. The write observer records what the engine handed the file
// system, in order: writes with their bytes, syncs of files and of the
// folder, files made and removed. Every cut of that record is replayed onto
// the starting files keeping only what a power cut must keep (what a sync
// made durable) and some of what it may keep (an unsynced write may or may
// not have reached the disk, in any order: none of them, all of them, each
// one alone, all but each one; a new or removed name only once its folder
// was synced, or all of them), and the engine opens the result.
#include "common/dbf/dbferror.h"
#include "common/dbf/fileio.h"
#include "common/dbf/table.h"
#include "dbftest.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>

using namespace korvan::dbf;
using namespace korvan::dbf::test;

namespace {

const Structure kRows = {{"KEY", 'C', 12, 0}, {"NAME", 'C', 30, 0}, {"NOTE", 'M', 10, 0}};

QString key(int i) { return QString("K%1").arg(i, 6, 10, QChar('0')); }

struct Event {
  enum Kind { Write, Sync, FolderSync, Create, Remove, Returned } kind;
  QString name;  // file name in the folder
  int64_t off = 0;
  QByteArray bytes;
};

// Records the file system calls of the engine in one folder.
struct Recorder : WriteObserver {
  QString folder;
  std::vector<Event> events;
  bool mine(const QString& path) const { return QFileInfo(path).absolutePath() == folder; }
  QString name(const QString& path) const { return QFileInfo(path).fileName(); }
  int beforeWrite(const QString&, int64_t, int64_t) override { return 0; }
  void writing(const QString& path, int64_t off, const void* data, int64_t len) override {
    if (mine(path))
      events.push_back({Event::Write, name(path), off, QByteArray(static_cast<const char*>(data), qsizetype(len))});
  }
  int beforeSync(const QString& path) override {
    if (QFileInfo(path).absoluteFilePath() == folder) events.push_back({Event::FolderSync, {}, 0, {}});
    else if (mine(path)) events.push_back({Event::Sync, name(path), 0, {}});
    return 0;
  }
  void created(const QString& path) override {
    if (mine(path)) events.push_back({Event::Create, name(path), 0, {}});
  }
  void removed(const QString& path) override {
    if (mine(path)) events.push_back({Event::Remove, name(path), 0, {}});
  }
};

// What the disk holds after the first `cut` events, and what it may hold.
struct Disk {
  std::map<QString, QByteArray> content;  // durable bytes of each file ever seen
  std::set<QString> names;                // durable names
  std::map<QString, std::vector<size_t>> pending;  // unsynced writes per file
  std::vector<size_t> dirOps;                      // unsynced makes and removes
  int returned = 0;                                // saves that had returned

  Disk(const FolderFiles& start, const std::vector<Event>& ev, size_t cut) {
    for (const auto& [n, b] : start) {
      content[n] = b;
      names.insert(n);
    }
    for (size_t i = 0; i < cut; ++i) {
      const Event& e = ev[i];
      switch (e.kind) {
        case Event::Write: pending[e.name].push_back(i); break;
        case Event::Sync:
          for (size_t w : pending[e.name]) apply(content[e.name], ev[w]);
          pending[e.name].clear();
          break;
        case Event::FolderSync:
          for (size_t d : dirOps) applyName(names, ev[d]);
          dirOps.clear();
          break;
        case Event::Create:
        case Event::Remove: dirOps.push_back(i); break;
        case Event::Returned: ++returned; break;
      }
    }
  }
  static void apply(QByteArray& b, const Event& w) {
    const qsizetype end = qsizetype(w.off) + w.bytes.size();
    if (b.size() < end) b.append(QByteArray(end - b.size(), '\0'));
    std::copy(w.bytes.begin(), w.bytes.end(), b.begin() + qsizetype(w.off));
  }
  static void applyName(std::set<QString>& names, const Event& d) {
    if (d.kind == Event::Create) names.insert(d.name);
    else names.erase(d.name);
  }
  std::vector<size_t> unsynced() const {
    std::vector<size_t> all;
    for (const auto& [n, w] : pending) all.insert(all.end(), w.begin(), w.end());
    std::sort(all.begin(), all.end());
    return all;
  }
  // The files after a cut that kept the unsynced writes `kept` (in the order
  // they were made) and, with names, the unsynced makes and removes.
  FolderFiles files(const std::vector<Event>& ev, const std::vector<size_t>& kept, bool withNames) const {
    std::set<QString> n = names;
    if (withNames)
      for (size_t d : dirOps) applyName(n, ev[d]);
    std::map<QString, QByteArray> c = content;
    for (size_t w : kept) apply(c[ev[w].name], ev[w]);
    FolderFiles out;
    for (const QString& name : n) out[name] = c[name];
    return out;
  }
};

// The visible records in record order, and whether the index walks them in
// key order: a state is "rows" when its index agrees, else it is shown.
QStringList rowsOf(Table& t) {
  QStringList out;
  t.setOrder(0);
  QList<QPair<QString, uint32_t>> want;
  for (t.top(); !t.eof(); t.skip()) {
    out << t.value(1).toString().trimmed() + "|" + t.value(2).toString().trimmed() + "|" + t.value(3).toString();
    want.append({t.value(1).toString().trimmed(), t.recno()});
  }
  std::sort(want.begin(), want.end());
  const ::testing::AssertionResult index = sameEntries(engineTag(t, 1), want);
  if (!index) out << QString("index: ") + index.message();
  return out;
}

struct PowerCut : ::testing::Test {
  QTemporaryDir dir, work;
  QString base() const { return dir.path() + "/rows"; }
  void TearDown() override { setWriteObserver(nullptr); }
};

TEST_F(PowerCut, EveryCutLeavesTheTableAsBeforeOrAfterTheSaveAndKeepsWhatWasSaved) {
  Table::create(base(), kRows);
  {
    auto t = Table::open(base(), true);
    t->buildTag("KEY", "KEY");
    for (int i = 0; i < 120; ++i) {  // several leaves, so that the saves split and join pages
      ASSERT_TRUE(t->appendBlank());
      t->put("KEY", key(10 * i));
      t->put("NAME", QString("Ime %1").arg(i));
      t->put("NOTE", QString("Beleška %1 ").arg(i).repeated(1 + i % 4));
    }
  }
  ASSERT_FALSE(QFile::exists(base() + ".jrn"));
  const FolderFiles start = snapshotFolder(dir.path());

  Recorder rec;
  rec.folder = QFileInfo(dir.path()).absoluteFilePath();
  // The rows after each save that returned, the start first, as another
  // open reads them.
  QList<QStringList> saved;
  const auto readRows = [&] {
    auto r = Table::open(base(), false, true);
    saved << rowsOf(*r);
  };
  readRows();
  {
    auto t = Table::open(base(), false);
    t->setOrder(1);
    setWriteObserver(&rec);
    const auto returned = [&] {
      setWriteObserver(nullptr);
      rec.events.push_back({Event::Returned, {}, 0, {}});
      readRows();
      setWriteObserver(&rec);
    };
    // A new record with its key and memo, as one save.
    t->beginGroup();
    ASSERT_TRUE(t->appendBlank());
    t->put("KEY", key(155));
    t->put("NAME", QString("Novi"));
    t->put("NOTE", QString("Nova beleška ").repeated(30));
    t->endGroup();
    returned();
    // A record moved to another key with a longer memo.
    t->go(3);
    ASSERT_TRUE(t->lock());
    t->put("KEY", key(1111));
    t->put("NOTE", QString("Duža beleška ").repeated(50));
    t->flush();
    returned();
    t->unlock();
    // An append in two saves: the blank record, then its values.
    ASSERT_TRUE(t->appendBlank());
    returned();
    t->put("KEY", key(5));
    t->put("NAME", QString("Prvi"));
    t->flush();
    returned();
    // A group of appends into one leaf, which splits, and a change.
    t->beginGroup();
    for (int i = 0; i < 8; ++i) {
      ASSERT_TRUE(t->appendBlank());
      t->put("KEY", key(601 + i));
      t->put("NAME", QString("Grupa %1").arg(i));
      t->unlock();
    }
    ASSERT_TRUE(t->appendBlank());  // left blank: its blank keys go into the index
    t->go(40);
    ASSERT_TRUE(t->lock());
    t->put("NAME", QString("Izmenjen u grupi"));
    t->endGroup();
    returned();
    // A record deleted.
    t->go(7);
    ASSERT_TRUE(t->lock());
    t->markDeleted();
    t->flush();
    returned();
    setWriteObserver(nullptr);
    t->close();
  }
  ASSERT_EQ(saved.size(), 7);
  for (int i = 1; i < saved.size(); ++i) {
    SCOPED_TRACE("save " + std::to_string(i));
    ASSERT_FALSE(saved[i].join('\n').contains("index:")) << saved[i].join('\n').toStdString();
  }
  // Each save forces the disk: a record without syncs tests nothing.
  size_t syncs = 0;
  for (const Event& e : rec.events) syncs += e.kind == Event::Sync || e.kind == Event::FolderSync;
  ASSERT_GE(syncs, 6u * 3);

  int states = 0;
  for (size_t cut = 0; cut <= rec.events.size() && !HasFailure(); ++cut) {
    const Disk disk(start, rec.events, cut);
    const std::vector<size_t> unsynced = disk.unsynced();
    struct Choice {
      std::string what;
      std::vector<size_t> kept;
      bool names;
    };
    std::vector<Choice> choices = {{"nothing unsynced", {}, false}, {"everything", unsynced, true}};
    for (size_t w : unsynced) {
      choices.push_back({"only write " + std::to_string(w), {w}, true});
      if (!disk.dirOps.empty()) choices.push_back({"only write " + std::to_string(w) + ", no new names", {w}, false});
      std::vector<size_t> others;
      std::copy_if(unsynced.begin(), unsynced.end(), std::back_inserter(others), [w](size_t o) { return o != w; });
      choices.push_back({"all but write " + std::to_string(w), others, true});
    }
    for (const Choice& c : choices) {
      SCOPED_TRACE("cut after " + std::to_string(cut) + " of " + std::to_string(rec.events.size()) +
                   " events, kept: " + c.what);
      restoreFolder(work.path(), disk.files(rec.events, c.kept, c.names));
      takeNotices();
      QStringList rows;
      try {
        auto t = Table::open(work.path() + "/rows", false);
        ASSERT_TRUE(t);
        rows = rowsOf(*t);
      } catch (const DbfError& e) {
        rows << QString("error: ") + e.what();
      }
      EXPECT_TRUE(takeNotices().isEmpty()) << "a journal of a cut save was set aside";
      const QStringList& was = saved[disk.returned];
      const QStringList& next = saved[std::min<int>(disk.returned + 1, int(saved.size()) - 1)];
      EXPECT_TRUE(rows == was || rows == next)
          << "rows after the cut:\n" << rows.join('\n').toStdString() << "\n" << disk.returned << " saves had returned";
      ++states;
      if (HasFailure()) break;
    }
  }
  EXPECT_GT(states, int(rec.events.size()) * 2);
  // The cuts after the last save leave its rows for the Debian readers too.
  restoreFolder(work.path(), Disk(start, rec.events, rec.events.size()).files(rec.events, {}, false));
  {
    auto t = Table::open(work.path() + "/rows", false);
    ASSERT_TRUE(t);
  }
  EXPECT_EQ(dbfreadRecords(work.path() + "/rows.dbf").size(), saved.last().size());
  const QList<QPair<QString, uint32_t>> dumped = indexDump(work.path() + "/rows.cdx", "KEY");
  EXPECT_EQ(dumped.size(), 120 + 1 + 1 + 8 + 1);  // every record, the hidden ones too
}

}  // namespace
