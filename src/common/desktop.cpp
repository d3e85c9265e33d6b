/*
 * Builds the user's message for a path the desktop could not open. openOnDesktop asks the shell
 * layer to open the path, and only when that fails does it pass the OpenResult to openFailureText,
 * whose text goes to MSG.
 */
#include "common/desktop.h"

#include <QFileInfo>

#include "common/msg.h"

namespace korvan {

QString openFailureText(const QString& path, const platform::OpenResult& result) {
  // The disk is checked when the text is built. The answer only chooses between the folder and the
  // file wording in the OpenerFailed case.
  const bool folder = QFileInfo(path).isDir();
  QString why;
  switch (result.outcome) {
    case platform::OpenResult::Opened:
      return QString();
    case platform::OpenResult::NoSuchPath:
      why = QString::fromUtf8("Taj fajl ili folder ne postoji.");
      break;
    case platform::OpenResult::NoOpener:
      why = QString::fromUtf8(
          "Na računaru nije instaliran program xdg-open (paket xdg-utils), kojim se otvaraju fajlovi i "
          "folderi.");
      break;
    case platform::OpenResult::OpenerFailed:
      why = folder ? QString::fromUtf8("Sistem nema program kojim se otvaraju folderi, ili ga nije uspeo pokrenuti")
                   : QString::fromUtf8("Sistem nema program kojim se otvara ova vrsta fajla, ili ga nije uspeo "
                                       "pokrenuti");
      // A zero exit code adds no parenthesis, so the sentence ends with just the period added
      // next.
      if (result.exitCode != 0) why += QStringLiteral(" (xdg-open, greška %1)").arg(result.exitCode);
      why += QLatin1Char('.');
      break;
  }
  return QStringLiteral("Ne mogu da otvorim: ") + path + QLatin1Char('\n') + why;
}

bool openOnDesktop(const QString& path) {
  const platform::OpenResult r = platform::shell().openDocument(path);
  if (r) return true;
  return MSG(openFailureText(path, r));
}

}  // namespace korvan
