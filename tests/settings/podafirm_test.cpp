// The company data dialog driven offscreen: what Ok and Cancel leave in
// aplik.ini, the test-mode key, and the register fill of its editors against
// a local page server.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/ini.h"
#include "common/shellhooks.h"
#include "settings/podafirm.h"
#include "settings/preuznbs.h"
#include "support/cursorwatch.h"
#include "support/peer.h"
#include "support/programfolder.h"
#include "support/scriptedpresenter.h"
#include "ui/kolona.h"
#include "ui/modal.h"

namespace korvan {
void plug_podafirm();
}

using namespace korvan;
using korvan::test::button;

namespace {

// Row r's editor is named EDIT_r_r_1. Row 10 holds a QCheckBox under that name, so this returns
// nullptr for it.
QLineEdit* edit(QWidget* d, int row) { return d->findChild<QLineEdit*>(QStringLiteral("EDIT_%1_%1_1").arg(row)); }

// Runs step on the modal dialog with this title once it is the active modal
// one (the company dialog stays open under the PIB dialog).
void whenTitled(const QString& title, std::function<void(QWidget*)> step) {
  // The timer has no parent and deletes itself with deleteLater, either on success or when it
  // gives up.
  auto* poll = new QTimer;
  poll->setInterval(10);
  // The counter is shared so every call of the lambda sees one count. 500 tries at 10 ms give the
  // dialog about five seconds to appear.
  auto tries = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [poll, tries, title, step] {
    QWidget* w = QApplication::activeModalWidget();
    // A modal dialog with another title still counts as not there yet. An example is the company
    // dialog before the PIB dialog opens over it.
    if (!w || w->windowTitle() != title) {
      if (++*tries > 500) {
        poll->stop();
        poll->deleteLater();
        ADD_FAILURE() << "no dialog " << title.toStdString();
      }
      return;
    }
    // Stopped before step, so the step runs exactly once even while it drives the dialog.
    poll->stop();
    poll->deleteLater();
    step(w);
  });
  poll->start();
}

// The tests compare the file against this byte for byte, so any line a dialog did not change must
// survive unchanged. That includes the comment line and both API keys.
const QByteArray kFull =
    "; firma\r\n[Firma]\r\nNAZIV=Stara firma\r\nMESTO=Niš\r\nPOST_BROJ=18000\r\nADRESA=Stara 1\r\nPIB=100000001\r\n"
    "MATBROJ=1\r\nVLASNIK=Pera\r\nEMAIL=a@b.rs\r\nZIRO=1-1-1\r\nOBVPDV=T\r\nAPI_KLJUC=prod\r\nAPI_KLJUC_DEMO=demo\r\n";

// Two accounts: the newer one opened in 2021.
const QByteArray kPage =
    "<a href=\"#5\" class=\"formaa\">\r\nNOVA &#262;ELIJA DOO\r\n>Adresa:\r\n\r\nNova 2\r\n>Mesto:\r\n\r\nBeograd\r\n"
    ">Ra&#269;un:\r\n\r\n\r\n160-1-11\r\n>Datum otvaranja:\r\n\r\n\r\nMon Jan 05 00:00:00 CET 2015\r\n"
    ">Ra&#269;un:\r\n\r\n\r\n265-2-22\r\n>Datum otvaranja:\r\n\r\n\r\nTue Avg 10 00:00:00 CET 2021\r\n";

// Each test gets a fresh program folder for aplik.ini and a ScriptedPresenter, whose shown list
// records the message boxes.
class Podafirm : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(app.isValid()); }
  QString ini() const { return app.filePath("aplik.ini"); }
  void writeIni(const QByteArray& text) { ASSERT_TRUE(app.write("aplik.ini", text)); }
  QByteArray readIni() const { return app.read("aplik.ini"); }
  // An empty TEST.!!! file in the program folder switches the dialog to the demo key.
  void testMode() { ASSERT_TRUE(app.write("TEST.!!!", {})); }
  test::TempProgramFolder app;
  ScriptedPresenter boxes;
};

