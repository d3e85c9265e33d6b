// The application settings dialog and the loader of its keys.
#include "settings/podesapp.h"

#include <QLineEdit>
#include <QStringList>

#include "common/apppath.h"
#include "common/globals.h"
#include "common/ini.h"
#include "common/msg.h"
#include "ui/textlimit.h"
#include "ui/windlg.h"

namespace korvan {
namespace {

// The one section that every key here is read from and written to.
const QString kSection = QStringLiteral("Config");

QString iniFile() { return FN_INI(QStringLiteral("aplik.ini")); }

// A missing key gives an empty folder, and "C:\data\out" reads back as "C:/data/out".
QString readFolder(const char* key) {
  QString v = GETPRIVATEPROFILESTRING(kSection, QLatin1String(key), QString(), iniFile());
  return v.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

struct FolderRow {
  const char* caption;
  const char* key;
  QString value;
};

}  // namespace

void UCITAJ_PODESAPP() {
  G_CFOLDER_SALJI_MEJLOM(readFolder("FOLDER_SALJI_MEJLOM"));
  G_CFOLDER_CUVANJE(readFolder("FOLDER_CUVANJE"));
  G_CFOLDER_ER4APLIK(readFolder("FOLDER_ER4APLIK"));
  G_CFOLDER_ER2APLIK(readFolder("FOLDER_ER2APLIK"));
  // A missing DORVATIK_APP counts as "T"; any other value, "t" included, turns the flag off.
  G_LDORVATIK_APP(GETPRIVATEPROFILESTRING(kSection, QStringLiteral("DORVATIK_APP"), QStringLiteral("T"),
                                          iniFile()) == QLatin1String("T"));
}

// Rows count from 1. With no QLineEdit at that row the folder dialog still opens, with no start
// folder and no owner, and the choice is dropped.
void IZABERI_FOLDER(const SqEditors& editors, int row) {
  if (!MSGYESNO(QStringLiteral("Izbor foldera?"))) return;
  auto* edit = row >= 1 && row <= editors.size() ? qobject_cast<QLineEdit*>(editors[row - 1].data())
                                                 : nullptr;
  const QStringList chosen = runFileDialog({.mode = FileDialogRequest::Folder,
                                            .folder = edit ? edit->text() : QString(),
                                            .owner = edit ? edit->window() : nullptr});
  // A list holding only empty names counts as a cancel; several chosen folders are joined with
  // ";".
  if (chosen.isEmpty() || chosen.join(QString()).isEmpty()) return;
  QString text = chosen.join(QLatin1Char(';'));
  text.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (edit) edit->setText(text);
}

// The rows start from the accessors' current values, not from the file.
void PODESAPP(const QFont& font, bool extended) {
  QList<FolderRow> folders = {
      {"Folder za slanje mejlom", "FOLDER_SALJI_MEJLOM", G_CFOLDER_SALJI_MEJLOM()},
      {"Folder za čuvanje", "FOLDER_CUVANJE", G_CFOLDER_CUVANJE()},
  };
  // The exchange folders need both the extended form and the DORVATIK_APP flag, so UCITAJ_PODESAPP
  // has to run before this.
  if (extended && G_LDORVATIK_APP()) {
    folders.append({"Folder za eRačune iz APLIKacija", "FOLDER_ER4APLIK", G_CFOLDER_ER4APLIK()});
    folders.append({"Folder za import iz ER2APLIK", "FOLDER_ER2APLIK", G_CFOLDER_ER2APLIK()});
  }
  QList<SqRow> rows;
  for (FolderRow& f : folders)
    rows.append({.label = QString::fromUtf8(f.caption),
                 .value = SQ_VAR(f.value),
                 .minWidth = 20,
                 .button = SqButton{QStringLiteral("Izbor foldera"), QStringLiteral(":/res/trazi.png"),
                                    IZABERI_FOLDER},
                 .maxBytes = INI_VALUE_BYTES});
  if (!SQ(rows, QStringLiteral(":/res/cpanel.png"), font, QString::fromUtf8("Podešavanja aplikacije")))
    return;
  // Stored with "/" whatever was typed, as the folder dialog gives it.
  for (const FolderRow& f : folders) {
    // Copied before the replace, so f.value itself still holds what was typed.
    const QString folder = QString(f.value).replace(QLatin1Char('\\'), QLatin1Char('/'));
    WRITEPRIVATEPROFILESTRING(kSection, QLatin1String(f.key), folder, iniFile());
  }
  // Also rereads the two exchange folders and the flag, which this dialog may not have shown.
  UCITAJ_PODESAPP();
}

}  // namespace korvan
