/*
 * Passes the first .jrn write, then the next tableWrites writes to other files. Any other write
 * sets failing_ and gets EIO from then on, including a second journal write or a table write
 * before the journal.
 */
#include "support/cutsave.h"

#include <cerrno>

namespace korvan::test {

int CutSave::beforeWrite(const QString& path, int64_t, int64_t) {
  if (failing_) return EIO;
  if (path.endsWith(".jrn", Qt::CaseInsensitive)) {
    if (!journalWritten_) {
      journalWritten_ = true;
      return 0;
    }
  } else if (journalWritten_ && left_-- > 0) {
    return 0;
  }
  failing_ = true;
  return EIO;
}

}  // namespace korvan::test
