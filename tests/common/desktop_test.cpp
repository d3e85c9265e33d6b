// Opening on the desktop through the real shell: what the user is told when a
// file or folder cannot be opened. The opener on PATH is a stand-in script.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/desktop.h"
#include "support/fakeopener.h"
#include "support/scriptedpresenter.h"

namespace korvan {
namespace {

// No opener until a test puts one in place: the stand-in's folder alone on PATH.
class Desktop : public test::FakeOpener {
 protected:
  void SetUp() override {
    FakeOpener::SetUp();
    if (HasFatalFailure()) return;
    opener({});
    verdictBefore = platform::setOpenerVerdictMs(60000);
    pdf = dir.filePath(QString::fromUtf8("Račun 7.pdf"));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  void TearDown() override {
    FakeOpener::TearDown();
    platform::setOpenerVerdictMs(verdictBefore);
  }

  int verdictBefore = 0;
  QString pdf;
};

TEST_F(Desktop, AMissingOpenerIsNamedWithThePath) {
  ScriptedPresenter sp;
  EXPECT_FALSE(openOnDesktop(pdf));
  EXPECT_EQ(sp.texts(), QStringList{QString::fromUtf8(
                            "Ne mogu da otvorim: %1\nNa računaru nije instaliran program xdg-open (paket "
                            "xdg-utils), kojim se otvaraju fajlovi i folderi.")
                                        .arg(pdf)});
  ASSERT_EQ(sp.shown.size(), 1);
  EXPECT_EQ(sp.shown[0].kind, BoxKind::Warning);
}

TEST_F(Desktop, AFailedOrImpossibleOpenIsReportedAndASuccessIsNot) {
  const struct {
    const char* name;
    QString opener;
    QString path;
    QString message;  // empty: opened, nothing shown
  } cases[] = {
      {"no program for a PDF", "#!/bin/sh\nexit 3\n", pdf,
       QString::fromUtf8("Ne mogu da otvorim: %1\nSistem nema program kojim se otvara ova vrsta fajla, ili ga "
                         "nije uspeo pokrenuti (xdg-open, greška 3).")
           .arg(pdf)},
      {"a folder", "#!/bin/sh\nexit 4\n", dir.path(),
       QString::fromUtf8("Ne mogu da otvorim: %1\nSistem nema program kojim se otvaraju folderi, ili ga nije "
                         "uspeo pokrenuti (xdg-open, greška 4).")
           .arg(dir.path())},
      {"gone", "#!/bin/sh\nexit 0\n", pdf + QStringLiteral(".old"),
       QString::fromUtf8("Ne mogu da otvorim: %1.old\nTaj fajl ili folder ne postoji.").arg(pdf)},
      {"opened", "#!/bin/sh\nexit 0\n", pdf, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    opener(c.opener);
    ScriptedPresenter sp;
    EXPECT_EQ(openOnDesktop(c.path), c.message.isEmpty());
    EXPECT_EQ(sp.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
  }
}

}  // namespace
}  // namespace korvan
