// Editors limited to what their store keeps, in bytes of UTF-8, driven as the
// user drives them: typed keys, Ctrl+V, the context menu's paste, a drop, and
// text the program sets. A cut paste or drop is told once; typing and the
// program's own text are not.
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "support/keys.h"
#include "support/qstringprint.h"
#include "support/scriptedpresenter.h"
#include "ui/textlimit.h"

namespace korvan {
namespace {

// Text dropped on the editor at its right end, as a drag from another program ends.
void drop(QLineEdit* e, const QString& text) {
  QMimeData mime;
  mime.setText(text);
  const QPointF at(e->width() - 2, e->height() / 2);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(e, &enter);
  QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(e, &dropped);
}

// Text an input method commits, all at once.
void commit(QLineEdit* e, const QString& text) {
  QInputMethodEvent im;
  im.setCommitString(text);
  QApplication::sendEvent(e, &im);
}

void pasteKeys(QWidget* w, const QString& text) {
  QApplication::clipboard()->setText(text);
  QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
}

TEST(TextLimit, ACutPasteOrDropIsToldTypingAndTheProgramsTextAreNot) {
  using Step = std::function<void(QLineEdit*)>;
  struct Case {
    const char* what;
    Step step;
    QString shown;
    bool told;
  };
  const QString longText = QStringLiteral("defghijklmnop");
  const Case cases[] = {
      {"typed past the end", [&](QLineEdit* e) { test::typeText(e, longText); }, "abcdefghij", false},
      {"Ctrl+V", [&](QLineEdit* e) { pasteKeys(e, longText); }, "abcdefghij", true},
      {"the context menu's paste", [&](QLineEdit* e) {
         QApplication::clipboard()->setText(longText);
         e->paste();
       }, "abcdefghij", true},
      {"a drop", [&](QLineEdit* e) { drop(e, longText); }, "abcdefghij", true},
      {"committed at once by an input method", [&](QLineEdit* e) { commit(e, longText); }, "abcdefghij", true},
      {"an input method's characters one by one", [&](QLineEdit* e) {
         for (const QChar ch : longText) commit(e, QString(ch));
       }, "abcdefghij", false},
      {"a paste that fits", [&](QLineEdit* e) { pasteKeys(e, "de"); }, "abcde", false},
      {"Serbian letters, two bytes each", [&](QLineEdit* e) { pasteKeys(e, QString::fromUtf8("ččččččč")); },
       QString::fromUtf8("abcččč"), true},
      {"set by the program", [&](QLineEdit* e) { e->setText("abc" + longText); }, "abcdefghij", false},
      {"a refused key, then a paste that fits", [&](QLineEdit* e) {
         test::typeText(e, "defghijxy");
         QCoreApplication::processEvents();
         e->selectAll();
         pasteKeys(e, "Z");
       }, "Z", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedPresenter boxes;
    QLineEdit e;
    limitBytes(&e, 10);
    e.setText("abc");
    e.show();
    e.activateWindow();
    e.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    e.end(false);
    c.step(&e);
    EXPECT_EQ(e.text(), c.shown);
    EXPECT_LE(e.text().toUtf8().size(), 10);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.texts(), c.told ? QStringList{TEXT_CUT_MESSAGE()} : QStringList{}) << "told once, or not at all";
  }
}

// The cells of a limited column: a long paste into the cell's editor is cut
// there and told.
TEST(TextLimit, APasteIntoALimitedCellIsCutAndTold) {
  ScriptedPresenter boxes;
  QTableWidget t(1, 2);
  t.setItem(0, 0, new QTableWidgetItem);
  t.setItem(0, 1, new QTableWidgetItem);
  limitColumnBytes(&t, {{1, 5}});
  t.show();
  t.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
  for (const int column : {0, 1}) {
    SCOPED_TRACE(column);
    boxes.shown.clear();
    t.setCurrentCell(0, column);
    t.editItem(t.item(0, column));
    QCoreApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    pasteKeys(editor, "8600000000017");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(t.item(0, column)->text(), column == 1 ? QString("86000") : QString("8600000000017"));
    EXPECT_EQ(boxes.count(BoxKind::Warning), column == 1 ? 1 : 0);
  }
}

}  // namespace
}  // namespace korvan
