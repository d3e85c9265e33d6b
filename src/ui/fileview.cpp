#include "ui/fileview.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QListView>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QLocale>
#include <QTreeView>

#include <algorithm>

namespace korvan {
namespace {

// The columns of the dialog's file model.
enum Column { Name = 0, Size = 1, Type = 2, Modified = 3 };

// The file model's size, type and date columns in the program's words.
class FileColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || index.column() < Size || index.column() > Modified)
      return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    const QFileInfo info = files->fileInfo(source);
    switch (index.column()) {
      case Size:
        if (info.isFile()) return FILE_SIZE_TEXT(info.size());
        break;
      case Type:
        if (info.isFile()) return FILE_TYPE_TEXT(info);
        break;
      case Modified:
        return FILE_DATE_TEXT(files->lastModified(source));
      default:
        break;
    }
    return QIdentityProxyModel::data(index, role);
  }
};

// At its first showing, when its parts are laid out, widens the dialog within
// its screen until the detail view's columns show whole.
class WidthFit : public QObject {
 public:
  explicit WidthFit(QFileDialog* dialog) : QObject(dialog), dialog_(dialog) { dialog->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == dialog_ && event->type() == QEvent::Show) {
      dialog_->removeEventFilter(this);
      fit();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void fit() {
    auto* tree = dialog_->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree) return;
    const QHeaderView* h = tree->header();
    int columns = 0;
    for (int c = 0; c < h->count(); ++c)
      if (!h->isSectionHidden(c)) columns += h->sectionSize(c);
    const int missing = columns - tree->viewport()->width();
    if (missing <= 0) return;
    int width = dialog_->width() + missing;
    if (const QScreen* screen = dialog_->screen()) width = std::min(width, screen->availableGeometry().width());
    // A resize only: the dialog places itself over its owner after this.
    if (width > dialog_->width()) dialog_->resize(width, dialog_->height());
  }

  QFileDialog* dialog_;
};

// Widest of the texts in the view's font, with the room an item view gives a cell.
int textWidth(const QAbstractItemView* view, const QStringList& texts) {
  const QFontMetrics fm(view->font());
  int w = 0;
  for (const QString& t : texts) w = std::max(w, fm.horizontalAdvance(t));
  return w + 4 * fm.averageCharWidth();
}

}  // namespace

QString FILE_TYPE_TEXT(const QFileInfo& info) {
  const QString suffix = info.suffix();
  return suffix.isEmpty() ? QStringLiteral("Fajl") : suffix.toUpper() + QStringLiteral(" fajl");
}

QString FILE_SIZE_TEXT(qint64 bytes) {
  if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
  const QLocale serbian(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);
  return serbian.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString FILE_DATE_TEXT(const QDateTime& time) {
  return time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
}

void setFileDialogLook(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setProxyModel(new FileColumns(&dialog));

  // The detail view: the type and date columns as wide as what they show.
  if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* h = tree->header();
    const QString date = FILE_DATE_TEXT(QDateTime(QDate(2000, 12, 28), QTime(23, 58)));
    h->resizeSection(Type, std::max(h->sectionSizeHint(Type), textWidth(tree, {QStringLiteral("XLSX fajl"), QStringLiteral("Folder")})));
    h->resizeSection(Modified, std::max(h->sectionSizeHint(Modified), textWidth(tree, {date})));
    h->resizeSection(Size, std::max(h->sectionSizeHint(Size), textWidth(tree, {QStringLiteral("999,9 MB")})));
  }
  new WidthFit(&dialog);
  // The side panel as wide as its places ("Računar", the home folder), to a third of the dialog.
  if (auto* side = dialog.findChild<QListView*>(QStringLiteral("sidebar"))) {
    const int places = side->sizeHintForColumn(0) + 2 * side->frameWidth() + side->verticalScrollBar()->sizeHint().width();
    side->setMinimumWidth(std::min(places, dialog.sizeHint().width() / 3));
  }
}

}  // namespace korvan
