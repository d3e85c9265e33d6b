// The attachment dialog, driven through its real widgets with a scripted file chooser.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "common/apppath.h"
#include "common/presenter.h"
#include "einvoice/ui/dlgatt.h"
#include "einvoice/fixture.h"
#include "platform/shell.h"
#include "support/scriptedfiledialogs.h"
#include "ui/windlg.h"
#include "support/scriptedpresenter.h"
#include "support/recordingshell.h"
#include "support/programfolder.h"
#include "support/keys.h"

using namespace korvan;
using namespace korvan::test;

namespace {

// Fixture for the attachment dialog tests: each test loads paths into `chosen` for the scripted
// chooser, scripts `boxes` answers when needed, drives the dialog through `run`, and then checks
// the list, the boxes shown and the files passed to the shell in `opened`.
class AttachDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.isValid());
    ASSERT_TRUE(src.isValid());
    // Each chooser call must be an Open request with this title and PDF filter as its first name
    // filter, and it consumes one queued path; once the queue is empty, or for an empty queued
    // path, it returns no file.
    dialogs.onRequest = [this](const FileDialogRequest& r) {
      ++chooserCalls;
      EXPECT_EQ(r.mode, FileDialogRequest::Open);
      EXPECT_EQ(r.title, "Izaberite fajl");
      EXPECT_EQ(r.nameFilters.value(0), "PDF fajlovi (*.pdf *.PDF)");
      const QString path = chosen.isEmpty() ? QString() : chosen.takeFirst();
      return path.isEmpty() ? QStringList() : QStringList{path};
    };
  }

  // Writes bytes under the temporary source folder, creating missing parent folders so that names
  // like "a/Prilog.pdf" and "b/Prilog.pdf" can share a file name, and returns the full path for
  // the chooser queue.
  QString file(const QString& relative, const QByteArray& bytes) {
    const QString path = src.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFile(path, bytes);
    return path;
  }

  // Opens the dialog, runs the steps on it, then presses `close` (or Esc
  // when empty). The dialog is closed in every case so no test can hang.
  bool run(AttachList& list, bool protectFirst, bool editable, const QString& close,
           const std::function<void(QDialog&)>& steps) {
    // A zero-delay timer fires only once an event loop runs, which here is the dialog's modal
    // loop, so the active modal widget is the dialog under test; if none is found, the steps are
    // skipped.
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!d) return;
      dialog = d;
      steps(*d);
      // A step may already have closed the dialog, and clicking again would act on a hidden
      // window.
      if (!d->isVisible()) return;
      if (QPushButton* b = buttonOf(*d, close)) b->click();
      else QTest::keyClick(d, Qt::Key_Escape);
      // Last resort so that `DLG_ATTACH` always returns, even when neither the button nor Esc
      // closed the dialog.
      if (d->isVisible()) d->reject();
    });
    // The timer has to be queued before this call because `DLG_ATTACH` blocks until the dialog
    // closes; its bool result is returned unchanged.
    return DLG_ATTACH(nullptr, QFont(), list, protectFirst, editable);
  }

  // Returns the first push button whose text matches exactly, including the key hint such as
  // "Dodaj (F2)", or nullptr when none matches.
  static QPushButton* buttonOf(QDialog& d, const QString& text) {
    for (QPushButton* b : d.findChildren<QPushButton*>())
      if (b->text() == text) return b;
    return nullptr;
  }
  // Sorted so that comparisons do not depend on the order the layout created the buttons in.
  static QStringList buttonTexts(QDialog& d) {
    QStringList t;
    for (QPushButton* b : d.findChildren<QPushButton*>()) t << b->text();
    t.sort();
    return t;
  }
  // Shortcuts reach only the active window.
  static void activate(QDialog& d) {
    QApplication::setActiveWindow(&d);
    EXPECT_EQ(QApplication::activeWindow(), &d);
  }
  // A shortcut presses its button and releases it (clicks) a moment later.
  static void pressKey(QDialog& d, Qt::Key key) {
    QTest::keyClick(d.windowHandle(), key);
    waitForAnimatedClicks();
  }
  // Column 0 of the first table widget holds the file name shown for each entry.
  static QTableWidget& table(QDialog& d) { return *d.findChild<QTableWidget*>(); }
  static QStringList rows(QDialog& d) {
    QStringList r;
    for (int i = 0; i < table(d).rowCount(); ++i) r << table(d).item(i, 0)->text();
    return r;
  }
  // The size label is taken to be the first right-aligned label; "?" marks that none was found,
  // which tells it apart from a label that is present but empty.
  static QString sizeText(QDialog& d) {
    for (QLabel* l : d.findChildren<QLabel*>())
      if (l->alignment() & Qt::AlignRight) return l->text();
    return "?";
  }
  static void click(QDialog& d, const QString& text) {
    QPushButton* b = buttonOf(d, text);
    ASSERT_TRUE(b) << text.toStdString();
    b->click();
  }

  // Builds an entry that carries its content as Base64 with no source path, as an attachment read
  // from a document would.
  static AttachEntry stored(const QString& name, const QByteArray& bytes) {
    return {name, QString::fromLatin1(bytes.toBase64()), std::nullopt};
  }

  TempProgramFolder app;
  QTemporaryDir src;
  QStringList chosen;
  int chooserCalls = 0;
  QDialog* dialog = nullptr;
  ScriptedPresenter boxes;
  RecordingShell opened;
  ScriptedFileDialogs dialogs;
};