// Cancel must leave the file exactly as it was: the lower-case section, the quoted value, the LF
// ends and the comment. The dialog still reads it: the quotes are dropped from the name, and a
// lower-case t leaves the box unchecked.
TEST_F(Podafirm, CancelLeavesTheFileByteForByte) {
  const QByteArray odd = "[firma]\nnaziv = \"Citirano\" \n;x\r\nOBVPDV=t\n";
  writeIni(odd);
  QStringList shown;
  test::whenActive([&](QWidget* d) {
    shown << d->windowTitle() << edit(d, 1)->text();
    shown << (d->findChild<QCheckBox*>("EDIT_10_10_1")->isChecked() ? "T" : "F");
    QStringList labels;
    for (QLabel* l : d->findChildren<QLabel*>()) labels << l->text();
    EXPECT_EQ(labels, QStringList({"Naziv", "Mesto", QString::fromUtf8("Poštanski broj"), "Adresa", "PIB",
                                   QString::fromUtf8("Matični broj"), "Odgovorno lice", "E-mail",
                                   QString::fromUtf8("Tekući račun"), "Obveznik PDV-a?",
                                   QString::fromUtf8("API ključ")}));
    EXPECT_FALSE(d->windowIcon().isNull());
    // Editors are sized from the font through NPOINTSIZE. The whole dialog must fit on a 1366 x
    // 768 screen.
    EXPECT_EQ(edit(d, 1)->minimumWidth(), int(40 * NPOINTSIZE(d)));
    EXPECT_LE(d->width(), 1366);
    EXPECT_LE(d->height(), 768);
    edit(d, 1)->setText("Promenjeno");
    button(d, "Cancel")->click();
  });
  PODAFIRM(QFont());
  EXPECT_EQ(shown, QStringList({"Podaci firme", "Citirano", "F"}));
  EXPECT_EQ(readIni(), odd);
  EXPECT_TRUE(boxes.shown.isEmpty());
}

// Ok writes a new [Firma] section in a fixed key order with CRLF ends. The PIB keeps its blanks
// because values are stored as entered, the checked box becomes T, and an empty key is still
// written.
TEST_F(Podafirm, OkWritesTheElevenKeysInOrderAsEntered) {
  test::whenActive([](QWidget* d) {
    const QStringList values = {"Firma doo", "Beograd", "11000", "Ulica 1", " 101234567 ", "07654321",
                                "Pera Perić", "firma@x.rs", "160-1-11"};
    for (int r = 1; r <= 9; ++r) edit(d, r)->setText(values[r - 1]);
    d->findChild<QCheckBox*>("EDIT_10_10_1")->setChecked(true);
    edit(d, 11)->setText(QString());
    // BUTTON_1 is the register lookup button.
    EXPECT_EQ(d->findChild<QPushButton*>("BUTTON_1")->text(), "Preuzmi od NBS");
    button(d, "Ok")->click();
  });
  PODAFIRM(QFont());
  EXPECT_EQ(readIni(), QByteArray("[Firma]\r\nNAZIV=Firma doo\r\nMESTO=Beograd\r\nPOST_BROJ=11000\r\nADRESA=Ulica 1\r\n"
                                  "PIB= 101234567 \r\nMATBROJ=07654321\r\nVLASNIK=Pera Perić\r\nEMAIL=firma@x.rs\r\n"
                                  "ZIRO=160-1-11\r\nOBVPDV=T\r\nAPI_KLJUC=\r\n"));
}

// A value is kept in the INI at 1,023 bytes at most: the editors stop there
// (a Serbian letter counts two and is never cut), so what the next start
// reads is what the dialog showed.
TEST_F(Podafirm, EditorsStopAtWhatTheIniKeeps) {
  // Each repeat is 10 characters and 15 UTF-8 bytes, because five letters take two bytes each. 68
  // repeats take 1,020 bytes and the next Š brings it to 1,022. Đ would then make 1,024, over
  // 1,023, so the editor stops there.
  const QString name = QString::fromUtf8("ŠĐČĆŽ doo ").repeated(200);  // 2,000 characters
  QString shownName, shownKey;
  test::whenActive([&](QWidget* d) {
    edit(d, 1)->setText(name);
    edit(d, 11)->setText(QString(2000, QChar('k')));
    shownName = edit(d, 1)->text();
    shownKey = edit(d, 11)->text();
    button(d, "Ok")->click();
  });
  PODAFIRM(QFont());
  EXPECT_EQ(shownName.toUtf8().size(), 1022) << "the next letter would take 1,024";
  EXPECT_TRUE(name.startsWith(shownName));
  // Plain ASCII is cut at exactly 1,023 characters, one byte each.
  EXPECT_EQ(shownKey, QString(1023, QChar('k')));
  // Read back through the INI reader, the stored values equal what the editors showed.
  EXPECT_EQ(GETPRIVATEPROFILESTRING("Firma", "NAZIV", QString(), ini()), shownName);
  EXPECT_EQ(GETPRIVATEPROFILESTRING("Firma", "API_KLJUC", QString(), ini()), shownKey);
}

