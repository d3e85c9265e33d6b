/*
 * Tests reading and changing the program's look. POSTAVI_KONFIG reads the per-user file,
 * _DEFAULT.ini and aplik.ini into the application palette, style and global accessors. KONFIG
 * opens a dialog that applies its rows, stores them and can ask for a restart, and IZABERI_PUT
 * picks a folder. The Look fixture gives each test its own program folder and a fixed USERDOMAIN,
 * and puts back the palette, style, remembered palette and accessors. The dialogs are modal, so
 * each test arms a polling watcher before the blocking call; the watcher's callback inspects the
 * dialog and closes it, and the test then checks what was applied and written.
 */
#include "settings/konfig.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "common/apppath.h"
#include "common/lookglobals.h"
#include "common/presenter.h"
#include "support/filedialogrows.h"
#include "support/scriptedpresenter.h"
#include "support/programfolder.h"
#include "ui/modal.h"

using namespace korvan;
using korvan::test::whenActive;

namespace {

// The exact Info box text expected whenever a change needs a restart.
const char* const kRestart = "Restartujte aplikaciju da bi izmene postale važeće!";

// A program folder of its own, a fixed user name, and the application's
// palette, style and look accessors put back afterwards.
class Look : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    previousDomain = qgetenv("USERDOMAIN");
    // FN_USERINI names the per-user file after USERDOMAIN, so this gives TESTDOM.ini in the
    // program folder.
    qputenv("USERDOMAIN", "TESTDOM");
    palette = QApplication::palette();
    styleName = QApplication::style()->name();
    // The remembered palette is forgotten at both ends so a palette captured in one test can never
    // be brought back in another.
    detail::forgetRestorePalette();
    resetAccessors();
  }
  void TearDown() override {
    QApplication::setPalette(palette);
    QApplication::setStyle(styleName);
    detail::forgetRestorePalette();
    resetAccessors();
    qputenv("USERDOMAIN", previousDomain);
  }
  // The values a fresh start expects: font 12, small font 8, empty texts and false flags; each
  // call with an argument stores it.
  static void resetAccessors() {
    G_NVEL_FONT(12);
    G_NVEL_FONTMALI(8);
    G_CUPDFOLDER(QString());
    G_COBRAZ_PUT(QString());
    G_LMATRICNI(false);
    G_LPOLA(false);
    G_CAPLIK_NAZIV(QString());
  }
  void write(const QString& name, const QByteArray& text) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  QByteArray read(const QString& name) const {
    QFile f(dir.filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The Button colour of the application palette, which tells which palette row or free colour was
  // applied.
  static QColor button() { return QApplication::palette().color(QPalette::Button); }

  test::TempProgramFolder dir;
  QByteArray previousDomain;
  QPalette palette;
  QString styleName;
  ScriptedPresenter boxes;
};

TEST_F(Look, TableAndNames) {
  // 18 rows, with row 0 having no name and no colour; the ini stores the row index plus one, so
  // Palette=4 means index 3 (red) and Palette=18 means index 17 (light grey).
  ASSERT_EQ(APALETA().size(), 18);
  EXPECT_TRUE(APALETA()[0].name.isEmpty());
  EXPECT_FALSE(APALETA()[0].colour);
  EXPECT_EQ(APALETA()[1].name, "bela");
  EXPECT_EQ(*APALETA()[3].colour, Qt::red);
  EXPECT_EQ(APALETA()[13].name, QString::fromUtf8("žuta"));
  EXPECT_EQ(*APALETA()[17].colour, Qt::lightGray);
  EXPECT_TRUE(ASTYLE().contains("fusion"));
  for (const QString& s : ASTYLE()) EXPECT_EQ(s, s.toLower());
  EXPECT_EQ(FN_USERINI(), GETAPPPATH() + "TESTDOM.ini");
}

// A call with an argument returns the previous value and stores the new one; a call without one
// returns the current value.
TEST_F(Look, AccessorsReturnTheOldValueAndStoreTheNew) {
  EXPECT_EQ(G_NVEL_FONT(14), 12);
  EXPECT_EQ(G_NVEL_FONT(), 14);
  EXPECT_EQ(G_NVEL_FONT(), 14);
  EXPECT_EQ(G_CUPDFOLDER("/u/"), "");
  EXPECT_EQ(G_CUPDFOLDER(QString()), "/u/");  // an empty text is stored too
  EXPECT_EQ(G_CUPDFOLDER(), "");
  EXPECT_FALSE(G_LPOLA(true));
  EXPECT_TRUE(G_LPOLA());
}

struct StartCase {
  const char* name;
  const char* userIni;     // nullptr: no per-user file
  const char* defaultIni;  // nullptr: no "_DEFAULT.ini"
  // An invalid colour means the palette must be left as it was.
  QColor button;           // invalid: the palette is left alone
  int font, smallFont;
  const char* updateFolder;
};

// The cases show how files are read. The per-user file, when present, is read alone, and section
// and key names match in any case. Values may carry leading blanks. Palette rows 2 to 18 win over
// CUSTOM_COLOR, while row 1 takes the free colour. Font 25 and small font 5 are accepted, but 40,
// 3, junk and empty values fall back to 12 and 8, and Palette 19 or -2 leaves the palette. A
// colour text such as #12 is ignored.
TEST_F(Look, StartUpReading) {
  const StartCase cases[] = {
      {"no files", nullptr, nullptr, QColor(), 12, 8, ""},
      {"_DEFAULT only", nullptr,
       "[Config]\r\nPalette=         4\r\nVEL_FONT=        14\r\nVEL_FONTMALI=9\r\nUPDFOLDER=/upd\r\n",
       QColor(Qt::red), 14, 9, "/upd"},
      {"both files: the per-user one alone is read", "[config]\r\ncustom_color=#123456\r\nVEL_FONT=10\r\n",
       "[Config]\r\nPalette=4\r\nVEL_FONT=20\r\nVEL_FONTMALI=9\r\n", QColor("#123456"), 10, 8, ""},
      {"a row wins over the free colour", "[Config]\nPalette=3\nCUSTOM_COLOR=#123456\n", nullptr,
       QColor(Qt::black), 12, 8, ""},
      {"row 1 with a free colour", "[Config]\nPalette=1\nCUSTOM_COLOR=#abcdef\n", nullptr,
       QColor("#abcdef"), 12, 8, ""},
      {"out of range", "[Config]\nPalette=19\nVEL_FONT=40\nVEL_FONTMALI=3\n", nullptr, QColor(), 12, 8, ""},
      {"negative and junk", "[Config]\nPalette=-2\nVEL_FONT=abc\nVEL_FONTMALI=\n", nullptr, QColor(), 12, 8, ""},
      {"bounds", "[Config]\nPalette=18\nVEL_FONT=25\nVEL_FONTMALI=5\n", nullptr, QColor(Qt::lightGray), 25, 5, ""},
      {"no colour", "[Config]\nPalette=0\nCUSTOM_COLOR=#12\n", nullptr, QColor(), 12, 8, ""},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files are removed each round so a case sees only the files it writes.
    QFile::remove(dir.filePath("TESTDOM.ini"));
    QFile::remove(dir.filePath("_DEFAULT.ini"));
    if (c.userIni) write("TESTDOM.ini", c.userIni);
    if (c.defaultIni) write("_DEFAULT.ini", c.defaultIni);
    // The palette is put back so an invalid expected colour compares with the fixture's saved
    // palette.
    QApplication::setPalette(palette);
    resetAccessors();
    G_NVEL_FONT(99);  // must be overwritten, default or not
    POSTAVI_KONFIG(qApp);
    EXPECT_EQ(button(), c.button.isValid() ? c.button : palette.color(QPalette::Button));
    EXPECT_EQ(G_NVEL_FONT(), c.font);
    EXPECT_EQ(G_NVEL_FONTMALI(), c.smallFont);
    EXPECT_EQ(G_CUPDFOLDER(), c.updateFolder);
  }
  EXPECT_TRUE(boxes.shown.isEmpty());
}

// The stored style is applied only when the third argument is true; an unknown name leaves the
// style in use, and an empty application name leaves the stored one.
TEST_F(Look, StartUpStyleOnlyWhenAskedAndKnown) {
  write("aplik.ini", "[Config]\r\nSTYLE=fusion\r\n");
  QApplication::setStyle("windows");
  POSTAVI_KONFIG(qApp);
  EXPECT_EQ(QApplication::style()->name(), "windows");
  POSTAVI_KONFIG(qApp, "Korvan", true);
  EXPECT_EQ(QApplication::style()->name(), "fusion");
  EXPECT_EQ(G_CAPLIK_NAZIV(), "Korvan");
  write("aplik.ini", "[Config]\r\nSTYLE=nepoznat\r\n");
  POSTAVI_KONFIG(qApp, QString(), true);
  EXPECT_EQ(QApplication::style()->name(), "fusion");
  EXPECT_EQ(G_CAPLIK_NAZIV(), "Korvan");  // an empty name changes nothing
}

// Runs act on the first modal widget that matches, once it is up.
void whenModal(std::function<bool(QWidget*)> match, std::function<void(QWidget*)> act) {
  // Polls every 10 ms for the active modal widget; on the first match it stops and schedules its
  // own deletion before acting. It must be armed before the call that opens the dialog, because
  // that call blocks and act runs inside the dialog's event loop.
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, match, act] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !match(w)) return;
    timer->stop();
    timer->deleteLater();
    act(w);
  });
  timer->start();
}

