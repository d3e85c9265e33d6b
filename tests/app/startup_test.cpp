/*
 * Tests start-up of the main window, in this process and in child processes. The Startup fixture
 * gives each test its own program folder, a scripted presenter that answers boxes and notes them,
 * and a recording opener per menu entry; START() then builds the main window from aplik.ini, and
 * TearDown closes it and restores the style. The tests check the menu and tool bar, which window
 * is reopened, the opener arguments, the question on closing, the order of the start-up hooks and
 * the updater hand-over that ends with no window.
 */
#include "app/mainwindow.h"
#include "app/startup.h"
#include "common/apppath.h"
#include "common/dates.h"
#include "common/letters.h"
#include "common/lookglobals.h"
#include "common/presenter.h"
#include "common/shellhooks.h"
#include "support/child.h"
#include "support/scriptedpresenter.h"
#include "support/programfolder.h"

#include <QAction>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QThread>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QPointer>
#include <QTableWidget>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace korvan;

namespace korvan {
// Installs the real work windows; the closing test calls it after SetUp, so the windows it opens
// hold the line edits and table that test expects.
void plug_windows();
}

namespace {

// fromUtf8 so that literals with Serbian letters compare correctly as QString.
QString u(const char* s) { return QString::fromUtf8(s); }

// The first six ids open work windows (their cases below have titles), the last four are dialogs
// with an empty title.
const QStringList kIds = {"XLS", "ODS", "CLIP", "SLOBUN", "SLOBUN_YT", "KORVANMAN",
                          "PODAFIRM", "PODESAPP", "UPDFTP", "KONFIG"};

// hasMainAndArea is true only when the context carried both the main window and the area; fontSize
// is the point size of the context's font.
struct Call {
  QString id;
  QString title;
  QVariantList args;
  bool hasMainAndArea = false;
  int fontSize = 0;
};

// A program folder of its own, and an opener for every entry that records
// its call; work-window entries open a sub-window in the area.
class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    // The style is saved because a STYLE in aplik.ini changes the application-wide style; clearing
    // the plugs first drops openers left by an earlier test.
    styleBefore_ = QApplication::style()->name();
    clearShellPlugs();
    for (const QString& id : kIds) {
      setMenuOpener(id, [this, id](const MenuContext& ctx) -> QWidget* {
        calls << Call{id, ctx.title, ctx.args, ctx.main && ctx.area, ctx.font.pointSize()};
        // Dialog calls are recorded but open nothing, so only window entries add sub-windows to
        // the area.
        if (ctx.title.isEmpty()) return nullptr;  // a dialog
        auto* w = new QWidget;
        w->setWindowTitle(ctx.title);
        QMdiSubWindow* sub = ctx.area->addSubWindow(w);
        sub->show();
        // The sub-window is returned so the main window can keep it as that id's last window,
        // which lastWindow is checked against.
        return sub;
      });
    }
  }
  void TearDown() override {
    // Closing the main window before clearing the plugs and restoring the style leaves the next
    // test with no window, no openers and the earlier style.
    ZATVORI_GLAVNI_PROZOR();
    clearShellPlugs();
    QApplication::setStyle(styleBefore_);
  }
  void ini(const QByteArray& content) {
    QFile f(dir.filePath("aplik.ini"));
    // Truncate so a shorter content leaves no tail of a longer earlier file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
  }
  static QStringList texts(const QList<QAction*>& actions) {
    QStringList t;
    // Separators become "|", so comparing the lists also checks where the separator sits.
    for (QAction* a : actions) t << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return t;
  }

  test::TempProgramFolder dir;
  ScriptedPresenter boxes;
  QList<Call> calls;

 private:
  QString styleBefore_;
};

// The entries every start shows, in menu order; the free-entry ones go in after the first three.
const QStringList kAlways = {"Import iz &XLS", "Import iz &ODS", "Import iz ClipBoard-a",
                             "Upravljanje eFakturama", "Podaci &firme", u("Po&dešavanja aplikacije"),
                             "Verzija i &UPDATE", "Ko&nfigurisanje izgleda"};

