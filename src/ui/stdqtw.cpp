/*
 * MyQTW builds a work window inside an MDI area. New records the main window, area, server and
 * fonts, and builds the content widget with its stacked layouts. The subclass then sets its flags
 * and callbacks, and PREGLED assembles buttons, table and search bar into a maximised sub-window.
 * Closing goes through ZAVRSI: Esc and the close button first ask bPRE_ESC unless closing_ is set.
 * The sub-window's destruction runs ZAVRSI(true) and deletes this object later. The sub-window
 * holds a property pointing back to its MyQTW, so of() and closeAll find work windows from the
 * area.
 */
#include "ui/stdqtw.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/lookglobals.h"
#include "common/msg.h"
#include "ui/frame.h"
#include "ui/wraprow.h"

namespace korvan {

namespace {
// The sub-window's property that names its work window.
const char* const kWorkWindow = "korvanWorkWindow";
}  // namespace

MyQTW::MyQTW() = default;

// The property is cleared first, so of() no longer finds this object. Dropping every connection
// from the window to this object also drops the destroyed handler, which would otherwise run
// ZAVRSI and deleteLater on an object being destroyed. Removing the filter stops bPRE_ESC from
// being asked during the close.
MyQTW::~MyQTW() {
  if (oWND) {
    oWND->setProperty(kWorkWindow, QVariant());
    // Nobody is left to answer the window's buttons or its question: close it.
    disconnect(oWND, nullptr, this, nullptr);
    oWND->removeEventFilter(this);
    oWND->close();
  } else if (oDA && !oDA->parent()) {
    delete oDA.data();
  }
}

MyQTW& MyQTW::New(QMainWindow* mainWnd, QMdiArea* area, QObject* server, const QFont& font,
                  const QString& title) {
  oMainWnd = mainWnd;
  omdiAREA = area;
  oSERVER = server;
  oFont = font;
  // The bold and small fonts start from the application font, not from `font`; a size is set only
  // when its global is positive.
  oFontBold = QApplication::font();
  if (G_NVEL_FONT() > 0) oFontBold.setPointSize(G_NVEL_FONT());
  oFontBold.setWeight(QFont::Bold);
  oFontMali = QApplication::font();
  if (G_NVEL_FONTMALI() > 0) oFontMali.setPointSize(G_NVEL_FONTMALI());
  cNAZIV = title;

  // New may run again: a previous content widget that was never placed is deleted first.
  if (oDA && !oDA->parent()) delete oDA.data();
  oDA = new QWidget;
  layV = new QVBoxLayout(oDA);
  layG = new QGridLayout;
  // Button rows wrap, so that no window is wider than a small screen.
  layTASTERI = new WrapRow;
  layTASTERI2 = new WrapRow;
  layTASTERI3 = new WrapRow;
  layG2 = new QGridLayout;
  // Order of the vertical stack: grid, three button rows, second grid. PREGLED appends the search
  // bar and the table below these.
  layV->addLayout(layG);
  layV->addLayout(layTASTERI);
  layV->addLayout(layTASTERI2);
  layV->addLayout(layTASTERI3);
  layV->addLayout(layG2);
  return *this;
}

void MyQTW::PREGLED(QMdiSubWindow* prev) {
  // The sub-window, deleted when it closes; its end runs ZAVRSI(true) and
  // then lets this object go.
  oPREV_MDI = prev;
  oWND = new QMdiSubWindow;
  oWND->setAttribute(Qt::WA_DeleteOnClose);
  // Stored as a QObject*, which of() casts back to MyQTW.
  oWND->setProperty(kWorkWindow, QVariant::fromValue(static_cast<QObject*>(this)));
  oWND->setWindowTitle(cNAZIV);
  oWND->setFont(oFont);
  if (!cICO_RES.isEmpty())
    oWND->setWindowIcon(QIcon(cICO_RES));
  else if (oMainWnd)
    oWND->setWindowIcon(oMainWnd->windowIcon());
  connect(oWND, &QObject::destroyed, this, [this] {
    // With true, ZAVRSI runs only bZAVRSI; it skips re-activation and close because the window is
    // already gone.
    ZAVRSI(true);
    deleteLater();
  });

  // The sub-window's key filter, and bPRE_ESC asked before its close button closes it.
  if (bWND_FUNC_KEY || bPRE_ESC) oWND->installEventFilter(this);

  // The standard buttons.
  if (lIMA_RESIZE_TO_CONTENTS) {
    obRESIZE_TO_CONTENTS = new QPushButton(QString::fromUtf8("Optimalna širina (Ctrl+O)"));
    obRESIZE_TO_CONTENTS->setIcon(QIcon(QStringLiteral(":/res/resizecol.png")));
    obRESIZE_TO_CONTENTS->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    connect(obRESIZE_TO_CONTENTS, &QPushButton::clicked, this, [this] {
      if (oTABELA) oTABELA->resizeColumnsToContents();
    });
  }
  if (lIMA_IZLAZ) {
    obIZLAZ = new QPushButton(QStringLiteral("Izlaz (Esc)"));
    obIZLAZ->setIcon(QIcon(QStringLiteral(":/res/izlaz.png")));
    obIZLAZ->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(obIZLAZ, &QPushButton::clicked, this, &MyQTW::RADI_ESC);
  }

  // The table.
  if (lIMA_TABELU) {
    oTABELA = new QTableWidget;
    oTABELA->setFont(lFONTMALI_TABELA ? oFontMali : oFont);
    POSTAVI_KOLONE_OD_aKOLONE();
    oTABELA->setShowGrid(true);
    oTABELA->setSelectionMode(QAbstractItemView::SingleSelection);
    oTABELA->setSelectionBehavior(QAbstractItemView::SelectItems);
    oTABELA->horizontalHeader()->setStretchLastSection(lSTRETCH_LAST);
    oTABELA->setAlternatingRowColors(lAlternatingRowColors);
    if (lSAKRIJ_VERTIKALU) oTABELA->verticalHeader()->hide();
    oTABELA->setRowCount(0);
    connect(oTABELA, &QTableWidget::cellDoubleClicked, this, &MyQTW::DBL_KLIK);
    // Connected only if the callback is set at this point, so assigning it later has no effect.
    if (bCURR_ITEM_CHANGED)
      connect(oTABELA, &QTableWidget::currentItemChanged, this, &MyQTW::CURR_ITEM_CHANGED);
    if (bHEAD_CLICKED)
      connect(oTABELA->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        // Checked again in case the callback is cleared after the connection is made.
        if (bHEAD_CLICKED) bHEAD_CLICKED(c);
      });
    if (!aTABELA_KEY_FUNC.isEmpty()) oTABELA->installEventFilter(this);
  }

