#pragma once
// The file dialogs' list in the program's own words, whatever the desktop's
// language: a file's type as its extension ("PDF fajl"), sizes and dates as
// the program writes them ("1,5 KB", "14.12.2022 15:45"), never the system's
// type names (Cyrillic under a Serbian locale) nor its month names; and a side
// panel, a type and a date column wide enough for what they show.
#include <QString>

class QDateTime;
class QFileDialog;
class QFileInfo;

namespace korvan {

// Gives a Qt file dialog (not a native one) that list, and a first showing
// wide enough for its columns (within its screen); the dialog owns what this
// installs. Call right after the dialog is made.
void setFileDialogLook(QFileDialog& dialog);

// What the list shows for a file: its type, its size and its date.
QString FILE_TYPE_TEXT(const QFileInfo& info);
QString FILE_SIZE_TEXT(qint64 bytes);
QString FILE_DATE_TEXT(const QDateTime& time);

}  // namespace korvan
