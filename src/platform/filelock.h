#pragma once
// Byte locks on a lock file that hold across processes and the hosts of a
// shared disk: Linux open-file-description locks (F_OFD_SETLK), as the table
// engine takes them. Each open of the file is its own owner, so two opens in
// one process exclude each other too; every lock goes when its holder closes
// the file or ends. The file itself holds nothing and is never replaced.
// Failures come out as errno values, never as boxes.
#include <QString>

namespace korvan::platform {

// How a try for a lock ended.
enum class LockTry {
  Taken,        // this owner holds it now
  Busy,         // another owner holds it
  Unsupported,  // the file system keeps no locks (a network disk without its lock service: ENOLCK)
  Failed,       // any other failure (see LockFile::error)
};

class LockFile {
 public:
  // error() of a lock file that opened as something else than a regular file
  // (a folder, a FIFO, a device planted in its place).
  static constexpr int kNotRegular = -1;

  LockFile() = default;
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // Opens the file for locking, made when missing (readable and writable for
  // everyone: copies run by other users must lock it as well). A symbolic
  // link is not followed. false when it cannot be opened or made, or is no
  // regular file; error() then tells why.
  bool open(const QString& path);
  bool isOpen() const { return fd_ >= 0; }
  // Takes the exclusive lock of one byte without waiting (Failed when the
  // file is not open).
  LockTry tryLock(qint64 byte);
  void unlock(qint64 byte);
  void close();
  // The errno of the last failed open or try, or kNotRegular; 0 when none failed.
  int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace korvan::platform