  // The subclass fills the table before the window shows.
  if (bODMAH_IZVRSI) bODMAH_IZVRSI();

  // The standard buttons after the subclass's own.
  if (obRESIZE_TO_CONTENTS) layTASTERI->addWidget(obRESIZE_TO_CONTENTS);
  if (obIZLAZ) layTASTERI->addWidget(obIZLAZ);

  // The search bar.
  if (lIMA_TRAZI) {
    layTRAZI = new QHBoxLayout;
    olblTRAZI = new QLabel(QString::fromUtf8("&Traži"));
    oleTRAZI = new QLineEdit;
    olblTRAZI->setBuddy(oleTRAZI);
    const QIcon trazi(QStringLiteral(":/res/trazi.png"));
    obTRAZI = new QPushButton(trazi, QString::fromUtf8("Nađi (F7)"));
    obTRAZI->setShortcut(QKeySequence(Qt::Key_F7));
    obSLEDECI = new QPushButton(trazi, QString::fromUtf8("Sledeći (F3)"));
    obSLEDECI->setShortcut(QKeySequence(Qt::Key_F3));
    connect(obTRAZI, &QPushButton::clicked, this, &MyQTW::TRAZI_PRVI);
    connect(obSLEDECI, &QPushButton::clicked, this, &MyQTW::TRAZI_SLEDECI);
    // Any edit of the search text drops qLIST_TRAZI, so the next search starts afresh.
    connect(oleTRAZI, &QLineEdit::textChanged, this, [this] { qLIST_TRAZI.reset(); });
    layTRAZI->addWidget(olblTRAZI);
    layTRAZI->addWidget(oleTRAZI);
    layTRAZI->addWidget(obTRAZI);
    layTRAZI->addWidget(obSLEDECI);
    layV->addLayout(layTRAZI);
  }

  // The table, the widget beside it and the widget under it.
  if (oTABELA) {
    if (oTABELA_DESNO) {
      layTABELE = new QHBoxLayout;
      layTABELE->addWidget(oTABELA);
      layTABELE->addWidget(oTABELA_DESNO);
      layV->addLayout(layTABELE);
    } else {
      layV->addWidget(oTABELA);
    }
  }
  if (oTABELA_ISPOD) layV->addWidget(oTABELA_ISPOD);

