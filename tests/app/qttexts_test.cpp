// Qt's own texts in Serbian once the program has started: real boxes and
// dialogs built offscreen, before and after start-up installs the translation.
#include <QAbstractButton>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "app/startup.h"
#include "support/programfolder.h"

using namespace korvan;

namespace {

// Every text Qt shows on w: title, labels, buttons, tool tips, column heads.
QStringList shownTexts(QWidget* w) {
  // The window title comes first and every child adds its tool tip even when empty, so the list
  // holds empty strings; they have no two letters in a row and never count as English in the check
  // below.
  QStringList t{w->windowTitle()};
  // findChildren searches recursively, so labels and buttons nested in inner widgets and layouts
  // are collected too, not only direct children.
  for (QWidget* c : w->findChildren<QWidget*>()) {
    if (auto* l = qobject_cast<QLabel*>(c)) t << l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(c)) t << b->text();
    t << c->toolTip();
    // Column heads come from the header's model through headerData with the display role, one per
    // section; a header view without a model adds nothing.
    if (auto* h = qobject_cast<QHeaderView*>(c); h && h->model())
      for (int i = 0; i < h->count(); ++i) t << h->model()->headerData(i, h->orientation()).toString();
  }
  return t;
}

// Walks the menu depth-first, adding each action's text and then its submenu's entries right after
// it, so entries of every level are listed in display order; separators add their text as well.
void menuTexts(QMenu* m, QStringList& t) {
  for (QAction* a : m->actions()) {
    t << a->text();
    if (a->menu()) menuTexts(a->menu(), t);
  }
}

// The texts of an editor's own context menu, submenus included.
template <class Editor>
QStringList contextMenuTexts() {
  Editor e(QStringLiteral("x"));
  // createStandardContextMenu hands the new menu to the caller, so the unique_ptr deletes it; the
  // editor itself lives only for this call.
  std::unique_ptr<QMenu> m(e.createStandardContextMenu());
  QStringList t;
  menuTexts(m.get(), t);
  return t;
}

// The caller owns the box and each caller wraps it in a unique_ptr; with empty title and text,
// only the Yes and No buttons carry texts.
QMessageBox* yesNoBox() { return new QMessageBox(QMessageBox::Question, {}, {}, QMessageBox::Yes | QMessageBox::No); }

QFileDialog* fileDialog(QFileDialog::FileMode mode) {
  auto* d = new QFileDialog;
  // Without the native dialog Qt builds its own widgets, so the labels and buttons exist as
  // children that shownTexts and buttonText can read; the detail view adds the header whose column
  // heads are read.
  d->setOption(QFileDialog::DontUseNativeDialog);
  d->setFileMode(mode);
  d->setViewMode(QFileDialog::Detail);
  return d;
}

QString buttonText(QWidget* w, QDialogButtonBox::ButtonRole role) {
  for (QDialogButtonBox* box : w->findChildren<QDialogButtonBox*>())
    for (QAbstractButton* b : box->buttons())
      if (box->buttonRole(b) == role) return b->text();
  return QStringLiteral("<none>");
}

// The name goes to SCOPED_TRACE; the function builds the widgets afresh on each call, so one case
// can be read before and after the translation is installed.
struct Shown {
  const char* name;
  std::function<QStringList()> texts;
};

