#pragma once
// Helpers of the table engine tests: scratch folders, FoxPro fixtures, the
// Debian readers, and child processes that run one test of this program.
#include "common/dbf/table.h"
#include "support/child.h"

#include <QByteArray>
#include <map>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korvan::dbf::test {

// Copies a fixture written by FoxPro into dir (writable) and returns its path.
QString copyFixture(const QString& name, const QString& dir);

struct ToolResult {
  int exitCode = -1;
  QByteArray out, err;
};
ToolResult runTool(const QString& program, const QStringList& args, int timeoutMs = 60000);

// The records as each reader sees them: one list of field texts per visible
// record, in record order (texts right-trimmed; numbers as the reader prints them).
QList<QStringList> dbfreadRecords(const QString& dbf);  // python3-dbfread
QList<QStringList> dbfDumpRecords(const QString& dbf);  // dbf_dump (no memo separators in values)
// Keys and record numbers of a tag in index order (index_dump --type=char);
// keys right-trimmed.
QList<QPair<QString, uint32_t>> indexDump(const QString& cdx, const QString& tag);
// The visible records of a tag as the engine walks it: the key fields' bytes
// (right-trimmed) and the record number.
QList<QPair<QString, uint32_t>> engineTag(Table& t, int order);
// Two such lists equal, or the sizes and the first difference (long lists
// print unreadably through gtest).
::testing::AssertionResult sameEntries(const QList<QPair<QString, uint32_t>>& got,
                                       const QList<QPair<QString, uint32_t>>& want);

// Child processes that run one test of this program (support/child.h).
using korvan::test::isChild;
using korvan::test::startChild;
using korvan::test::touch;
using korvan::test::waitChild;
using korvan::test::waitForFile;
// A folder's files by name, read to be put back after a test changed them.
using FolderFiles = std::map<QString, QByteArray>;
FolderFiles snapshotFolder(const QString& folder);
// Makes the folder again hold exactly those files (and nothing else).
void restoreFolder(const QString& folder, const FolderFiles& files);
// The INVOICE-like table the process tests share: a key, a partner, an
// amount and a memo.
const Structure& storeLike();

}  // namespace korvan::dbf::test
