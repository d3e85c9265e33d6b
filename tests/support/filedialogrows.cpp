/*
 * Polls the model behind the dialog's "treeView" until the row whose first column equals name has
 * exactly four cells and a non-empty fourth one.
 */
#include "support/filedialogrows.h"

#include <QAbstractItemModel>
#include <QFileDialog>
#include <QTest>
#include <QTreeView>

namespace korvan::test {

QStringList fileDialogRow(QFileDialog* d, const QString& name, QStringList* all) {
  QStringList row;
  auto* tree = d->findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!tree) return row;
  // all must not be null. It is cleared and refilled on every pass, just like row, because cells
  // can fill in between passes.
  const QAbstractItemModel* m = tree->model();
  (void)QTest::qWaitFor(
      [&] {
        row.clear();
        all->clear();
        const QModelIndex root = tree->rootIndex();
        for (int r = 0; r < m->rowCount(root); ++r)
          for (int c = 0; c < m->columnCount(root); ++c) {
            const QString text = m->index(r, c, root).data().toString();
            *all << text;
            if (m->index(r, 0, root).data().toString() == name) row << text;
          }
        return row.size() == 4 && !row[3].isEmpty();
      },
      5000);
  return row.size() == 4 ? row : QStringList();
}

}  // namespace korvan::test
