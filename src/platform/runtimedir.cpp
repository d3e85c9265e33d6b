#include "platform/runtimedir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvan::platform {
namespace {

QByteArray userName() {
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
  return QByteArray::number(::getuid());
}

// True when path is a folder (not a link) of this user, mode 0700 from now on.
bool usable(const QByteArray& path) {
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  return (st.st_mode & 07777) == 0700 || ::chmod(path.constData(), 0700) == 0;
}

}  // namespace

RuntimeDirResult ensureRuntimeDir() {
  RuntimeDirResult r;
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    r.path = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return r;
  }
  const QByteArray base = QFile::encodeName(QDir::tempPath()) + "/runtime-" + userName();
  QByteArray path = base;
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) path.clear();
  if (!path.isEmpty() && !usable(path)) path.clear();
  if (path.isEmpty()) {
    // Taken by someone else, or not a folder: one of our own beside it, the
    // one an earlier start made when there is one.
    const QFileInfo named(QFile::decodeName(base));
    const QStringList earlier =
        named.dir().entryList({named.fileName() + QStringLiteral("-??????")}, QDir::Dirs | QDir::Hidden, QDir::Name);
    for (const QString& name : earlier) {
      const QByteArray candidate = base + "-" + QFile::encodeName(name.mid(named.fileName().size() + 1));
      if (usable(candidate)) {
        path = candidate;
        break;
      }
    }
  }
  if (path.isEmpty()) {
    QByteArray templ = base + "-XXXXXX";
    if (!::mkdtemp(templ.data())) {
      r.error = QString::fromLocal8Bit(std::strerror(errno));
      return r;
    }
    path = templ;
  }
  ::setenv("XDG_RUNTIME_DIR", path.constData(), 1);
  r.path = QFile::decodeName(path);
  r.made = true;
  return r;
}

}  // namespace korvan::platform
