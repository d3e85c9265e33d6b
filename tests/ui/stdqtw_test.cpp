// The work-window base in a real main window: layout, standard buttons,
// closing, hooks and the key table.
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "common/lookglobals.h"
#include "common/presenter.h"
#include "workwindow.h"

namespace korvan::test {
namespace {

// A double click as the mouse makes it: a click, then the second press.
void doubleClick(QTableWidget* t, int row, int col) {
  // Mouse events go to the viewport, which is the widget that takes mouse input in an item view,
  // and the point is the centre of the cell's rectangle in viewport coordinates, so both clicks
  // land on that one cell.
  const QPoint pos = t->visualItemRect(t->item(row, col)).center();
  // The single click gives the press and release that a real double click starts with; mouseDClick
  // then supplies the second press, so handlers that react to clicks see the same sequence a user
  // produces.
  QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
  QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
}

// Every widget of a layout, depth first, in layout order.
void flatten(QLayout* lay, QList<QWidget*>& out) {
  // Items are read by index, so the list keeps the layout's insertion order; spacers and stretches
  // have neither a widget nor a layout and are skipped.
  for (int i = 0; i < lay->count(); ++i) {
    QLayoutItem* it = lay->itemAt(i);
    if (it->widget()) out << it->widget();
    else if (it->layout()) flatten(it->layout(), out);
  }
}

using Windows = WorkWindows;

// Search and both table neighbours are switched on so every optional part is present, and the
// expected list fixes the complete top-to-bottom order of the window.
TEST_F(Windows, LayoutReadsFromTopToBottom) {
  auto* desno = new QLabel(QStringLiteral("desno"));
  auto* ispod = new QLabel(QStringLiteral("ispod"));
  // The setup lambda sets the switches the window is then built from, as the checks below show.
  Proba* w = open(QStringLiteral("Sve"), [&](Proba& p) {
    p.lIMA_TRAZI = true;
    p.oTABELA_DESNO = desno;
    p.oTABELA_ISPOD = ispod;
  });
  QList<QWidget*> order;
  flatten(w->layV, order);
  const QList<QWidget*> expected = {w->lblGore, w->obPrvi, w->obRESIZE_TO_CONTENTS, w->obIZLAZ,
                                    w->lblT2, w->lblT3, w->lblG2, w->olblTRAZI, w->oleTRAZI,
                                    w->obTRAZI, w->obSLEDECI, w->oTABELA, desno, ispod};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(w->obRESIZE_TO_CONTENTS->text(), QString::fromUtf8("Optimalna širina (Ctrl+O)"));
  EXPECT_EQ(w->obRESIZE_TO_CONTENTS->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
  EXPECT_EQ(w->obIZLAZ->text(), QStringLiteral("Izlaz (Esc)"));
  EXPECT_EQ(w->obIZLAZ->shortcut(), QKeySequence(Qt::Key_Escape));
  EXPECT_EQ(w->olblTRAZI->text(), QString::fromUtf8("&Traži"));
  // With the line edit as buddy, the label's mnemonic moves focus to the search field.
  EXPECT_EQ(w->olblTRAZI->buddy(), w->oleTRAZI.data());
  EXPECT_EQ(w->obTRAZI->text(), QString::fromUtf8("Nađi (F7)"));
  EXPECT_EQ(w->obTRAZI->shortcut(), QKeySequence(Qt::Key_F7));
  EXPECT_EQ(w->obSLEDECI->text(), QString::fromUtf8("Sledeći (F3)"));
  EXPECT_EQ(w->obSLEDECI->shortcut(), QKeySequence(Qt::Key_F3));
  // The table and the widget beside it share one row.
  EXPECT_EQ(w->layTABELE->indexOf(w->oTABELA), 0);
  EXPECT_EQ(w->layTABELE->indexOf(desno), 1);
}

TEST_F(Windows, SubWindowIsMaximisedInTheAreaAndDeletedOnClose) {
  // The icon is set before the window opens; comparing cacheKey shows the sub-window carries the
  // main window's icon data, not just a look-alike.
  mw->setWindowIcon(QIcon(QPixmap(8, 8)));
  Proba* w = open(QStringLiteral("Prozor"), [](Proba& p) { p.lSAKRIJ_VERTIKALU = true; });
  ASSERT_TRUE(w->oWND);
  EXPECT_TRUE(area->subWindowList().contains(w->oWND.data()));
  EXPECT_EQ(area->activeSubWindow(), w->oWND.data());
  EXPECT_TRUE(w->oWND->isMaximized());
  EXPECT_EQ(w->oWND->windowTitle(), QStringLiteral("Prozor"));
  EXPECT_TRUE(w->oWND->testAttribute(Qt::WA_DeleteOnClose));
  // oDA is the widget that holds the window's layout, placed as the sub-window's content.
  EXPECT_EQ(w->oWND->widget(), w->oDA.data());
  EXPECT_EQ(w->oWND->windowIcon().cacheKey(), mw->windowIcon().cacheKey());
  QTableWidget* t = w->oTABELA;
  EXPECT_TRUE(t->showGrid());
  EXPECT_EQ(t->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(t->selectionBehavior(), QAbstractItemView::SelectItems);
  EXPECT_TRUE(t->horizontalHeader()->stretchLastSection());
  EXPECT_FALSE(t->alternatingRowColors());
  EXPECT_TRUE(t->verticalHeader()->isHidden());
  EXPECT_EQ(t->rowCount(), 0);
}

TEST_F(Windows, ColumnsTakeCaptionsAndWidthsInTableFontUnits) {
  // Both passes use the same sizes, so only the switch decides whether the table takes the
  // 10-point or the 7-point font.
  for (const bool mali : {false, true}) {
    Proba* w = open(QStringLiteral("Kolone"), [&](Proba& p) {
      p.lSTRETCH_LAST = false;
      p.lFONTMALI_TABELA = mali;
      p.oFont.setPointSize(10);
      p.oFontMali.setPointSize(7);
    });
    QTableWidget* t = w->oTABELA;
    EXPECT_EQ(t->font().pointSize(), mali ? 7 : 10);
    // With NPOINTSIZE(t) of 10 the unit is 7.5, and a width of 20 gives int(150.0) = 150 pixels;
    // the int cast truncates, so 9 × 7.5 = 67.5 becomes 67.
    const double unit = NPOINTSIZE(t) * 0.75;
    ASSERT_EQ(t->columnCount(), 4);
    EXPECT_EQ(t->horizontalHeaderItem(2)->text(), QString::fromUtf8("Šifra\nartikla"));
    const int widths[] = {20, 15, 10, 9};  // length, or the longest caption line
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(t->columnWidth(c), int(widths[c] * unit)) << "column " << c << (mali ? " small" : "");
    // RADI_ESC and settle close the window and let its sub-window be deleted before the next pass
    // opens another with the same title.
    w->RADI_ESC();
    settle();
  }
}

// The manager's date columns: length 8 and a short caption line, yet the
// whole date shows at every font size.
TEST_F(Windows, ADateColumnShowsTheWholeDate) {
  // Several font sizes are tried because a width set in font units might fit the date text at one
  // size and cut it at another.
  for (const int size : {8, 10, 12, 14}) {
    SCOPED_TRACE(size);
    Proba* w = open(QStringLiteral("Datumi"), [&](Proba& p) {
      p.aKOLONE = {MyKOLONA(QStringLiteral("DATPROM"), QStringLiteral("Datum\nprometa"), QStringLiteral("D"), 8),
                   MyKOLONA(QStringLiteral("IZNOS"), QStringLiteral("Iznos"), QStringLiteral("N"), 14, 2)};
      p.oFont.setPointSize(size);
      p.lSTRETCH_LAST = false;
    });
    QTableWidget* t = w->oTABELA;
    t->setRowCount(2);
    // Two dates with different digits are written into the DATPROM column, rows 0 and 1, so the
    // column must fit whichever is wider.
    w->POSTAVI_KOLONU(w->aKOLONE, "DATPROM", QDate(2022, 12, 28), 0);
    w->POSTAVI_KOLONU(w->aKOLONE, "DATPROM", QDate(2000, 8, 8), 1);
    const QAbstractItemView* view = t;  // what the view needs to show the column's texts whole
    // sizeHintForColumn is the width the view needs to show every text in the column whole, so the
    // width may exceed the font-unit rule but never fall below this.
    EXPECT_GE(t->columnWidth(0), view->sizeHintForColumn(0)) << t->item(0, 0)->text().toStdString();
    // 14 × NPOINTSIZE(t) × 0.75, truncated, as in the test of column widths above.
    EXPECT_EQ(t->columnWidth(1), int(14 * NPOINTSIZE(t) * 0.75)) << "other columns keep their rule";
    w->RADI_ESC();
    settle();
  }
}

TEST_F(Windows, SwitchesOffLeaveOutButtonsAndTable) {
  int ran = 0;
  Proba* w = open(QStringLiteral("Bez"), [&](Proba& p) {
    p.lIMA_TABELU = false;
    p.lIMA_RESIZE_TO_CONTENTS = false;
    p.lIMA_IZLAZ = false;
    p.bODMAH_IZVRSI = [&] { ++ran; };
  });
  // The immediate hook runs exactly once while the window opens, even when there is no table to
  // fill.
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(w->oTABELA);
  EXPECT_FALSE(w->obIZLAZ);
  EXPECT_FALSE(w->obRESIZE_TO_CONTENTS);
  EXPECT_FALSE(w->oleTRAZI);
  EXPECT_TRUE(w->oDA->findChildren<QTableWidget*>().isEmpty());
  QList<QWidget*> order;
  flatten(w->layTASTERI, order);
  // With the table, resize and exit switched off, the button row holds only the first button.
  EXPECT_EQ(order, QList<QWidget*>{w->obPrvi});
  // A window without an exit button is closed in code, then settle lets its sub-window go.
  w->ZAVRSI(false);
  settle();
}

TEST_F(Windows, HooksSeeTheWindowAtTheirMoment) {
  QStringList log;
  // The window is built by hand rather than through open, so the hooks can be set after POSTAVI
  // and before PREGLED shows it.
  auto* w = new Proba;
  w->New(mw, area, nullptr, QApplication::font(), QStringLiteral("Kuke"));
  w->POSTAVI();
  w->bODMAH_IZVRSI = [&] {
    log << QStringLiteral("odmah table=%1 cols=%2 rows=%3 visible=%4")
               .arg(bool(w->oTABELA)).arg(w->oTABELA->columnCount()).arg(w->oTABELA->rowCount())
               .arg(w->oWND->isVisible());
    w->fill({{QStringLiteral("a"), QStringLiteral("b")}});
  };
  w->bIZVRSI_NA_KRAJU = [&] {
    log << QStringLiteral("kraj visible=%1 rows=%2").arg(w->oWND->isVisible()).arg(w->oTABELA->rowCount());
  };
  w->PREGLED(area->activeSubWindow());
  // The immediate hook runs after the columns exist but before the sub-window is visible, and the
  // row it adds is already there when the closing hook runs after the window is shown.
  EXPECT_EQ(log, (QStringList{QStringLiteral("odmah table=1 cols=4 rows=0 visible=0"),
                              QStringLiteral("kraj visible=1 rows=1")}));
}

TEST_F(Windows, BoldFontIsQtBoldAndFontsFollowTheLookSizes) {
  // Each setter returns the size it replaces, so big and small hold the earlier sizes, put back as
  // soon as w is built.
  const int big = G_NVEL_FONT(14), small = G_NVEL_FONTMALI(7);
  Proba* w = open(QStringLiteral("Fontovi"));
  G_NVEL_FONT(big);
  G_NVEL_FONTMALI(small);
  EXPECT_EQ(w->oFontBold.weight(), QFont::Bold);
  EXPECT_EQ(w->oFontBold.pointSize(), 14);
  EXPECT_EQ(w->oFontBold.family(), QApplication::font().family());
  EXPECT_EQ(w->oFontMali.pointSize(), 7);
  EXPECT_EQ(w->oFontMali.weight(), QApplication::font().weight());
  // A size changed later reaches only windows built afterwards.
  EXPECT_EQ(open(QStringLiteral("Posle"))->oFontMali.pointSize(), small);
  EXPECT_EQ(w->oFontMali.pointSize(), 7);
}

TEST_F(Windows, ResizeButtonFitsColumnsToContents) {
  Proba* w = open(QStringLiteral("Sirina"));
  w->fill({{QStringLiteral("vrlo vrlo vrlo vrlo vrlo vrlo dugačak tekst prve kolone")}});
  w->oTABELA->setColumnWidth(0, 10);
  // A pointer click on the button fits the first column to its long text; the Ctrl+O shortcut
  // reaches the same action when the window has focus.
  QTest::mouseClick(w->obRESIZE_TO_CONTENTS, Qt::LeftButton);
  EXPECT_GT(w->oTABELA->columnWidth(0), 100);
  w->oTABELA->setColumnWidth(0, 10);
  focusIn(w);
  press(Qt::Key_O, Qt::ControlModifier);
  EXPECT_GT(w->oTABELA->columnWidth(0), 100);
}

TEST_F(Windows, EscClosesOnlyTheFocusedWindowAndThePreviousBecomesActive) {
  int zavrsiA = 0, zavrsiB = 0;
  QPointer<Proba> a = open(QStringLiteral("A"), [&](Proba& p) { p.bZAVRSI = [&] { ++zavrsiA; }; });
  QPointer<Proba> b = open(QStringLiteral("B"), [&](Proba& p) { p.bZAVRSI = [&] { ++zavrsiB; }; });
  QPointer<QMdiSubWindow> aw = a->oWND, bw = b->oWND;
  // Opening B records A's sub-window as the one to bring back when B goes.
  EXPECT_EQ(b->oPREV_MDI.data(), aw.data());
  focusIn(b);
  press(Qt::Key_Escape);
  settle();
  EXPECT_FALSE(bw);
  EXPECT_FALSE(b);  // the window object went with its sub-window
  EXPECT_EQ(zavrsiB, 2);  // once by Esc, once when the sub-window was destroyed
  ASSERT_TRUE(a && aw);
  EXPECT_EQ(area->activeSubWindow(), aw.data());
  EXPECT_EQ(zavrsiA, 0);
  EXPECT_FALSE(a->lZATVOREN);
}

TEST_F(Windows, ZavrsiMarksTheWindowClosedBeforeItGoes) {
  QPointer<Proba> a = open(QStringLiteral("A"));
  // RADI_ESC hides the window and sets lZATVOREN at once, while the deletion waits for the event
  // loop.
  a->RADI_ESC();
  ASSERT_TRUE(a);  // the sub-window goes with the event loop
  EXPECT_TRUE(a->lZATVOREN);
  EXPECT_FALSE(a->oWND->isVisible());
  settle();
  EXPECT_FALSE(a);
}

TEST_F(Windows, EscInAnInactiveWindowIsNotSeenByTheActiveOne) {
  QPointer<Proba> a = open(QStringLiteral("A"));
  QPointer<Proba> b = open(QStringLiteral("B"));
  QPointer<Proba> c = open(QStringLiteral("C"));
  // Focus is put in A, the oldest window, not in C, which opened last; Esc must close only A.
  focusIn(a);
  press(Qt::Key_Escape);
  settle();
  EXPECT_FALSE(a);
  ASSERT_TRUE(b && c);
  EXPECT_EQ(area->subWindowList().size(), 2);
}

TEST_F(Windows, ClosingThePreviousWindowThenEscDoesNotCrash) {
  int zavrsiA = 0;
  bool zatvorenInHook = true;
  QPointer<Proba> a = open(QStringLiteral("A"), [&](Proba& p) {
    p.bZAVRSI = [&] {
      ++zavrsiA;
      zatvorenInHook = p.lZATVOREN;
    };
  });
  QPointer<Proba> b = open(QStringLiteral("B"));
  // Closing through the sub-window bypasses the Esc path, so the closing hook runs once and sees
  // lZATVOREN still false.
  a->oWND->close();  // the sub-window's own close button
  settle();
  EXPECT_FALSE(a);
  EXPECT_EQ(zavrsiA, 1);
  EXPECT_FALSE(zatvorenInHook);
  ASSERT_TRUE(b);
  // B's link to the previous window reads null after A is deleted, and Esc on B then closes it
  // with no window left to bring back.
  EXPECT_FALSE(b->oPREV_MDI);
  focusIn(b);
  press(Qt::Key_Escape);
  settle();
  EXPECT_FALSE(b);
  EXPECT_TRUE(area->subWindowList().isEmpty());
}

TEST_F(Windows, PreEscCanKeepTheWindowOpen) {
  bool allow = false;
  int asked = 0;
  QPointer<Proba> a = open(QStringLiteral("A"));
  QPointer<Proba> b = open(QStringLiteral("B"), [&](Proba& p) {
    // The answer is read at each Esc, so the same hook first keeps the window and later lets it
    // go.
    p.bPRE_ESC = [&] {
      ++asked;
      return allow;
    };
  });
  focusIn(b);
  press(Qt::Key_Escape);
  settle();
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(b);
  EXPECT_FALSE(b->lZATVOREN);
  EXPECT_TRUE(b->oWND->isVisible());
  allow = true;
  focusIn(b);
  press(Qt::Key_Escape);
  settle();
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(b);
  EXPECT_EQ(area->activeSubWindow(), a->oWND.data());
}

// Closing all work windows asks each one that has a question, in tab order,
// before any closes: a refusal keeps every window (those that agreed too, and
// their next close asks again); when all agree each is asked once and all go.
TEST_F(Windows, CloseAllAsksEveryWindowBeforeClosingAny) {
  struct Case {
    const char* what;
    QList<bool> answers;  // of A and C; B has no question
    bool allClose;
    QStringList asked;
  };
  const Case cases[] = {
      {"both agree", {true, true}, true, {"A", "C"}},
      {"the last refuses", {true, false}, false, {"A", "C"}},
      {"the first refuses", {false, true}, false, {"A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList asked;
    QList<bool> answers = c.answers;
    bool closingAll = false;
    // Each question keeps its name by value and shares asked, answers and closingAll by reference;
    // answers are used up in order and an empty list answers yes.
    auto question = [&](const QString& name) {
      return [&, name] {
        asked << name;
        // These checks hold only while closeAll runs; the single close later in the loop asks with
        // closingAll false.
        if (closingAll) {
          EXPECT_EQ(area->activeSubWindow()->windowTitle(), name) << "the window asked about is in front";
          EXPECT_EQ(area->subWindowList().size(), 3) << "nothing closed before all answered";
        }
        // With answers {false, true}, A refuses first and C is never asked, giving asked {"A"} as
        // in the third case.
        return answers.isEmpty() || answers.takeFirst();
      };
    };
    QPointer<Proba> a = open(QStringLiteral("A"), [&](Proba& p) { p.bPRE_ESC = question("A"); });
    QPointer<Proba> b = open(QStringLiteral("B"));
    QPointer<Proba> cw = open(QStringLiteral("C"), [&](Proba& p) { p.bPRE_ESC = question("C"); });
    // MyQTW::of maps a sub-window back to the window object that owns it.
    EXPECT_EQ(MyQTW::of(a->oWND), a.data());
    closingAll = true;
    EXPECT_EQ(MyQTW::closeAll(area), c.allClose);
    closingAll = false;
    settle();
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(bool(a), !c.allClose);
    EXPECT_EQ(bool(b), !c.allClose);
    EXPECT_EQ(bool(cw), !c.allClose);
    if (c.allClose) continue;
    for (Proba* w : {a.data(), b.data(), cw.data()}) EXPECT_TRUE(w->oWND->isVisible());
    // An agreement given before the refusal does not carry over.
    asked.clear();
    // A's earlier yes is gone: its own close asks again and this no keeps it open.
    answers = {false};
    a->oWND->close();
    settle();
    EXPECT_EQ(asked, QStringList{"A"});
    ASSERT_TRUE(a);
    // Clearing every question lets the last closeAll close all windows without asking, so the next
    // case starts with an empty area.
    for (QMdiSubWindow* s : area->subWindowList()) MyQTW::of(s)->bPRE_ESC = nullptr;
    EXPECT_TRUE(MyQTW::closeAll(area));
    settle();
  }
}

TEST_F(Windows, DeletingTheWindowObjectClosesItsSubWindow) {
  QPointer<Proba> a = open(QStringLiteral("A"));
  QPointer<QMdiSubWindow> aw = a->oWND;
  delete a.data();
  settle();
  EXPECT_FALSE(aw);
  EXPECT_TRUE(area->subWindowList().isEmpty());
  // A window object that was never shown leaves nothing behind either.
  QPointer<QWidget> da;
  {
    // A window built and set up but never shown on the stack: when it leaves scope its content
    // widget must go with it.
    Proba never;
    never.New(mw, area, nullptr, QApplication::font(), QStringLiteral("N"));
    never.POSTAVI();
    da = never.oDA;
  }
  EXPECT_FALSE(da);
}

TEST_F(Windows, KeyTableFirstMatchModifiersIgnoredConsumedOnlyOnTrue) {
  int first = 0, second = 0;
  bool consumeDown = true;
  Proba* w = open(QStringLiteral("Tasteri"), [&](Proba& p) {
    // Two entries share Delete; only the first matching entry runs, so second stays 0 even though
    // it would consume the key.
    p.aTABELA_KEY_FUNC = {{Qt::Key_Delete, [&] { ++first; return false; }},
                          {Qt::Key_Delete, [&] { ++second; return true; }},
                          {Qt::Key_Down, [&] { return consumeDown; }}};
  });
  w->fill({{QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")}});
  focusIn(w);
  w->oTABELA->setCurrentCell(0, 0);
  // consume is what the Down entry answers, row is the current row expected after the key, and
  // first is the running count of the first Delete entry.
  struct Step { Qt::Key key; Qt::KeyboardModifiers mods; bool consume; int row; int first; };
  const QList<Step> steps = {
      {Qt::Key_Delete, Qt::NoModifier, true, 0, 1},
      {Qt::Key_Delete, Qt::ControlModifier, true, 0, 2},
      {Qt::Key_Delete, Qt::ShiftModifier, true, 0, 3},
      {Qt::Key_Down, Qt::NoModifier, true, 0, 3},        // consumed: the table does not move
      {Qt::Key_Down, Qt::ControlModifier, true, 0, 3},
      {Qt::Key_Down, Qt::NoModifier, false, 1, 3},       // answered false: the table moves
      {Qt::Key_Down, Qt::NoModifier, false, 2, 3},
      {Qt::Key_Up, Qt::NoModifier, true, 1, 3},          // not in the table at all
  };
  for (const Step& s : steps) {
    consumeDown = s.consume;
    // Trace: Delete calls the first entry whatever the modifiers and, answered false, reaches the
    // table, which does not move; Ctrl+Down is consumed like Down; Down answered false moves 0 to
    // 1 to 2; Up, absent from the table, moves back to 1.
    QTest::keyClick(w->oTABELA, s.key, s.mods);
    EXPECT_EQ(w->oTABELA->currentRow(), s.row) << "key " << s.key << " mods " << int(s.mods);
    EXPECT_EQ(first, s.first) << "key " << s.key;
  }
  EXPECT_EQ(second, 0);
}

TEST_F(Windows, WindowKeyFilterSeesKeysThatReachTheSubWindow) {
  QList<int> seen;
  Proba* w = open(QStringLiteral("Prozor"), [&](Proba& p) {
    // The filter is given every key and answers whether it used it; true marks the event accepted.
    p.bWND_FUNC_KEY = [&](QKeyEvent* e) {
      seen << e->key();
      return e->key() == Qt::Key_F9;
    };
  });
  QKeyEvent f9(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
  // A key press sent to the label is ignored by it and passed up through its parents, so it
  // reaches the sub-window's filter.
  QApplication::sendEvent(w->lblGore, &f9);  // a label passes keys on to its parents
  EXPECT_TRUE(f9.isAccepted());
  QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
  QApplication::sendEvent(w->lblGore, &f10);
  // F10 was answered false, yet the filter still saw it: being shown a key does not depend on the
  // answer.
  EXPECT_EQ(seen, (QList<int>{Qt::Key_F9, Qt::Key_F10}));
}

TEST_F(Windows, DoubleClickHeaderClickAndCurrentCellHooks) {
  QList<int> heads;
  QList<QPair<QString, QString>> changes;
  auto text = [](QTableWidgetItem* i) { return i ? i->text() : QStringLiteral("-"); };
  Proba* w = open(QStringLiteral("Mis"), [&](Proba& p) {
    p.bHEAD_CLICKED = [&](int c) { heads << c; };
    p.bCURR_ITEM_CHANGED = [&](QTableWidgetItem* cur, QTableWidgetItem* prev) {
      changes << qMakePair(text(cur), text(prev));
    };
  });
  w->fill({{QStringLiteral("a0"), QStringLiteral("b0")}, {QStringLiteral("a1"), QStringLiteral("b1")}});
  QTableWidget* t = w->oTABELA;
  doubleClick(t, 1, 1);
  EXPECT_EQ(w->dblKlik, (QList<QPair<int, int>>{{1, 1}}));
  QHeaderView* h = t->horizontalHeader();
  QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(h->sectionViewportPosition(1) + 5, h->height() / 2));
  EXPECT_EQ(heads, QList<int>{1});
  changes.clear();
  t->setCurrentCell(0, 0);
  t->setCurrentCell(1, 0);
  // Each pair is (current, previous); the first previous is b1, the cell left current by the
  // double click, and the header click did not move it.
  EXPECT_EQ(changes, (QList<QPair<QString, QString>>{{QStringLiteral("a0"), QStringLiteral("b1")},
                                                      {QStringLiteral("a1"), QStringLiteral("a0")}}));
}

TEST_F(Windows, WithoutHooksClicksOnlyReachDoubleClick) {
  Proba* w = open(QStringLiteral("Mis"));
  w->fill({{QStringLiteral("a0")}});
  QTableWidget* t = w->oTABELA;
  doubleClick(t, 0, 0);
  QHeaderView* h = t->horizontalHeader();
  // With no hooks set, the header click and the move of the current cell are not recorded, while
  // the double click still is.
  QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, h->height() / 2));
  t->setCurrentCell(0, 1);
  EXPECT_EQ(w->dblKlik, (QList<QPair<int, int>>{{0, 0}}));
}

TEST_F(Windows, OpenAndLiveHelpers) {
  QPointer<Proba> a = open(QStringLiteral("A"));
  QPointer<Proba> b = open(QStringLiteral("B"));
  EXPECT_EQ(area->activeSubWindow(), b->oWND.data());
  // VEC_OTVORENO brings an already open window to the front.
  VEC_OTVORENO(a);
  EXPECT_EQ(area->activeSubWindow(), a->oWND.data());
  EXPECT_TRUE(POSTOJI_OBJEKAT(a));
  a->RADI_ESC();
  // A window marked closed by RADI_ESC counts as gone although its object still exists until
  // settle.
  EXPECT_FALSE(POSTOJI_OBJEKAT(a));
  settle();
  EXPECT_FALSE(POSTOJI_OBJEKAT(a.data()));
  // A null argument is passed as well, and the test expects it to return normally.
  VEC_OTVORENO(nullptr);
}

class RecordingWriter : public MyEWXML {
 public:
  // Every writer call becomes one log line, so the test compares the whole export sequence in
  // order.
  void Head(const QString& text, const QString& align) override { log << "head " + text + " " + align; }
  void TabColumn(const QString& caption, const QString& field, int width, const QString& type, int length,
                 int) override {
    // With an empty caption and field the line reads "col   300 C 30", three spaces before the
    // width.
    log << QStringLiteral("col %1 %2 %3 %4 %5").arg(caption, field).arg(width).arg(type).arg(length);
  }
  void NewTabRow() override { log << "row"; }
  void Cell(int column, const QString& text) override { log << QStringLiteral("cell %1 %2").arg(column).arg(text); }
  QStringList log;
};

TEST_F(Windows, ExportHandsVisibleColumnsAndShownCellsToTheWriter) {
  Proba* w = open(QStringLiteral("Izvoz"), [](Proba& p) {
    p.aKOLONE = {MyKOLONA(QStringLiteral("A"), QStringLiteral("Prva"), QStringLiteral("C"), 3),
                 MyKOLONA(QStringLiteral("B"), QStringLiteral("Druga"), QStringLiteral("N"), 5)};
    p.aKOLONE[1].lVIDLJIVA = false;
    p.oVZAG = {QStringLiteral("r1")};
  });
  w->fill({{QStringLiteral("x"), QStringLiteral("y")}, {QStringLiteral("z")}});
  w->oTABELA->setColumnHidden(1, true);
  RecordingWriter rw;
  w->EXPORT(QStringLiteral("Pod"), QStringLiteral("/tmp/x"), &rw);
  // The leading column with empty caption and field, width 300, type C and length 30 carries the
  // row headers from oVZAG; column B, marked not visible and hidden in the table, gives no column
  // line and no cells; row 2 has no header in oVZAG, so its first cell is empty.
  EXPECT_EQ(rw.log, (QStringList{"head Izvoz C", "head Pod L", "col   300 C 30", "col Prva A 30 C 3",
                                  "cell 1 r1", "cell 2 x", "row", "cell 1 ", "cell 2 z", "row"}));
}

}  // namespace
}  // namespace korvan::test
