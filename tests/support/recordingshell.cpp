/*
 * Records each shell request in calls and answers from result, replacing the installed shell for
 * the object's lifetime.
 */
#include "support/recordingshell.h"

namespace korvan {

RecordingShell::RecordingShell() : previous_(platform::setShell(this)) {}
RecordingShell::~RecordingShell() {
  // Restores the earlier shell only while this one is still installed, so a shell installed later
  // is not overwritten.
  if (&platform::shell() == this) platform::setShell(previous_);
}

namespace {

platform::OpenResult answer(bool ok) {
  return {ok ? platform::OpenResult::Opened : platform::OpenResult::OpenerFailed};
}

}  // namespace

platform::OpenResult RecordingShell::openDocument(const QString& path) {
  calls << Call{QStringLiteral("document"), path, {}, {}};
  return answer(result);
}

platform::OpenResult RecordingShell::openUrl(const QUrl& url) {
  calls << Call{QStringLiteral("url"), url.toString(QUrl::FullyEncoded), {}, {}};
  // The link is recorded first. One the real shell refuses answers NoSuchPath whatever result
  // says.
  if (!platform::isWebOrFileLink(url)) return {platform::OpenResult::NoSuchPath};
  return answer(result);
}

bool RecordingShell::startProgram(const QString& program, const QStringList& args,
                                  const QString& folder) {
  calls << Call{QStringLiteral("program"), program, args, folder};
  return result;
}

}  // namespace korvan