// Adding through the chooser fills the row, and "Zapamti" writes the edited copy back into the
// caller's list with name, Base64 content and source path.
TEST_F(AttachDialog, EditableLayoutAndSaveReturnsTheEditedCopy) {
  const QString a = file("a/Prilog.pdf", fakePdf("a"));
  chosen << a;
  AttachList list;
  QStringList texts, shown;
  QString size;
  const bool ok = run(list, false, true, "Zapamti", [&](QDialog& d) {
    texts = buttonTexts(d);
    EXPECT_EQ(d.windowTitle(), "Pregled fajlova");
    EXPECT_EQ(table(d).horizontalHeaderItem(0)->text(), "Naziv fajla");
    click(d, "Dodaj (F2)");
    shown = rows(d);
    size = sizeText(d);
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(texts, (QStringList{QString::fromUtf8("Briši (F4)"), "Dodaj (F2)", "Odustani", "Pregledaj (F3)", "Zapamti"}));
  EXPECT_EQ(shown, QStringList{"Prilog.pdf"});
  // The file holds only the short fake PDF, so the size shown rounds down to "0 MB".
  EXPECT_EQ(size, "0 MB");
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].name, "Prilog.pdf");
  EXPECT_EQ(list[0].content, QString::fromLatin1(fakePdf("a").toBase64()));
  EXPECT_EQ(list[0].path, a);
}

// Entries are keyed by file name alone: the second "Spec.pdf", from folder b, takes the place of
// the first, so one row remains with b's path and content.
TEST_F(AttachDialog, SameNameFromAnotherFolderReplacesTheEntry) {
  const QString first = file("a/Spec.pdf", fakePdf("first"));
  const QString second = file("b/Spec.pdf", fakePdf("second"));
  chosen << first << second;
  AttachList list;
  QStringList shown;
  EXPECT_TRUE(run(list, false, true, "Zapamti", [&](QDialog& d) {
    click(d, "Dodaj (F2)");
    click(d, "Dodaj (F2)");
    shown = rows(d);
  }));
  EXPECT_EQ(shown, QStringList{"Spec.pdf"});
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].path, second);
  EXPECT_EQ(list[0].content, QString::fromLatin1(fakePdf("second").toBase64()));
}