// Example: withFreeEntry(true, false) gives the three imports, "Slobodan unos", then the five
// remaining entries of kAlways.
QStringList withFreeEntry(bool slobun, bool yt) {
  QStringList t = kAlways.mid(0, 3);
  if (slobun) t << "Slobodan unos";
  if (yt) t << "Slobodan unos iz XLS";
  return t + kAlways.mid(3);
}

}  // namespace

TEST_F(Startup, AplikIniDecidesActionsAndTheReopenedWindow) {
  const struct {
    const char* what;
    QByteArray ini;  // empty: no aplik.ini
    QStringList actions;
    QString opened;  // "" when no window is reopened
    QVariantList args;
  } cases[] = {
      {"no aplik.ini", "", withFreeEntry(false, false), "XLS", {false}},
      {"empty section", "[Config]\r\n", withFreeEntry(false, false), "XLS", {false}},
      {"free entry", "[Config]\r\nIMA_SLOBUN=T\r\n", withFreeEntry(true, false), "XLS", {false}},
      {"free entry from XLS", "[Config]\r\nIMA_SLOBUN_YT=T\r\n", withFreeEntry(false, true), "XLS", {false}},
      {"both", "[Config]\r\nIMA_SLOBUN=T\r\nIMA_SLOBUN_YT=T\r\n", withFreeEntry(true, true), "XLS", {false}},
      {"only T counts", "[Config]\r\nIMA_SLOBUN=t\r\nIMA_SLOBUN_YT=True\r\n", withFreeEntry(false, false),
       "XLS", {false}},
      {"ODS", "[Config]\r\nPOSLEDNJI_KOJI=ODS\r\n", withFreeEntry(false, false), "ODS", {true}},
      {"CLIP", "[Config]\r\nPOSLEDNJI_KOJI=CLIP\r\n", withFreeEntry(false, false), "CLIP", {}},
      {"SLOBUN without its entry", "[Config]\r\nPOSLEDNJI_KOJI=SLOBUN\r\nIMA_SLOBUN=F\r\n",
       withFreeEntry(false, false), "SLOBUN", {false}},
      {"SLOBUN_YT", "[Config]\r\nPOSLEDNJI_KOJI=SLOBUN_YT\r\n", withFreeEntry(false, false), "SLOBUN_YT",
       {true}},
      {"KORVANMAN", "[Config]\r\nPOSLEDNJI_KOJI=KORVANMAN\r\n[Firma]\r\nAPI_KLJUC=k-1\r\nPIB=101\r\n",
       withFreeEntry(false, false), "KORVANMAN",
       {"k-1", u("Nije unet 'API ključ' u opciji 'Podaci firme'!"), "101"}},
      {"letter case counts", "[Config]\r\nPOSLEDNJI_KOJI=xls\r\n", withFreeEntry(false, false), "", {}},
      {"a dialog is no window kind", "[Config]\r\nPOSLEDNJI_KOJI=PODAFIRM\r\n", withFreeEntry(false, false),
       "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case's file is removed first so "no aplik.ini" really has none; an empty ini in
    // the table writes no file.
    QFile::remove(dir.filePath("aplik.ini"));
    if (!c.ini.isEmpty()) ini(c.ini);
    calls.clear();
    GlavniProzor* w = START();
    ASSERT_TRUE(w);

    EXPECT_EQ(w->windowTitle(), "Korvan   (ver 2022.12.14)");
    EXPECT_TRUE(w->isMaximized());
    EXPECT_EQ(w->centralWidget(), w->area());
    EXPECT_EQ(w->area()->viewMode(), QMdiArea::TabbedView);
    EXPECT_EQ(w->font().pointSize(), 12);
    EXPECT_EQ(w->menu()->title(), "&Izbor");

    QStringList menu = c.actions;
    // The menu holds the tool bar's entries plus one separator right after the application
    // settings entry.
    menu.insert(menu.indexOf(u("Po&dešavanja aplikacije")) + 1, "|");
    EXPECT_EQ(texts(w->menu()->actions()), menu);
    EXPECT_EQ(texts(w->toolBar()->actions()), c.actions) << "same entries, no separator";
    for (QAction* a : w->toolBar()->actions()) {
      // Each tool bar action belongs to the menu, so one action object serves both places.
      EXPECT_EQ(a->parent(), w->menu()) << "one action on menu and tool bar";
      EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
    }
    EXPECT_EQ(w->action("PODESAPP")->objectName(), "PODES");
    EXPECT_EQ(w->toolBar()->iconSize(), QSize(24, 24));
    EXPECT_EQ(w->toolBar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(w->toolBar()->font().pointSize(), 8);
    EXPECT_EQ(w->toolBarArea(w->toolBar()), Qt::TopToolBarArea);

    // With no reopened window no opener may run at all, not even one that opens nothing.
    if (c.opened.isEmpty()) {
      EXPECT_TRUE(calls.isEmpty());
      EXPECT_TRUE(w->area()->subWindowList().isEmpty());
    } else {
      ASSERT_EQ(calls.size(), 1);
      EXPECT_EQ(calls[0].id, c.opened);
      // Arguments differ by kind: ODS gets {true}, XLS {false}, and KORVANMAN the key and PIB from
      // [Firma] with the message for a missing key between them.
      EXPECT_EQ(calls[0].args, c.args);
      EXPECT_TRUE(calls[0].hasMainAndArea);
      EXPECT_EQ(calls[0].fontSize, 12);
      EXPECT_EQ(w->area()->subWindowList().size(), 1);
      EXPECT_EQ(w->lastWindow(c.opened), w->area()->subWindowList().value(0));
    }
  }
  EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(Startup, EachActionRunsItsOpenerWithItsArguments) {
  // "nista" is no entry id, so start-up reopens nothing and the recorded calls come only from the
  // triggers below.
  ini("[Config]\r\nPOSLEDNJI_KOJI=nista\r\nIMA_SLOBUN=T\r\nIMA_SLOBUN_YT=T\r\n");
  GlavniProzor* w = START();
  ASSERT_TRUE(w);
  // The company data are read when the action runs, not at start.
  ini("[Config]\r\n[Firma]\r\nAPI_KLJUC=pravi\r\nAPI_KLJUC_DEMO=demo\r\nPIB=100200300\r\n");
  const QString noKey = u("Nije unet 'API ključ' u opciji 'Podaci firme'!");
  const struct {
    const char* id;
    QString title;
    QVariantList args;
  } cases[] = {
      {"XLS", "Import iz XLS", {false}},
      {"ODS", "Import iz ODS", {true}},
      {"CLIP", "Import iz ClipBoard-a", {}},
      {"SLOBUN", "Slobodan unos", {false}},
      {"SLOBUN_YT", "Slobodan unos iz XLS", {true}},
      {"KORVANMAN", "Upravljanje eFakturama", {"pravi", noKey, "100200300"}},
      {"PODAFIRM", "", {}},
      {"PODESAPP", "", {}},
      {"UPDFTP", "", {"2022.12.14", true}},
      {"KONFIG", "", {false, false, false, true}},
  };
  for (const auto& c : cases) {
    calls.clear();
    w->action(c.id)->trigger();
    ASSERT_EQ(calls.size(), 1) << c.id;
    EXPECT_EQ(calls[0].id, c.id);
    EXPECT_EQ(calls[0].title, c.title) << c.id;
    EXPECT_EQ(calls[0].args, c.args) << c.id;
  }
  // An empty TEST.!!! file in the program folder turns on test mode: KORVANMAN then gets
  // API_KLJUC_DEMO in place of API_KLJUC.
  QFile marker(dir.filePath("TEST.!!!"));
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();
  calls.clear();
  w->action("KORVANMAN")->trigger();
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].args, (QVariantList{"demo", noKey, "100200300"})) << "test mode takes the demo key";
  EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(Startup, AWindowKindOpensAsOftenAsAsked) {
  GlavniProzor* w = START();
  ASSERT_TRUE(w);
  // Without aplik.ini start-up reopens XLS, so two triggers make three XLS sub-windows, the newest
  // being lastWindow.
  w->action("XLS")->trigger();
  w->action("XLS")->trigger();
  const QList<QMdiSubWindow*> subs = w->area()->subWindowList();
  ASSERT_EQ(subs.size(), 3) << "the reopened one and two more";
  EXPECT_EQ(w->lastWindow("XLS"), subs.back());
}

// Closing the main window asks its work windows before it closes any: with
// three open, the free-entry one holding typed lines and answered "Ne", every
// window stays as it was, and the main window with them. Answered "Da", all
// of them close and the main window too.
TEST_F(Startup, ClosingTheMainWindowAsksItsWorkWindowsBeforeClosingAny) {
  ini("[Config]\r\nPOSLEDNJI_KOJI=XLS\r\n");
  // From here on the windows are real, so closing has typed content to keep.
  plug_windows();
  GlavniProzor* w = START();
  ASSERT_TRUE(w);
  w->show();
  w->open("SLOBUN");
  w->open("CLIP");
  const QList<QMdiSubWindow*> subs = w->area()->subWindowList();
  ASSERT_EQ(subs.size(), 3);
  // QPointer turns null once a sub-window is deleted, so the checks below also catch a window
  // deleted later.
  QList<QPointer<QMdiSubWindow>> alive;
  for (QMdiSubWindow* s : subs) alive << s;
  QPointer<QMdiSubWindow> slobun = qobject_cast<QMdiSubWindow*>(w->lastWindow("SLOBUN"));
  ASSERT_TRUE(slobun);
  // Something of the user's in each: a workbook path, a line of the invoice, a mark.
  auto firstEdit = [](QMdiSubWindow* s) { return s->findChild<QLineEdit*>(); };
  for (QMdiSubWindow* s : subs)
    if (s != slobun) firstEdit(s)->setText(s->windowTitle() + " /tmp/racun.xls");
  QTableWidget* lines = slobun->findChild<QTableWidget*>();
  ASSERT_NE(lines, nullptr);
  lines->item(0, 1)->setText("Usluga");
  // The first window is made active so the test can see the question bring the free-entry window
  // to the front.
  w->area()->setActiveSubWindow(subs.front());

  // Index 0 of the scripted presenter's answers stands for "Ne".
  boxes.answers = {0};  // "Ne"
  EXPECT_FALSE(w->close());
  EXPECT_TRUE(w->isVisible());
  ASSERT_EQ(boxes.shown.size(), 1);
  EXPECT_EQ(boxes.shown[0].kind, BoxKind::YesNo);
  EXPECT_TRUE(boxes.shown[0].text.startsWith(u("Od unetih podataka nije napravljen XML fajl!")));
  // Runs pending deferred deletions now, so a sub-window scheduled for deletion would already be
  // gone at the QPointer checks.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (const QPointer<QMdiSubWindow>& s : alive) {
    ASSERT_TRUE(s) << "no window closed";
    EXPECT_TRUE(s->isVisible()) << s->windowTitle().toStdString();
    if (s != slobun) EXPECT_EQ(firstEdit(s)->text(), s->windowTitle() + " /tmp/racun.xls");
  }
  EXPECT_EQ(w->area()->subWindowList(), subs);
  EXPECT_EQ(lines->item(0, 1)->text(), "Usluga");
  EXPECT_EQ(w->area()->activeSubWindow(), slobun.data()) << "the window the question was about is in front";

  boxes.answers = {1};  // "Da"
  EXPECT_TRUE(w->close());
  EXPECT_FALSE(w->isVisible());
  // Only the free-entry window asks, so the second close adds just one box, two in all.
  EXPECT_EQ(boxes.shown.size(), 2) << "asked once more, once";
  EXPECT_TRUE(w->area()->subWindowList().isEmpty());
}

TEST_F(Startup, EntriesNotBuiltYetSaySoButNotAtStart) {
  // Drops even the fixture's recording openers, so every entry falls back to the not-built notice.
  clearShellPlugs();
  GlavniProzor* w = START();
  ASSERT_TRUE(w);
  EXPECT_TRUE(boxes.shown.isEmpty()) << "reopening a window that is not built yet is silent";
  w->action("PODAFIRM")->trigger();
  ASSERT_EQ(boxes.shown.size(), 1);
  EXPECT_EQ(boxes.shown[0].kind, BoxKind::Info);
  EXPECT_EQ(boxes.shown[0].title, u("Obaveštenje"));
  EXPECT_EQ(boxes.shown[0].text, u("Ova opcija još nije napravljena."));
}

TEST_F(Startup, StepsRunInOrderAndSetTheConventions) {
  ini("[Config]\r\nSTYLE=windows\r\n");
  QStringList steps;
  // The clock is fixed so that the epoch start-up derives from today is known.
  SET_TODAY_CLOCK([] { return QDate(2022, 12, 14); });
  // The flag is cleared first so the konfig hook can show that start-up set it before calling the
  // hook.
  G_ISUTF8(false);
  shellHooks().postaviKonfig = [&](QApplication&) {
    steps << "konfig";
    EXPECT_TRUE(G_ISUTF8()) << "conventions come first";
    // The hook changes the update folder and the font size; start-up later replaces the folder but
    // keeps the font size.
    G_CUPDFOLDER("/elsewhere");
    G_NVEL_FONT(14);
  };
  shellHooks().ucitajPodesapp = [&] {
    steps << "podesapp:" + QApplication::style()->name();
  };
  shellHooks().podesiPaletuDisabled = [&](QApplication&) { steps << "paleta"; };
  shellHooks().proveriNovuVerziju = [&](const QString& folder) {
    steps << "verzija:" + folder;
    EXPECT_TRUE(QFileInfo(dir.filePath("TMP")).isDir());
    EXPECT_TRUE(QFileInfo(dir.filePath("UPDFTP")).isDir());
    return false;
  };
  GlavniProzor* w = START();
  // The font is read, and the globals reset, before the ASSERT, so a failed start leaves no
  // changed globals behind for later tests.
  const int fontSize = w ? w->font().pointSize() : 0;
  G_NVEL_FONT(12);
  SET_TODAY_CLOCK({});
  ASSERT_TRUE(w);
  // Order: konfig, then the look settings with aplik.ini's STYLE already applied, then the
  // palette, then the version check on the update folder.
  EXPECT_EQ(steps, (QStringList{"konfig", "podesapp:windows", "paleta", "verzija:" + dir.path() + "/UPDFTP"}));
  EXPECT_EQ(G_CUPDFOLDER(), dir.path() + "/UPDFTP") << "start-up replaces the look file's folder";
  EXPECT_EQ(fontSize, 14) << "the look settings size the main window's font";
  // With epoch 1932 a two-digit year covers 1932 to 2031: "31" reads as 2031 and "32" as 1932.
  EXPECT_EQ(EPOCH(), 1932);
  EXPECT_EQ(CTOD("01.01.31"), QDate(2031, 1, 1));
  EXPECT_EQ(CTOD("01.01.32"), QDate(1932, 1, 1));
  EXPECT_EQ(QLocale().language(), QLocale::Serbian);
  EXPECT_EQ(QLocale().script(), QLocale::LatinScript);
  // Puts the epoch back for the tests that follow.
  SET_EPOCH(0);
}

TEST_F(Startup, AnUnknownStyleLeavesTheStyleAlone) {
  const QString before = QApplication::style()->name();
  ini("[Config]\r\nSTYLE=nepostojeci\r\n");
  ASSERT_TRUE(START());
  EXPECT_EQ(QApplication::style()->name(), before);
}

TEST_F(Startup, HandOverShowsNoWindow) {
  // A version check that returns true means the updater takes over: no window, no global main
  // window and no opener call.
  shellHooks().proveriNovuVerziju = [](const QString&) { return true; };
  EXPECT_EQ(START(), nullptr);
  EXPECT_EQ(GLAVNI_PROZOR(), nullptr);
  EXPECT_TRUE(calls.isEmpty());
}

// Runs in a child process: the whole program with an updater that takes over.
TEST(StartupChild, DISABLED_HandOver) {
  const QString folder = qEnvironmentVariable("KORVAN_CHILD_DIR");
  // Without KORVAN_CHILD_DIR the test skips, so a run that includes disabled tests does nothing
  // here.
  if (folder.isEmpty()) GTEST_SKIP();
  const QByteArray exe = (folder + "/korvan").toLocal8Bit();
  char* argv[] = {const_cast<char*>(exe.constData()), nullptr};
  int argc = 1;
  const int code = RUN(argc, argv);
  QFile out(folder + "/result");
  out.open(QIODevice::WriteOnly);
  // Writes the exit code, whether a main window exists, and "released" when the icon resource is
  // gone, which shows the exit step ran.
  out.write(QByteArray::number(code) + (GLAVNI_PROZOR() ? " window" : " none") +
            (QFile::exists(":/res/korvan.png") ? " icons" : " released"));
  out.close();
  std::exit(code);
}

TEST(StartupProcess, HandOverEndsTheProgramWithExitCodeZero) {
  QTemporaryDir dir;
  // A newer copy waits, and the updater notes the hand-over in the update folder.
  auto make = [](const QString& path, const QByteArray& bytes, const QDateTime& time) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Flushed before the time is set, so the pending write cannot move the modification time
    // afterwards.
    f.flush();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    if (time.isValid()) {
      ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    }
  };
  ASSERT_TRUE(QDir().mkpath(dir.path() + "/UPDFTP"));
  // The installed copy is a day older than the one waiting in UPDFTP, which keeps the current
  // time.
  make(dir.path() + "/korvan", "old", QDateTime::currentDateTime().addDays(-1));
  make(dir.path() + "/UPDFTP/korvan", "new", QDateTime());
  // The script writes handed-over into the folder of its first argument, the waiting copy, so the
  // marker lands in UPDFTP.
  make(dir.path() + "/update", "#!/bin/sh\n: > \"$(dirname \"$1\")/handed-over\"\n", QDateTime());
  const test::ChildRun child =
      test::runChildCaptured("StartupChild.DISABLED_HandOver", {{"KORVAN_CHILD_DIR", dir.path()}});
  ASSERT_TRUE(child.finished);
  EXPECT_FALSE(child.crashed);
  EXPECT_EQ(child.code, 0);
  // The updater may still be running after the child has ended, so the marker is polled for up to
  // ten seconds.
  QDeadlineTimer deadline(10000);
  while (!QFile::exists(dir.path() + "/UPDFTP/handed-over") && !deadline.hasExpired()) QThread::msleep(50);
  EXPECT_TRUE(QFile::exists(dir.path() + "/UPDFTP/handed-over")) << "the program folder comes from argv[0]";
  QFile result(dir.path() + "/result");
  ASSERT_TRUE(result.open(QIODevice::ReadOnly));
  EXPECT_EQ(result.readAll(), "0 none released") << "no window; the exit step ran";
}

TEST_F(Startup, ExitStepMayRunTwice) {
  int argc = 1;
  QByteArray exe = (dir.path() + "/korvan").toLocal8Bit();
  char* argv[] = {exe.data(), nullptr};
  QT_START(argc, argv);
  // The program folder comes from argv[0], with a trailing slash.
  EXPECT_EQ(GETAPPPATH(), dir.path() + "/");
  ASSERT_TRUE(START());
  QT_END();
  EXPECT_FALSE(QFile::exists(":/res/korvan.png")) << "the icons are released";
  // A second QT_END must do no harm after the first one released the icons.
  QT_END();
  QT_START(argc, argv);
  EXPECT_TRUE(QFile::exists(":/res/korvan.png")) << "a new start registers them again";
}
