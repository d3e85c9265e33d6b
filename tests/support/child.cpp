/*
 * Starts copies of this test program limited by --gtest_filter to one test, with disabled tests
 * allowed to run. startChild forks and execs with an edited copy of the environment and leaves
 * reaping to waitChild, which polls every 10 ms and kills the child on timeout. runChildCaptured
 * goes through QProcess instead and keeps the output. waitForFile and touch are the file-based
 * signals the processes pass to each other.
 */
#include "support/child.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace korvan::test {

qint64 startChild(const QString& testName, const QStringList& env) {
  // Everything the child needs is made before the fork: in a program with
  // threads the child may do nothing but exec.
  QByteArray exe = QCoreApplication::applicationFilePath().toLocal8Bit();
  QByteArray filter = ("--gtest_filter=" + testName).toLocal8Bit();
  QByteArray alsoDisabled = "--gtest_also_run_disabled_tests";
  QList<QByteArray> vars;
  for (char** e = ::environ; *e != nullptr; ++e) vars << QByteArray(*e);
  auto put = [&vars](QByteArray kv) {
    // A bare name becomes "NAME=", so it replaces any inherited value with an empty one. Matching
    // on the name together with its "=" keeps "A=" from removing "AB=1".
    if (!kv.contains('=')) kv += '=';
    const QByteArray name = kv.left(kv.indexOf('=') + 1);
    vars.removeIf([&name](const QByteArray& v) { return v.startsWith(name); });
    vars << kv;
  };
  for (const QString& e : env) put(e.toLocal8Bit());
  // This is put last, so a value for the same name in env cannot override it.
  put("KORVAN_TEST_CHILD=1");
  std::vector<char*> envp;
  // These pointers point into the buffers held by vars, which must stay unchanged until execve.
  for (QByteArray& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  char* argv[] = {exe.data(), filter.data(), alsoDisabled.data(), nullptr};
  const pid_t pid = fork();
  if (pid == 0) {
    execve(argv[0], argv, envp.data());
    // _exit skips the exit handlers and stream flushes copied from the parent; waitChild then
    // reports 127.
    _exit(127);
  }
  return pid;
}

int waitChild(qint64 pid, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    int status = 0;
    const pid_t r = waitpid(pid_t(pid), &status, WNOHANG);
    // For example, a child ended by SIGKILL (9) reports 137.
    if (r == pid_t(pid)) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    usleep(10000);
  }
  kill(pid_t(pid), SIGKILL);
  int status = 0;
  waitpid(pid_t(pid), &status, 0);
  return -1;
}

bool isChild() { return qEnvironmentVariableIsSet("KORVAN_TEST_CHILD"); }

ChildRun runChildCaptured(const QString& testName, const QMap<QString, QString>& set, const QStringList& unset,
                          int timeoutMs) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const QString& name : unset) env.remove(name);
  for (auto it = set.begin(); it != set.end(); ++it) env.insert(it.key(), it.value());
  QProcess child;
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=" + testName, QStringLiteral("--gtest_also_run_disabled_tests")});
  ChildRun r;
  r.finished = child.waitForFinished(timeoutMs);
  if (!r.finished) {
    child.kill();
    child.waitForFinished();
  } else {
    r.crashed = child.exitStatus() != QProcess::NormalExit;
    if (!r.crashed) r.code = child.exitCode();
  }
  r.out = child.readAllStandardOutput();
  r.err = child.readAllStandardError();
  return r;
}

void waitForFile(const QString& path, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs && !QFileInfo::exists(path); waited += 10) QThread::msleep(10);
}

bool touch(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly);
}

}  // namespace korvan::test
