// The runtime folder for a session that has none: private, this user's, 0700.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/runtimedir.h"

namespace korvan::platform {
namespace {

// Each test gets TMPDIR pointed at a fresh temporary folder and XDG_RUNTIME_DIR unset, and
// TearDown puts both variables back. `base` is runtime-<user name> inside that folder, the first
// place ensureRuntimeDir is expected to use.
class RuntimeDir : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    // The value and whether the variable was set are kept apart, so an unset variable is unset
    // again rather than restored as an empty one.
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    const passwd* pw = ::getpwuid(::getuid());
    // With no passwd entry for this uid the name part is empty and `base` ends in "runtime-".
    base = tmp.path() + "/runtime-" + QString::fromLocal8Bit(pw ? pw->pw_name : "");
  }
  void TearDown() override {
    for (const Saved& s : saved) {
      if (s.set) qputenv(s.name, s.value);
      else qunsetenv(s.name);
    }
  }
  // lstat reports a link itself, not its target. The mask keeps the setuid, setgid and sticky bits
  // too, so 0700 means exactly rwx for the owner. A missing path gives 0, which never equals 0700.
  static unsigned mode(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
  }

  struct Saved {
    const char* name;
    QByteArray value;
    bool set;
  };
  QList<Saved> saved;
  QTemporaryDir tmp;
  QString base;
};

// A variable that is already set is returned as is, with `made` false, and nothing is created at
// `base`.
TEST_F(RuntimeDir, ASetFolderIsLeft) {
  qputenv("XDG_RUNTIME_DIR", "/run/user/4242");
  const RuntimeDirResult r = ensureRuntimeDir();
  EXPECT_EQ(r.path, QStringLiteral("/run/user/4242"));
  EXPECT_FALSE(r.made);
  EXPECT_FALSE(QFileInfo::exists(base));
}

// In every case a folder ends up made and exported. `reused` says whether `base` itself is that
// folder (even one at 0755, which must end at 0700). A link or a plain file at `base` instead
// leads to a sibling named base-<suffix>.
TEST_F(RuntimeDir, WithoutOneAPrivateFolderIsMadeOrMendedAndSet) {
  const struct {
    const char* name;
    std::function<void()> before;  // what lies at runtime-<user> already
    bool reused;                   // that folder is the one in force
  } cases[] = {
      {"nothing", [] {}, true},
      {"our folder, mode 0755", [&] { ASSERT_TRUE(QDir().mkdir(base)); ::chmod(QFile::encodeName(base).constData(), 0755); }, true},
      {"a link to our folder", [&] {
         ASSERT_TRUE(QDir().mkdir(tmp.path() + "/elsewhere"));
         ASSERT_TRUE(QFile::link(tmp.path() + "/elsewhere", base));
       }, false},
      {"a file", [&] {
         QFile f(base);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
       }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case exported its path, so it is unset again; otherwise ensureRuntimeDir would
    // just return it.
    qunsetenv("XDG_RUNTIME_DIR");
    QFile::remove(base);
    QDir(base).removeRecursively();
    QDir(tmp.path() + "/elsewhere").removeRecursively();
    c.before();
    const RuntimeDirResult r = ensureRuntimeDir();
    EXPECT_TRUE(r.made);
    EXPECT_TRUE(r.error.isEmpty());
    if (c.reused) EXPECT_EQ(r.path, base);
    else EXPECT_TRUE(r.path.startsWith(base + "-")) << r.path.toStdString();
    EXPECT_EQ(qEnvironmentVariable("XDG_RUNTIME_DIR"), r.path);
    EXPECT_TRUE(QFileInfo(r.path).isDir() && !QFileInfo(r.path).isSymLink());
    EXPECT_EQ(mode(r.path), 0700u);
    EXPECT_EQ(QFileInfo(r.path).ownerId(), ::getuid());
    // Sibling folders are removed so later cases start without them.
    if (!c.reused) QDir(r.path).removeRecursively();
  }
}

// Where runtime-<user> cannot be used, the folder an earlier start made
// beside it is used again, not a new one at every start; one that is a link
// is passed over.
TEST_F(RuntimeDir, AFolderMadeBesideIsUsedAgainAtTheNextStart) {
  // A plain file at `base` makes runtime-<user> unusable. The link base-AAAAAA looks like a
  // sibling from an earlier start but points elsewhere, so it must be skipped.
  QFile taken(base);
  ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
  taken.close();
  ASSERT_TRUE(QDir().mkdir(tmp.path() + "/elsewhere"));
  ASSERT_TRUE(QFile::link(tmp.path() + "/elsewhere", base + "-AAAAAA"));
  qunsetenv("XDG_RUNTIME_DIR");
  const RuntimeDirResult first = ensureRuntimeDir();
  ASSERT_TRUE(first.error.isEmpty());
  EXPECT_TRUE(first.path.startsWith(base + "-")) << first.path.toStdString();
  EXPECT_NE(first.path, base + "-AAAAAA");
  // Unset again so the second call searches as a fresh start would, instead of returning the
  // exported path.
  qunsetenv("XDG_RUNTIME_DIR");
  const RuntimeDirResult second = ensureRuntimeDir();
  EXPECT_EQ(second.path, first.path);
  EXPECT_EQ(qEnvironmentVariable("XDG_RUNTIME_DIR"), first.path);
  // Only real folders matching base-* are counted, not links; exactly one means the second start
  // reused the first one's folder.
  const QStringList made = QDir(tmp.path()).entryList({QFileInfo(base).fileName() + "-*"}, QDir::Dirs | QDir::NoSymLinks);
  EXPECT_EQ(made.size(), 1) << made.join(' ').toStdString();
}

}  // namespace
}  // namespace korvan::platform
