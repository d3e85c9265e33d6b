#include "platform/savefile.h"

#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvan::platform {
namespace {

bool writeAll(int fd, const QByteArray& bytes) {
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, size_t(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= n;
  }
  return true;
}

// Puts the new file in the old one's place. Without the disk sync the two are
// exchanged and the old one removed: a plain rename over an existing file
// makes some file systems (ext4) push the new content to disk on the spot,
// which is the cost the caller chose not to pay. While the program runs, the
// name always holds a whole file, old or new; after a power cut an unsynced
// new file may be empty (the caller's files are made again at will), and a
// program ended between the exchange and the unlink leaves the old content
// under the hidden temporary name.
bool replace(const QByteArray& tmp, const QByteArray& target, bool exists, DiskSync sync) {
#ifdef RENAME_EXCHANGE
  if (exists && sync == DiskSync::NoDiskSync &&
      ::renameat2(AT_FDCWD, tmp.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0) {
    ::unlink(tmp.constData());
    return true;
  }
#endif
  return ::rename(tmp.constData(), target.constData()) == 0;
}

// Writes the pieces to a new file in the target's folder and puts it in the
// target's place. mode < 0: the target's permissions when it exists, else
// 0666 less the umask; otherwise exactly mode.
bool replaceFile(const QString& target, const QByteArrayList& pieces, int mode, DiskSync sync, int& err) {
  const QByteArray targetName = QFile::encodeName(target);
  const QFileInfo targetInfo(target);
  const QByteArray dir = QFile::encodeName(targetInfo.absolutePath());

  struct stat old {};
  const bool exists = ::lstat(targetName.constData(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    err = EISDIR;
    return false;
  }

  static std::atomic<unsigned> counter{0};
  QByteArray tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = dir + '/' + '.' + QFile::encodeName(targetInfo.fileName()) + '.' +
          QByteArray::number(qint64(::getpid())) + '.' + QByteArray::number(counter++) + ".tmp";
    fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode < 0 ? 0666 : 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    err = errno;
    return false;
  }

  bool ok = true;
  if (mode >= 0) ok = ::fchmod(fd, mode_t(mode)) == 0;
  else if (exists && S_ISREG(old.st_mode)) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  for (const QByteArray& piece : pieces)
    if (ok && !writeAll(fd, piece)) ok = false;
  if (ok && sync == DiskSync::Sync && ::fsync(fd) != 0) ok = false;
  if (!ok) err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && !replace(tmp, targetName, exists, sync)) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.constData());
    return false;
  }
  if (sync == DiskSync::NoDiskSync) return true;
  // Make the rename itself durable.
  const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace

bool saveFileAtomically(const QString& path, const QByteArray& bytes, int* errorCode, DiskSync sync) {
  return saveFileAtomically(path, QByteArrayList{bytes}, errorCode, sync);
}

bool saveFileAtomically(const QString& path, const QByteArrayList& pieces, int* errorCode, DiskSync sync) {
  int dummy = 0;
  int& err = errorCode ? *errorCode : dummy;
  err = 0;
  QString target = path;
  const QFileInfo info(path);
  if (info.isSymLink()) {
    const QString resolved = info.canonicalFilePath();
    if (!resolved.isEmpty()) target = resolved;
  }
  return replaceFile(target, pieces, -1, sync, err);
}

bool savePrivateFile(const QString& path, const QByteArray& bytes, int* errorCode) {
  int dummy = 0;
  int& err = errorCode ? *errorCode : dummy;
  err = 0;
  if (QFileInfo(path).isSymLink()) {
    err = ELOOP;
    return false;
  }
  return replaceFile(path, QByteArrayList{bytes}, 0600, DiskSync::NoDiskSync, err);
}

}  // namespace korvan::platform
