// The application settings dialog driven offscreen with a scripted folder
// dialog, and the loader of its keys.
#include "settings/podesapp.h"

#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/apppath.h"
#include "common/globals.h"
#include "common/presenter.h"
#include "ui/kolona.h"
#include "ui/modal.h"
#include "support/scriptedfiledialogs.h"
#include "ui/windlg.h"
#include "support/scriptedpresenter.h"

using namespace korvan;
using korvan::test::button;
using korvan::test::whenActive;

namespace {

// Points the application path at a temporary folder for each test and restores the old path
// afterwards. It also empties the five globals the loader fills, since they outlive the test.
class Podesapp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    previousPath = GETAPPPATH();
    SET_APPPATH(dir.path());
  }
  void TearDown() override {
    SET_APPPATH(previousPath);
    G_CFOLDER_SALJI_MEJLOM(QString());
    G_CFOLDER_CUVANJE(QString());
    G_CFOLDER_ER4APLIK(QString());
    G_CFOLDER_ER2APLIK(QString());
    G_LDORVATIK_APP(false);
  }
  QString ini() const { return dir.filePath("aplik.ini"); }
  void writeIni(const QByteArray& text) {
    QFile f(ini());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
  }
  // A file that cannot be opened reads as empty bytes.
  QByteArray readIni() const {
    QFile f(ini());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static QLineEdit* edit(QWidget* d, int row) {
    return d->findChild<QLineEdit*>(QStringLiteral("EDIT_%1_%1_1").arg(row));
  }

  QTemporaryDir dir;
  QString previousPath;
};

// Each case sets the mail folder to stale before loading, so a key missing from the file must
// reset it to empty. Backslashes become slashes. A missing or empty DORVATIK_APP reads as true,
// while F and even a lower-case t read as false.
TEST_F(Podesapp, LoaderReadsTheFiveKeysWithTheirDefaults) {
  struct Case { const char* name; QByteArray ini; QString mail, save, er4; bool dorvatik; };
  const QList<Case> cases = {
      {"no file", "", "", "", "", true},
      {"backslashes read as slashes, flag F",
       "[Config]\r\nFOLDER_SALJI_MEJLOM=C:\\Mejl\\Izlaz\r\nFOLDER_CUVANJE=/srv/cuvanje\r\n"
       "FOLDER_ER4APLIK=\\\\server\\er4\r\nDORVATIK_APP=F\r\n",
       "C:/Mejl/Izlaz", "/srv/cuvanje", "//server/er4", false},
      {"empty flag reads as T", "[Config]\r\nDORVATIK_APP=\r\n", "", "", "", true},
      {"lower-case t is not T", "[Config]\r\nDORVATIK_APP=t\r\n", "", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeIni(c.ini);
    G_CFOLDER_SALJI_MEJLOM(QStringLiteral("stale"));
    UCITAJ_PODESAPP();
    EXPECT_EQ(G_CFOLDER_SALJI_MEJLOM(), c.mail);
    EXPECT_EQ(G_CFOLDER_CUVANJE(), c.save);
    EXPECT_EQ(G_CFOLDER_ER4APLIK(), c.er4);
    EXPECT_EQ(G_LDORVATIK_APP(), c.dorvatik);
  }
}

// A folder button first asks a yes/no question, where 1 answers yes and 0 no. Only yes opens the
// folder dialog, which starts in the row's current folder, and only a chosen folder replaces the
// row. Otherwise /stari stays and Ok writes it back.
TEST_F(Podesapp, FolderButtonFillsItsRowOnlyWhenAskedAndChosen) {
  struct Case { const char* name; int yesNo; QStringList chosen; int dialogs; QString row1; };
  const QList<Case> cases = {
      {"Yes and a folder", 1, {dir.filePath("mejl")}, 1, dir.filePath("mejl")},
      {"No: no dialog", 0, {dir.filePath("mejl")}, 0, QStringLiteral("/stari")},
      {"dialog cancelled", 1, {}, 1, QStringLiteral("/stari")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeIni("[Config]\r\nFOLDER_SALJI_MEJLOM=/stari\r\nFOLDER_CUVANJE=/cuvanje\r\n");
    UCITAJ_PODESAPP();
    ScriptedPresenter boxes;
    // One scripted answer per box and per folder dialog; an empty list of chosen folders plays a
    // cancelled dialog.
    boxes.answers = {c.yesNo};
    ScriptedFileDialogs folders;
    folders.answers = {c.chosen};
    QString seen, other;
    whenActive([&](QWidget* d) {
      EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Podešavanja aplikacije"));
      QPushButton* pick = d->findChild<QPushButton*>(QStringLiteral("BUTTON_1"));
      ASSERT_NE(pick, nullptr);
      EXPECT_EQ(pick->text(), QStringLiteral("Izbor foldera"));
      pick->click();
      seen = edit(d, 1)->text();
      other = edit(d, 2)->text();
      // The plain form has two rows only, so there is no third editor.
      EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("EDIT_3_3_1")), nullptr);
      button(d, QStringLiteral("Ok"))->click();
    });
    PODESAPP(QFont());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Izbor foldera?")});
    ASSERT_EQ(folders.requests.size(), c.dialogs);
    if (c.dialogs) {
      EXPECT_EQ(folders.requests[0].mode, FileDialogRequest::Folder);
      EXPECT_EQ(folders.requests[0].folder, QStringLiteral("/stari"));
    }
    EXPECT_EQ(seen, c.row1);
    EXPECT_EQ(other, QStringLiteral("/cuvanje"));
    EXPECT_EQ(G_CFOLDER_SALJI_MEJLOM(), c.row1);
    // Ok stores the row both in the global and in aplik.ini.
    EXPECT_TRUE(readIni().contains(("FOLDER_SALJI_MEJLOM=" + c.row1 + "\r\n").toUtf8())) << readIni().constData();
  }
}

