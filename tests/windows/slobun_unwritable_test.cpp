// The free-entry window over buyer and article tables the user may not
// write (a read-only share, tables of another user, no tables in a read-only
// folder): the engine's refusal is told once, naming the table and the
// reason, the window keeps everything typed, and the invoice is still built,
// printed and sent; the pickers tell it and change nothing.
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include "einvoice/salji_fixture.h"
#include "slobun_fixture.h"
#include "slobun_unwritable.h"
#include "support/qstringprint.h"
#include "support/recordingshell.h"

using namespace korvan;
using namespace korvan::test;

namespace {

const SlobunKupac kStoredBuyer{.naziv = "Stari kupac", .pib = "101112131", .mesto = "Beograd"};
const SlobunArtikal kStoredArticle{.sifra = "A1", .naziv = "Olovka", .jmere = "kom", .stopa = 20, .cenb = 50};

class SlobunUnwritable : public SlobunTest {
 protected:
  void SetUp() override {
    SlobunTest::SetUp();
    // Every picker that comes up: its title remembered, its first row taken.
    auto* poll = new QTimer(mw);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [this] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!d || !d->windowTitle().startsWith("Izbor") || d->property("picked").toBool()) return;
      d->setProperty("picked", true);
      pickers << d->windowTitle();
      for (QTableWidget* t : d->findChildren<QTableWidget*>())
        if (t->rowCount() > 0) t->setCurrentCell(0, 0);
      button(d, "Ok")->click();
    });
    poll->start();
  }
  void TearDown() override {
    UnwritableStore::writable();
    SlobunTest::TearDown();
  }
  QStringList pickers;

  // A new buyer and a line with the stored article's code at another price.
  MySLOBUN* typed() {
    MySLOBUN* w = open(false);
    w->oleGODINA->setText("2022");
    w->oleBRDOK->setText("15");
    w->oleKOMIT_PIB->setText("202122232");
    w->oleKOMIT_NAZIV->setText(u8u("Novi kupac Šabac"));
    w->oleKOMIT_MESTO->setText(u8u("Šabac"));
    w->oleUGOVOR->setText("UG-7");
    type(w, 1, "ART_SIFRA", "A1");
    type(w, 1, "ART_NAZIV", "Olovka");
    type(w, 1, "KOLICINA", "2");
    type(w, 1, "CENB", "100");
    type(w, 2, "ART_NAZIV", "Usluga");
    type(w, 2, "VREDP", "120");
    return w;
  }
  // Everything the window shows that a save or a pick might change.
  static QStringList state(MySLOBUN* w) {
    QStringList s;
    for (QLineEdit* e : {w->oleGODINA.data(), w->oleBRDOK.data(), w->oleKOMIT_PIB.data(), w->oleKOMIT_NAZIV.data(),
                         w->oleKOMIT_MESTO.data(), w->oleKOMIT_POST_BROJ.data(), w->oleKOMIT_ADRESA.data(),
                         w->oleKOMIT_MATBROJ.data(), w->oleKOMIT_JBKJS.data(), w->oleKOMIT_EMAIL.data(),
                         w->oleUGOVOR.data()})
      s << e->text();
    for (int r = 1; r <= w->oTABELA->rowCount(); ++r) {
      QStringList cells;
      for (const char* f : {"ART_SIFRA", "ART_NAZIV", "ART_BARKOD", "ART_JMERE", "KOLICINA", "CENB", "VREDB",
                            "RABATP", "STOPA", "OSN", "VREDP"})
        cells << cell(w, r, f);
      s << cells.join('|');
    }
    return s << total(w);
  }
  // What the message says when neither table takes the save.
  static QString notRemembered(const Unwritable& way) {
    return (way.told(UnwritableStore::file("KOMIT"), "KOMITENATA") + QStringList{u8u("Kupac nije zapamćen.")} +
            way.told(UnwritableStore::file("ART"), "ARTIKALA") + QStringList{u8u("Artikli nisu zapamćeni.")})
        .join("\r\n");
  }
};

