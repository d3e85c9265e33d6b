/*
 * Builds the main window's menu and tool bar from one fixed table of entries and sends every
 * action to open(). open() looks up the entry's opener, hands it a context built from the window,
 * the work area, the font, the entry's title and the arguments MENU_ARGS computes at that moment,
 * and remembers the window it returns. Entries marked IfSlobun or IfSlobunYt appear only when the
 * start-up keys turn them on. Closing asks every work window through MyQTW::closeAll and refuses a
 * second close while that asking is still under way.
 */
#include "app/mainwindow.h"

#include "app/startup.h"
#include "common/apppath.h"
#include "common/ini.h"
#include "common/msg.h"
#include "common/shellhooks.h"
#include "einvoice/account.h"
#include "ui/stdqtw.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace korvan {

const QList<MenuEntry>& MENU_TABLE() {
  using S = MenuEntry::Shown;
  // The table is built on the first call, and its order is the order of the menu and the tool bar.
  static const QList<MenuEntry> table = {
      {"XLS", "Import iz &XLS", ":/res/excel.png", S::Always, "Import iz XLS", false, {}},
      {"ODS", "Import iz &ODS", ":/res/openoffice.png", S::Always, "Import iz ODS", false, {}},
      {"CLIP", "Import iz ClipBoard-a", ":/res/paste.png", S::Always, "Import iz ClipBoard-a", false, {}},
      {"SLOBUN", "Slobodan unos", ":/res/stavka2.png", S::IfSlobun, "Slobodan unos", false, {}},
      {"SLOBUN_YT", "Slobodan unos iz XLS", ":/res/stavka.png", S::IfSlobunYt, "Slobodan unos iz XLS",
       false, {}},
      {"KORVANMAN", "Upravljanje eFakturama", ":/res/promene.png", S::Always, "Upravljanje eFakturama",
       false, {}},
      {"PODAFIRM", "Podaci &firme", ":/res/firme.png", S::Always, {}, false, {}},
      {"PODESAPP", QString::fromUtf8("Po&dešavanja aplikacije"), ":/res/cpanel.png", S::Always,
       {}, true, "PODES"},
      {"UPDFTP", "Verzija i &UPDATE", ":/res/reload.png", S::Always, {}, false, {}},
      {"KONFIG", "Ko&nfigurisanje izgleda", ":/res/cpanel.png", S::Always, {}, false, {}},
  };
  return table;
}

QVariantList MENU_ARGS(const QString& id) {
  // Each entry of these two pairs passes a single flag, false for XLS and SLOBUN and true for ODS
  // and SLOBUN_YT.
  if (id == QLatin1String("XLS") || id == QLatin1String("SLOBUN")) return {false};
  if (id == QLatin1String("ODS") || id == QLatin1String("SLOBUN_YT")) return {true};
  if (id == QLatin1String("KORVANMAN")) {
    // The PIB is read from aplik.ini on every run rather than cached, and is empty when the key is
    // missing.
    const QString pib = GETPRIVATEPROFILESTRING(QStringLiteral("Firma"), QStringLiteral("PIB"), QString(),
                                                FN_INI(QStringLiteral("aplik.ini")));
    return {readEfmAccount().apiKey, EFM_ERR_NEMA_KLJUCA(), pib};
  }
  if (id == QLatin1String("UPDFTP")) return {QStringLiteral("2022.12.14"), true};
  if (id == QLatin1String("KONFIG")) return {false, false, false, true};
  // Any other id, including one not in the table, gets an empty list.
  return {};
}

QString NOT_BUILT_TEXT() { return QString::fromUtf8("Ova opcija još nije napravljena."); }

GlavniProzor::GlavniProzor(const StartupKeys& keys, const QFont& font, const QFont& smallFont)
    : font_(font) {
  setWindowTitle(QStringLiteral("Korvan   (ver 2022.12.14)"));
  setWindowIcon(QIcon(QStringLiteral(":/res/korvan.png")));
  setFont(font);
  resize(800, 600);

  toolBar_ = new QToolBar(this);
  toolBar_->setIconSize(QSize(24, 24));
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  addToolBar(Qt::TopToolBarArea, toolBar_);
  toolBar_->setFont(smallFont);

  auto* bar = new QMenuBar(this);
  menu_ = new QMenu(QStringLiteral("&Izbor"), bar);
  for (const MenuEntry& e : MENU_TABLE()) {
    if (e.shown == MenuEntry::Shown::IfSlobun && !keys.slobun) continue;
    if (e.shown == MenuEntry::Shown::IfSlobunYt && !keys.slobunYt) continue;
    auto* a = new QAction(QIcon(e.icon), e.text, menu_);
    if (!e.objectName.isEmpty()) a->setObjectName(e.objectName);
    const QString id = e.id;
    // The id is copied into the lambda, so the action keeps it after the loop's entry is gone.
    connect(a, &QAction::triggered, this, [this, id](bool) { open(id); });
    menu_->addAction(a);
    toolBar_->addAction(a);
    // The menu and the tool bar share one QAction, which makes it reachable by id through
    // action().
    actions_.insert(id, a);
    if (e.separatorAfter) menu_->addSeparator();
  }
  bar->addMenu(menu_);
  setMenuBar(bar);

  area_ = new QMdiArea(this);
  area_->setViewMode(QMdiArea::TabbedView);
  setCentralWidget(area_);
}

void GlavniProzor::open(const QString& id, bool quiet) {
  const MenuOpener opener = menuOpener(id);
  if (!opener) {
    if (!quiet) MSGINFO(NOT_BUILT_TEXT());
    return;
  }
  QString title;
  // The title stays empty for an id not in the table; with duplicate ids, the last match would
  // win.
  for (const MenuEntry& e : MENU_TABLE())
    if (e.id == id) title = e.title;
  MenuContext ctx{this, area_, font_, title, MENU_ARGS(id)};
  // Only a non-null window is recorded, and since the map holds QPointer, lastWindow() returns
  // nullptr once that window is destroyed.
  if (QWidget* w = opener(ctx)) lastWindows_.insert(id, w);
}

void GlavniProzor::closeEvent(QCloseEvent* e) {
  // A close while the work windows are being asked waits for their answers.
  if (asking_) {
    e->ignore();
    return;
  }
  asking_ = true;
  // When the area is already gone, the close counts as allowed.
  const bool closed = !area_ || MyQTW::closeAll(area_);
  asking_ = false;
  if (!closed) {
    e->ignore();
    return;
  }
  QMainWindow::closeEvent(e);
}

void GlavniProzor::reopen(const QString& lastKind) {
  static const QStringList kinds = {"XLS", "ODS", "CLIP", "SLOBUN", "SLOBUN_YT", "KORVANMAN"};
  // Until a kind's window is built, start-up opens nothing for it and says nothing.
  if (kinds.contains(lastKind)) open(lastKind, true);
}

}  // namespace korvan
