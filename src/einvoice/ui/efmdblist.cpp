/*
 * Reads one direction's rows from the local store through efmdbRows, showing a progress box that
 * the user can stop.
 */
#include "einvoice/ui/efmdblist.h"

#include "ui/frame.h"

namespace korvan {

QList<QVariantList> EFMDB_PUNI_TABELA(const QVariant&, const QString& ui, const QString&, bool* whole) {
  if (whole) *whole = false;
  if (ui.isEmpty()) return {};
  MyFRAME box(10, true);
  QList<QVariantList> rows = efmdbRows(ui, [&box](int row) {
    if (box.Due()) box.Disp(QString::fromUtf8("Očitavam bazu... ") + QString::number(row).rightJustified(8, ' '));
    // Returning false once the box's lPREKID is set ends the read early.
    return !box.lPREKID;
  }, whole);
  box.End();
  return rows;
}

}  // namespace korvan
