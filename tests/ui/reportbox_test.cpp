// The run-time error box on a laptop's screen: a deep call stack's report is
// shown whole, in a text that scrolls, and the box with its button stays on
// the screen.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>
#include <gtest/gtest.h>

#include "common/presenter.h"
#include "ui/libqt.h"

namespace korvan {
namespace {

// Sets the primary screen's geometry for the test's lifetime.
class ScreenSize {
 public:
  ScreenSize(const QRect& geometry, const QRect& available)
      : screen_(QGuiApplication::primaryScreen()), geometry_(screen_->geometry()),
        available_(screen_->availableGeometry()) {
    set(geometry, available);
  }
  ~ScreenSize() { set(geometry_, available_); }

 private:
  void set(const QRect& g, const QRect& a) {
    QWindowSystemInterface::handleScreenGeometryChange(screen_, g, a);
    QWindowSystemInterface::flushWindowSystemEvents();
  }
  QScreen* screen_;
  QRect geometry_, available_;
};

QString deepReport(int levels) {
  QString r = QStringLiteral("\r\nError DBFCDX/1001  Greška pri otvaranju tabele: /home/korisnik/Korvan/BAZE/"
                             "KOMIT.dbf (DOS Error 5)");
  for (int i = 0; i < levels; ++i) r += QStringLiteral("\r\nCalled from MYSLOBUN_ZAPAMTI_KOMIT_%1(%2)").arg(i).arg(100 + i);
  return r;
}

TEST(ReportBox, ADeepReportFitsTheScreenWholeAndItsButtonIsReachable) {
  const QRect available(0, 0, 1366, 728);  // a panel at the bottom
  const ScreenSize laptop(QRect(0, 0, 1366, 768), available);
  ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), available);
  installUiDialogs();
  const QString report = deepReport(60);
  struct Seen {
    bool found = false;
    QString title, text;
    QRect frame, button;
    bool scrolls = false;
  } seen;
  QTimer::singleShot(0, [&seen] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!box) return;
    seen.found = true;
    seen.title = box->windowTitle();
    seen.frame = box->frameGeometry();
    auto* text = box->findChild<QPlainTextEdit*>();
    auto* buttons = box->findChild<QDialogButtonBox*>();
    QAbstractButton* ok = buttons ? buttons->buttons().value(0) : nullptr;
    if (!text || !ok) {
      box->done(0);  // another kind of box: seen as it is, and closed
      return;
    }
    seen.text = text->toPlainText();
    seen.button = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
    seen.scrolls = text->verticalScrollBar()->maximum() > 0;
    // Pressed as a pointer does: on the box's window, where the button is.
    QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier, ok->mapTo(box, ok->rect().center()));
  });
  EXPECT_EQ(presenter().show(Box{BoxKind::Error, QStringLiteral("Korvan: GUI run-time error"), report}), 0);
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the click on the button closed the box";
  EXPECT_EQ(seen.title, QStringLiteral("Korvan: GUI run-time error"));
  QString whole = report;
  whole.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  EXPECT_EQ(seen.text, whole) << "nothing of the report is cut";
  EXPECT_TRUE(seen.scrolls);
  EXPECT_LE(seen.frame.height(), available.height());
  EXPECT_TRUE(available.contains(seen.frame)) << seen.frame.x() << "," << seen.frame.y() << " "
                                             << seen.frame.width() << "x" << seen.frame.height();
  EXPECT_TRUE(available.contains(seen.button));
}

// A short report is not stretched to the screen.
TEST(ReportBox, AShortReportKeepsASmallBox) {
  installUiDialogs();
  int height = 0;
  bool scrolls = true;
  QTimer::singleShot(0, [&] {
    auto* box = QApplication::activeModalWidget();
    if (!box) return;
    height = box->height();
    if (auto* text = box->findChild<QPlainTextEdit*>()) scrolls = text->verticalScrollBar()->maximum() > 0;
    QTest::keyClick(box, Qt::Key_Return);
  });
  presenter().show(Box{BoxKind::Error, QStringLiteral("Korvan: GUI run-time error"), deepReport(3)});
  EXPECT_FALSE(scrolls);
  EXPECT_LT(height, QGuiApplication::primaryScreen()->availableGeometry().height() / 2);
}

}  // namespace
}  // namespace korvan
