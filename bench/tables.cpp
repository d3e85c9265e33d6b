// Table engine figures with INVOICE's structure and the key "UI+INV_ID", on
// a folder of the real disk (not a memory file system, where a sync costs
// nothing):
// - the cost of the disk: a row appended with its key as one save on the
//   disk, and a group of 300 such rows as one save, each against SQLite in
//   its default durable mode (journal_mode=DELETE, synchronous=FULL) doing
//   the same in the same run;
// - exact seek on a table of `rows` records (default 100,000) and on one of
//   `large` records (default 1,000,000), built in groups as a download of
//   many invoices saves them, beside SQLite's seek at the same two sizes;
// - a full scan in index order, against python3-dbfread's scan.
// Figures that a busy disk or machine moves are the median of five runs,
// taken alike for the engine and SQLite and for both sizes.
// Arguments: rows, large, durable rows (default 300), groups (default 5).
#include "common/dbf/table.h"
#include "invoice_table.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <linux/magic.h>
#include <sqlite3.h>
#include <sys/vfs.h>
#include <vector>

using namespace korvan::dbf;
using Clock = std::chrono::steady_clock;

namespace {

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A folder on a disk: the system's temporary folder unless it is a memory
// file system, else one beside this program (in the build folder).
QString diskFolder() {
  struct statfs fs {};
  const QString tmp = QDir::tempPath();
  if (::statfs(QFile::encodeName(tmp).constData(), &fs) == 0 && fs.f_type != TMPFS_MAGIC && fs.f_type != RAMFS_MAGIC)
    return tmp;
  return QCoreApplication::applicationDirPath();
}

const char* fsName(const QString& folder) {
  struct statfs fs {};
  if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0) return "?";
  switch (fs.f_type) {
    case EXT4_SUPER_MAGIC: return "ext4 (or ext2/3)";
    case TMPFS_MAGIC: return "tmpfs";
    case XFS_SUPER_MAGIC: return "xfs";
    case BTRFS_SUPER_MAGIC: return "btrfs";
    case OVERLAYFS_SUPER_MAGIC: return "overlay";
    default: return "other";
  }
}

// One row of the store, i its number.
void putRow(Table& t, int i) {
  t.put(1, QString(i % 4 ? "I" : "U"));
  t.put(2, korvan::bench::invoiceKey(7000000 + i * 7919 % 1000003));
  t.put(3, QString("F-%1/2022").arg(i));
  t.put(5, QString("Poslato"));
  t.put(6, QString("Kupac %1 d.o.o.").arg(i % 1000));
  t.put(7, i / 100.0);
  t.put(9, QDate(2022, 12, 14));
}

// The engine: `rows` rows of `perSave` each as one save; seconds.
double engineSaves(const QString& path, int rows, int perSave) {
  auto t = Table::open(path, false);
  t->setOrder(1);
  static int next = 0;
  const auto t0 = Clock::now();
  for (int i = 0; i < rows; i += perSave) {
    t->beginGroup();
    for (int j = 0; j < perSave; ++j) {
      if (!t->appendBlank()) std::fprintf(stderr, "append failed\n");
      putRow(*t, next++);
      t->unlock();
    }
    t->endGroup();
  }
  const double s = since(t0);
  t->close();
  return s;
}

struct Sqlite {
  sqlite3* db = nullptr;
  sqlite3_stmt* insert = nullptr;
  explicit Sqlite(const QString& path) {
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    exec("PRAGMA journal_mode=DELETE");
    exec("PRAGMA synchronous=FULL");
    exec("CREATE TABLE IF NOT EXISTS invoice (ui TEXT, inv_id TEXT, brdok TEXT, tipdok TEXT, status TEXT, "
         "komitent TEXT, iznos REAL, datprom TEXT, datizd TEXT, datdosp TEXT, xml TEXT, odobreno TEXT, "
         "nacinodobr TEXT, razlogodb TEXT)");
    exec("CREATE INDEX IF NOT EXISTS invoice_key ON invoice (ui, inv_id)");
    sqlite3_prepare_v2(db,
                       "INSERT INTO invoice (ui, inv_id, brdok, status, komitent, iznos, datizd) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
  }
  ~Sqlite() {
    sqlite3_finalize(insert);
    sqlite3_close(db);
  }
  void exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::fprintf(stderr, "sqlite: %s: %s\n", sql, err ? err : "?");
      sqlite3_free(err);
    }
  }
  void row(int i) {
    const QByteArray ui = i % 4 ? "I" : "U", id = korvan::bench::invoiceKey(7000000 + i * 7919 % 1000003).toUtf8(),
                     brdok = QString("F-%1/2022").arg(i).toUtf8(),
                     komitent = QString("Kupac %1 d.o.o.").arg(i % 1000).toUtf8();
    sqlite3_bind_text(insert, 1, ui.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, id.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, brdok.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, "Poslato", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 5, komitent.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(insert, 6, i / 100.0);
    sqlite3_bind_text(insert, 7, "20221214", -1, SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) std::fprintf(stderr, "sqlite insert: %s\n", sqlite3_errmsg(db));
    sqlite3_reset(insert);
  }
};

