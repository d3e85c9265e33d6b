// File dialogs: the scripted runner for the wrappers' rules, and the real
// QFileDialog driven offscreen.
#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QTreeView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "modal.h"
#include "ui/izbfajla.h"
#include "support/filedialogrows.h"
#include "support/scriptedfiledialogs.h"
#include "ui/windlg.h"
#include "ui/fileview.h"
#include "support/qstringprint.h"

namespace korvan::test {
namespace {

// One filter with one pattern, and three filters with one pattern each; the second set is used to
// check how several filters are joined into one.
const FileFilters kPdf = {{QStringLiteral("PDF fajlovi"), QStringLiteral("*.pdf")}};
const FileFilters kXls = {{QStringLiteral("Pre Excel 2007"), QStringLiteral("*.xls")},
                          {QStringLiteral("Excel 2007 ili noviji"), QStringLiteral("*.xlsx")},
                          {QStringLiteral("Excel binarni fajlovi"), QStringLiteral("*.xlsb")}};

// Each pattern comes back in its lower and upper case form, in that order. A ";" separates
// patterns and the spaces around them are dropped. "*.*" becomes a single "*". An extension of
// digits has only one form, since changing its case changes nothing. Empty input gives an empty
// list.
TEST(FilterPatterns, BothCasesAndSeparators) {
  struct Case { QString in; QStringList out; };
  const QList<Case> cases = {
      {QStringLiteral("*.pdf"), {QStringLiteral("*.pdf"), QStringLiteral("*.PDF")}},
      {QStringLiteral("*.PDF"), {QStringLiteral("*.pdf"), QStringLiteral("*.PDF")}},
      {QStringLiteral("*.xls;*.xlsx"),
       {QStringLiteral("*.xls"), QStringLiteral("*.XLS"), QStringLiteral("*.xlsx"), QStringLiteral("*.XLSX")}},
      {QStringLiteral(" *.txt ; *.csv "),
       {QStringLiteral("*.txt"), QStringLiteral("*.TXT"), QStringLiteral("*.csv"), QStringLiteral("*.CSV")}},
      {QStringLiteral("*.*"), {QStringLiteral("*")}},
      {QStringLiteral("*.123"), {QStringLiteral("*.123")}},
      {QString(), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FILTER_PATTERNS(c.in), c.out) << c.in.toStdString();
}

// The files are created empty. With QDir::CaseSensitive, only the pair of patterns can catch
// B.PDF; c.txt and d.pdf.txt are left out because the pattern has to match the end of the name.
TEST(FilterPatterns, MatchFilesOfEitherCaseOnACaseSensitiveDisk) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* n : {"a.pdf", "B.PDF", "c.txt", "d.pdf.txt"}) {
    QFile f(dir.filePath(QString::fromUtf8(n)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QStringList found = QDir(dir.path()).entryList(FILTER_PATTERNS(QStringLiteral("*.pdf")),
                                                  QDir::Files | QDir::CaseSensitive);
  // QString sorts by UTF-16 code units, so "B.PDF" comes before "a.pdf".
  found.sort();
  EXPECT_EQ(found, (QStringList{QStringLiteral("B.PDF"), QStringLiteral("a.pdf")}));
}

// Two answers are queued: a chosen path, then an empty one that acts as a cancel.
TEST(WinDlgGetFile, SingleChoiceAnswersTextAndAsksForAnExistingPdf) {
  ScriptedFileDialogs fd;
  fd.answers = {{QStringLiteral("/home/a/racun 1.pdf")}, {}};
  const QVariant chosen = WINDLG_GETFILE(kPdf, QStringLiteral("Izaberite fajl"), QString(), false, true);
  // A single choice answers a QString even when cancelled, and then the string is empty.
  EXPECT_EQ(chosen.typeId(), QMetaType::QString);
  EXPECT_EQ(chosen.toString(), QDir::toNativeSeparators(QStringLiteral("/home/a/racun 1.pdf")));
  const QVariant cancelled = WINDLG_GETFILE(kPdf, QStringLiteral("Izaberite fajl"), QString(), false, true);
  EXPECT_EQ(cancelled.typeId(), QMetaType::QString);
  EXPECT_EQ(cancelled.toString(), QString());

  ASSERT_EQ(fd.requests.size(), 2);
  const FileDialogRequest& r = fd.requests.first();
  EXPECT_EQ(r.mode, FileDialogRequest::Open);
  EXPECT_EQ(r.title, QStringLiteral("Izaberite fajl"));
  EXPECT_EQ(r.folder, QString());
  // The filter is shown as its label followed by both case forms of its pattern.
  EXPECT_EQ(r.nameFilters, QStringList{QStringLiteral("PDF fajlovi (*.pdf *.PDF)")});
}

// A multiple choice answers a QStringList in every case: two paths, one, seventy (all of them
// kept), or an empty list on cancel.
TEST(WinDlgGetFile, MultipleChoiceAnswersEveryChosenPath) {
  QStringList seventy;
  for (int i = 1; i <= 70; ++i) seventy << QStringLiteral("/tmp/f%1.pdf").arg(i);
  struct Case { const char* name; QStringList answer; };
  const QList<Case> cases = {
      {"two in the root folder", {QStringLiteral("/a.pdf"), QStringLiteral("/b.pdf")}},
      {"one", {QStringLiteral("/tmp/x.pdf")}},
      {"seventy", seventy},
      {"cancelled", {}},
  };
  for (const Case& c : cases) {
    // A new script for each case, so the count of requests starts at zero each time.
    ScriptedFileDialogs fd;
    fd.answers = {c.answer};
    const QVariant chosen = WINDLG_GETFILE(kPdf, QStringLiteral("Izaberite fajl"),
                                           QStringLiteral("/tmp"), true);
    EXPECT_EQ(chosen.typeId(), QMetaType::QStringList) << c.name;
    QStringList expected;
    for (const QString& p : c.answer) expected << QDir::toNativeSeparators(p);
    EXPECT_EQ(chosen.toStringList(), expected) << c.name;
    ASSERT_EQ(fd.requests.size(), 1) << c.name;
    EXPECT_EQ(fd.requests[0].mode, FileDialogRequest::OpenMany) << c.name;
    EXPECT_EQ(fd.requests[0].folder, QStringLiteral("/tmp")) << c.name;
  }
}

// onRequest answers in place of the queued answers. It moves the current folder, and the test
// expects it back as it was for both values of the last argument.
TEST(WinDlgGetFile, NoFiltersAndTheCurrentFolderStays) {
  QTemporaryDir other;
  ASSERT_TRUE(other.isValid());
  const QString before = QDir::currentPath();
  ScriptedFileDialogs fd;
  // A dialog that moves the current folder (as a platform dialog may).
  fd.onRequest = [&](const FileDialogRequest&) {
    QDir::setCurrent(other.path());
    return QStringList{other.filePath(QStringLiteral("x.pdf"))};
  };
  for (bool keep : {true, false}) {
    WINDLG_GETFILE({}, QString(), QString(), false, keep);
    EXPECT_EQ(QDir::currentPath(), before) << keep;
  }
  ASSERT_EQ(fd.requests.size(), 2);
  // No filters give an empty list of name filters, not an empty entry.
  EXPECT_TRUE(fd.requests[0].nameFilters.isEmpty());
}

// The second call passes only the filters. It gets the queued empty answer, which comes back as an
// empty string. The chosen path is handed back as it is, even though it does not match the PDF
// filter.
TEST(WinDlgPutFile, DefaultNameAndCancel) {
  ScriptedFileDialogs fd;
  fd.answers = {{QStringLiteral("/tmp/izlaz.xml")}, {}};
  EXPECT_EQ(WINDLG_PUTFILE(kPdf, QStringLiteral("Snimi"), QString(), true, QStringLiteral("racun.pdf")),
            QDir::toNativeSeparators(QStringLiteral("/tmp/izlaz.xml")));
  EXPECT_EQ(WINDLG_PUTFILE(kPdf), QString());
  ASSERT_EQ(fd.requests.size(), 2);
  EXPECT_EQ(fd.requests[0].mode, FileDialogRequest::Save);
  EXPECT_EQ(fd.requests[0].defaultName, QStringLiteral("racun.pdf"));
}

// Here a cancel gives no value (nullopt) rather than an empty string. The three filters become one
// entry without a label: every pattern in both cases, in the order the filters were given.
TEST(IzborFajla, OneFilterOfAllPatternsAndTypedNames) {
  ScriptedFileDialogs fd;
  fd.answers = {{QStringLiteral("/home/a/novi fajl.xlsx")}, {}};
  const std::optional<QString> typed = IZBOR_FAJLA(kXls, QStringLiteral("Izaberite fajl"));
  ASSERT_TRUE(typed.has_value());
  EXPECT_EQ(*typed, QDir::toNativeSeparators(QStringLiteral("/home/a/novi fajl.xlsx")));
  EXPECT_FALSE(IZBOR_FAJLA(kXls, QStringLiteral("Izaberite fajl")).has_value());

  ASSERT_EQ(fd.requests.size(), 2);
  EXPECT_EQ(fd.requests[0].mode, FileDialogRequest::AnyFile);
  EXPECT_EQ(fd.requests[0].title, QStringLiteral("Izaberite fajl"));
  EXPECT_EQ(fd.requests[0].nameFilters,
            QStringList{QStringLiteral("*.xls *.XLS *.xlsx *.XLSX *.xlsb *.XLSB")});
}

// The real dialog, offscreen.
class RealFileDialog : public ::testing::Test {
 protected:
  // A lower case and an upper case PDF, plus a text file that the PDF filter must hide.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    for (const char* n : {"a.pdf", "B.PDF", "c.txt"}) {
      QFile f(dir.filePath(QString::fromUtf8(n)));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
  }
  // The names the dialog's file list shows once its folder is read.
  static QStringList shownNames(QFileDialog* d) {
    // The widget-based dialog's list view, found by its object name; if it is not found the list
    // comes back empty and the caller's comparison fails.
    auto* view = d->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!view) return {};
    QStringList names;
    (void)QTest::qWaitFor([&] {
      names.clear();
      const QModelIndex root = view->rootIndex();
      for (int i = 0; i < view->model()->rowCount(root); ++i)
        names << view->model()->index(i, 0, root).data().toString();
      return names.size() >= 2;
    }, 5000);
    names.sort();
    return names;
  }
  QTemporaryDir dir;
};

// The callback looks at the dialog and closes it. It is set before WINDLG_GETFILE, and its
// findings are read only after that call returns.
TEST_F(RealFileDialog, GetFileShowsPdfOfEitherCaseAndAnswersTheChosenOne) {
  QStringList shown;
  QStringList filters;
  whenActive([&](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(d, nullptr);
    filters = d->nameFilters();
    shown = shownNames(d);
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("B.PDF"));  // as typed
    // accept is virtual, so even through the cast it reaches QFileDialog's own accept, which takes
    // the name typed into the line edit.
    static_cast<QDialog*>(d)->accept();  // as the dialog's own button does
  });
  const QVariant chosen = WINDLG_GETFILE(kPdf, QStringLiteral("Izaberite fajl"), dir.path(), false, true);
  EXPECT_EQ(filters, QStringList{QStringLiteral("PDF fajlovi (*.pdf *.PDF)")});
  EXPECT_EQ(shown, (QStringList{QStringLiteral("B.PDF"), QStringLiteral("a.pdf")}));
  // The typed name is joined to the dialog's folder and answered with native separators.
  EXPECT_EQ(chosen.toString(), QDir::toNativeSeparators(dir.filePath(QStringLiteral("B.PDF"))));
}

// The name typed is of a file that does not exist; AnyFile mode takes it, and the last check shows
// nothing was created.
TEST_F(RealFileDialog, IzborFajlaTakesATypedNewNameAndCancelAnswersNothing) {
  whenActive([&](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Izaberite fajl"));
    EXPECT_EQ(d->fileMode(), QFileDialog::AnyFile);
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(dir.filePath(QStringLiteral("novi.xlsx")));
    static_cast<QDialog*>(d)->accept();  // as the dialog's own button does
  });
  FileFilters xlsx = {{QStringLiteral("Excel"), QStringLiteral("*.xlsx")}};
  const std::optional<QString> typed = IZBOR_FAJLA(xlsx, QStringLiteral("Izaberite fajl"));
  ASSERT_TRUE(typed.has_value());
  EXPECT_EQ(*typed, QDir::toNativeSeparators(dir.filePath(QStringLiteral("novi.xlsx"))));
  EXPECT_FALSE(QFile::exists(*typed));

  // A reject answers no value at all.
  whenActive([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  EXPECT_FALSE(IZBOR_FAJLA(xlsx, QStringLiteral("Izaberite fajl")).has_value());
}

// runFileDialog is called directly with a Folder request. It opens a Directory dialog that shows
// only folders and answers a list holding the one folder typed.
TEST_F(RealFileDialog, FolderModeAnswersAFolder) {
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("izlaz")));
  whenActive([&](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(d->testOption(QFileDialog::ShowDirsOnly));
    d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(dir.filePath(QStringLiteral("izlaz")));
    static_cast<QDialog*>(d)->accept();
  });
  FileDialogRequest r;
  r.mode = FileDialogRequest::Folder;
  r.folder = dir.path();
  EXPECT_EQ(runFileDialog(r), QStringList{dir.filePath(QStringLiteral("izlaz"))});
}

// The real dialog as the program shows it (the default locale Serbian, which
// the system's type names take as Cyrillic): a .pdf's type, its size and date
// in the program's words, nothing Cyrillic and no month name in the list, the
// side panel and the date column not cut, at the tests' font and the
// program's default size.
TEST_F(RealFileDialog, TheListShowsTypesAndDatesInTheProgramsWords) {
  // The default locale and the font are saved here, and both are put back after the loop.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia));
  const QFont fontBefore = QApplication::font();
  // The first pattern matches any character of the Cyrillic block. The second matches a date such
  // as "04.12.2022 07:05" and nothing more.
  const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
  const QRegularExpression date(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$"));
  for (const int points : {10, 12}) {
    SCOPED_TRACE(points);
    QFont f = fontBefore;
    f.setPointSize(points);
    QApplication::setFont(f);
    QStringList pdfRow, everyText;
    // sideHas starts below any width a row could need, so a callback that never ran fails the side
    // panel check.
    int sideNeeds = 0, sideHas = -1, dateEnds = 0, treeRoom = -1, width = 0, screenWidth = 0;
    whenActive([&](QWidget* w) {
      auto* d = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(d, nullptr);
      auto* tree = d->findChild<QTreeView*>(QStringLiteral("treeView"));
      ASSERT_NE(tree, nullptr);
      // Fills pdfRow with a.pdf's column texts and adds every text the list shows to everyText.
      pdfRow = test::fileDialogRow(d, QStringLiteral("a.pdf"), &everyText);
      auto* side = d->findChild<QListView*>(QStringLiteral("sidebar"));
      ASSERT_NE(side, nullptr);
      for (int r = 0; r < side->model()->rowCount(); ++r) {
        sideNeeds = std::max(sideNeeds, side->sizeHintForIndex(side->model()->index(r, 0)).width());
        everyText << side->model()->index(r, 0).data().toString();
      }
      sideHas = side->viewport()->width();
      // The right edge of column 3, the date, in viewport coordinates; it is compared below with
      // the viewport's width.
      dateEnds = tree->header()->sectionViewportPosition(3) + tree->header()->sectionSize(3);
      treeRoom = tree->viewport()->width();
      width = d->width();
      screenWidth = d->screen()->availableGeometry().width();
      everyText << tree->model()->headerData(2, Qt::Horizontal).toString()
                << tree->model()->headerData(3, Qt::Horizontal).toString();
      qobject_cast<QDialog*>(w)->reject();
    });
    // No filters, so every file in the folder is listed.
    WINDLG_GETFILE({}, QStringLiteral("Izaberite fajl"), dir.path());
    ASSERT_EQ(pdfRow.size(), 4) << "the file was listed";
    // The columns are name, size, type and date; an empty file shows "0 B".
    EXPECT_EQ(pdfRow[1], QStringLiteral("0 B"));
    EXPECT_EQ(pdfRow[2], QStringLiteral("PDF fajl"));
    EXPECT_TRUE(date.match(pdfRow[3]).hasMatch()) << pdfRow[3].toStdString();
    for (const QString& t : everyText) EXPECT_FALSE(cyrillic.match(t).hasMatch()) << t.toStdString();
    EXPECT_GE(sideHas, sideNeeds) << "the side panel's places show whole";
    // The dialog widens until the date column shows whole, within its screen
    // (the test's is 800 wide): on a 1366 wide one it always does.
    EXPECT_TRUE(dateEnds <= treeRoom || width == screenWidth) << dateEnds << " " << treeRoom;
    // The dialog's width plus however far the date column runs past the view must fit in 1346. For
    // example, a width of 780 with the date ending 100 pixels too far gives 880, which passes.
    EXPECT_LE(width + std::max(0, dateEnds - treeRoom), 1366 - 20) << "room on the smallest screen";
  }
  QApplication::setFont(fontBefore);
  QLocale::setDefault(before);
}

// The type comes from the last suffix in capitals, so arhiva.tar.gz is "GZ fajl"; no suffix, or a
// name ending in a dot, gives "Fajl". Sizes use 1024 steps and a decimal comma: 1536 is "1,5 kB",
// and 5,5488,... that is 5 MB plus 300 kB, about 5.29 MB, is shown as "5,3 MB". The date is zero
// padded with its seconds dropped, so 07:05:59 shows as 07:05, and an invalid date gives an empty
// string.
TEST(FileView, TypeSizeAndDateTexts) {
  struct Case {
    const char* name;
    const char* type;
  };
  const Case types[] = {{"a.pdf", "PDF fajl"}, {"Račun 1.XLSX", "XLSX fajl"}, {"arhiva.tar.gz", "GZ fajl"},
                        {"README", "Fajl"},    {"kraj.", "Fajl"}};
  for (const Case& c : types) EXPECT_EQ(FILE_TYPE_TEXT(QFileInfo(QString::fromUtf8(c.name))), QString::fromUtf8(c.type)) << c.name;
  const QList<std::pair<qint64, QString>> sizes = {
      {0, "0 B"}, {1023, "1023 B"}, {1536, "1,5 kB"}, {5 * 1024 * 1024 + 300 * 1024, "5,3 MB"}};
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(FILE_SIZE_TEXT(bytes), text) << bytes;
  EXPECT_EQ(FILE_DATE_TEXT(QDateTime(QDate(2022, 12, 4), QTime(7, 5, 59))), QStringLiteral("04.12.2022 07:05"));
  EXPECT_EQ(FILE_DATE_TEXT(QDateTime()), QString());
}

}  // namespace
}  // namespace korvan::test
