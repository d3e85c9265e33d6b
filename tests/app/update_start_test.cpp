// Start-up with an update waiting, in child processes: the whole program
// with the real hand-over and a fake updater script that logs its arguments.
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/startup.h"
#include "common/presenter.h"
#include "support/child.h"
#include "support/scriptedpresenter.h"

using namespace korvan;

namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void make(const QString& path, const QByteArray& bytes, bool executable, const QDateTime& time = QDateTime()) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
  f.flush();  // before the time is set: a later write would move it
  const QFileDevice::Permissions plain = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
  f.setPermissions(executable ? plain | QFileDevice::ExeOwner | QFileDevice::ExeGroup : plain);
  if (time.isValid()) {
    ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
  }
}

// The child: the whole program started as <folder>/korvan; boxes are answered
// and noted, and a window that opens is closed again at once.
TEST(UpdateStartChild, DISABLED_Run) {
  const QString folder = qEnvironmentVariable("KORVAN_CHILD_DIR");
  if (folder.isEmpty()) GTEST_SKIP();
  ScriptedPresenter boxes;
  bool window = false;
  QTimer::singleShot(0, [&] {
    window = GLAVNI_PROZOR() != nullptr;
    QCoreApplication::quit();
  });
  const QByteArray exe = (folder + "/korvan").toLocal8Bit();
  char* argv[] = {const_cast<char*>(exe.constData()), nullptr};
  int argc = 1;
  const int code = RUN(argc, argv);
  QFile out(folder + "/result");
  out.open(QIODevice::WriteOnly);
  out.write(QByteArray::number(code) + (window ? " window" : " none") + "|" + boxes.texts().join('|').toUtf8());
  out.close();
  std::exit(code);
}

class UpdateStart : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(prog() + "/UPDFTP"));
    make(prog() + "/korvan", "old", true, QDateTime::currentDateTime().addDays(-2));
    make(prog() + "/UPDFTP/korvan", "new", false, QDateTime::currentDateTime().addDays(-1));
    make(prog() + "/UPDFTP/korvan.sfv", "korvan 00000000\r\n", false);
    make(prog() + "/update", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/args\"\n", true);
  }
  QString prog() const { return dir.path(); }
  // Runs the program once; its exit code and "window|none" + boxes.
  QByteArray start() {
    QFile::remove(prog() + "/result");
    const test::ChildRun child = test::runChildCaptured("UpdateStartChild.DISABLED_Run", {{"KORVAN_CHILD_DIR", prog()}});
    EXPECT_TRUE(child.finished);
    EXPECT_FALSE(child.crashed);
    EXPECT_EQ(child.code, 0);
    return readAll(prog() + "/result");
  }
  QStringList updaterArgs() const {
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(prog() + "/args") && !deadline.hasExpired()) QThread::msleep(50);
    QThread::msleep(100);
    return QString::fromUtf8(readAll(prog() + "/args")).split('\n', Qt::SkipEmptyParts);
  }
  QTemporaryDir dir;
};

TEST_F(UpdateStart, TheHandOverEndsWithoutAWindowAndTheSameCopyIsNotHandedOverAgain) {
  EXPECT_EQ(start(), "0 none|");
  EXPECT_EQ(updaterArgs(), QStringList({prog() + "/UPDFTP/korvan", prog() + "/korvan"}));
  // The fake updater installed nothing: the same copy still waits.
  EXPECT_EQ(start(), QString::fromUtf8("0 window|Nova verzija nije aktivirana, ponovite UPDATE.").toUtf8());
  EXPECT_FALSE(QFile::exists(prog() + "/UPDFTP/korvan"));
  EXPECT_FALSE(QFile::exists(prog() + "/UPDFTP/korvan.sfv"));
  EXPECT_EQ(updaterArgs().size(), 2) << "started once";
  EXPECT_EQ(start(), "0 window|") << "nothing waits any more";
}

TEST_F(UpdateStart, AnUpdaterThatCannotStartOpensTheMainWindowWithAMessage) {
  const QByteArray said = QString::fromUtf8("0 window|Nije moguće pokrenuti program za ažuriranje!").toUtf8();
  make(prog() + "/update", "#!/bin/sh\n", false);
  EXPECT_EQ(start(), said) << "not executable";
  QFile::remove(prog() + "/update");
  EXPECT_EQ(start(), said) << "missing";
  EXPECT_TRUE(QFile::exists(prog() + "/UPDFTP/korvan")) << "kept for the next try";
}

}  // namespace