TEST_F(AttachDialog, SizeLabelCountsExistingSourceFilesInMegabytes) {
  // The padding is 1572864 bytes, which is 1.5 × 1048576, and the small PDF header adds too little
  // to change the one-decimal figure "1.5 MB".
  const QString big = file("big.pdf", fakePdf() + QByteArray(1572864, 'x'));
  // Only big.pdf counts toward the size: gone.pdf has a path but no file on disk, and the stored
  // entry has no path at all.
  AttachList list{{"big.pdf", "", big}, {"gone.pdf", "", src.filePath("gone.pdf")}, stored("s.pdf", fakePdf())};
  QString size;
  run(list, true, true, "Odustani", [&](QDialog& d) { size = sizeText(d); });
  EXPECT_EQ(size, "1.5 MB");
  AttachList storedOnly{stored("s.pdf", fakePdf())};
  // With only a stored entry, shown read-only, the size label is empty.
  run(storedOnly, true, false, "Zatvori", [&](QDialog& d) { size = sizeText(d); });
  EXPECT_EQ(size, "");
}

TEST_F(AttachDialog, DeleteAsksAndTheProtectedFirstEntryStays) {
  // The protected first entry stands for the invoice's own rendering, which the second box below
  // names.
  AttachList list{stored("racun.pdf", fakePdf("0")), stored("b.pdf", fakePdf("1")), stored("c.pdf", fakePdf("2"))};
  boxes.onShow = [](const Box& b) { return b.kind == BoxKind::YesNo ? 1 : 0; };  // Yes to deleting
  QStringList after;
  EXPECT_TRUE(run(list, true, true, "Zapamti", [&](QDialog& d) {
    click(d, QString::fromUtf8("Briši (F4)"));  // nothing selected
    // With row 0 selected and protection on, deleting is refused with a warning and no question is
    // asked.
    table(d).selectRow(0);
    click(d, QString::fromUtf8("Briši (F4)"));  // protected
    table(d).selectRow(1);
    click(d, QString::fromUtf8("Briši (F4)"));
    after = rows(d);
    // After b.pdf is removed, row 1 is c.pdf, so viewing it must write out the third entry's
    // decoded bytes.
    table(d).selectRow(1);
    click(d, "Pregledaj (F3)");  // the former third entry
  }));
  EXPECT_EQ(boxes.texts(), (QStringList{QString::fromUtf8("Nema ništa selektovano!"),
                                        QString::fromUtf8("Ne može da se briše vizuelizacija računa!"),
                                        QString::fromUtf8("Da li sigurno brišete fajl b.pdf ?")}));
  EXPECT_EQ(after, (QStringList{"racun.pdf", "c.pdf"}));
  ASSERT_EQ(opened.calls.size(), 1);
  EXPECT_TRUE(opened.calls[0].target.endsWith("/c.pdf"));
  EXPECT_EQ(readFile(opened.calls[0].target), fakePdf("2"));
  EXPECT_EQ(list.size(), 2);
}

TEST_F(AttachDialog, WithoutProtectionEveryEntryCanGoAndNoKeepsIt) {
  AttachList list{stored("racun.pdf", fakePdf())};
  // Answers are used in order, so the first delete is refused and the second one goes ahead.
  boxes.answers = {0, 1};  // No, then Yes
  QStringList afterNo, afterYes;
  EXPECT_TRUE(run(list, false, true, "Zapamti", [&](QDialog& d) {
    table(d).selectRow(0);
    click(d, QString::fromUtf8("Briši (F4)"));
    // Because of the No, the row is still there, which shows that removal waits for the answer.
    afterNo = rows(d);
    table(d).selectRow(0);
    click(d, QString::fromUtf8("Briši (F4)"));
    afterYes = rows(d);
  }));
  EXPECT_EQ(afterNo, QStringList{"racun.pdf"});
  EXPECT_EQ(afterYes, QStringList{});
  EXPECT_TRUE(list.isEmpty());
}

// An add and a delete made inside the dialog must not reach the caller's list when the dialog ends
// by "Odustani" or by Esc, and the dialog then returns false.
TEST_F(AttachDialog, CancelAndEscLeaveTheCallersListExactlyAsItWas) {
  chosen << file("n.pdf", fakePdf("n"));
  const AttachList before{stored("racun.pdf", fakePdf()), {"x.pdf", "eA==", src.filePath("x.pdf")}};
  AttachList list = before;
  boxes.answers = {1};
  EXPECT_FALSE(run(list, false, true, "Odustani", [&](QDialog& d) {
    click(d, "Dodaj (F2)");
    table(d).selectRow(0);
    click(d, QString::fromUtf8("Briši (F4)"));
  }));
  EXPECT_EQ(list, before);
  // An empty close text matches no button, so `run` falls back to Esc.
  EXPECT_FALSE(run(list, false, true, "", [&](QDialog& d) { click(d, "Dodaj (F2)"); }));
  EXPECT_EQ(list, before);
}