// Ok reads aplik.ini again rather than keeping the start-up values. The flag and the ER2 folder
// added by hand stay in the file and are loaded, while the edited save folder is written in place
// with its backslashes as slashes.
TEST_F(Podesapp, OkWritesAHandEditAndReloadsEverythingFromTheFile) {
  writeIni("; kept\r\n[Config]\r\nFOLDER_SALJI_MEJLOM=/a\r\nFOLDER_CUVANJE=/b\r\n");
  UCITAJ_PODESAPP();
  ASSERT_TRUE(G_LDORVATIK_APP());
  // Changed by hand after start-up: Ok takes it in.
  writeIni("; kept\r\n[Config]\r\nFOLDER_SALJI_MEJLOM=/a\r\nFOLDER_CUVANJE=/b\r\nDORVATIK_APP=F\r\n"
           "FOLDER_ER2APLIK=/er2\r\n");
  whenActive([](QWidget* d) {
    edit(d, 2)->setText(QStringLiteral("\\\\server\\novi/cuvanje"));
    button(d, QStringLiteral("Ok"))->click();
  });
  PODESAPP(QFont());
  EXPECT_EQ(readIni(), QByteArray("; kept\r\n[Config]\r\nFOLDER_SALJI_MEJLOM=/a\r\nFOLDER_CUVANJE=//server/novi/cuvanje\r\n"
                                  "DORVATIK_APP=F\r\nFOLDER_ER2APLIK=/er2\r\n"));
  EXPECT_EQ(G_CFOLDER_CUVANJE(), QStringLiteral("//server/novi/cuvanje"));
  EXPECT_EQ(G_CFOLDER_ER2APLIK(), QStringLiteral("/er2"));
  EXPECT_FALSE(G_LDORVATIK_APP());
}

// Cancel leaves both the file and the globals as the start-up load left them.
TEST_F(Podesapp, CancelWritesNothingAndKeepsTheAccessors) {
  const QByteArray before("[Config]\r\nFOLDER_SALJI_MEJLOM=/a\r\n");
  writeIni(before);
  UCITAJ_PODESAPP();
  whenActive([](QWidget* d) {
    edit(d, 1)->setText(QStringLiteral("/drugi"));
    button(d, QStringLiteral("Cancel"))->click();
  });
  PODESAPP(QFont());
  EXPECT_EQ(readIni(), before);
  EXPECT_EQ(G_CFOLDER_SALJI_MEJLOM(), QStringLiteral("/a"));
}

