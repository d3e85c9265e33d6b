// The wheel in the program as it starts: the libraries plug in before the
// application object exists, and the guard is on it all the same.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/startup.h"
#include "support/child.h"
#include "support/qstringprint.h"
#include "support/wheel.h"

using namespace korvan;

namespace {

QString g_folder;

template <class T>
T* named(const char* name) {
  for (QWidget* w : QApplication::allWidgets())
    if (w->objectName() == QLatin1String(name))
      if (auto* t = qobject_cast<T*>(w)) return t;
  return nullptr;
}

// Once "Import iz XLS" is on screen: the focus in the document number, a
// wheel over the VAT category; writes "category before|after|focus" to the
// file "result" and ends the program.
void turnOverTheCategory(int tries) {
  auto* combo = named<QComboBox>("ocmboTAX_CAT");
  auto* number = named<QLineEdit>("oleBRDOK");
  auto* fields = named<QScrollArea>("oscrPOLJA");
  if (!combo || !combo->isVisible() || !number || !fields) {
    if (tries > 0) QTimer::singleShot(50, [tries] { turnOverTheCategory(tries - 1); });
    else QCoreApplication::exit(3);
    return;
  }
  QWidget* top = combo->window();
  top->activateWindow();
  (void)QTest::qWaitForWindowActive(top);
  number->setFocus();
  (void)QTest::qWaitFor([number] { return number->hasFocus(); }, 5000);
  fields->ensureWidgetVisible(combo);
  const QString before = combo->currentText();
  test::turnWheel(combo, -1);
  const QWidget* focus = QApplication::focusWidget();
  QFile out(g_folder + "/result");
  if (out.open(QIODevice::WriteOnly))
    out.write((before + "|" + combo->currentText() + "|" + (focus ? focus->objectName() : QString())).toUtf8());
  out.close();
  QCoreApplication::quit();
}

// Runs in a child process without the test's application object: the whole
// program in the program folder KORVAN_CHILD_DIR.
TEST(WheelChild, DISABLED_Run) {
  g_folder = qEnvironmentVariable("KORVAN_CHILD_DIR");
  if (g_folder.isEmpty() || QCoreApplication::instance()) GTEST_SKIP();
  qAddPreRoutine([] {
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { turnOverTheCategory(100); }, Qt::QueuedConnection);
  });
  QByteArray exe = QFile::encodeName(g_folder + "/korvan");
  char* argv[] = {exe.data(), nullptr};
  int argc = 1;
  std::exit(RUN(argc, argv));
}

// The window the program reopens at start ("Import iz XLS"): a wheel over its
// VAT category, which does not have the focus, leaves the category and the focus.
TEST(WheelProcess, TheProgramsWindowsKeepAnUnfocusedChoiceUnderTheWheel) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile ini(dir.filePath("aplik.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Firma]\r\nOBVPDV=T\r\n");
  ini.close();
  const test::ChildRun child = test::runChildCaptured(
      "WheelChild.DISABLED_Run", {{"KORVAN_CHILD_DIR", dir.path()}, {"KORVAN_TEST_OWN_APP", "1"}});
  ASSERT_TRUE(child.finished);
  EXPECT_EQ(child.code, 0) << child.out.toStdString();
  QFile result(dir.filePath("result"));
  ASSERT_TRUE(result.open(QIODevice::ReadOnly)) << child.out.toStdString();
  EXPECT_EQ(QString::fromUtf8(result.readAll()), "S - Standardno|S - Standardno|oleBRDOK");
}

}  // namespace
