/*
 * Builds column descriptors and derives pixel widths from them. A width is a character count times
 * a pixel unit: the larger of the field length and the caption's longest line. Date columns are
 * widened to what a measured date needs in the table's font. Descriptors can also be looked up by
 * field name.
 */
#include "ui/kolona.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QStyle>
#include <QTableWidget>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace korvan {

MyKOLONA::MyKOLONA(const QString& polje, const QString& naslov, const QString& tip, int duz,
                   int dec, const QString& inputMask, const QVariantList& combo,
                   std::function<QVariant()> init, const QString& align, bool vidljiva,
                   bool total)
    : POLJE(polje),
      NASLOV(naslov),
      TIP(tip),
      DUZ(duz),
      DEC(dec),
      INPUTMASK(inputMask),
      aCOMBO(combo),
      bINIT(std::move(init)),
      cALIGN(align),
      lVIDLJIVA(vidljiva),
      lTOTAL(total) {}

QString NASLOV_PRVI_RED(const QString& naslov) {
  const int i = naslov.indexOf(QLatin1Char('\n'));
  return i < 0 ? naslov : naslov.left(i);
}

int STDQTW_SIRINA_NASLOVA(const QString& naslov) {
  qsizetype w = 0;
  // For example, "Iznos\nukupno" splits into lines of 5 and 6 characters, giving 6.
  for (const QString& line : naslov.split(QLatin1Char('\n')))
    w = std::max(w, line.size());
  return int(w);
}

int SIRINA_KOLONE(const MyKOLONA& k, double unit) {
  // For example, DUZ 8 with caption "Iznos\nukupno" (6) at unit 7.5 gives 8 × 7.5 = 60.
  return int(std::trunc(std::max(k.DUZ, STDQTW_SIRINA_NASLOVA(k.NASLOV)) * unit));
}

int SIRINA_KOLONE(const MyKOLONA& k, double unit, const QTableView* table) {
  const int width = SIRINA_KOLONE(k, unit);
  // Only a date column with a table is widened; every other case keeps the width based on
  // characters.
  if (!table || k.TIP != QLatin1String("D")) return width;
  return std::max(width, cellWidthFor(table, QStringLiteral("00.00.0000")));
}

int cellWidthFor(const QTableView* table, const QString& text) {
  if (!table) return 0;
  // As the item view lays out a cell's text: a focus margin and one pixel
  // on each side, and the grid line.
  const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
  const int width = int(std::ceil(QFontMetricsF(table->font()).horizontalAdvance(text)));
  // With a focus margin of 1 the margin is 2, so text of 60 px needs 60 + 4 + 1 = 65 when the grid
  // shows.
  return width + 2 * margin + (table->showGrid() ? 1 : 0);
}

double NPOINTSIZE(const QWidget* w) {
  if (!w) return 0;
  const QFontMetrics fm(w->font());
  // Weights the average width twice and the widest glyph once, so wide glyphs raise the unit
  // without ruling it.
  return (2.0 * fm.averageCharWidth() + fm.maxWidth()) / 3.0;
}

bool IMA_WHATSTHIS(const QTableWidgetItem* cell, const QTableWidget* table, bool anyRow) {
  if (!cell) return false;
  if (anyRow) return true;
  // With anyRow the table is not consulted at all.
  return table && table->currentRow() >= 0;
}

int KOLONA_PO_POLJU(const QList<MyKOLONA>& kolone, const QString& polje) {
  // When field names repeat, the first match wins.
  for (int i = 0; i < kolone.size(); ++i)
    if (kolone[i].POLJE == polje) return i;
  return -1;
}

}  // namespace korvan
