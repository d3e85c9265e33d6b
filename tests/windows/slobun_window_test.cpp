// The free invoice entry window offscreen in both modes: its buttons and
// fields, the INI keys it reads and writes, the VAT preselection, and the
// line grid as the user types into it.
#include <QGridLayout>
#include <QMessageBox>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>

#include "slobun_fixture.h"
#include "einvoice/ui/taxpick.h"
#include "support/keys.h"
#include "ui/libqt.h"
#include "ui/modal.h"
#include "ui/textlimit.h"

using namespace korvan;
using namespace korvan::test;

namespace {

TEST_F(SlobunTest, ButtonsOfEachMode) {
  struct Case {
    bool yt;
    QStringList upper;
    QString buyerButton;
    QString last;
  };
  const Case cases[] = {
      {false,
       {"Skenirano iz Qumir", "Podaci iz eFiskalnog", "Napravi PDF fajl", "Prilozi", "Napravi XML fajl",
        QString::fromUtf8("Napravi i pošalji XML fajl"), "Izlaz (Esc)"},
       "Podaci kupca od NBS", "SLOBUN"},
      {true,
       {"Stavke iz XLS fajla", "Prilozi", "Napravi XML fajl", QString::fromUtf8("Napravi i pošalji XML fajl"),
        "Izlaz (Esc)"},
       "Kupac iz ClipBoard-a", "SLOBUN_YT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yt ? "workbook" : "free");
    MySLOBUN* w = open(c.yt);
    EXPECT_EQ(buttons(w->layTASTERI), c.upper);
    EXPECT_EQ(iniValue("Config", "POSLEDNJI_KOJI"), c.last);
    auto at = [w](int row, int col) {
      QLayoutItem* it = w->layG2->itemAtPosition(row, col);
      return it ? it->widget() : nullptr;
    };
    EXPECT_EQ(qobject_cast<QPushButton*>(at(1, 2))->text(), "Izbor kupca");
    EXPECT_EQ(qobject_cast<QPushButton*>(at(1, 3))->text(), c.buyerButton);
    EXPECT_EQ(qobject_cast<QPushButton*>(at(13, 2))->text(), "Izbor artikla");
    EXPECT_EQ(qobject_cast<QLabel*>(at(2, 0))->text(), "Godina");
    EXPECT_EQ(at(2, 1), w->oleGODINA.data());
    EXPECT_EQ(qobject_cast<QLabel*>(at(13, 0))->text(), "Napomena");
    EXPECT_EQ(at(3, 3), w->oleKOMIT_NAZIV.data());
    EXPECT_EQ(at(3, 4), w->oleKOMIT_NAZIV.data()) << "the name spans two columns";
    EXPECT_EQ(at(10, 3), w->ocmboTAX_CAT.data());
    EXPECT_EQ(at(11, 3), w->obTAX_EXEM.data());
    EXPECT_EQ(w->oTABELA->columnCount(), 11);
    EXPECT_EQ(w->oTABELA->rowCount(), 20);
    EXPECT_TRUE(w->oTABELA->verticalHeader()->isHidden());
    EXPECT_EQ(w->oleGODINA->text(), "2022");
    for (QDateEdit* d : {w->odteDATDOK.data(), w->odteDATPROM.data(), w->odteVALUTA.data()}) {
      EXPECT_EQ(d->date(), QDate(2022, 12, 14));
      EXPECT_EQ(d->displayFormat(), "dd.MM.yyyy");
    }
    w->ZAVRSI(false);
  }
}

TEST_F(SlobunTest, FieldsComeFromTheIniAndGoBackWhenEditingFinishes) {
  writeFile(ini, sellerIni("T") + "[SLOBUN]\r\nBRDOK=15\r\nMESTO_IZD=Novi Sad\r\nOPERATER=Ana\r\n"
                                  "NAPOMENA=Hvala\r\nKOMIT_PIB=101112131\r\nKOMIT_NAZIV=Kupac\r\n"
                                  "KOMIT_EMAIL=k@kupac.rs\r\n");
  MySLOBUN* w = open(false);
  EXPECT_EQ(w->oleBRDOK->text(), "15");
  EXPECT_EQ(w->oleMESTO_IZD->text(), "Novi Sad");
  EXPECT_EQ(w->oleOPERATER->text(), "Ana");
  EXPECT_EQ(w->oleNAPOMENA->text(), "Hvala");
  EXPECT_EQ(w->oleKOMIT_PIB->text(), "101112131");
  EXPECT_EQ(w->oleKOMIT_NAZIV->text(), "Kupac");
  EXPECT_EQ(w->oleKOMIT_EMAIL->text(), "k@kupac.rs");
  EXPECT_EQ(w->oleMESTO_PROM->text(), "");

  const QList<std::pair<QLineEdit*, const char*>> saved = {
      {w->oleBRDOK, "BRDOK"},           {w->oleMESTO_PROM, "MESTO_PROM"},     {w->oleKOMIT_ADRESA, "KOMIT_ADRESA"},
      {w->oleKOMIT_JBKJS, "KOMIT_JBKJS"}, {w->oleKOMIT_POST_BROJ, "KOMIT_POST_BROJ"}};
  for (const auto& [edit, key] : saved) {
    finish(edit, QString::fromUtf8("Šid 7"));
    EXPECT_EQ(iniValue("SLOBUN", key), QString::fromUtf8("Šid 7")) << key;
  }
  // An emptied field is written empty; the year and the references never.
  finish(w->oleKOMIT_NAZIV, "");
  EXPECT_TRUE(readFile(ini).contains("\r\nKOMIT_NAZIV=\r\n")) << readFile(ini).toStdString();
  for (QLineEdit* e : {w->oleGODINA.data(), w->oleNARUDZBENICA.data(), w->oleOTPREMNICA.data(), w->oleUGOVOR.data()})
    finish(e, "X1");
  for (const char* key : {"GODINA", "NARUDZBENICA", "OTPREMNICA", "UGOVOR"})
    EXPECT_EQ(iniValue("SLOBUN", key), "<absent>") << key;
}

TEST_F(SlobunTest, VatPreselectionFollowsTheCompany) {
  struct Case {
    const char* obvpdv;
    QString category, exemption, rate;
  };
  const Case cases[] = {{"T", "S", "", "20,00"}, {"F", "SS", "PDV-RS-33", ""}, {nullptr, "SS", "PDV-RS-33", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.obvpdv ? c.obvpdv : "absent");
    writeFile(ini, sellerIni(c.obvpdv));
    MySLOBUN* w = open(false);
    EXPECT_EQ(w->ocmboTAX_CAT->currentData().toString(), c.category);
    EXPECT_EQ(w->obTAX_EXEM->text(), c.exemption);
    for (int r = 1; r <= 20; ++r) ASSERT_EQ(cell(w, r, "STOPA"), c.rate) << r;
    EXPECT_EQ(total(w), "Ukupno: " + QString(14, ' ') + "0,00");
    // A later change of the category is handled; the initial one was not.
    w->ocmboTAX_CAT->setCurrentIndex(w->ocmboTAX_CAT->findData(c.category == "S" ? "E" : "S"));
    EXPECT_EQ(w->obTAX_EXEM->text(), c.category == "S" ? TAX_EXEM_PROMPT() : QString());
    w->ZAVRSI(false);
  }
}

TEST_F(SlobunTest, TypedCellsRecomputeTheirRowAndTheTotal) {
  MySLOBUN* w = open(false);
  type(w, 1, "KOLICINA", "2");
  type(w, 1, "CENB", "100");
  type(w, 1, "RABATP", "10");
  type(w, 1, "STOPA", "20");
  EXPECT_EQ(cell(w, 1, "KOLICINA"), "2,000");
  EXPECT_EQ(cell(w, 1, "VREDB"), "200,00");
  EXPECT_EQ(cell(w, 1, "OSN"), "180,00");
  EXPECT_EQ(cell(w, 1, "VREDP"), "216,00");
  EXPECT_EQ(total(w), "Ukupno: " + QString(12, ' ') + "216,00");

  type(w, 3, "CENB", "1.234,5");
  EXPECT_EQ(cell(w, 3, "CENB"), "1234,5000");
  type(w, 3, "VREDP", "120");
  EXPECT_EQ(cell(w, 3, "OSN"), "100,00");
  EXPECT_EQ(cell(w, 3, "CENB"), "") << "quantity 0: the price is 0";
  EXPECT_EQ(total(w), "Ukupno: " + QString(12, ' ') + "336,00");

  // A text column recomputes nothing.
  type(w, 1, "ART_NAZIV", "123");
  EXPECT_EQ(cell(w, 1, "ART_NAZIV"), "123");
  EXPECT_EQ(cell(w, 1, "VREDP"), "216,00");

  // Every cell keeps its row number and stays editable.
  const QTableWidgetItem* it = w->oTABELA->item(2, KOLONA_PO_POLJU(w->aKOLONE, "OSN"));
  EXPECT_EQ(it->whatsThis(), "3");
  EXPECT_TRUE(it->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(it->textAlignment() & Qt::AlignRight);
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join("|").toStdString();
}

TEST_F(SlobunTest, AnEditThatDoesNotFitIsUndone) {
  MySLOBUN* w = open(false);
  type(w, 2, "KOLICINA", "99999999");
  type(w, 2, "CENB", "5");
  EXPECT_EQ(cell(w, 2, "VREDP"), "599999994,00");
  type(w, 2, "CENB", "9999999");
  EXPECT_EQ(boxes.texts(),
            QStringList{QString::fromUtf8("U 2. redu tabele, u koloni \"Vrednost bez PDV-a\", broj ne staje u prikaz (******)!")});
  EXPECT_EQ(cell(w, 2, "CENB"), "5,0000") << "the typed price is undone";
  EXPECT_EQ(cell(w, 2, "VREDP"), "599999994,00");
  EXPECT_EQ(total(w), "Ukupno: " + QString(4, ' ') + "599.999.994,00");
  EXPECT_TRUE(w->NE_STAJE().isEmpty());
}

// Typed work that was not made into an XML is not lost to Esc or to the
// close button: the window asks, and No (or Esc on the question) keeps it.
// An untouched window, or one whose work was made into an XML, closes at once.
TEST_F(SlobunTest, ClosingTypedWorkAsksFirst) {
  mw->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(mw));
  struct Case {
    const char* what;
    std::function<void(MySLOBUN*)> work;
    bool asks;
  };
  const QList<Case> cases = {
      {"untouched", [](MySLOBUN*) {}, false},
      {"a typed line", [](MySLOBUN* w) { type(w, 3, "ART_NAZIV", "Olovka"); }, true},
      {"a typed header field",
       [](MySLOBUN* w) {
         w->oleNARUDZBENICA->setFocus();
         QTest::keyClicks(w->oleNARUDZBENICA, "N-1");
       },
       true},
      {"a line typed and cleared again",
       [](MySLOBUN* w) {
         type(w, 2, "KOLICINA", "5");
         type(w, 2, "KOLICINA", "0");
       },
       false},
      {"made into an XML",
       [](MySLOBUN* w) {
         w->oleBRDOK->setText("15");
         w->oleKOMIT_PIB->setText("101112131");
         w->oleKOMIT_NAZIV->setText("Kupac");
         type(w, 1, "ART_NAZIV", "Usluga");
         type(w, 1, "KOLICINA", "2");
         type(w, 1, "CENB", "100");
         ASSERT_NE(w->NAPRAVI_XML(true), nullptr);
       },
       false},
  };
  const QString question =
      QString::fromUtf8("Od unetih podataka nije napravljen XML fajl!\nDa li sigurno želite zatvaranje prozora?");
  for (const Case& c : cases) {
    for (const bool byEsc : {true, false}) {
      SCOPED_TRACE(QString("%1, %2").arg(c.what, byEsc ? "Esc" : "close button").toStdString());
      QPointer<MySLOBUN> w = open(true);
      c.work(w);
      boxes.shown.clear();
      auto close = [&] {
        if (byEsc) {
          w->oTABELA->setFocus();
          ASSERT_TRUE(waitForFocus(w->oTABELA));
          QTest::keyClick(w->oTABELA, Qt::Key_Escape);
          waitForAnimatedClicks();
        } else {
          w->oWND->close();
        }
        for (int i = 0; i < 3; ++i) {
          QCoreApplication::processEvents();
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
      };
      boxes.answers = {0};  // No, or Esc on the question
      close();
      if (!c.asks) {
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join("|").toStdString();
        EXPECT_FALSE(w);
        continue;
      }
      ASSERT_EQ(boxes.shown.size(), 1);
      EXPECT_EQ(boxes.shown[0].kind, BoxKind::YesNo);
      EXPECT_EQ(boxes.shown[0].text, question);
      ASSERT_TRUE(w) << "kept";
      EXPECT_TRUE(w->oWND->isVisible());
      EXPECT_FALSE(w->lZATVOREN);
      boxes.answers = {1};
      close();
      EXPECT_EQ(boxes.shown.size(), 2);
      EXPECT_FALSE(w) << "Yes closes";
    }
  }
}

// The real close question, answered by keys: its default is "No", so Enter
// (a stray one, or Esc then Enter) keeps the typed invoice, as Esc does;
// only "Yes" itself closes the window.
TEST_F(SlobunTest, EnterOnTheCloseQuestionKeepsTheTypedInvoice) {
  installUiDialogs();
  Presenter* scripted = setPresenter(nullptr);
  QPointer<MySLOBUN> w = open(false);
  type(w, 1, "ART_NAZIV", "Usluga");
  type(w, 1, "KOLICINA", "2");
  struct Answer {
    const char* what;
    QList<Qt::Key> keys;
  };
  const Answer answers[] = {{"Enter", {Qt::Key_Return}}, {"Esc", {Qt::Key_Escape}}, {"Esc, then Enter", {Qt::Key_Escape, Qt::Key_Return}}};
  for (const Answer& a : answers) {
    SCOPED_TRACE(a.what);
    bool defaultIsNo = false;
    whenActive([&](QWidget* box) {
      auto* mb = qobject_cast<QMessageBox*>(box);
      ASSERT_NE(mb, nullptr);
      defaultIsNo = mb->defaultButton() == mb->button(QMessageBox::No);
      for (const Qt::Key key : a.keys) {
        if (!mb->isVisible()) break;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : mb, key);
      }
    });
    w->oWND->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(defaultIsNo);
    ASSERT_TRUE(w) << "kept";
    EXPECT_TRUE(w->oWND->isVisible());
    EXPECT_EQ(cell(w, 1, "ART_NAZIV"), "Usluga");
    EXPECT_EQ(cell(w, 1, "KOLICINA"), "2,000");
  }
  whenActive([](QWidget* box) {
    auto* mb = qobject_cast<QMessageBox*>(box);
    ASSERT_NE(mb, nullptr);
    QTest::mouseClick(mb->button(QMessageBox::Yes), Qt::LeftButton);
  });
  w->oWND->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(w) << "Yes closes";
  setPresenter(scripted);
}

// An editor whose text goes to the INI or a table stops at what is kept, in
// bytes of UTF-8: a typed Serbian letter that no longer fits is refused, a
// long paste (told) and a long text put in by the program are cut, never
// inside a letter; the INI then reads back what the field showed.
TEST_F(SlobunTest, FieldsStopAtWhatIsKept) {
  MySLOBUN* w = open(false);
  // The buyer's name: 80 bytes in the buyer table.
  w->oleKOMIT_NAZIV->setFocus();
  typeText(w->oleKOMIT_NAZIV, QString(79, QChar('a')));
  typeText(w->oleKOMIT_NAZIV, QString::fromUtf8("š"));
  EXPECT_EQ(w->oleKOMIT_NAZIV->text(), QString(79, QChar('a'))) << "two bytes do not fit in one";
  typeText(w->oleKOMIT_NAZIV, "bc");
  EXPECT_EQ(w->oleKOMIT_NAZIV->text(), QString(79, QChar('a')) + "b");
  const QString serbian = QString::fromUtf8("Đorđević i sinovi ").repeated(120);  // 2,520 characters
  w->oleKOMIT_NAZIV->setText(serbian);
  EXPECT_EQ(w->oleKOMIT_NAZIV->text(),
            QString::fromUtf8("Đorđević i sinovi Đorđević i sinovi Đorđević i sinovi Đorđević i sin"));
  EXPECT_EQ(w->oleKOMIT_NAZIV->text().toUtf8().size(), 80);
  QTest::keyClick(w->oleKOMIT_NAZIV, Qt::Key_Return);
  EXPECT_EQ(iniValue("SLOBUN", "KOMIT_NAZIV"), w->oleKOMIT_NAZIV->text());
  // A paste into the middle keeps what was there and cuts the pasted text.
  w->oleKOMIT_PIB->setText("1234567890");
  w->oleKOMIT_PIB->setCursorPosition(5);
  w->oleKOMIT_PIB->insert(QString::fromUtf8("ččččččččččč"));
  EXPECT_EQ(w->oleKOMIT_PIB->text(), QString::fromUtf8("12345ččččč67890")) << "20 bytes in the buyer table";
  QCoreApplication::processEvents();
  EXPECT_EQ(boxes.texts(), QStringList{TEXT_CUT_MESSAGE()}) << "the cut paste is told";
  boxes.shown.clear();
  // The note goes to the INI only: 1,023 bytes, a letter cut never.
  w->oleNAPOMENA->setText(QString::fromUtf8("ž").repeated(600));
  EXPECT_EQ(w->oleNAPOMENA->text(), QString::fromUtf8("ž").repeated(511));
  finish(w->oleNAPOMENA, w->oleNAPOMENA->text());
  EXPECT_EQ(iniValue("SLOBUN", "NAPOMENA"), QString::fromUtf8("ž").repeated(511));
  // A line's name goes to the article table: 80 bytes.
  type(w, 1, "ART_NAZIV", QString::fromUtf8("Ćevapčići ").repeated(10));
  EXPECT_EQ(cell(w, 1, "ART_NAZIV"), QString::fromUtf8("Ćevapčići ").repeated(6) + QString::fromUtf8("Ć"));
  EXPECT_EQ(cell(w, 1, "ART_NAZIV").toUtf8().size(), 80);
  EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join("|").toStdString();
}

TEST_F(SlobunTest, RowCountIsHeldWithinBounds) {
  const QList<std::pair<const char*, int>> cases = {{"5", 5}, {"-5", 0}, {"abc", 0}, {"99999", 1000}};
  for (const auto& [text, rows] : cases) {
    SCOPED_TRACE(text);
    writeFile(ini, sellerIni("T") + "[SLOBUN]\r\nMAX_RED=" + text + "\r\n");
    MySLOBUN* w = open(false);
    EXPECT_EQ(w->oTABELA->rowCount(), rows);
    if (rows) {
      EXPECT_EQ(w->oTABELA->item(rows - 1, 0)->whatsThis(), QString::number(rows));
    }
    w->ZAVRSI(false);
  }
}

}  // namespace

namespace {

// A maximised main window on a 1366 x 768 screen, less its title bar, a panel,
// the menu and the tool bar, at the program's default font and a smaller one:
// the buttons and the total inside the window, every header field reachable
// by scrolling the header, eight lines, and the amounts up to the value with
// VAT without a sideways scroll.
TEST_F(SlobunTest, FitsTheSmallestScreen) {
  for (const int points : {12, 10}) {
    for (bool yt : {false, true}) {
      SCOPED_TRACE(QString("%1 points, %2").arg(points).arg(yt ? "workbook" : "free").toStdString());
      QFont font = QApplication::font();
      font.setPointSize(points);
      mw->setFont(font);
      mw->resize(1366, 620);
      MySLOBUN* w = open(yt, font);
      QCoreApplication::processEvents();
      const QRect inside = w->oDA->rect();
      EXPECT_GE(w->oDA->height(), w->oDA->minimumSizeHint().height());
      for (QWidget* part : {static_cast<QWidget*>(w->oTABELA_ISPOD.data()), static_cast<QWidget*>(w->obIZLAZ.data()),
                            static_cast<QWidget*>(w->oTABELA.data())}) {
        const QRect r(part->mapTo(w->oDA, QPoint(0, 0)), part->size());
        EXPECT_TRUE(part->isVisible());
        EXPECT_TRUE(inside.contains(r)) << part->metaObject()->className();
      }
      ASSERT_TRUE(w->oscrPOLJA);
      for (int i = 0; i < w->layG2->count(); ++i) {
        QWidget* f = w->layG2->itemAt(i)->widget();
        if (!f) continue;
        EXPECT_TRUE(scrolledIntoView(w->oscrPOLJA, f)) << f->objectName().toStdString();
      }
      QTableWidget* t = w->oTABELA;
      EXPECT_GE(t->viewport()->height(), 8 * t->rowHeight(0)) << "eight lines show";
      EXPECT_EQ(t->horizontalScrollBar()->maximum(), 0) << "no sideways scroll";
      for (const char* field : {"OSN", "VREDP"}) {
        const int c = KOLONA_PO_POLJU(w->aKOLONE, field);
        EXPECT_LE(t->columnViewportPosition(c) + t->columnWidth(c), t->viewport()->width()) << field;
        EXPECT_GE(t->columnWidth(c), t->horizontalHeader()->sectionSizeHint(c)) << field;
      }
      // The widest amount of every picture shows whole, not cut short.
      const QList<std::pair<const char*, double>> widest = {
          {"KOLICINA", 99999999.999}, {"CENB", 9999999.9999},    {"VREDB", 99999999999.99}, {"RABATP", 9999.99},
          {"STOPA", 9999.99},         {"OSN", 99999999999.99}, {"VREDP", 99999999999.99}};
      w->lPROGRAMSKI = true;
      for (const auto& [field, value] : widest) w->PISI_VREDNOST(field, value, 1);
      w->lPROGRAMSKI = false;
      const QAbstractItemView* view = t;
      for (const auto& [field, value] : widest) {
        const int c = KOLONA_PO_POLJU(w->aKOLONE, field);
        EXPECT_GE(t->columnWidth(c), view->sizeHintForColumn(c)) << field << " " << cell(w, 1, field).toStdString();
      }
      if (qEnvironmentVariableIsSet("SLOBUN_GRAB")) mw->grab().save(qEnvironmentVariable("SLOBUN_GRAB") + (yt ? "yt.png" : "free.png"));
      w->ZAVRSI(false);
    }
  }
}

// The line table at 1366 pixels wide and a screen 705 high (less the title
// bar, a panel, the menu and the tool bar), at the default font and a larger
// one: a text column keeps a readable width (the whole 13-digit barcode, a
// name's first ten letters or so) while the amount columns give way to what
// they show, each value still whole; eight lines and no sideways scroll.
TEST_F(SlobunTest, TextColumnsStayReadableWhileAmountsGiveWay) {
  for (const int points : {12, 14}) {
    SCOPED_TRACE(QString("%1 points").arg(points).toStdString());
    QFont font = QApplication::font();
    font.setPointSize(points);
    mw->setFont(font);
    mw->resize(1366, 705 - 148);
    MySLOBUN* w = open(false, font);
    type(w, 1, "ART_BARKOD", "8600000000017");
    type(w, 1, "ART_NAZIV", QString::fromUtf8("Servis klima uređaja"));
    type(w, 1, "KOLICINA", "2");
    type(w, 1, "CENB", "1500");
    QCoreApplication::processEvents();
    QTableWidget* t = w->oTABELA;
    auto width = [&](const char* field) { return t->columnWidth(KOLONA_PO_POLJU(w->aKOLONE, field)); };
    EXPECT_GE(width("ART_BARKOD"), cellWidthFor(t, "8600000000017")) << "the whole barcode";
    EXPECT_GE(width("ART_NAZIV"), cellWidthFor(t, "Servis klim")) << "ten letters of the name";
    for (const MyKOLONA& k : w->aKOLONE) {
      if (k.TIP != "N") continue;
      const int c = KOLONA_PO_POLJU(w->aKOLONE, k.POLJE);
      EXPECT_GE(t->columnWidth(c), cellWidthFor(t, cell(w, 1, k.POLJE.toLatin1().constData())))
          << k.POLJE.toStdString() << " shows its value whole";
      EXPECT_GE(t->columnWidth(c), t->horizontalHeader()->sectionSizeHint(c)) << k.POLJE.toStdString() << " and its caption";
    }
    EXPECT_EQ(t->horizontalScrollBar()->maximum(), 0) << "no sideways scroll";
    EXPECT_GE(t->viewport()->height(), 8 * t->rowHeight(0)) << "eight lines show";
    if (qEnvironmentVariableIsSet("SLOBUN_GRAB"))
      mw->grab().save(qEnvironmentVariable("SLOBUN_GRAB") + QString::number(points) + "pt.png");
    w->ZAVRSI(false);
  }
}

}  // namespace