// In test mode the key editor shows API_KLJUC_DEMO, and Ok replaces only that value and OBVPDV in
// place. API_KLJUC stays prod, and the order and the comment stay too.
TEST_F(Podafirm, TestModeShowsAndStoresTheDemoKeyOnly) {
  writeIni(kFull);
  testMode();
  QString shownKey;
  test::whenActive([&](QWidget* d) {
    shownKey = edit(d, 11)->text();
    d->findChild<QCheckBox*>("EDIT_10_10_1")->setChecked(false);
    edit(d, 11)->setText("novi demo");
    button(d, "Ok")->click();
  });
  PODAFIRM(QFont());
  EXPECT_EQ(shownKey, "demo");
  QByteArray expected = kFull;
  expected.replace("API_KLJUC_DEMO=demo", "API_KLJUC_DEMO=novi demo").replace("OBVPDV=T", "OBVPDV=F");
  EXPECT_EQ(readIni(), expected);
  // Back in normal mode the normal key shows.
  QFile::remove(app.filePath("TEST.!!!"));
  test::whenActive([&](QWidget* d) {
    shownKey = edit(d, 11)->text();
    button(d, "Cancel")->click();
  });
  PODAFIRM(QFont());
  EXPECT_EQ(shownKey, "prod");
}

// chmod 0444 makes the file read-only. Ok then raises exactly one error box, and the file keeps
// its bytes.
TEST_F(Podafirm, AReadOnlyFileIsReportedOnceAndNothingIsWritten) {
  writeIni(kFull);
  ASSERT_EQ(::chmod(QFile::encodeName(ini()).constData(), 0444), 0);
  test::whenActive([](QWidget* d) {
    edit(d, 1)->setText("Nova");
    button(d, "Ok")->click();
  });
  PODAFIRM(QFont());
  ASSERT_EQ(boxes.shown.size(), 1);
  EXPECT_TRUE(boxes.shown[0].text.startsWith(QString::fromUtf8("GREŠKA 13 KOD PISANJA FAJLA "))) << boxes.shown[0].text.toStdString();
  EXPECT_EQ(readIni(), kFull);
}

// The plug registers an opener under PODAFIRM that runs the dialog modally and returns nullptr. An
// empty MenuContext is enough for it.
TEST_F(Podafirm, TheMenuOpensTheDialog) {
  clearShellPlugs();
  plug_podafirm();
  const MenuOpener opener = menuOpener("PODAFIRM");
  ASSERT_TRUE(opener);
  QString title;
  test::whenActive([&](QWidget* d) {
    title = d->windowTitle();
    button(d, "Cancel")->click();
  });
  EXPECT_EQ(opener(MenuContext{}), nullptr);
  EXPECT_EQ(title, "Podaci firme");
  clearShellPlugs();
}

// A local page server stands in for the register, with short limits so failing cases end within
// seconds. TearDown restores 4, 30 and 30 because the limits outlive the test.
class PodafirmLookup : public Podafirm {
 protected:
  void SetUp() override {
    Podafirm::SetUp();
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    NBS_SET_LIMITS({.connectSeconds = 2, .totalSeconds = 3, .stallSeconds = 3});
    // Every lookup starts from kFull, so the editors start equal to before.
    writeIni(kFull);
  }
  void TearDown() override { NBS_SET_LIMITS({.connectSeconds = 4, .totalSeconds = 30, .stallSeconds = 30}); }
  // Opens the dialog, asks the register for pib (the PIB dialog shows start),
  // then reads the eleven editors and cancels.
  QStringList lookUp(const QString& pib, QString* start = nullptr, bool cancelPib = false) {
    QStringList after;
    test::whenActive([&](QWidget* d) {
      // Queued before the click, because the click opens the PIB dialog modally and returns only
      // after it closes.
      whenTitled("Podaci od NBS", [&](QWidget* ask) {
        QLineEdit* e = ask->findChild<QLineEdit*>("EDIT_1_1_1");
        if (start) *start = e->text();
        e->setText(pib);
        button(ask, cancelPib ? "Cancel" : "Ok")->click();
      });
      d->findChild<QPushButton*>("BUTTON_1")->click();
      // Checked after the lookup returns: filled editors are not on disk until Ok.
      EXPECT_EQ(readIni(), kFull) << "nothing written before Ok";
      for (int r = 1; r <= 11; ++r)
        after << (r == 10 ? (d->findChild<QCheckBox*>("EDIT_10_10_1")->isChecked() ? "T" : "F") : edit(d, r)->text());
      button(d, "Cancel")->click();
    });
    PODAFIRM(QFont());
    return after;
  }
  // The eleven editors as kFull fills them, in row order.
  const QStringList before = {"Stara firma", "Niš", "18000", "Stara 1", "100000001", "1", "Pera", "a@b.rs",
                              "1-1-1", "T", "prod"};
  test::Peer peer{test::registerPeerHosts()};
};

