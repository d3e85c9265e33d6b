#pragma once
// A stand-in "xdg-open" first on PATH, for the tests of what reaches the
// desktop opener: a folder of its own, put before PATH for the test and PATH
// put back after it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korvan::test {

class FakeOpener : public ::testing::Test {
 protected:
  // The opener in dir writes its arguments, one a line, to out.
  void SetUp() override;
  void TearDown() override;

  // An executable script of that name in dir.
  void writeScript(const QString& name, const QString& body);
  // Replaces the opener with script; an empty one leaves no opener at all:
  // none in dir, and dir alone on PATH.
  void opener(const QString& script);
  // The lines written to file, once something is (within 5 s).
  QStringList waitForLines(const QString& file);

  QTemporaryDir dir;
  QString out;
  QByteArray oldPath;
};

}  // namespace korvan::test
