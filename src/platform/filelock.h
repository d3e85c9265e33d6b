#pragma once
// Byte locks on a lock file that hold across processes and the hosts of a
// shared disk: Linux open-file-description locks (F_OFD_SETLK), as the table
// engine takes them. Each open of the file is its own owner, so two opens in
// one process exclude each other too; every lock goes when its holder closes
// the file or ends. The file itself holds nothing and is never replaced.
#include <QString>

namespace korvan::platform {

class LockFile {
 public:
  LockFile() = default;
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // Opens the file for locking, made when missing (readable and writable for
  // everyone: copies run by other users must lock it as well). false when it
  // cannot be opened or made.
  bool open(const QString& path);
  bool isOpen() const { return fd_ >= 0; }
  // Takes the exclusive lock of one byte without waiting; false when another
  // owner holds it (or the file is not open).
  bool tryLock(qint64 byte);
  void unlock(qint64 byte);
  void close();

 private:
  int fd_ = -1;
};

}  // namespace korvan::platform
