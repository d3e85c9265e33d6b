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
  while ((r = ::fcntl(fd, F_OFD_SETLK, &fl)) != 0 && errno == EINTR) {
  }
  return r;
}

}  // namespace

LockFile::~LockFile() { close(); }

bool LockFile::open(const QString& path) {
  close();
  const QByteArray name = QFile::encodeName(path);
  fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd_ >= 0) {
    ::fchmod(fd_, 0666);  // the umask aside
    return true;
  }
  if (errno == EEXIST) fd_ = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  return fd_ >= 0;
}

bool LockFile::tryLock(qint64 byte) { return fd_ >= 0 && setLock(fd_, F_WRLCK, byte) == 0; }

void LockFile::unlock(qint64 byte) {
  if (fd_ >= 0) setLock(fd_, F_UNLCK, byte);
}

void LockFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace korvan::platform
