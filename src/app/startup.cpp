#include "app/startup.h"

#include "app/mainwindow.h"
#include "app/messages.h"
#include "app/myapplication.h"
#include "app/myerror.h"
#include "app/qttexts.h"
#include "common/apppath.h"
#include "common/dbf/workarea.h"
#include "common/dates.h"
#include "common/files.h"
#include "common/ini.h"
#include "common/letters.h"
#include "common/lookglobals.h"
#include "common/shellhooks.h"
#include "platform/runtimedir.h"

#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QLoggingCategory>

#include <chrono>
#include <cstdio>
#include <memory>

// The icon bundle is compiled in by the build (resource "korvan_icons").
static void registerIcons() { Q_INIT_RESOURCE(korvan_icons); }
static void unregisterIcons() { Q_CLEANUP_RESOURCE(korvan_icons); }

namespace korvan {
namespace {

Q_LOGGING_CATEGORY(lcStartup, "korvan.startup")

std::unique_ptr<QApplication>& ownApplication() {
  static std::unique_ptr<QApplication> app;
  return app;
}

std::unique_ptr<GlavniProzor>& mainWindow() {
  static std::unique_ptr<GlavniProzor> w;
  return w;
}

bool g_iconsRegistered = false;
bool g_ended = false;

// Run-time conventions every other part relies on.
void setConventions() {
  G_ISUTF8(true);
  // Names of months and days and the toolkit's number forms in Serbian (Latin).
  QLocale::setDefault(QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia));
  SETEPOCH();
  // Dates are shown as "dd.mm.yyyy" (common/dates.h); the table engine always
  // hides deleted records and uses DBF with CDX and FPT files.
}

// How long opening the display may take; a slow remote one takes seconds.
constexpr std::chrono::seconds kDisplayPatience{15};

// What a start says when the display it was given cannot be opened.
QString unreachableDisplayText() {
  QStringList named;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (!qEnvironmentVariableIsEmpty(name))
      named << QString::fromLatin1(name) + QLatin1Char('=') + qEnvironmentVariable(name);
  return QString::fromUtf8("Korvan radi samo u grafičkom okruženju: ekran (") + named.join(QStringLiteral(", ")) +
         QString::fromUtf8(") nije dostupan.\n"
                           "Pokrenite ga sa radne površine (ili preko ssh -X). Pojedinosti su u LOG/QT.TXT.\n");
}

}  // namespace

void SETEPOCH() { SET_EPOCH(TODAY().year() - 90); }

void QT_START(int& argc, char** argv) {
  if (argc > 0 && argv && argv[0]) SET_APPPATH_FROM_ARGV0(QString::fromLocal8Bit(argv[0]));
  MY_ERRORSYS();
  setExitStep([] { QT_END(); });
  installMessageHandler();
  // Before the application object, which looks for the session's runtime folder.
  if (const platform::RuntimeDirResult rt = platform::ensureRuntimeDir(); rt.path.isEmpty())
    qCWarning(lcStartup, "no runtime folder: %s", qUtf8Printable(rt.error));
  PLUG_LIBRARIES();
  if (!QApplication::instance()) {
    // A display that is named but not there (no X server behind DISPLAY, a
    // Wayland socket that is gone) makes Qt give up with a fatal message; one
    // that takes the connection and never answers would hold it forever.
    const FatalExit noDisplay(unreachableDisplayText(), kDisplayPatience);
    ownApplication() = std::make_unique<MyApplication>(argc, argv);
  }
  // Before any window: the boxes and dialogs that Qt draws speak Serbian.
  if (!installQtTexts()) qCWarning(lcStartup, "Qt's Serbian texts could not be loaded");
  if (!g_iconsRegistered) {
    registerIcons();
    g_iconsRegistered = true;
  }
  g_ended = false;
}