// The look dialog is recognised by its object name, KONFIG.
bool isLookDialog(QWidget* w) { return w->objectName() == "KONFIG"; }

// Opens the look dialog as the menu does and lets act work it.
void openFromMenu(std::function<void(QWidget*)> act) {
  // The watcher is armed before KONFIG because KONFIG returns only once the dialog closes; with
  // these arguments the dialog has no obrazPut or matricni rows but does have the style row.
  QMainWindow main;
  whenModal(isLookDialog, std::move(act));
  QFont font("DejaVu Sans");
  font.setPointSize(G_NVEL_FONT());
  KONFIG(qApp, font, &main, false, false, false, true);
}

template <typename T>
T* child(QWidget* w, const char* name) {
  // A missing child is recorded as a failure naming it, and the null is still returned to the
  // caller.
  T* c = w->findChild<T*>(name);
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// With no per-user file, the dialog shows _DEFAULT.ini: Palette=2 shows index 1. Choosing index 7
// writes Palette=8 and applies blue. Numbers are written right-aligned in ten characters, e.g.
// nine blanks and 8. The style goes to aplik.ini and _DEFAULT.ini is left unchanged.
TEST_F(Look, DialogFromTheMenuAppliesStoresAndAsksForARestart) {
  write("_DEFAULT.ini", "[Config]\r\nPalette=2\r\nVEL_FONT=13\r\n");
  write("aplik.ini", "[Config]\r\nSTYLE=windows\r\n");
  bool checked = false;
  openFromMenu([&](QWidget* dlg) {
    EXPECT_EQ(dlg->windowTitle(), "Konfigurisanje");
    EXPECT_EQ(child<QComboBox>(dlg, "paleta")->currentIndex(), 1);  // shows _DEFAULT.ini
    EXPECT_EQ(child<QSpinBox>(dlg, "velFont")->value(), 13);
    EXPECT_EQ(child<QComboBox>(dlg, "stil")->currentText(), "windows");
    EXPECT_EQ(dlg->findChild<QLineEdit*>("obrazPut"), nullptr);  // rows the menu leaves out
    EXPECT_EQ(dlg->findChild<QWidget*>("matricni"), nullptr);
    EXPECT_EQ(child<QSpinBox>(dlg, "velFontMali")->maximum(), 25);
    EXPECT_TRUE(child<QPushButton>(dlg, "ok")->isDefault());
    child<QComboBox>(dlg, "paleta")->setCurrentIndex(7);  // plava
    child<QSpinBox>(dlg, "velFont")->setValue(14);
    QComboBox* style = child<QComboBox>(dlg, "stil");
    style->setCurrentIndex(style->findData("fusion"));
    checked = true;
    child<QPushButton>(dlg, "ok")->click();
  });
  ASSERT_TRUE(checked);
  EXPECT_EQ(button(), QColor(Qt::blue));
  EXPECT_EQ(QApplication::style()->name(), "fusion");
  EXPECT_EQ(G_NVEL_FONT(), 14);
  EXPECT_EQ(G_NVEL_FONTMALI(), 8);
  const QByteArray user = read("TESTDOM.ini");
  EXPECT_TRUE(user.contains("Palette=         8\r\n")) << user.constData();
  EXPECT_TRUE(user.contains("VEL_FONT=        14\r\n"));
  EXPECT_TRUE(user.contains("VEL_FONTMALI=         8\r\n"));
  EXPECT_TRUE(user.contains("CUSTOM_COLOR="));
  EXPECT_FALSE(user.contains("UPDFOLDER"));
  EXPECT_TRUE(read("aplik.ini").contains("STYLE=fusion"));
  EXPECT_EQ(read("_DEFAULT.ini"), "[Config]\r\nPalette=2\r\nVEL_FONT=13\r\n");
  ASSERT_EQ(boxes.shown.size(), 1);
  EXPECT_EQ(boxes.shown[0].kind, BoxKind::Info);
  EXPECT_EQ(boxes.shown[0].text, QString::fromUtf8(kRestart));
  // From now on the per-user file is read, not "_DEFAULT.ini".
  resetAccessors();
  POSTAVI_KONFIG(qApp);
  EXPECT_EQ(G_NVEL_FONT(), 14);
}

TEST_F(Look, StyleAloneAsksForNoRestartAndCancelStoresNothing) {
  // Cancel writes no per-user file and leaves the palette as it was.
  openFromMenu([](QWidget* dlg) { child<QPushButton>(dlg, "cancel")->click(); });
  EXPECT_FALSE(QFile::exists(dir.filePath("TESTDOM.ini")));
  EXPECT_EQ(button(), palette.color(QPalette::Button));

  // Nothing stored, or a name not offered as such: the dialog starts on the
  // style in use, so Ok without a change keeps the look.
  ASSERT_GE(ASTYLE().size(), 2);
  // With at least two styles, the first differs from the last, so choosing index 0 later is a real
  // change.
  QApplication::setStyle(ASTYLE().last());
  for (const QByteArray& stored : {QByteArray(), QByteArray("STYLE=FUSION\r\n")}) {
    write("aplik.ini", "[Config]\r\n" + stored);
    openFromMenu([](QWidget* dlg) {
      EXPECT_EQ(child<QComboBox>(dlg, "stil")->currentText(), ASTYLE().last());
      child<QPushButton>(dlg, "ok")->click();
    });
    EXPECT_EQ(QApplication::style()->name(), ASTYLE().last());
  }
  // A changed style alone is applied and written to aplik.ini with no box, since it needs no
  // restart.
  openFromMenu([](QWidget* dlg) {
    child<QComboBox>(dlg, "stil")->setCurrentIndex(0);
    child<QPushButton>(dlg, "ok")->click();
  });
  EXPECT_TRUE(boxes.shown.isEmpty());
  EXPECT_EQ(QApplication::style()->name(), ASTYLE().first());
  EXPECT_TRUE(read("aplik.ini").contains("STYLE=" + ASTYLE().first().toUtf8() + "\r\n"));
}

TEST_F(Look, FreeColourChosenThenEmptied) {
  // Choosing a colour in the colour dialog moves the combo to row 0 and shows the colour's text in
  // the boja label; Ok stores it with Palette=1 and applies it.
  openFromMenu([](QWidget* dlg) {
    child<QComboBox>(dlg, "paleta")->setCurrentIndex(4);
    // The colour dialog's watcher is armed inside the look dialog's callback, before the click
    // that opens it.
    whenModal([](QWidget* w) { return qobject_cast<QColorDialog*>(w) != nullptr; },
              [](QWidget* w) {
                EXPECT_EQ(w->windowTitle(), "Izaberite boju");
                auto* cd = static_cast<QColorDialog*>(w);
                cd->setCurrentColor(QColor("#336699"));
                cd->accept();
              });
    child<QPushButton>(dlg, "izborBoje")->click();
    EXPECT_EQ(child<QComboBox>(dlg, "paleta")->currentIndex(), 0);
    EXPECT_EQ(child<QLabel>(dlg, "boja")->text(), "#336699");
    child<QPushButton>(dlg, "ok")->click();
  });
  EXPECT_EQ(button(), QColor("#336699"));
  EXPECT_TRUE(read("TESTDOM.ini").contains("CUSTOM_COLOR=#336699\r\n"));
  EXPECT_TRUE(read("TESTDOM.ini").contains("Palette=         1\r\n"));
  ASSERT_EQ(boxes.shown.size(), 1);  // a new colour wants a restart

  // Cancelling the colour dialog empties the free colour; row 1 then brings
  // back the palette captured at the first confirmation, with no restart.
  const QColor captured = restorePalette()->color(QPalette::Button);
  // The remembered palette is the one in use before the first confirmation, which here is the
  // fixture's saved palette.
  EXPECT_EQ(captured, palette.color(QPalette::Button));
  openFromMenu([](QWidget* dlg) {
    EXPECT_EQ(child<QLabel>(dlg, "boja")->text(), "#336699");
    whenModal([](QWidget* w) { return qobject_cast<QColorDialog*>(w) != nullptr; },
              [](QWidget* w) { static_cast<QColorDialog*>(w)->reject(); });
    child<QPushButton>(dlg, "izborBoje")->click();
    EXPECT_TRUE(child<QLabel>(dlg, "boja")->text().isEmpty());
    child<QPushButton>(dlg, "ok")->click();
  });
  // Rejecting the colour dialog empties the label; Ok then restores the captured palette, writes
  // an empty CUSTOM_COLOR, and adds no box to the one already shown.
  EXPECT_EQ(button(), captured);
  EXPECT_EQ(boxes.shown.size(), 1);
  EXPECT_TRUE(read("TESTDOM.ini").contains("CUSTOM_COLOR=\r\n"));
  // A green palette shows that the next start, with row 1 and no colour, applies nothing.
  QApplication::setPalette(QPalette(Qt::green));
  POSTAVI_KONFIG(qApp);  // no palette from the next start on
  EXPECT_EQ(button(), QColor(Qt::green));
}

TEST_F(Look, RowOneAfterAStartUpColourKeepsItAndAsksForARestart) {
  // Palette=4 gives red at start-up; choosing row 0 afterwards keeps red in place and shows the
  // restart box.
  write("TESTDOM.ini", "[Config]\r\nPalette=4\r\n");
  POSTAVI_KONFIG(qApp);
  ASSERT_EQ(button(), QColor(Qt::red));
  openFromMenu([](QWidget* dlg) {
    EXPECT_EQ(child<QComboBox>(dlg, "paleta")->currentIndex(), 3);
    child<QComboBox>(dlg, "paleta")->setCurrentIndex(0);
    child<QPushButton>(dlg, "ok")->click();
  });
  EXPECT_EQ(button(), QColor(Qt::red));
  ASSERT_EQ(boxes.shown.size(), 1);
  EXPECT_EQ(boxes.shown[0].text, QString::fromUtf8(kRestart));
}

// KONFIG with its default arguments shows the optional rows and no style row. Only "T" reads as
// true, and the out-of-range VEL_FONT=30 shows and is stored as 12. Ok stores the changed update
// folder and POLA, writes no aplik.ini, and shows no box.
TEST_F(Look, OptionalRowsAreReadShownAndStored) {
  write("TESTDOM.ini",
        "[Config]\r\nOBRAZ_PUT=/obr\r\nUPDFOLDER=/upd\r\nMATRICNI=T\r\nPOLA=t\r\nVEL_FONT=30\r\n");
  QMainWindow main;
  whenModal(isLookDialog, [](QWidget* dlg) {
    EXPECT_EQ(child<QLineEdit>(dlg, "obrazPut")->text(), "/obr");
    EXPECT_EQ(child<QLineEdit>(dlg, "updFolder")->text(), "/upd");
    EXPECT_TRUE(child<QAbstractButton>(dlg, "matricni")->isChecked());
    EXPECT_FALSE(child<QAbstractButton>(dlg, "pola")->isChecked());  // only "T" is true
    EXPECT_EQ(child<QSpinBox>(dlg, "velFont")->value(), 12);          // out of range: default
    EXPECT_EQ(dlg->findChild<QComboBox*>("stil"), nullptr);
    child<QLineEdit>(dlg, "updFolder")->setText("/novi");
    child<QAbstractButton>(dlg, "pola")->setChecked(true);
    child<QPushButton>(dlg, "ok")->click();
  });
  KONFIG(qApp, QFont(), &main);
  EXPECT_EQ(G_CUPDFOLDER(), "/novi");
  EXPECT_EQ(G_COBRAZ_PUT(), "/obr");
  EXPECT_TRUE(G_LPOLA());
  const QByteArray user = read("TESTDOM.ini");
  EXPECT_TRUE(user.contains("UPDFOLDER=/novi\r\n"));
  EXPECT_TRUE(user.contains("POLA=T\r\n"));
  EXPECT_TRUE(user.contains("MATRICNI=T\r\n"));
  EXPECT_TRUE(user.contains("VEL_FONT=        12\r\n"));
  EXPECT_TRUE(boxes.shown.isEmpty());
  EXPECT_FALSE(QFile::exists(dir.filePath("aplik.ini")));
}

}  // namespace