// The page is delayed 800 ms so the wait cursor can be seen while curl runs, and no override
// cursor is left afterwards. Of the two accounts, the one opened in 2021 is taken. The
// registration number, absent from the page, is emptied, while post code, owner, e-mail, the
// checkbox and the key stay.
TEST_F(PodafirmLookup, AFoundCompanyFillsSixEditorsWithTheNewestAccount) {
  test::PeerAnswer slow = test::PeerAnswer::html(kPage);
  slow.delayMs = 800;
  peer.scriptPath("GET", test::kRegisterPath, {slow});
  // While curl runs, timers fire under the wait cursor.
  const test::CursorAtFirstRequest cursor(peer);
  QString start;
  const QStringList after = lookUp("101234567", &start);
  EXPECT_EQ(cursor.shape(), int(Qt::WaitCursor));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // The PIB dialog opens with the PIB the company dialog already holds.
  EXPECT_EQ(start, "100000001");
  EXPECT_EQ(after, QStringList({QString::fromUtf8("NOVA ĆELIJA DOO"), "Beograd", "18000", "Nova 2", "101234567", "",
                                "Pera", "a@b.rs", "265-2-22", "T", "prod"}));
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
  ASSERT_EQ(peer.requests().size(), 1);
  // The PIB typed into the PIB dialog is sent as the pib query value.
  EXPECT_EQ(peer.requests()[0].queryValue("pib"), "101234567");
  EXPECT_EQ(readIni(), kFull);
}

// The page has a name and a registration number after eleven filler lines, but no place, address
// or account. Those three editors are emptied rather than kept.
TEST_F(PodafirmLookup, AFoundCompanyWithoutAccountsEmptiesTheAccount) {
  const QByteArray page =
      "<a href=\"#5\" class=\"formaa\">\r\nBEZ RACUNA DOO\r\n>Mati&#269;ni broj:\r\n" +
      QByteArray("x\r\n").repeated(11) + "07654321\r\n>Datum otvaranja:\r\n\r\n\r\nMon Jan 05 00:00:00 CET 2015\r\n";
  peer.scriptPath("GET", test::kRegisterPath, {test::PeerAnswer::html(page)});
  bool iconShown = false;
  test::whenActive([&](QWidget* d) {
    whenTitled("Podaci od NBS", [&](QWidget* ask) {
      iconShown = !ask->windowIcon().isNull();
      ask->findChild<QLineEdit*>("EDIT_1_1_1")->setText("101234567");
      button(ask, "Ok")->click();
    });
    d->findChild<QPushButton*>("BUTTON_1")->click();
    QStringList after;
    for (int r : {1, 2, 3, 4, 5, 6, 9}) after << edit(d, r)->text();
    EXPECT_EQ(after, QStringList({"BEZ RACUNA DOO", "", "18000", "", "101234567", "07654321", ""}))
        << "name, place, address, PIB, registration number and account overwritten, even when empty";
    button(d, "Ok")->click();
  });
  PODAFIRM(QFont());
  EXPECT_TRUE(iconShown);
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join('|').toStdString();
  // Ok then rewrites only the six changed keys, in place within kFull.
  QByteArray expected = kFull;
  expected.replace("NAZIV=Stara firma", "NAZIV=BEZ RACUNA DOO")
      .replace("MESTO=Niš", "MESTO=")
      .replace("ADRESA=Stara 1", "ADRESA=")
      .replace("PIB=100000001", "PIB=101234567")
      .replace("MATBROJ=1", "MATBROJ=07654321")
      .replace("ZIRO=1-1-1", "ZIRO=");
  EXPECT_EQ(readIni(), expected) << "written only on Ok";
}

// Every failing case leaves the eleven editors as they were. Not found, a server error and
// non-digits raise one box each; an empty PIB and a cancelled PIB dialog raise none.
TEST_F(PodafirmLookup, FailuresAndEmptyAnswersLeaveTheEditors) {
  struct Case {
    const char* name;
    QString pib;
    test::PeerAnswer answer;
    bool cancel;
    QStringList boxes;
  };
  const QList<Case> cases = {
      {"not in the register", "101234567", test::PeerAnswer::html("<html>nema</html>"), false,
       {NBS_ERR_NEMA()}},
      {"server error", "101234567", test::PeerAnswer::html("x", 500), false,
       {NBS_ERR_CURL() + QString::fromUtf8("\nServer je vratio grešku HTTP 500.")}},
      {"not digits", "10123x", test::PeerAnswer::html(kPage), false, {NBS_ERR_CIFRE()}},
      {"empty PIB", "", test::PeerAnswer::html(kPage), false, {}},
      {"PIB dialog cancelled", "101234567", test::PeerAnswer::html(kPage), true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // boxes lives in the fixture across cases, so it is cleared each round.
    boxes.shown.clear();
    peer.scriptPath("GET", test::kRegisterPath, {c.answer});
    EXPECT_EQ(lookUp(c.pib, nullptr, c.cancel), before);
    EXPECT_EQ(boxes.texts(), c.boxes);
  }
}

}  // namespace
