// QALERT, LEPI_QALERT and MSGLINK, scripted and as real dialogs.
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "common/presenter.h"
#include "modal.h"
#include "platform/shell.h"
#include "ui/lepiqale.h"
#include "ui/libqt.h"
#include "ui/msglink.h"
#include "support/scriptedpresenter.h"
#include "support/recordingshell.h"

namespace korvan {
namespace {

using test::whenModal;

// Searches every push button under the dialog, at any depth, and returns the first whose text
// matches exactly, or nullptr when none does. Callers assert on the result before they click.
QPushButton* buttonWithText(QWidget* dlg, const QString& text) {
  for (QPushButton* b : dlg->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

// Esc as a user presses it: to the widget with the focus, from where it
// travels up to the dialog.
void pressEsc(QWidget* dlg) {
  // Falls back to the dialog itself when nothing inside has the focus, so the key still reaches a
  // widget that can handle Esc.
  QWidget* target = dlg->focusWidget() ? dlg->focusWidget() : dlg;
  QTest::keyClick(target, Qt::Key_Escape);
}

// The second field of each entry is a role number. The list mixes roles 0 and 1, so the tests can
// show that placement and answers follow list order and not role.
const QList<QAlertButton> kPdfButtons = {
    {QString::fromUtf8("Nema veze, koristi stariji PDF fajl"), 0},
    {QStringLiteral("Bez PDF fajla"), 0},
    {QString::fromUtf8("Obriši stari PDF fajl"), 1},
};

// installUiDialogs runs before each test, so QALERT, LEPI_QALERT and MSGLINK open real Qt dialogs
// that the callbacks can inspect and click.
class RealDialogs : public ::testing::Test {
 protected:
  void SetUp() override { installUiDialogs(); }
};

TEST_F(RealDialogs, QalertAnswersTheClickedButtonInListOrder) {
  // Each pass clicks button i, so QALERT answers i + 1 whatever the button's role: the third
  // button, role 1, answers 3. The callback is armed before the call because QALERT does not
  // return until its dialog closes.
  for (int i = 0; i < kPdfButtons.size(); ++i) {
    QString title;
    whenModal([&](QWidget* w) {
      title = w->windowTitle();
      QPushButton* b = buttonWithText(w, kPdfButtons[i].text);
      ASSERT_NE(b, nullptr);
      QTest::mouseClick(b, Qt::LeftButton);
    });
    EXPECT_EQ(QALERT(QStringLiteral("PDF fajl je STARIJI od izvornog fajla!"), kPdfButtons), i + 1)
        << "button " << i + 1;
    // The title is "Izbor" whatever text was passed.
    EXPECT_EQ(title, QStringLiteral("Izbor"));
  }
}

TEST_F(RealDialogs, QalertButtonsStandInListOrderWhateverTheRoles) {
  const QList<QList<QAlertButton>> sets = {
      kPdfButtons,
      {{QStringLiteral("A"), 2}, {QStringLiteral("B"), 1}, {QStringLiteral("C"), 0}, {QStringLiteral("D"), 5}},
  };
  // For each entry, the button's left edge is mapped into the dialog's own coordinates. The second
  // set has roles 2, 1, 0 and 5 and must still show A, B, C and D from left to right.
  for (const auto& list : sets) {
    QList<int> xs;
    whenModal([&](QWidget* w) {
      for (const QAlertButton& b : list) {
        QPushButton* p = buttonWithText(w, b.text);
        ASSERT_NE(p, nullptr);
        xs << p->mapTo(w, QPoint(0, 0)).x();
      }
      // Esc leaves without a choice, so the call answers 0 and the loop can go on.
      pressEsc(w);
    });
    EXPECT_EQ(QALERT(QStringLiteral("Redosled"), list), 0);
    ASSERT_EQ(xs.size(), list.size());
    // The comparison is strict, so two buttons in the same column also fail. The message names the
    // later of the two buttons.
    for (int i = 1; i < xs.size(); ++i) EXPECT_LT(xs[i - 1], xs[i]) << list[i].text.toStdString();
  }
}

// Qt would click a lone reject-role button on Esc or on the close button;
// here that button deletes a file, so both must answer 0.
TEST_F(RealDialogs, QalertEscAndCloseAnswerZeroWhateverTheRoles) {
  // The sets cover a lone role-1 button, a lone role-0 button and two role-1 buttons, the shapes
  // where Qt's own escape handling could pick a button.
  const QList<QList<QAlertButton>> sets = {
      kPdfButtons,
      {{QString::fromUtf8("Obriši stari PDF fajl"), 1}},
      {{QStringLiteral("Da"), 0}},
      {{QStringLiteral("A"), 1}, {QStringLiteral("B"), 1}},
  };
  for (const auto& buttons : sets) {
    // Each set is shown twice, once closed by Esc and once by the window's close. Both must answer
    // 0.
    whenModal([](QWidget* w) { pressEsc(w); });
    EXPECT_EQ(QALERT(QStringLiteral("Esc"), buttons), 0) << buttons.size() << " buttons, Esc";
    whenModal([](QWidget* w) { w->close(); });
    EXPECT_EQ(QALERT(QStringLiteral("Zatvori"), buttons), 0) << buttons.size() << " buttons, close";
  }
}

TEST_F(RealDialogs, QalertTakesIconFromParentFontAndQuestionIcon) {
  QWidget parent;
  // A solid red 16x16 pixmap, so the centre pixel (8, 8) of the dialog's window icon shows whether
  // the parent's icon was taken.
  QPixmap px(16, 16);
  px.fill(Qt::red);
  parent.setWindowIcon(QIcon(px));
  QFont font(QStringLiteral("DejaVu Sans"), 15);
  // The start values differ from the expected ones, so a callback that never ran fails the checks
  // below.
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QColor iconColour;
  int pointSize = 0;
  whenModal([&](QWidget* w) {
    auto* mb = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(mb, nullptr);
    icon = mb->icon();
    iconColour = mb->windowIcon().pixmap(16, 16).toImage().pixelColor(8, 8);
    pointSize = mb->font().pointSize();
    pressEsc(w);
  });
  // The parent and the font are the optional third and fourth arguments.
  QALERT(QStringLiteral("Pitanje?"), kPdfButtons, &parent, font);
  EXPECT_EQ(icon, QMessageBox::Question);
  EXPECT_EQ(iconColour, QColor(Qt::red));
  EXPECT_EQ(pointSize, 15);
}

TEST_F(RealDialogs, LepiQalertAnswersValueOrPositionAndZeroWhenClosed) {
  // A real 8x8 PNG in a temporary directory gives the first entry an icon file that exists. The
  // directory is removed when dir goes out of scope.
  QTemporaryDir dir;
  const QString png = dir.filePath(QStringLiteral("ikona.png"));
  QImage img(8, 8, QImage::Format_ARGB32);
  img.fill(Qt::blue);
  ASSERT_TRUE(img.save(png));

  // Entries list the text, an empty second field, an icon path and an optional value. Entries
  // built from text alone leave the rest at their defaults.
  const QList<LepiEntry> plain = {{QString::fromUtf8("Otkaži dokument"), {}, png, {}},
                                  {QStringLiteral("Storniraj dokument")},
                                  {QStringLiteral("Odustani")}};
  // The first two entries carry the values 10 and 20. The third has none, so clicking it answers
  // its 1-based position, 3.
  const QList<LepiEntry> valued = {{QStringLiteral("Prvi"), {}, QString(), 10},
                                   {QStringLiteral("Drugi"), {}, QString(), 20},
                                   {QString::fromUtf8("Treći")}};
  struct Case {
    QList<LepiEntry> entries;
    std::function<void(QWidget*)> step;
    int expected;
    const char* what;
  };
  // Returns a step that finds the button by text and clicks it. The text is captured by value, so
  // the step outlives the argument.
  auto click = [](const QString& t) {
    return [t](QWidget* w) {
      QPushButton* b = buttonWithText(w, t);
      ASSERT_NE(b, nullptr) << t.toStdString();
      QTest::mouseClick(b, Qt::LeftButton);
    };
  };
  // A clicked entry without a value answers its 1-based position ("Storniraj dokument" gives 2).
  // One with a value answers that value ("Drugi" gives 20). Esc and close answer 0.
  const QList<Case> cases = {
      {plain, click(QStringLiteral("Storniraj dokument")), 2, "position without value"},
      {plain, click(QStringLiteral("Odustani")), 3, "last position"},
      {valued, click(QStringLiteral("Drugi")), 20, "value"},
      {valued, click(QString::fromUtf8("Treći")), 3, "position beside values"},
      {plain, [](QWidget* w) { pressEsc(w); }, 0, "Esc"},
      {valued, [](QWidget* w) { w->close(); }, 0, "close button"},
  };
  for (const Case& c : cases) {
    whenModal(c.step);
    EXPECT_EQ(LEPI_QALERT(QStringLiteral("Izaberite opciju"), c.entries), c.expected) << c.what;
  }
}

TEST_F(RealDialogs, LepiQalertShowsTextThenButtonsInOrderWithIcons) {
  QTemporaryDir dir;
  const QString png = dir.filePath(QStringLiteral("ikona.png"));
  QImage img(8, 8, QImage::Format_ARGB32);
  img.fill(Qt::blue);
  ASSERT_TRUE(img.save(png));
  QStringList order;
  QString title, labelText;
  // Both flags start opposite to their expected values, so a callback that never ran fails.
  bool firstHasIcon = false, secondHasIcon = true;
  whenModal([&](QWidget* w) {
    title = w->windowTitle();
    QLayout* lay = w->layout();
    ASSERT_NE(lay, nullptr);
    // Walks the dialog's top-level layout items in order. Nested layouts and spacers give no
    // widget and are skipped, so only the direct label and buttons are recorded.
    for (int i = 0; i < lay->count(); ++i) {
      QWidget* x = lay->itemAt(i)->widget();
      if (auto* l = qobject_cast<QLabel*>(x)) {
        order << QStringLiteral("label");
        labelText = l->text();
        EXPECT_EQ(l->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
      } else if (auto* b = qobject_cast<QPushButton*>(x)) {
        order << b->text();
      }
    }
    // Two different tests: non-empty availableSizes shows the PNG really loaded, while isNull on
    // the second button shows no icon was set at all.
    firstHasIcon = !buttonWithText(w, QStringLiteral("Jedan"))->icon().availableSizes().isEmpty();
    secondHasIcon = !buttonWithText(w, QStringLiteral("Dva"))->icon().isNull();
    w->close();
  });
  // The third argument gives the window an icon from the same PNG, and the fourth gives the font.
  LEPI_QALERT(QStringLiteral("Izaberite fajl"),
              {{QStringLiteral("Jedan"), {}, png, {}}, {QStringLiteral("Dva")}},
              IconSource(png), QFont(QStringLiteral("DejaVu Sans"), 13));
  EXPECT_EQ(title, QStringLiteral("Izbor"));
  EXPECT_EQ(labelText, QStringLiteral("Izaberite fajl"));
  EXPECT_EQ(order, (QStringList{QStringLiteral("label"), QStringLiteral("Jedan"), QStringLiteral("Dva")}));
  EXPECT_TRUE(firstHasIcon);
  EXPECT_FALSE(secondHasIcon);
}

TEST_F(RealDialogs, MsglinkShowsRichTextOpensTheLinkThroughTheShellAndOkCloses) {
  RecordingShell rec;
  // The folder holds non-ASCII letters, a space, '#', ';' and shell syntax. The test shows the
  // path reaches the shell whole and unchanged.
  const QString folder = QString::fromUtf8("/tmp/Računi 2023/a#b;$(touch x)");
  const QString text = QStringLiteral("Napravljen je XML fajl:<br>") +
                       LINK_NA_FAJL(folder, folder + QStringLiteral("/r&1.xml"));
  QString title;
  bool rich = false, okIsDefault = false;
  whenModal([&](QWidget* w) {
    title = w->windowTitle();
    auto* label = w->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    // Both conditions must hold: rich text, and openExternalLinks off. The link then goes through
    // the program's own handler, which the recording shell sees.
    rich = label->textFormat() == Qt::RichText && !label->openExternalLinks();
    const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    // Takes the first href and undoes &amp;, so the emitted target is the raw link text.
    const QString target = href.match(label->text()).captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    // Emits linkActivated directly, as a click on the link would.
    emit label->linkActivated(target);
    QPushButton* ok = buttonWithText(w, QStringLiteral("Ok"));
    ASSERT_NE(ok, nullptr);
    // Ok must be the default button; the next test relies on this for Enter to close the notice.
    okIsDefault = ok->isDefault();
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  MSGLINK(QStringLiteral("Napravljen je XML"), QStringLiteral(":/res/korvan.png"), std::nullopt, text);
  EXPECT_EQ(title, QStringLiteral("Napravljen je XML"));
  EXPECT_TRUE(rich);
  EXPECT_TRUE(okIsDefault);
  // There is exactly one shell call, op "document", and its target is the folder, not the file
  // named in the visible text.
  ASSERT_EQ(rec.calls.size(), 1);
  EXPECT_EQ(rec.calls[0].op, QStringLiteral("document"));
  EXPECT_EQ(rec.calls[0].target, folder);
}

// The link clicked with the mouse opens once; Enter then presses "Ok" and
// closes the notice instead of opening the link again. Tab still reaches the
// link, and Enter there opens it, once; the next Enter closes.
TEST_F(RealDialogs, MsglinkEnterAfterTheLinkPressesOk) {
  const QString folder = QStringLiteral("/tmp/Racuni 2023");
  const QString text = QStringLiteral("Napravljen je XML fajl:<br>") + LINK_NA_FAJL(folder, folder + QStringLiteral("/r1.xml"));
  // Runs twice: first the link is activated by a mouse click, then through keyboard focus with
  // Tab.
  for (const bool byMouse : {true, false}) {
    SCOPED_TRACE(byMouse ? "link clicked" : "link reached with Tab");
    RecordingShell rec;
    int opensBeforeEnter = -1;
    bool closedByEnter = false;
    test::whenActive([&](QWidget* w) {
      auto* label = w->findChild<QLabel*>();
      ASSERT_NE(label, nullptr);
      if (byMouse) {
        // Down the label's left edge until the pointer turns into a hand: the link.
        QPoint at;
        // Moves down the label at x = 8 and stops at the first row where the label's cursor
        // becomes a pointing hand. If no row does, at stays null and the assert below fails.
        for (int y = 0; y < label->height() && at.isNull(); ++y) {
          QTest::mouseMove(label, QPoint(8, y));
          if (label->cursor().shape() == Qt::PointingHandCursor) at = QPoint(8, y);
        }
        ASSERT_FALSE(at.isNull()) << "the link is under the pointer somewhere";
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, at);
      } else {
        // One Tab from the initial focus must land on the label, so the link is the next focus
        // stop after the focused widget.
        QTest::keyClick(w->focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(w->focusWidget(), label);
        QTest::keyClick(label, Qt::Key_Return);
      }
      // Counts the shell calls made before the Enter under test; the link alone should give 1.
      opensBeforeEnter = int(rec.calls.size());
      // Enter goes to whatever has the focus after the link was activated. A dialog hidden by this
      // key counts as closed by Enter.
      QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Return);
      closedByEnter = !w->isVisible();
      // If Enter left the dialog open, reject closes it, so MSGLINK returns and the checks can
      // report.
      if (!closedByEnter) qobject_cast<QDialog*>(w)->reject();
    });
    MSGLINK(QStringLiteral("Napravljen je XML"), QStringLiteral(":/res/korvan.png"), std::nullopt, text);
    EXPECT_EQ(opensBeforeEnter, 1);
    EXPECT_EQ(rec.calls.size(), 1) << "Enter did not open the link again";
    EXPECT_TRUE(closedByEnter);
  }
}

TEST(Msglink, LinkToFileEscapesTextAndRoundTripsThePath) {
  // The path holds letters outside ASCII, HTML tags, '&', quotes, '%' and '#', and every one of
  // them must survive into the link.
  const QString path = QString::fromUtf8("/tmp/Šifre <i>&\"x\"/100% a#b");
  // The visible text holds a backslash, tags, '&' and quotes, which must show literally and not as
  // markup.
  const QString visible = QStringLiteral("C:\\<b>R&D</b> \"1\"");
  const QString html = LINK_NA_FAJL(path, visible);
  QTextDocument doc;
  doc.setHtml(html);
  // QTextDocument parses the HTML. Plain text equal to visible shows that every special character
  // was escaped.
  EXPECT_EQ(doc.toPlainText(), visible);
  // The link must open the string. The attribute is captured up to the first quote, so a raw quote
  // in the path would cut it short; it must appear as &quot;.
  const QRegularExpression href(QStringLiteral("^<a href=\"([^\"]*)\">"));
  const auto m = href.match(html);
  ASSERT_TRUE(m.hasMatch()) << html.toStdString();
  QString target = m.captured(1);
  // &amp; is undone last. Undoing it first would turn an escaped "&amp;lt;" into "<" instead of
  // "&lt;".
  target.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
      .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
      .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
      .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
  EXPECT_TRUE(target.startsWith(QStringLiteral("file:///")));
  // For QUrl to give back the exact path, '%', '#' and the space must have been percent-encoded in
  // the link.
  EXPECT_EQ(QUrl(target).toLocalFile(), path);
}

TEST(Msglink, ScriptedBoxCarriesTitleAndText) {
  // With a ScriptedPresenter in scope, MSGLINK records a Link box with its title and raw text, and
  // the test reads it back.
  ScriptedPresenter sp;
  MSGLINK(QStringLiteral("Naslov"), QString(), std::nullopt, QStringLiteral("<b>x</b>"));
  ASSERT_EQ(sp.shown.size(), 1);
  EXPECT_EQ(sp.shown[0].kind, BoxKind::Link);
  EXPECT_EQ(sp.shown[0].title, QStringLiteral("Naslov"));
  EXPECT_EQ(sp.shown[0].text, QStringLiteral("<b>x</b>"));
}

TEST(Msglink, LinksOpenOnlyForFilesAndWebAndFailuresAreReported) {
  struct Case {
    QString link;
    bool shellAnswers;
    bool opened;
    QString op;      // "" = the shell is not asked
    QString target;
    QString message;  // "" = no message
  };
  // File and https links reach the shell as "document" and "url". A file link the shell fails on
  // yields a message. javascript: and smb: links never reach the shell and are reported as not
  // allowed.
  const QList<Case> cases = {
      {QStringLiteral("file:///tmp/a%20b"), true, true, QStringLiteral("document"), QStringLiteral("/tmp/a b"), {}},
      {QStringLiteral("https://example.com/x?a=1"), true, true, QStringLiteral("url"), QStringLiteral("https://example.com/x?a=1"), {}},
      {QStringLiteral("file:///tmp/nema"), false, false, QStringLiteral("document"), QStringLiteral("/tmp/nema"),
       QString::fromUtf8("Ne mogu da otvorim: /tmp/nema\n"
                         "Sistem nema program kojim se otvara ova vrsta fajla, ili ga nije uspeo pokrenuti.")},
      {QStringLiteral("javascript:alert(1)"), true, false, {}, {}, QStringLiteral("Link nije dozvoljen: javascript:alert(1)")},
      {QStringLiteral("smb://server/share"), true, false, {}, {}, QStringLiteral("Link nije dozvoljen: smb://server/share")},
  };
  for (const Case& c : cases) {
    ScriptedPresenter sp;
    RecordingShell rec;
    // rec.result sets what the recording shell answers, which lets the third case fail to open.
    rec.result = c.shellAnswers;
    EXPECT_EQ(OTVORI_LINK(c.link), c.opened) << c.link.toStdString();
    if (c.op.isEmpty()) {
      EXPECT_TRUE(rec.calls.isEmpty()) << c.link.toStdString();
    } else {
      ASSERT_EQ(rec.calls.size(), 1) << c.link.toStdString();
      EXPECT_EQ(rec.calls[0].op, c.op);
      EXPECT_EQ(rec.calls[0].target, c.target);
    }
    // The presenter must have shown exactly the one expected message, or none at all.
    EXPECT_EQ(sp.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.link.toStdString();
  }
}

TEST(Qalert, ScriptedBoxHasTitleButtonsAndAnswersOnlyExistingButtons) {
  ScriptedPresenter sp;
  // Answer 2 names a real button and returns 2. Answer 7 is past the three buttons and comes back
  // as 0, and 0 stays 0.
  sp.answers = {2, 7, 0};
  EXPECT_EQ(QALERT(QStringLiteral("Tekst"), kPdfButtons), 2);
  EXPECT_EQ(QALERT(QStringLiteral("Tekst"), kPdfButtons), 0);
  EXPECT_EQ(QALERT(QStringLiteral("Tekst"), kPdfButtons), 0);
  // All three calls are recorded as shown, including the one with the out-of-range answer.
  ASSERT_EQ(sp.shown.size(), 3);
  EXPECT_EQ(sp.shown[0].kind, BoxKind::Choice);
  EXPECT_EQ(sp.shown[0].title, QStringLiteral("Izbor"));
  EXPECT_EQ(sp.shown[0].buttons.size(), 3);
  EXPECT_EQ(sp.shown[0].buttons[2], QString::fromUtf8("Obriši stari PDF fajl"));
}

TEST(LepiQalert, ScriptedAnswerMapsToValue) {
  ScriptedPresenter sp;
  // With a (value 5) and b (no value): answer 1 gives 5, answer 2 gives b's position 2, answer 3
  // has no entry and gives 0, and answer 0 gives 0.
  sp.answers = {1, 2, 3, 0};
  const QList<LepiEntry> e = {{QStringLiteral("a"), {}, QString(), 5}, {QStringLiteral("b")}};
  EXPECT_EQ(LEPI_QALERT(QStringLiteral("x"), e), 5);
  EXPECT_EQ(LEPI_QALERT(QStringLiteral("x"), e), 2);
  EXPECT_EQ(LEPI_QALERT(QStringLiteral("x"), e), 0);  // no third entry
  EXPECT_EQ(LEPI_QALERT(QStringLiteral("x"), e), 0);
  EXPECT_EQ(sp.shown[0].title, QStringLiteral("Izbor"));
  // The recorded buttons are the entry texts, in order.
  EXPECT_EQ(sp.shown[0].buttons, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

}  // namespace
}  // namespace korvan