// The folder picker of the look dialog lists its folders as the file dialogs
// do: their dates as dd.mm.yyyy hh:mm whatever the locale, nothing Cyrillic
// (the default locale is Serbian, which the system's texts take as Cyrillic).
TEST_F(Look, FolderPickerShowsDatesAndTypesInTheProgramsWords) {
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("izlaz/dole")));
  // The default locale is process-wide, so it is saved here and put back before the second part.
  const QLocale before;
  // Any letter in the Unicode Cyrillic block counts as a failure.
  const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
  const QRegularExpression date(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$"));
  for (const QLocale& locale : {QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia),
                                QLocale(QLocale::Serbian, QLocale::CyrillicScript, QLocale::Serbia),
                                QLocale(QLocale::English, QLocale::UnitedStates)}) {
    SCOPED_TRACE(locale.name().toStdString());
    QLocale::setDefault(locale);
    QStringList row, everyText;
    // The callback reads the row for "dole", collecting every text the dialog shows plus the
    // sidebar's entries, then cancels.
    whenActive([&](QWidget* w) {
      auto* d = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(d, nullptr);
      row = test::fileDialogRow(d, QStringLiteral("dole"), &everyText);
      if (auto* side = d->findChild<QListView*>(QStringLiteral("sidebar")))
        for (int r = 0; r < side->model()->rowCount(); ++r) everyText << side->model()->index(r, 0).data().toString();
      d->reject();
    });
    QLineEdit edit(dir.filePath(QStringLiteral("izlaz")));
    IZABERI_PUT(&edit);
    // Four columns mean the folder was found, and the fourth column is its date.
    ASSERT_EQ(row.size(), 4) << "the folder was listed";
    EXPECT_TRUE(date.match(row[3]).hasMatch()) << row[3].toStdString();
    for (const QString& t : everyText) EXPECT_FALSE(cyrillic.match(t).hasMatch()) << t.toStdString();
    EXPECT_EQ(edit.text(), dir.filePath(QStringLiteral("izlaz"))) << "a cancel keeps the folder";
  }
  QLocale::setDefault(before);
  // A folder chosen through the program's list is the one written.
  whenActive([&](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(d, nullptr);
    d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(dir.filePath(QStringLiteral("izlaz/dole")));
    static_cast<QDialog*>(d)->accept();
  });
  QLineEdit edit(dir.filePath(QStringLiteral("izlaz")));
  IZABERI_PUT(&edit);
  EXPECT_EQ(edit.text(), dir.filePath(QStringLiteral("izlaz/dole")));
}
