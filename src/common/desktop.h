#pragma once
// Opening a file or folder with the desktop's own program, through the shell
// layer (platform/shell.h). A failure is shown with MSG, naming the path and
// why it could not be opened.
#include <QString>

#include "platform/shell.h"

namespace korvan {

// Opens path; false (after the message) when it could not be opened.
bool openOnDesktop(const QString& path);

// The message for a path that could not be opened: "Ne mogu da otvorim: "
// and the path, then the reason on a line of its own.
QString openFailureText(const QString& path, const platform::OpenResult& result);

}  // namespace korvan
