/*
 * Turns a shell-execute style request into a call on the shell layer. It checks the operation,
 * file and folder, then resolves the file: first against the folder, then, for a bare name, on the
 * PATH. That decides whether the file is a program to start or a document to open. A program gets
 * its parameters split into an argument list. Anything else goes to openDocument, whose outcome is
 * mapped onto the result codes declared in shellexec.h.
 */
#include "ui/shellexec.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

#include "platform/shell.h"

namespace korvan {
namespace {

// Both the execute permission and a content-sniffed MIME type are needed: the type must inherit
// one of the three binary types listed. Any other file, executable or not, is opened as a
// document.
bool isProgram(const QFileInfo& fi) {
  if (!fi.isFile() || !fi.isExecutable()) return false;
  const QMimeType m = QMimeDatabase().mimeTypeForFile(fi, QMimeDatabase::MatchContent);
  for (const char* kind : {"application/x-executable", "application/x-pie-executable",
                           "application/x-sharedlib"})
    if (m.inherits(QString::fromLatin1(kind))) return true;
  return false;
}

}  // namespace

int SHELLEXECUTE(qintptr window, const QString& operation, const QString& file,
                 const QString& parameters, const QString& folder, int show) {
  Q_UNUSED(window)
  Q_UNUSED(show)
  const QString op = operation.trimmed().toLower();
  if (!op.isEmpty() && op != QLatin1String("open") && op != QLatin1String("explore"))
    return SHELL_NO_ASSOCIATION;
  if (file.isEmpty()) return SHELL_FILE_NOT_FOUND;
  if (!folder.isEmpty() && !QFileInfo(folder).isDir()) return SHELL_PATH_NOT_FOUND;

  QFileInfo fi(file);
  // A relative name is taken from the folder only when it exists there; otherwise it stays
  // relative to the current folder.
  if (fi.isRelative() && !folder.isEmpty() && QFileInfo::exists(QDir(folder).filePath(file)))
    fi = QFileInfo(QDir(folder).filePath(file));
  QString program;
  if (fi.exists()) {
    if (isProgram(fi)) program = fi.absoluteFilePath();
  } else if (!file.contains(QLatin1Char('/')) && !file.contains(QLatin1Char('\\'))) {
    program = QStandardPaths::findExecutable(file);
    if (program.isEmpty()) return SHELL_FILE_NOT_FOUND;
  } else {
    return SHELL_FILE_NOT_FOUND;
  }
  // Checked after resolution, so "explore" on an existing file, or on a program found on the PATH,
  // answers SHELL_NO_ASSOCIATION.
  if (op == QLatin1String("explore") && !fi.isDir()) return SHELL_NO_ASSOCIATION;

  if (!program.isEmpty())
    return platform::shell().startProgram(program, QProcess::splitCommand(parameters), folder)
               ? SHELL_OK
               : SHELL_NO_ASSOCIATION;
  switch (platform::shell().openDocument(fi.absoluteFilePath()).outcome) {
    case platform::OpenResult::Opened: return SHELL_OK;
    case platform::OpenResult::NoSuchPath: return SHELL_FILE_NOT_FOUND;
    default: return SHELL_NO_ASSOCIATION;
  }
}

}  // namespace korvan
