#pragma once
// What a file dialog lists, read from its real list view, for the tests of
// how its rows look.
#include <QString>
#include <QStringList>

class QFileDialog;

namespace korvan::test {

// Waits up to 5 s for the dialog's list to show the entry `name` with all four
// columns filled; returns that row's texts (name, size, type, date), empty
// when it never came. Every text of the list goes to *all.
QStringList fileDialogRow(QFileDialog* d, const QString& name, QStringList* all);

}  // namespace korvan::test