// "Napravi i pošalji XML fajl", "Napravi XML fajl" and "Napravi PDF fajl"
// each save the buyer and the articles first.
TEST_F(SlobunUnwritable, SavingIsToldOnceAndTheInvoiceIsStillMadeAndSent) {
  writeFile(ini, sellerIni("T") + "API_KLJUC=kljuc\r\n");
  QStringList sent;
  SendRecorder sender{[&sent](QWidget*, const MyERACUN& r, const EfmAccount&, const SendSuccessAction&, bool) {
    sent << r.cKOMIT_PIB + " " + r.cFN_XML_FULL;
    return true;
  }};
  RecordingShell shell;
  struct Action {
    const char* name;
    QPointer<QPushButton> MySLOBUN::*button;
    bool sends;
    const char* made;  // the file in TMP the action makes
    bool opens;        // and opens
  };
  const QList<Action> actions = {
      {"send", &MySLOBUN::obSALJI_XML, true, "2022 15.xml", false},
      {"build", &MySLOBUN::obPRAVI_XML, false, "2022 15.xml", false},
      {"print", &MySLOBUN::obPRAVI_PDF, false, "2022 15.pdf", true},
  };
  for (const Unwritable& way : unwritableWays()) {
    for (const Action& a : actions) {
      SCOPED_TRACE(std::string(way.name) + ", " + a.name);
      UnwritableStore::prepare(way, kStoredBuyer, kStoredArticle);
      const QStringList storedBefore = way.tables ? UnwritableStore::stored() : QStringList();
      QPointer<MySLOBUN> w = typed();
      const QStringList shown = state(w);
      QFile::remove(tmp("2022 15.xml"));
      QFile::remove(tmp("2022 15.pdf"));
      UnwritableStore::refuse(way, dir.path());
      boxes.shown.clear();
      sent.clear();
      shell.calls.clear();
      {
        const OrdinaryUserFiles asUser;
        EXPECT_NO_THROW((w->*a.button)->click());
      }
      UnwritableStore::writable();

      ASSERT_FALSE(w.isNull());
      QStringList warnings;
      for (const Box& b : boxes.shown)
        if (b.kind == BoxKind::Warning) warnings << b.text;
      ASSERT_EQ(warnings.size(), 1) << boxes.texts().join("|").toStdString();
      EXPECT_EQ(warnings[0], notRemembered(way)) << warnings[0].toStdString();
      EXPECT_EQ(state(w), shown) << "the window keeps what was typed";
      EXPECT_TRUE(QFileInfo::exists(tmp(a.made)));
      EXPECT_EQ(sent, a.sends ? QStringList{"202122232 " + tmp("2022 15.xml")} : QStringList());
      EXPECT_EQ(shell.calls.size(), a.opens ? 1 : 0);
      EXPECT_EQ(QFileInfo::exists(UnwritableStore::file("KOMIT")), way.tables);
      EXPECT_EQ(UnwritableStore::stored(), storedBefore) << "nothing was saved";

      // Writable again: the same action remembers them, and tells nothing.
      boxes.shown.clear();
      EXPECT_NO_THROW((w->*a.button)->click());
      EXPECT_EQ(boxes.count(BoxKind::Warning), 0) << boxes.texts().join("|").toStdString();
      QStringList saved = {"buyer 202122232|" + u8u("Novi kupac Šabac"), "article A1|Olovka|100",
                           "article |Usluga|0"};
      if (way.tables) saved.prepend("buyer 101112131|Stari kupac");
      EXPECT_EQ(UnwritableStore::stored(), saved);
      w->ZAVRSI(false);
    }
  }
}

// The pickers: a table that cannot be opened is told and nothing changes; one
// that can be read is offered as always.
TEST_F(SlobunUnwritable, APickerOnATableThatCannotBeOpenedTellsItAndChangesNothing) {
  for (const Unwritable& way : unwritableWays()) {
    SCOPED_TRACE(way.name);
    UnwritableStore::prepare(way, kStoredBuyer, kStoredArticle);
    QPointer<MySLOBUN> w = typed();
    w->oTABELA->setCurrentCell(2, 0);
    const QStringList shown = state(w);
    UnwritableStore::refuse(way, dir.path());
    boxes.shown.clear();
    pickers.clear();
    {
      const OrdinaryUserFiles asUser;
      EXPECT_NO_THROW(w->obIZBOR_KOMIT->click());
      EXPECT_NO_THROW(w->obIZBOR_ART->click());
    }
    UnwritableStore::writable();

    ASSERT_FALSE(w.isNull());
    if (way.readable) {
      EXPECT_EQ(boxes.count(BoxKind::Warning), 0) << boxes.texts().join("|").toStdString();
      EXPECT_EQ(pickers, (QStringList{"Izbor kupca", "Izbor artikla"}));
      EXPECT_EQ(w->oleKOMIT_NAZIV->text(), "Stari kupac");
      EXPECT_EQ(cell(w, 3, "ART_SIFRA"), "A1");
      EXPECT_EQ(cell(w, 3, "CENB"), "50,0000");
    } else {
      const QStringList warnings = boxes.texts();
      EXPECT_EQ(warnings, (QStringList{way.told(UnwritableStore::file("KOMIT"), "KOMITENATA").join("\r\n"),
                                       way.told(UnwritableStore::file("ART"), "ARTIKALA").join("\r\n")}))
          << warnings.join("|").toStdString();
      EXPECT_TRUE(pickers.isEmpty());
      EXPECT_EQ(state(w), shown);
    }
    EXPECT_FALSE(dbf::isUsed("KOMIT"));
    EXPECT_FALSE(dbf::isUsed("ART"));
    w->ZAVRSI(false);
  }
}

}  // namespace
