#pragma once
// A save of the table engine cut short as a crash would leave it: the
// journal's first write and every sync go through, then the first
// `tableWrites` writes of the table's files, and every write after that
// fails, so that the engine cannot undo the save either. The journal is left
// full beside a table that holds that much of the save. Install it with
// dbf::setWriteObserver around the save (which then throws) and remove it
// before the table is closed.
#include "common/dbf/fileio.h"

namespace korvan::test {

class CutSave : public dbf::WriteObserver {
 public:
  explicit CutSave(int tableWrites) : left_(tableWrites) {}
  int beforeWrite(const QString& path, int64_t offset, int64_t length) override;
  // The journal was written whole and the save cut after it.
  bool cut() const { return journalWritten_ && failing_; }

 private:
  int left_;
  bool journalWritten_ = false;
  bool failing_ = false;
};

}  // namespace korvan::test