// SQLite: `rows` rows of `perSave` each as one transaction; seconds.
double sqliteSaves(const QString& path, int rows, int perSave) {
  Sqlite s(path);
  static int next = 0;
  const auto t0 = Clock::now();
  for (int i = 0; i < rows; i += perSave) {
    if (perSave > 1) s.exec("BEGIN");
    for (int j = 0; j < perSave; ++j) s.row(next++);
    if (perSave > 1) s.exec("COMMIT");
  }
  return since(t0);
}

// Exact seeks of keys that exist and keys that do not; microseconds each:
// the median of five cold passes, each through a new open of the table.
double seekUs(const QString& path, const std::vector<int>& ids, int* found) {
  QRandomGenerator rng(7);
  std::vector<QString> probes;
  for (int i = 0; i < 100000; ++i) {
    const int j = int(rng.bounded(int(ids.size())));
    probes.push_back(QString(j % 4 ? "I" : "U") + korvan::bench::invoiceKey(ids[size_t(j)]));
  }
  std::vector<double> passes;
  for (int pass = 0; pass < 5; ++pass) {
    auto t = Table::open(path, false);
    t->setOrder(1);
    for (int i = 0; i < 2000; ++i) t->seek(probes[size_t(i)]);  // the pages the seeks meet, read once
    const auto t0 = Clock::now();
    *found = 0;
    for (const QString& k : probes) *found += t->seek(k);
    passes.push_back(since(t0) * 1e6 / double(probes.size()));
  }
  return median(passes);
}