// The rows in order with their folder buttons, the icons, the editors' width,
// and the largest form on a 1366 x 768 screen.
TEST_F(Podesapp, RowsIconsAndSize) {
  writeIni("[Config]\r\nFOLDER_SALJI_MEJLOM=/m\r\n");
  UCITAJ_PODESAPP();
  // Icons are compared by their 24-pixel images.
  auto image = [](const QIcon& i) { return i.pixmap(24).toImage(); };
  QStringList labels;
  whenActive([&](QWidget* d) {
    EXPECT_EQ(image(d->windowIcon()), image(QIcon(QStringLiteral(":/res/cpanel.png"))));
    for (QLabel* l : d->findChildren<QLabel*>()) labels << l->text();
    for (int row = 1; row <= 4; ++row) {
      SCOPED_TRACE(row);
      QPushButton* pick = d->findChild<QPushButton*>(QStringLiteral("BUTTON_%1").arg(row));
      ASSERT_NE(pick, nullptr);
      EXPECT_EQ(pick->text(), QStringLiteral("Izbor foldera"));
      EXPECT_FALSE(QIcon(QStringLiteral(":/res/trazi.png")).isNull());
      EXPECT_EQ(image(pick->icon()), image(QIcon(QStringLiteral(":/res/trazi.png"))));
      ASSERT_NE(edit(d, row), nullptr);
      // Folder editors are sized from the dialog's font through NPOINTSIZE.
      EXPECT_EQ(edit(d, row)->minimumWidth(), int(20 * NPOINTSIZE(d)));
    }
    EXPECT_EQ(edit(d, 1)->text(), QStringLiteral("/m"));
    EXPECT_LE(d->sizeHint().width(), 1366);
    EXPECT_LE(d->sizeHint().height(), 768);
    EXPECT_LE(d->frameGeometry().width(), 1366);
    button(d, QStringLiteral("Cancel"))->click();
  });
  // true asks for the extended form. The file has no DORVATIK_APP, so the flag is true and all
  // four rows show.
  PODESAPP(QFont(), true);
  EXPECT_EQ(labels, QStringList({QStringLiteral("Folder za slanje mejlom"), QString::fromUtf8("Folder za čuvanje"),
                                 QString::fromUtf8("Folder za eRačune iz APLIKacija"),
                                 QStringLiteral("Folder za import iz ER2APLIK")}));
}

// Rows 3 and 4 appear only under a true flag. With DORVATIK_APP=F their editors are absent, so the
// ER4 global stays empty and no ER2 key is written.
TEST_F(Podesapp, ExtendedFormOffersTheExchangeFoldersOnlyUnderTheFlag) {
  for (bool flag : {true, false}) {
    SCOPED_TRACE(flag);
    writeIni(flag ? "[Config]\r\n" : "[Config]\r\nDORVATIK_APP=F\r\n");
    UCITAJ_PODESAPP();
    QStringList labels;
    whenActive([&](QWidget* d) {
      // Each editor is looked up before use because it may be absent.
      if (QLineEdit* e = edit(d, 3)) e->setText(QStringLiteral("/er4"));
      if (QLineEdit* e = edit(d, 4)) e->setText(QStringLiteral("/er2"));
      labels << (edit(d, 3) ? "3" : "") << (edit(d, 4) ? "4" : "");
      button(d, QStringLiteral("Ok"))->click();
    });
    PODESAPP(QFont(), true);
    EXPECT_EQ(labels, flag ? QStringList({"3", "4"}) : QStringList({"", ""}));
    EXPECT_EQ(G_CFOLDER_ER4APLIK(), flag ? QStringLiteral("/er4") : QString());
    EXPECT_EQ(readIni().contains("FOLDER_ER2APLIK=/er2"), flag);
  }
}

}  // namespace