void POSTAVI_INI(QString& lastKind, bool& slobun, bool& slobunYt) {
  const QString ini = FN_INI(QStringLiteral("aplik.ini"));
  const QString config = QStringLiteral("Config");
  lastKind = GETPRIVATEPROFILESTRING(config, QStringLiteral("POSLEDNJI_KOJI"), QStringLiteral("XLS"), ini);
  slobun = GETPRIVATEPROFILESTRING(config, QStringLiteral("IMA_SLOBUN"), QStringLiteral("F"), ini) ==
           QLatin1String("T");
  slobunYt = GETPRIVATEPROFILESTRING(config, QStringLiteral("IMA_SLOBUN_YT"), QStringLiteral("F"), ini) ==
             QLatin1String("T");
  const QString style = GETPRIVATEPROFILESTRING(config, QStringLiteral("STYLE"), QString(), ini);
  // An unknown style name leaves the style as it is.
  if (!style.isEmpty()) QApplication::setStyle(style);
  if (shellHooks().ucitajPodesapp) shellHooks().ucitajPodesapp();
}

GlavniProzor* START() {
  ZATVORI_GLAVNI_PROZOR();
  g_ended = false;
  setConventions();

  auto* app = qobject_cast<QApplication*>(QApplication::instance());
  if (app && shellHooks().postaviKonfig) shellHooks().postaviKonfig(*app);
  StartupKeys keys;
  POSTAVI_INI(keys.lastKind, keys.slobun, keys.slobunYt);
  if (app && shellHooks().podesiPaletuDisabled) shellHooks().podesiPaletuDisabled(*app);
  // Not checked here: a later step that needs a folder reports its own failure.
  PRAVI_DIR(GETAPPPATH() + QStringLiteral("TMP"));
  PRAVI_DIR(GETAPPPATH() + QStringLiteral("UPDFTP"));
  G_CUPDFOLDER(GETAPPPATH() + QStringLiteral("UPDFTP"));

  if (shellHooks().proveriNovuVerziju && shellHooks().proveriNovuVerziju(G_CUPDFOLDER())) return nullptr;

  QFont font;
  font.setPointSize(G_NVEL_FONT());
  QFont small;
  small.setPointSize(G_NVEL_FONTMALI());
  mainWindow() = std::make_unique<GlavniProzor>(keys, font, small);
  GlavniProzor* w = mainWindow().get();
  w->reopen(keys.lastKind);
  w->showMaximized();
  return w;
}

int MAIN() {
  if (!START()) return 0;
  return QApplication::exec();
}

void QT_END() {
  if (g_ended) return;
  g_ended = true;
  // A table that fails to close is reported by the error handler once the
  // rest of the exit step has run.
  std::exception_ptr tableError;
  try {
    dbf::closeAllAreas();
  } catch (...) {
    tableError = std::current_exception();
  }
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QClipboard* clip = QGuiApplication::clipboard();
    if (clip && clip->ownsClipboard()) clip->clear();
  }
  if (g_iconsRegistered) {
    unregisterIcons();
    g_iconsRegistered = false;
  }
  if (QCoreApplication::instance()) QCoreApplication::quit();
  if (tableError) std::rethrow_exception(tableError);
}

GlavniProzor* GLAVNI_PROZOR() { return mainWindow().get(); }

void ZATVORI_GLAVNI_PROZOR() { mainWindow().reset(); }

bool HAS_DISPLAY(int argc, char** argv) {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
    if (!qEnvironmentVariableIsEmpty(name)) return true;
  for (int i = 1; i < argc; ++i)
    if (argv[i] && (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)) return true;
  return false;
}

int RUN(int& argc, char** argv) {
  if (!QApplication::instance() && !HAS_DISPLAY(argc, argv)) {
    std::fputs("Korvan radi samo u grafičkom okruženju: nije postavljen ni DISPLAY ni WAYLAND_DISPLAY.\n"
               "Pokrenite ga sa radne površine (ili preko ssh -X).\n",
               stderr);
    return 1;
  }
  return guardedMain([&] {
    QT_START(argc, argv);
    const int code = MAIN();
    QT_END();
    ZATVORI_GLAVNI_PROZOR();
    ownApplication().reset();
    return code;
  });
}

}  // namespace korvan