// SQLite's seek on the same keys, the reference for how a seek grows with
// the table: a table of the same ids with the same index, each lookup
// reading its row as the engine's does; the median of five cold passes,
// each through a new connection.
double sqliteSeekUs(const QString& path, const std::vector<int>& ids) {
  {
    Sqlite s(path);
    s.exec("PRAGMA synchronous=OFF");
    s.exec("BEGIN");
    sqlite3_stmt* put = nullptr;
    sqlite3_prepare_v2(s.db, "INSERT INTO invoice (ui, inv_id, brdok) VALUES (?, ?, ?)", -1, &put, nullptr);
    for (size_t i = 0; i < ids.size(); ++i) {
      const QByteArray ui = i % 4 ? "I" : "U", id = korvan::bench::invoiceKey(ids[i]).toUtf8(),
                       brdok = QString("F-%1/2022").arg(i).toUtf8();
      sqlite3_bind_text(put, 1, ui.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(put, 2, id.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(put, 3, brdok.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_step(put);
      sqlite3_reset(put);
    }
    sqlite3_finalize(put);
    s.exec("COMMIT");
  }
  QRandomGenerator rng(7);
  std::vector<std::pair<QByteArray, QByteArray>> probes;
  for (int i = 0; i < 100000; ++i) {
    const int j = int(rng.bounded(int(ids.size())));
    probes.emplace_back(j % 4 ? "I" : "U", korvan::bench::invoiceKey(ids[size_t(j)]).toUtf8());
  }
  std::vector<double> passes;
  for (int pass = 0; pass < 5; ++pass) {
    Sqlite s(path);
    sqlite3_stmt* find = nullptr;
    sqlite3_prepare_v2(s.db, "SELECT brdok FROM invoice WHERE ui = ? AND inv_id = ?", -1, &find, nullptr);
    int found = 0;
    auto one = [&](const std::pair<QByteArray, QByteArray>& k) {
      sqlite3_bind_text(find, 1, k.first.constData(), -1, SQLITE_STATIC);
      sqlite3_bind_text(find, 2, k.second.constData(), -1, SQLITE_STATIC);
      found += sqlite3_step(find) == SQLITE_ROW;
      sqlite3_reset(find);
    };
    for (int i = 0; i < 2000; ++i) one(probes[size_t(i)]);
    const auto t0 = Clock::now();
    for (const auto& k : probes) one(k);
    passes.push_back(since(t0) * 1e6 / double(probes.size()));
    sqlite3_finalize(find);
    if (found == 0) std::fprintf(stderr, "sqlite found no key\n");
  }
  return median(passes);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int large = argc > 2 ? std::atoi(argv[2]) : 1000000;
  const int durable = argc > 3 ? std::atoi(argv[3]) : 300;
  const int groups = argc > 4 ? std::atoi(argv[4]) : 5;
  const QString where = diskFolder();
  QTemporaryDir dir(where + "/bench_tables-XXXXXX");
  if (!dir.isValid()) {
    std::fprintf(stderr, "no folder in %s\n", qPrintable(where));
    return 1;
  }
  std::printf("folder: %s (%s)\n", qPrintable(dir.path()), fsName(dir.path()));

  // The disk's cost, engine and SQLite alternating, the median of five
  // rounds each (a disk's sync times jump from one second to the next).
  {
    const QString table = dir.path() + "/DURABLE", db = dir.path() + "/durable.sqlite";
    korvan::bench::buildInvoice(table, 0);
    std::vector<double> rowsOurs, rowsTheirs, groupsOurs, groupsTheirs;
    for (int round = 0; round < 5; ++round) {
      rowsOurs.push_back(engineSaves(table, durable, 1) / durable);
      rowsTheirs.push_back(sqliteSaves(db, durable, 1) / durable);
      groupsOurs.push_back(engineSaves(table, 300 * groups, 300) / groups);
      groupsTheirs.push_back(sqliteSaves(db, 300 * groups, 300) / groups);
    }
    const double rowOurs = median(rowsOurs), rowTheirs = median(rowsTheirs), groupOurs = median(groupsOurs),
                 groupTheirs = median(groupsTheirs);
    std::printf("a row appended with its key as one save on the disk: %.3f ms (SQLite %.3f ms)\n", rowOurs * 1e3,
                rowTheirs * 1e3);
    std::printf("300 rows as one save on the disk: %.2f ms (SQLite %.2f ms)\n", groupOurs * 1e3, groupTheirs * 1e3);
    std::printf("RESULT row_ms %.3f\n", rowOurs * 1e3);
    std::printf("RESULT sqlite_row_ms %.3f\n", rowTheirs * 1e3);
    std::printf("RESULT group_ms %.2f\n", groupOurs * 1e3);
    std::printf("RESULT sqlite_group_ms %.2f\n", groupTheirs * 1e3);
    // The engine's durable save per row over SQLite's, the reference.
    std::printf("RESULT ratio %.3f\n", rowOurs / rowTheirs);
    std::printf("RESULT ratio_group %.3f\n", groupOurs / groupTheirs);
  }

  const QString path = dir.path() + "/INVOICE";
  auto t0 = Clock::now();
  const std::vector<int> ids = korvan::bench::buildInvoice(path, n);
  if (ids.empty()) return 1;
  const double append = since(t0);
  std::printf("records: %d (shared open, key UI+INV_ID)\n", n);
  std::printf("append with its key, in groups: %.1f us per record\n", append * 1e6 / n);
  std::printf("RESULT append_us %.2f\n", append * 1e6 / n);
  int found = 0;
  const double seek = seekUs(path, ids, &found);
  std::printf("exact seek: %.2f us (%d of 100000 found)\n", seek, found);
  std::printf("RESULT seek_us %.3f\n", seek);
  const double sqliteSeek = large > 0 ? sqliteSeekUs(dir.path() + "/seek.sqlite", ids) : 0;

  auto t = Table::open(path, false);
  t->setOrder(1);
  t0 = Clock::now();
  int rows = 0;
  double sum = 0;
  for (t->top(); !t->eof(); t->skip()) {
    sum += t->value(7).toDouble();
    rows += !t->raw(2).isEmpty();
  }
  const double scan = since(t0);
  std::printf("full scan in index order: %.1f ms (%d records, sum %.2f)\n", scan * 1e3, rows, sum);
  std::printf("RESULT scan_ms %.1f\n", scan * 1e3);
  t->close();

  const auto [records, dbfread] = korvan::bench::dbfreadRun(path + ".dbf");
  if (records >= 0) {
    std::printf("python3-dbfread scan: %.1f ms (%d records)\n", dbfread, records);
    std::printf("engine scan is %.0f times faster than dbfread\n", dbfread / (scan * 1e3));
    std::printf("RESULT dbfread_ms %.1f\n", dbfread);
    // The engine's scan over dbfread's, the reference.
    std::printf("RESULT ratio_dbfread %.3f\n", dbfread > 0 ? scan * 1e3 / dbfread : 0.0);
  }

  if (large > 0) {
    const QString big = dir.path() + "/LARGE";
    t0 = Clock::now();
    const std::vector<int> bigIds = korvan::bench::buildInvoice(big, large);
    if (bigIds.empty()) return 1;
    const double built = since(t0);
    std::printf("records: %d, appended with their keys in groups in %.1f s\n", large, built);
    std::printf("RESULT append_large_us %.2f\n", built * 1e6 / large);
    const double bigSeek = seekUs(big, bigIds, &found);
    std::printf("exact seek: %.2f us (%d of 100000 found)\n", bigSeek, found);
    std::printf("RESULT seek_large_us %.3f\n", bigSeek);
    // Seek on the large table over seek on the small one: flat is 1.
    std::printf("RESULT ratio_seek %.3f\n", bigSeek / seek);
    // SQLite's seek at the two sizes, the same way, for reference.
    const double sqliteBigSeek = sqliteSeekUs(dir.path() + "/seek_large.sqlite", bigIds);
    std::printf("SQLite exact seek: %.2f us at %d rows, %.2f us at %d rows\n", sqliteSeek, n, sqliteBigSeek, large);
    std::printf("RESULT sqlite_seek_us %.3f\n", sqliteSeek);
    std::printf("RESULT sqlite_seek_large_us %.3f\n", sqliteBigSeek);
    std::printf("RESULT sqlite_ratio_seek %.3f\n", sqliteBigSeek / sqliteSeek);
  }
  return 0;
}