const std::vector<Shown>& everything() {
  // The list is built once, but its entries are functions, so every call of texts() reads the
  // widgets anew.
  static const std::vector<Shown> all = {
      {"yes/no box", [] { std::unique_ptr<QMessageBox> b(yesNoBox()); return shownTexts(b.get()); }},
      {"box with every button",
       [] {
         // All eight standard buttons at once, plus detailed text, which adds the details button,
         // so one box covers each of these labels.
         QMessageBox b(QMessageBox::Warning, {}, {}, QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Save |
                                                        QMessageBox::Open | QMessageBox::Close | QMessageBox::Abort |
                                                        QMessageBox::Retry | QMessageBox::Ignore);
         b.setDetailedText(QStringLiteral("x"));
         return shownTexts(&b);
       }},
      {"open dialog", [] { std::unique_ptr<QFileDialog> d(fileDialog(QFileDialog::ExistingFile)); return shownTexts(d.get()); }},
      {"folder dialog", [] { std::unique_ptr<QFileDialog> d(fileDialog(QFileDialog::Directory)); return shownTexts(d.get()); }},
      {"save dialog",
       [] {
         std::unique_ptr<QFileDialog> d(fileDialog(QFileDialog::AnyFile));
         d->setAcceptMode(QFileDialog::AcceptSave);
         return shownTexts(d.get());
       }},
      {"colour dialog",
       [] {
         QColorDialog d;
         d.setOption(QColorDialog::DontUseNativeDialog);
         return shownTexts(&d);
       }},
      {"line edit menu", contextMenuTexts<QLineEdit>},
      {"text pane menu", contextMenuTexts<QPlainTextEdit>},
  };
  return all;
}

TEST(QtTexts, EveryBoxAndDialogQtDrawsSpeaksSerbianAfterStartUp) {
  std::vector<QStringList> english;
  // The English texts are read while no translation is installed; english[i] belongs to the case
  // everything()[i].
  for (const Shown& s : everything()) english.push_back(s.texts());

  test::TempProgramFolder dir;
  QByteArray exe = QFile::encodeName(dir.path() + "/korvan");
  char* argv[] = {exe.data(), nullptr};
  int argc = 1;
  // From here on every widget built below is translated by what start-up installed.
  QT_START(argc, argv);

  // A real box's buttons, the file and folder dialogs', the colour dialog's.
  std::unique_ptr<QMessageBox> box(yesNoBox());
  EXPECT_EQ(box->button(QMessageBox::Yes)->text().toStdString(), "&Da");
  EXPECT_EQ(box->button(QMessageBox::No)->text().toStdString(), "&Ne");
  std::unique_ptr<QFileDialog> open(fileDialog(QFileDialog::ExistingFile));
  EXPECT_EQ(buttonText(open.get(), QDialogButtonBox::AcceptRole).toStdString(), "&Otvori");
  // The expected texts differ in '&': Open keeps an accelerator in the translation, Cancel has
  // none.
  EXPECT_EQ(buttonText(open.get(), QDialogButtonBox::RejectRole).toStdString(), "Otkaži");
  EXPECT_EQ(open->findChild<QLabel*>("lookInLabel")->text().toStdString(), "Traži u:");
  std::unique_ptr<QFileDialog> folder(fileDialog(QFileDialog::Directory));
  EXPECT_EQ(folder->windowTitle().toStdString(), "Izaberite folder");
  EXPECT_EQ(buttonText(folder.get(), QDialogButtonBox::AcceptRole).toStdString(), "&Izaberi");
  QColorDialog colour;
  colour.setOption(QColorDialog::DontUseNativeDialog);
  EXPECT_EQ(buttonText(&colour, QDialogButtonBox::AcceptRole).toStdString(), "U redu");
  EXPECT_TRUE(shownTexts(&colour).contains(QString::fromUtf8("&Dodaj u korisničke boje")));

  // Nothing English is left: a text that reads as before start-up is one
  // that the translation misses. "&HTML:" reads alike in both.
  const QStringList alike = {QStringLiteral("&HTML:")};
  for (size_t i = 0; i < everything().size(); ++i) {
    SCOPED_TRACE(everything()[i].name);
    const QStringList serbian = everything()[i].texts();
    QStringList left;
    // A text is left over only if it holds two Latin letters in a row, appears unchanged among the
    // same case's translated texts and is not in alike; "&Yes" becoming "&Da" passes, while a
    // "Cancel" found in both lists fails.
    for (const QString& t : english[i])
      if (t.contains(QRegularExpression("[A-Za-z]{2}")) && serbian.contains(t) && !alike.contains(t)) left << t;
    EXPECT_TRUE(left.isEmpty()) << left.join(" | ").toStdString();
  }
}

}  // namespace