// Read-only shows only "Pregledaj" and "Zatvori"; F2 and F4 must then neither open the chooser nor
// show any box, while F3 still opens the file.
TEST_F(AttachDialog, ReadOnlyShowsAndOpensOnly) {
  AttachList list{stored("a.pdf", fakePdf())};
  QStringList texts;
  EXPECT_TRUE(run(list, true, false, "Zatvori", [&](QDialog& d) {
    texts = buttonTexts(d);
    activate(d);
    pressKey(d, Qt::Key_F2);
    table(d).selectRow(0);
    pressKey(d, Qt::Key_F4);
    pressKey(d, Qt::Key_F3);
  }));
  EXPECT_EQ(texts, (QStringList{"Pregledaj (F3)", "Zatvori"}));
  EXPECT_EQ(chooserCalls, 0);
  EXPECT_EQ(boxes.shown.size(), 0);
  EXPECT_EQ(list.size(), 1);
  EXPECT_EQ(opened.calls.size(), 1);
}

TEST_F(AttachDialog, FunctionKeysRunTheButtons) {
  chosen << file("k.pdf", fakePdf("k"));
  AttachList list;
  // The single Yes answers the confirmation triggered by F4.
  boxes.answers = {1};
  QStringList afterAdd;
  EXPECT_TRUE(run(list, false, true, "Zapamti", [&](QDialog& d) {
    activate(d);
    pressKey(d, Qt::Key_F2);
    afterAdd = rows(d);
    activate(d);  // the progress box of "Dodaj" took the focus for a moment
    table(d).selectRow(0);
    pressKey(d, Qt::Key_F3);
    pressKey(d, Qt::Key_F4);
  }));
  EXPECT_EQ(chooserCalls, 1);
  EXPECT_EQ(afterAdd, QStringList{"k.pdf"});
  EXPECT_EQ(opened.calls.size(), 1);
  EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("Da li sigurno brišete fajl k.pdf ?")});
  EXPECT_TRUE(list.isEmpty());
}

// The three picks are a missing file, a folder and a BMP file: the first two fail on reading, and
// the last fails the type check.
TEST_F(AttachDialog, UnreadableOrForeignFilesAreReportedAndNotAdded) {
  chosen << src.filePath("nema.pdf") << src.path() << file("slika.bmp", "BM not allowed");
  AttachList list;
  EXPECT_TRUE(run(list, false, true, "Zapamti", [&](QDialog& d) {
    click(d, "Dodaj (F2)");
    click(d, "Dodaj (F2)");
    click(d, "Dodaj (F2)");
  }));
  EXPECT_TRUE(list.isEmpty());
  ASSERT_EQ(boxes.shown.size(), 3);
  EXPECT_TRUE(boxes.shown[0].text.startsWith(QString::fromUtf8("Greška pri čitanju fajla!\n")));
  EXPECT_TRUE(boxes.shown[1].text.startsWith(QString::fromUtf8("Greška pri čitanju fajla!\n")));
  EXPECT_TRUE(boxes.shown[2].text.startsWith(QString::fromUtf8("Fajl nije dozvoljenog tipa!")));
}

