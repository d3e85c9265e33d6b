// The application folders as the shell plugs them in: read at start-up, and
// the dialog from the menu in its plain form with the menu's font.
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <gtest/gtest.h>

#include "common/globals.h"
#include "common/shellhooks.h"
#include "support/programfolder.h"
#include "support/scriptedpresenter.h"
#include "ui/modal.h"

namespace korvan {
void plug_podesapp();
}

using namespace korvan;

namespace {

TEST(PlugPodesapp, StartUpReadsTheFoldersAndTheMenuOpensThePlainDialog) {
  test::TempProgramFolder dir;
  ASSERT_TRUE(dir.isValid());
  // Backslashes in a stored folder come back as slashes, so D:\Mejl is read as D:/Mejl.
  ASSERT_TRUE(dir.write("aplik.ini", "[Config]\r\nFOLDER_SALJI_MEJLOM=D:\\Mejl\r\nFOLDER_CUVANJE=/arhiva\r\n"));
  ScriptedPresenter boxes;
  clearShellPlugs();
  plug_podesapp();
  ASSERT_TRUE(shellHooks().ucitajPodesapp);
  shellHooks().ucitajPodesapp();
  EXPECT_EQ(G_CFOLDER_SALJI_MEJLOM(), "D:/Mejl");
  EXPECT_EQ(G_CFOLDER_CUVANJE(), "/arhiva");
  // The file has no DORVATIK_APP key, and a missing flag reads as true.
  EXPECT_TRUE(G_LDORVATIK_APP());

  const MenuOpener opener = menuOpener("PODESAPP");
  ASSERT_TRUE(opener);
  QMainWindow main;
  QFont font = QApplication::font();
  font.setPointSize(15);
  int rows = 0, pointSize = 0;
  // The step runs on the dialog while opener waits in its modal loop. Clicking Ok ends the loop
  // and stores the edited second row.
  test::whenActive([&](QWidget* d) {
    rows = int(d->findChildren<QLineEdit*>().size());
    pointSize = d->font().pointSize();
    d->findChild<QLineEdit*>("EDIT_2_2_1")->setText("/nova");
    test::button(d, "Ok")->click();
  });
  EXPECT_EQ(opener(MenuContext{&main, nullptr, font, QString(), {}}), nullptr);
  EXPECT_EQ(rows, 2) << "the extended form is not offered from the menu";
  // The dialog takes the menu's font, 15 points here, not the application font.
  EXPECT_EQ(pointSize, 15);
  EXPECT_EQ(G_CFOLDER_CUVANJE(), "/nova");
  EXPECT_TRUE(boxes.shown.isEmpty());

  // Empties the globals the loader filled, so later tests start from blank folders and a false
  // flag.
  clearShellPlugs();
  G_CFOLDER_SALJI_MEJLOM(QString());
  G_CFOLDER_CUVANJE(QString());
  G_LDORVATIK_APP(false);
}

}  // namespace
