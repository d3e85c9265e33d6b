/*
 * Implements the identity guard and the mode helpers declared in ordinaryuser.h. The constructor
 * switches this thread's file-system group, then user, to kNobody only when running as root; the
 * destructor and asBefore put back root's ids (0) in the opposite order. The mode helpers chmod
 * paths and report a failure without stopping at it.
 */
#include "support/ordinaryuser.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvan::test {
namespace {

constexpr uid_t kNobody = 65534;

}  // namespace

OrdinaryUserFiles::OrdinaryUserFiles() {
  // Not root: switched_ stays false, so the destructor and asBefore change nothing.
  if (::geteuid() != 0) return;
  ::setfsgid(kNobody);
  ::setfsuid(kNobody);
  switched_ = true;
}

OrdinaryUserFiles::~OrdinaryUserFiles() {
  if (!switched_) return;
  ::setfsuid(0);
  ::setfsgid(0);
}

void OrdinaryUserFiles::asBefore(const std::function<void()>& step) {
  if (switched_) {
    ::setfsuid(0);
    ::setfsgid(0);
  }
  step();
  if (switched_) {
    ::setfsgid(kNobody);
    ::setfsuid(kNobody);
  }
}

bool setMode(const QString& path, mode_t mode) { return ::chmod(QFile::encodeName(path).constData(), mode) == 0; }

bool setFilesMode(const QString& folder, mode_t mode) {
  bool ok = true;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
  while (it.hasNext()) ok = setMode(it.next(), mode) && ok;
  return ok;
}

bool openToAll(const QString& folder) {
  bool ok = setMode(folder, 0777);
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString p = it.next();
    const QFileInfo fi(p);
    // chmod follows symbolic links, so changing a link's mode would change its target, which may
    // lie outside the folder.
    if (fi.isSymLink()) continue;
    ok = setMode(p, fi.isDir() ? 0777 : 0666) && ok;
  }
  return ok;
}

}  // namespace korvan::test