TEST_F(AttachDialog, NamesFromReceivedDocumentsStayInsideTmp) {
  const QString tmp = QFileInfo(app.filePath("TMP")).absoluteFilePath();
  // Six names from received documents; only two keep a usable last component, evil.pdf and
  // win.pdf, and the other four each raise a warning and are not opened.
  AttachList list{stored("../../../evil.pdf", fakePdf("e")), stored("..\\..\\win.pdf", fakePdf("w")),
                  stored("..", fakePdf()), stored("", fakePdf()), stored("a/", fakePdf()),
                  stored(QString("bad\nname.pdf"), fakePdf())};
  run(list, true, false, "Zatvori", [&](QDialog& d) {
    for (int r = 0; r < list.size(); ++r) {
      table(d).selectRow(r);
      click(d, "Pregledaj (F3)");
    }
  });
  ASSERT_EQ(opened.calls.size(), 2);
  for (const auto& c : opened.calls) {
    const QString canonical = QFileInfo(c.target).canonicalFilePath();
    // Canonical paths resolve any ".." or symbolic link, so this check proves each written file
    // really sits inside a PRILOZI- folder under TMP.
    EXPECT_TRUE(canonical.startsWith(QFileInfo(tmp).canonicalFilePath() + "/PRILOZI-")) << c.target.toStdString();
  }
  EXPECT_TRUE(opened.calls[0].target.endsWith("/evil.pdf"));
  EXPECT_TRUE(opened.calls[1].target.endsWith("/win.pdf"));
  // Nothing may escape into the program folder or its parent folder.
  EXPECT_FALSE(QFile::exists(app.filePath("evil.pdf")));
  EXPECT_FALSE(QFile::exists(QFileInfo(app.path()).absolutePath() + "/evil.pdf"));
  EXPECT_EQ(boxes.count(BoxKind::Warning), 4);
  // The view folder must give no read, write or execute rights to other users.
  EXPECT_EQ(QFile(ATTACH_VIEW_DIR()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
            QFile::Permissions());
}

TEST_F(AttachDialog, ViewDecodesReferencesAndReusesItsPrivateFolder) {
  QDir().mkpath(app.filePath("TMP"));
  // Folders of earlier runs: one others may read (not taken), one ours alone.
  const QString open = app.filePath("TMP/PRILOZI-aaaaaa"), own = app.filePath("TMP/PRILOZI-bbbbbb");
  ASSERT_TRUE(QDir().mkpath(open) && QDir().mkpath(own));
  // A folder that others may read or enter is not reused; `own` grants rights to its owner alone
  // and is the one expected to be taken.
  QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                  QFile::ExeOther);
  QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray pdf = fakePdf("stored") + QByteArray(200, 'x');
  QString b64 = QString::fromLatin1(pdf.toBase64());
  // The second insertion falls before the first, so both positions refer to the original Base64
  // text; the viewer has to drop these character references and line breaks to get back the exact
  // PDF bytes.
  b64.insert(76, "&#13;\n").insert(20, "&#x0D;");
  AttachList list{{"prilog.pdf", b64, std::nullopt}};
  run(list, true, false, "Zatvori", [&](QDialog& d) {
    table(d).selectRow(0);
    click(d, "Pregledaj (F3)");
  });
  ASSERT_EQ(opened.calls.size(), 1);
  EXPECT_EQ(QFileInfo(opened.calls[0].target).canonicalFilePath(), QFileInfo(own + "/prilog.pdf").canonicalFilePath());
  QFile f(opened.calls[0].target);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), pdf);
  // Reusing `own` means the count of PRILOZI- folders stays at the two made above.
  EXPECT_EQ(QDir(app.filePath("TMP")).entryList({"PRILOZI-*"}, QDir::Dirs).size(), 2) << "no new folder";
}

TEST(AttachNames, SafeNameTable) {
  // The safe name is the part after the last "/" or "\"; it becomes empty for ".", "..", an empty
  // name, a trailing separator, or a name containing a control character such as a tab or NUL,
  // while non-ASCII letters and spaces are kept.
  const std::pair<QString, QString> cases[] = {
      {"Racun.pdf", "Racun.pdf"}, {"../x.pdf", "x.pdf"}, {"a\\b\\c.pdf", "c.pdf"}, {"/etc/passwd", "passwd"},
      {"..", ""},                 {".", ""},             {"", ""},                  {"dir/", ""},
      {"a\tb.pdf", ""},           {QString("a") + QChar(0) + "b", ""},              {QString::fromUtf8("Račun 7.pdf"), QString::fromUtf8("Račun 7.pdf")},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ATTACH_SAFE_NAME(in), out) << in.toStdString();
}

}  // namespace
