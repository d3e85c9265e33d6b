// Columns and cells of a work window's table.
#include <QBrush>
#include <QDate>
#include <QHeaderView>
#include <QTableWidget>
#include <QLoggingCategory>
#include <QtDebug>

#include "common/dates.h"
#include "common/variants.h"
#include "common/picture.h"
#include "ui/stdqtw.h"
#include "ui/tablecell.h"

namespace korvan {
namespace {

// Warnings for a column or cell that cannot be placed go to this category, so they can be switched
// off with the rest of korvan.ui.
Q_LOGGING_CATEGORY(lcCells, "korvan.ui")

constexpr int kRight = int(Qt::AlignRight | Qt::AlignVCenter);   // 130
constexpr int kLeft = int(Qt::AlignLeft | Qt::AlignVCenter);     // 129
constexpr int kCenter = int(Qt::AlignHCenter | Qt::AlignVCenter);  // 132

// Maps a descriptor's cALIGN letter to an alignment; any other value gives none, leaving the
// choice to the value's type in POSTAVI_KOLONU.
std::optional<int> alignFromLetter(const QString& a) {
  if (a == QLatin1String("R")) return kRight;
  if (a == QLatin1String("L")) return kLeft;
  if (a == QLatin1String("C")) return kCenter;
  return std::nullopt;
}

}  // namespace

void MyQTW::POSTAVI_KOLONE_OD_aKOLONE() {
  if (!oTABELA) return;
  // SIRINA_KOLONE gets three quarters of the table's point size as its unit; with NPOINTSIZE 12
  // the unit is 9.
  const double unit = NPOINTSIZE(oTABELA) * 0.75;
  oTABELA->setColumnCount(int(aKOLONE.size()));
  QStringList captions;
  for (const MyKOLONA& k : aKOLONE) captions << k.NASLOV;
  oTABELA->setHorizontalHeaderLabels(captions);
  for (int i = 0; i < aKOLONE.size(); ++i) oTABELA->setColumnWidth(i, SIRINA_KOLONE(aKOLONE[i], unit, oTABELA));
}

QTableWidgetItem* MyQTW::POSTAVI_KOLONU(const QList<MyKOLONA>& kolone, const KolonaRef& column,
                                        const QVariant& value, int row, const QVariant& hidden,
                                        const std::optional<QBrush>& background,
                                        const std::optional<QBrush>& foreground,
                                        std::optional<int> alignment, bool editable,
                                        const std::optional<QFont>& font, QTableWidget* table) {
  // A table passed in wins over oTABELA; with neither, the check below warns and returns nullptr.
  QTableWidget* t = table ? table : oTABELA.data();
  // The column (1-based) and, by field name, the descriptor's alignment.
  int col = column.number;
  // By field name, KOLONA_PO_POLJU's 0-based index becomes the 1-based column (index 2 gives
  // column 3). The descriptor's alignment letter is used only when the caller gave no alignment.
  if (column.byName) {
    const int i = KOLONA_PO_POLJU(kolone, column.field);
    if (i < 0) {
      qCWarning(lcCells) << "POSTAVI_KOLONU: no column" << column.field;
      return nullptr;
    }
    col = i + 1;
    if (!alignment) alignment = alignFromLetter(kolone[i].cALIGN);
  }
  // The row must already exist and the column must lie inside the table; the table is never grown
  // to make room.
  if (!t || row < 0 || row >= t->rowCount() || col < 1 || col > t->columnCount()) {
    qCWarning(lcCells) << "POSTAVI_KOLONU: no cell" << row << col;
    return nullptr;
  }
  // A column number beyond kolone still gets a cell, but with no descriptor: a number then gets an
  // empty picture, and a memo keeps its carriage returns.
  const MyKOLONA* k = col <= kolone.size() ? &kolone[col - 1] : nullptr;

  // The item by the value's type.
  auto* item = new TableCell;
  // For a value of any other type the item gets no text, and shownAlignment stays empty.
  std::optional<int> shownAlignment;
  const int type = value.typeId();
  bool logical = false;
  if (type == QMetaType::Bool) {
    logical = true;
    // A logical value shows only as a check box; it gets no text.
    item->setCheckState(value.toBool() ? Qt::Checked : Qt::Unchecked);
    shownAlignment = alignment;
  } else if (IS_NUMBER(value)) {
    // With lBEZ_DECIM, a column that has decimals goes through BEZ_DECIM instead of TRANSFORM.
    const QString pict = k ? FORMIRAJ_PICT(k->DUZ, k->DEC, true, lSEP_HILJ) : QString();
    const double v = value.toDouble();
    const QString shown = lBEZ_DECIM && k && k->DEC > 0 ? BEZ_DECIM(v, pict) : TRANSFORM(v, pict);
    item->setText(shown.trimmed());
    shownAlignment = alignment.value_or(kRight);
  } else if (type == QMetaType::QDate) {
    item->setText(DTOC(value.toDate()));
    shownAlignment = alignment.value_or(kCenter);
  } else if (type == QMetaType::QString || type == QMetaType::QByteArray) {
    QString text = type == QMetaType::QString ? value.toString() : QString::fromUtf8(value.toByteArray());
    // A memo's lines break at line feeds alone.
    if (k && k->TIP == QLatin1String("M")) text.remove(QLatin1Char('\r'));
    item->setText(text);
    shownAlignment = alignment;
  }

  // The alignment, the hidden record number and the background.
  item->preset(shownAlignment, hidden.typeId() == QMetaType::QString ? hidden.toString() : QString(), background);

  // Read-only unless asked; a read-only check box cannot be toggled either.
  if (!editable) {
    Qt::ItemFlags f = item->flags() & ~Qt::ItemIsEditable;
    if (logical) f &= ~Qt::ItemIsEnabled;
    item->setFlags(f);
  } else if (logical) {
    // An editable check box is made user-checkable and enabled, so a click toggles it.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
  }

  // The other colour and the font asked for.
  if (foreground) item->setForeground(*foreground);
  if (font) item->setFont(*font);

  // The table takes the item over.
  t->setItem(row, col - 1, item);
  // The table now owns the item, and setItem has deleted any item that was at this row and column.
  return item;
}

}  // namespace korvan
