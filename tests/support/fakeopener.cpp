/*
 * Test fixture that puts a shell-script xdg-open in a temporary folder at the front of PATH. The
 * default script writes each argument on its own line to args.txt, and waitForLines reads such a
 * file back once it is non-empty.
 */
#include "support/fakeopener.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace korvan::test {

void FakeOpener::SetUp() {
  ASSERT_TRUE(dir.isValid());
  out = dir.filePath(QStringLiteral("args.txt"));
  writeScript(QStringLiteral("xdg-open"),
              QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '") + out +
                  QStringLiteral("'\n"));
  oldPath = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(dir.path()) + ":" + oldPath);
}

void FakeOpener::TearDown() { qputenv("PATH", oldPath); }

void FakeOpener::writeScript(const QString& name, const QString& body) {
  QFile f(dir.filePath(name));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(body.toUtf8());
  f.close();
  f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void FakeOpener::opener(const QString& script) {
  QFile::remove(dir.filePath(QStringLiteral("xdg-open")));
  // With dir alone on PATH the rest of the old PATH is not searched, so no opener is found at all;
  // TearDown puts PATH back.
  if (script.isEmpty()) qputenv("PATH", QFile::encodeName(dir.path()));
  else writeScript(QStringLiteral("xdg-open"), script);
}

QStringList FakeOpener::waitForLines(const QString& file) {
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(file).size() > 0; }, 5000)) << "no output";
  QTest::qWait(50);  // the script may still be writing
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString s = QString::fromUtf8(f.readAll());
  // Chopping one trailing newline keeps split from adding an empty last entry, so "a\nb\n" gives
  // ["a", "b"].
  if (s.endsWith(QLatin1Char('\n'))) s.chop(1);
  return s.split(QLatin1Char('\n'));
}

}  // namespace korvan::test
