/*
 * Tests the message boxes and their optional log through a ScriptedPresenter, which records each
 * box shown and supplies scripted answers. The MSG2LOG global decides whether warnings are
 * appended to LOG/MSG.TXT in a temporary program folder. Nested MsgNote objects append their texts
 * to warnings shown while they live. The box title, kind and answer mapping, and the fixed error
 * texts, are checked last.
 */
#include "common/msg.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/apppath.h"
#include "common/presenter.h"
#include "common/registry.h"
#include "support/scriptedpresenter.h"
#include "support/programfolder.h"

using namespace korvan;

namespace {

class MessageLog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
  }
  void TearDown() override {
    // Logging is switched off again so later tests start without it.
    MGLOBAL("MSG2LOG", "");
  }
  // A missing or unreadable log reads as empty.
  QByteArray log() const {
    QFile f(dir.filePath("LOG/MSG.TXT"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  test::TempProgramFolder dir;
  ScriptedPresenter boxes;
};

// Only exactly "T" turns logging on: lowercase, a trailing space, "F" and "TRUE" all leave it off,
// while MSG still shows its box and returns false.
TEST_F(MessageLog, OffUnlessMsg2LogIsExactlyT) {
  for (const char* v : {"", "t", "T ", "F", "TRUE"}) {
    MGLOBAL("MSG2LOG", v);
    EXPECT_FALSE(MSG("tiho"));
  }
  EXPECT_EQ(boxes.count(BoxKind::Warning), 5);
  EXPECT_TRUE(log().isEmpty());
}

// MSG and MSGSTOP each write a line stamped dd.mm.yyyy hh:mm:ss and ended by CR LF; MSGINFO shows
// a box but writes nothing.
TEST_F(MessageLog, MsgWritesOneStampedLineWhenOn) {
  MGLOBAL("MSG2LOG", "T");
  EXPECT_FALSE(MSG(QString::fromUtf8("Slog je zaključan !")));
  MSGSTOP("drugi");
  MSGINFO("nije u logu");
  ASSERT_EQ(boxes.shown.size(), 3);
  EXPECT_EQ(boxes.shown[0].title, "Upozorenje");
  const QStringList lines = QString::fromUtf8(log()).split("\r\n");
  ASSERT_EQ(lines.size(), 3);  // two lines and the empty rest after the last CR LF
  const QRegularExpression stamp(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d (.*)$)");
  EXPECT_EQ(stamp.match(lines[0]).captured(1), QString::fromUtf8("Slog je zaključan !"));
  EXPECT_EQ(stamp.match(lines[1]).captured(1), "drugi");
  EXPECT_TRUE(lines[2].isEmpty());
}

// With LOG taken by a plain file the folder cannot be made; MSG must still show its one box and
// return false.
TEST_F(MessageLog, AnUnwritableLogLosesTheLineQuietly) {
  QFile blocker(dir.filePath("LOG"));  // a file where the folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  MGLOBAL("MSG2LOG", "T");
  EXPECT_FALSE(MSG("x"));
  EXPECT_EQ(boxes.shown.size(), 1);
}

// Notes end the warnings shown while they live (and their log lines), in the
// order they were made; questions and notices are left as they are.
TEST_F(MessageLog, NotesEndTheWarningsShownWhileTheyLive) {
  MGLOBAL("MSG2LOG", "T");
  // The single scripted answer is consumed by the MSGYESNO below.
  boxes.answers = {1};
  {
    const MsgNote id("Id e-fakture: 61");
    MSG("prvi");
    {
      const MsgNote day("01.03.2024");
      MSGSTOP("drugi");
    }
    MSGINFO("obavestenje");
    MSGYESNO("pitanje");
    MSG("treci");
  }
  MSG("posle");
  // Live notes follow the warning on new lines, outermost first; "posle" comes after every note
  // has ended and carries none, and the log keeps the embedded newline.
  EXPECT_EQ(boxes.texts(), QStringList({"prvi\nId e-fakture: 61", "drugi\nId e-fakture: 61\n01.03.2024",
                                        "obavestenje", "pitanje", "treci\nId e-fakture: 61", "posle"}));
  EXPECT_TRUE(log().contains("prvi\nId e-fakture: 61\r\n")) << log().toStdString();
}

TEST(Boxes, TitlesKindsAndAnswers) {
  ScriptedPresenter boxes;
  // Answers are taken in order: 1 makes MSGYESNO true, 0 false, and 2 makes MSGYESNOCANCEL return
  // 65536.
  boxes.answers = {1, 0, 2};
  EXPECT_TRUE(MSGYESNO("Da?"));
  EXPECT_FALSE(MSGYESNO("Da?"));
  EXPECT_EQ(MSGYESNOCANCEL("?"), 65536);
  MSGINFO("i");
  ASSERT_EQ(boxes.shown.size(), 4);
  EXPECT_EQ(boxes.shown[0].title, "Pitanje");
  EXPECT_EQ(boxes.shown[0].kind, BoxKind::YesNo);
  EXPECT_EQ(boxes.shown[3].title, QString::fromUtf8("Obaveštenje"));
  EXPECT_EQ(ERR_LOCK(), QString::fromUtf8("Slog je zaključan !"));
  EXPECT_EQ(ERR_ADD(), QString::fromUtf8("Ne može se dodati slog !"));
}

}  // namespace