  // Into the area, maximised.
  oWND->setWidget(oDA);
  // Without an area, the sub-window is shown as a window of its own.
  if (omdiAREA) omdiAREA->addSubWindow(oWND);
  oWND->showMaximized();

  // The subclass's last step, once the window shows.
  if (bIZVRSI_NA_KRAJU) bIZVRSI_NA_KRAJU();
}

void MyQTW::ZAVRSI(bool destroyed) {
  // bZAVRSI runs on both paths, before anything is closed.
  if (bZAVRSI) bZAVRSI();
  if (destroyed) return;
  // The previous sub-window is activated only while it is still in the area.
  if (oPREV_MDI && omdiAREA && omdiAREA->subWindowList().contains(oPREV_MDI.data()))
    omdiAREA->setActiveSubWindow(oPREV_MDI);
  // Set before close, so the Close event in eventFilter passes without calling bPRE_ESC a second
  // time.
  closing_ = true;  // decided: bPRE_ESC is not asked again
  if (oWND) oWND->close();
  // POSTOJI_OBJEKAT reads this flag after the close.
  lZATVOREN = true;
}

void MyQTW::RADI_ESC() {
  // A false answer from bPRE_ESC cancels the Esc and leaves the window open.
  if (bPRE_ESC && !bPRE_ESC()) return;
  ZAVRSI(false);
}

MyQTW* MyQTW::of(const QMdiSubWindow* sub) {
  return sub ? qobject_cast<MyQTW*>(sub->property(kWorkWindow).value<QObject*>()) : nullptr;
}

bool MyQTW::closeAll(QMdiArea* area) {
  // With no area there is nothing to close, and the answer is true.
  if (!area) return true;
  QList<QPointer<MyQTW>> agreed;
  // A question's box runs events: a window asked before may be gone by the next.
  QList<QPointer<QMdiSubWindow>> subs;
  for (QMdiSubWindow* s : area->subWindowList()) subs << s;
  for (const QPointer<QMdiSubWindow>& s : subs) {
    if (!s) continue;
    QPointer<MyQTW> w = of(s);
    if (!w || w->closing_ || !w->bPRE_ESC) continue;
    area->setActiveSubWindow(s);  // the question is about the window in front
    // The first refusal stops everything. Windows that already agreed keep closing_ unset and stay
    // open.
    if (!w->bPRE_ESC()) return false;
    agreed << w;
  }
  // Decided: their close is not asked about again.
  for (const QPointer<MyQTW>& w : agreed)
    if (w) w->closing_ = true;
  area->closeAllSubWindows();
  // True only if every sub-window actually closed; a window's own close handling can still keep it
  // open.
  return area->subWindowList().isEmpty();
}

void MyQTW::DBL_KLIK(int row, int column) {
  Q_UNUSED(row)
  Q_UNUSED(column)
}

void MyQTW::CURR_ITEM_CHANGED(QTableWidgetItem* current, QTableWidgetItem* previous) {
  if (bCURR_ITEM_CHANGED) bCURR_ITEM_CHANGED(current, previous);
}

bool MyQTW::FUNC_KEY(QKeyEvent* e) {
  if (!e) return false;
  for (const auto& pair : aTABELA_KEY_FUNC) {
    // The first pair whose key matches decides. A null action answers false, so the key reaches
    // the table.
    if (pair.first == e->key()) return pair.second ? pair.second() : false;
  }
  return false;
}

bool MyQTW::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(event);
    // A true answer consumes the key; false lets the watched widget handle it.
    if (watched == oTABELA && !aTABELA_KEY_FUNC.isEmpty()) return FUNC_KEY(ke);
    if (watched == oWND && bWND_FUNC_KEY) return bWND_FUNC_KEY(ke);
  }
  // Ignoring the event keeps the sub-window open. Returning true stops Qt's own handling of the
  // Close event.
  if (event->type() == QEvent::Close && watched == oWND && bPRE_ESC && !closing_ && !bPRE_ESC()) {
    event->ignore();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void VEC_OTVORENO(MyQTW* w) {
  // Brings an already open work window to the front; it does nothing for null or when the area or
  // window is missing.
  if (w && w->omdiAREA && w->oWND) w->omdiAREA->setActiveSubWindow(w->oWND);
}

// Null counts as not existing; an object that ZAVRSI(false) has closed also answers false.
bool POSTOJI_OBJEKAT(const MyQTW* w) { return w && !w->lZATVOREN; }

}  // namespace korvan
