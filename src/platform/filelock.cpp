/*
 * Wraps a POSIX file descriptor for one-byte open-file-description locks. open makes or reopens
 * the lock file without following links and rejects anything that is not a regular file. tryLock
 * and unlock then set or clear a write lock on a single byte; both need a successful open first.
 */
#include "platform/filelock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvan::platform {
namespace {

int setLock(int fd, short type, qint64 byte) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = off_t(byte);
  fl.l_len = 1;
  int r;
  // The call is retried only when a signal interrupts it; F_OFD_SETLK never waits, so any other
  // failure returns -1 and leaves errno for the caller.
  while ((r = ::fcntl(fd, F_OFD_SETLK, &fl)) != 0 && errno == EINTR) {
  }
  return r;
}

}  // namespace

LockFile::~LockFile() { close(); }

bool LockFile::open(const QString& path) {
  close();
  error_ = 0;
  const QByteArray name = QFile::encodeName(path);
  // O_NONBLOCK: a FIFO planted in its place must not hang the open.
  fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  if (fd_ >= 0) {
    ::fchmod(fd_, 0666);  // the umask aside
    return true;
  }
  // Any error other than EEXIST keeps fd_ at -1, and that errno is reported.
  if (errno == EEXIST) fd_ = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd_ < 0) {
    error_ = errno;
    return false;
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0) error_ = errno;
  else if (!S_ISREG(st.st_mode)) error_ = kNotRegular;
  else return true;
  close();
  return false;
}

LockTry LockFile::tryLock(qint64 byte) {
  if (fd_ < 0) return LockTry::Failed;
  if (setLock(fd_, F_WRLCK, byte) == 0) return LockTry::Taken;
  const int e = errno;
  switch (e) {
    case EAGAIN:
    case EACCES:
      return LockTry::Busy;
    case ENOLCK:
    case EOPNOTSUPP:
    case ENOSYS:
      error_ = e;
      return LockTry::Unsupported;
    default:
      error_ = e;
      return LockTry::Failed;
  }
}

void LockFile::unlock(qint64 byte) {
  if (fd_ >= 0) setLock(fd_, F_UNLCK, byte);
}

void LockFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace korvan::platform
