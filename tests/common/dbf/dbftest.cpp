/*
 * Implements the test helpers: copying FoxPro fixtures, running outside readers as child processes
 * and parsing their output, walking an engine tag into the same (key, record) shape, comparing two
 * such lists, and saving and restoring a folder's files. The three readers all go through runTool,
 * check its exit code with a nonfatal expectation, then parse whatever output came back, so a
 * failed tool yields an empty or partial list plus a test failure.
 */
#include "dbftest.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

namespace korvan::dbf::test {

QString copyFixture(const QString& name, const QString& dir) {
  const QString from = QString(KORVAN_FIXTURES_DIR) + "/foxpro/" + name;
  const QString to = dir + "/" + name;
  // QFile::copy does not overwrite an existing file, so an earlier copy is removed first.
  QFile::remove(to);
  if (!QFile::copy(from, to)) ADD_FAILURE() << "cannot copy fixture " << from.toStdString();
  // Owner read and write are set so tests can change the copy whatever permissions it came with.
  QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return to;
}

ToolResult runTool(const QString& program, const QStringList& args, int timeoutMs) {
  QProcess p;
  p.start(program, args);
  ToolResult r;
  // If the program never starts, exitCode stays -1, out is empty and err names the program.
  if (!p.waitForStarted(10000)) {
    r.err = ("cannot start " + program).toUtf8();
    return r;
  }
  // On timeout the process is killed and then reaped; a killed process ends with CrashExit, so
  // exitCode becomes -1.
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished();
  }
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

QList<QStringList> dbfreadRecords(const QString& dbf) {
  // The script prints one JSON array of rows: None becomes empty, booleans T or F, dates YYYYMMDD,
  // floats their repr, bytes decoded as UTF-8, anything else a right-trimmed string.
  static const char* script = R"(
import sys, json, dbfread
t = dbfread.DBF(sys.argv[1], encoding='utf-8', char_decode_errors='strict', ignore_missing_memofile=False)
out = []
for r in t:
    row = []
    for k, v in r.items():
        if v is None: row.append('')
        elif isinstance(v, bool): row.append('T' if v else 'F')
        elif hasattr(v, 'strftime'): row.append(v.strftime('%Y%m%d'))
        elif isinstance(v, float): row.append(repr(v))
        elif isinstance(v, bytes): row.append(v.decode('utf-8'))
        else: row.append(str(v).rstrip(' '))
    out.append(row)
print(json.dumps(out))
)";
  const ToolResult r = runTool("/usr/bin/python3", {"-c", script, dbf});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  QList<QStringList> rows;
  for (const QJsonValue& row : QJsonDocument::fromJson(r.out).array()) {
    QStringList l;
    for (const QJsonValue& v : row.toArray()) l << v.toString();
    rows << l;
  }
  return rows;
}

QList<QStringList> dbfDumpRecords(const QString& dbf) {
  // Fields end at \x01 and records at \x02 plus a newline, so a value may hold newlines; splitting
  // on \x02 leaves each later record with a leading newline, removed below, and an empty tail,
  // skipped.
  const ToolResult r = runTool("dbf_dump", {"--fs", "\x01", "--rs", "\x02\n", dbf});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  QList<QStringList> rows;
  for (const QByteArray& line : r.out.split('\x02')) {
    QByteArray l = line;
    if (l.startsWith('\n')) l.remove(0, 1);
    if (l.isEmpty()) continue;
    QStringList f;
    for (const QByteArray& v : l.split('\x01')) {
      QString s = QString::fromUtf8(v);
      while (s.endsWith(' ')) s.chop(1);
      f << s;
    }
    rows << f;
  }
  return rows;
}

QList<QPair<QString, uint32_t>> indexDump(const QString& cdx, const QString& tag) {
  const ToolResult r = runTool("index_dump", {"--type=char", cdx, tag});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  QList<QPair<QString, uint32_t>> out;
  for (const QByteArray& line : r.out.split('\n')) {
    if (line.isEmpty()) continue;
    // The record number follows the last space, so keys with inner spaces stay whole: "K1 A   7"
    // gives key "K1 A" and record 7.
    const int sp = line.lastIndexOf(' ');
    QString key = QString::fromUtf8(line.left(sp));
    while (key.endsWith(' ')) key.chop(1);
    out.append({key, line.mid(sp + 1).toUInt()});
  }
  return out;
}

QList<QPair<QString, uint32_t>> engineTag(Table& t, int order) {
  QList<QPair<QString, uint32_t>> out;
  // Only the order is put back; the record pointer is left at end of file.
  const int was = t.order();
  // The expression is read as field names joined by '+': "NAME+KEY" gives NAME's raw bytes
  // followed by KEY's, as a character index key holds them.
  const QStringList parts = t.tagExpression(order).split('+');
  t.setOrder(order);
  for (t.top(); !t.eof(); t.skip()) {
    QByteArray k;
    for (const QString& p : parts) k += t.raw(t.fieldPos(p));
    QString key = QString::fromUtf8(k);
    while (key.endsWith(' ')) key.chop(1);
    out.append({key, t.recno()});
  }
  t.setOrder(was);
  return out;
}

::testing::AssertionResult sameEntries(const QList<QPair<QString, uint32_t>>& got,
                                       const QList<QPair<QString, uint32_t>>& want) {
  if (got == want) return ::testing::AssertionSuccess();
  // i ends at the first differing entry, or at the shorter length when one list starts the other;
  // show prints "(none)" past a list's end.
  int i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  auto show = [](const QList<QPair<QString, uint32_t>>& l, int i) {
    return i < l.size() ? "'" + l[i].first.toStdString() + "' " + std::to_string(l[i].second) : std::string("(none)");
  };
  return ::testing::AssertionFailure() << got.size() << " entries where " << want.size() << " are wanted; entry " << i
                                       << " is " << show(got, i) << " where " << show(want, i) << " is wanted";
}

FolderFiles snapshotFolder(const QString& folder) {
  FolderFiles files;
  for (const QString& n : QDir(folder).entryList(QDir::Files)) {
    QFile f(folder + "/" + n);
    f.open(QIODevice::ReadOnly);
    files[n] = f.readAll();
  }
  return files;
}

void restoreFolder(const QString& folder, const FolderFiles& files) {
  // Removing the folder first also drops files created after the snapshot.
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  for (const auto& [n, b] : files) {
    QFile f(folder + "/" + n);
    f.open(QIODevice::WriteOnly);
    f.write(b);
  }
}

const Structure& storeLike() {
  // Built once on first call and returned by reference for every caller.
  static const Structure s = {{"UI", 'C', 1, 0}, {"INV_ID", 'C', 20, 0}, {"KOMITENT", 'C', 40, 0},
                              {"IZNOS", 'N', 14, 2}, {"XML", 'M', 10, 0}};
  return s;
}

}  // namespace korvan::dbf::test
