#pragma once
// Writing back a journal that a save left full (not for other callers): it
// is written back only when it belongs to the files as they are, else set
// aside and told (journal.h says when a journal belongs).
#include <QString>
#include <functional>

namespace korvan::dbf::journalfile {

// What was done with the journal at a path.
enum class Outcome { None, Replayed, SetAside };

// True for an open that failed because the name holds no journal: none is
// there, or what is there is no regular file (a link, a FIFO, a folder).
bool noJournal(int err);

// Moves what stands at journalPath (a journal that does not belong, or a
// name that is no regular file: it is renamed, never followed) out of the
// way under "<journalPath>.<n>", a name no file has; the new name, or empty
// (errno set) when it cannot be moved.
QString setAside(const QString& journalPath);

// Writes back, or sets aside, the journal at journalPath when a save left it
// full; slotPath names the table's .dbf, .fpt and .cdx. The caller holds the
// save lock. A journal whose save the files hold whole is only marked empty,
// unless undo (the save itself failed, and is told so) asks for it to be
// written back all the same. Throws (EG_OPEN, operation "journal"; refusing
// the open or the save) when the journal cannot be read, or belongs but
// cannot be written back, or does not belong and cannot be set aside.
Outcome recover(const QString& journalPath, const std::function<QString(int)>& slotPath, bool undo = false);

}  // namespace korvan::dbf::journalfile
