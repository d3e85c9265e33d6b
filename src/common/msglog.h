#pragma once
// The program's log files, in LOG below the program folder: each line is
// "dd.MM.yyyy hh:mm:ss text" and CR LF, appended in one write.
#include <QString>
#include <QtGlobal>

namespace korvan {

// Appends one stamped line to LOG/name below the program folder (LOG is made
// when missing). With limitBytes > 0, a file over that size when first
// written for the current program folder is started anew. A log that cannot
// be written loses the line; nothing is shown.
void appendLog(const QString& name, const QString& text, qint64 limitBytes = 0);

}  // namespace korvan
