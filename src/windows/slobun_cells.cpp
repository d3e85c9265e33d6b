// The free-entry window's line grid: the table widget driven by the grid
// engine of windows/slobun_grid.h.
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include "common/msg.h"
#include "common/picture.h"
#include "windows/slobun.h"
#include "windows/slobun_grid.h"

namespace korvan {

namespace {

// The text a cell last showed by the program's own write: what an edit that
// does not fit goes back to.
constexpr int kAccepted = Qt::UserRole + 1;

}  // namespace

// Resets every line: text cells empty, numbers 0, except STOPA set to the firm's rate, for example
// 20 when VAT-registered. Without MAX_RED there are 20 rows; a value that is not above 0 gives
// none.
void MySLOBUN::POPUNI_TABELU(bool lFirst) {
  const int rows = SLOBUN_MAX_RED(GETINI(QStringLiteral("MAX_RED"), cSEKCIJA, QStringLiteral("20")));
  const double rate = SLOBUN_STOPA(lFIRMA_OBVPDV);
  if (lFirst) {
    // Connected only on the first fill; POSTAVI's bODMAH_IZVRSI is the caller that passes true.
    connect(oTABELA, &QTableWidget::cellChanged, this, &MySLOBUN::MENJANA_CELIJA);
    // A few lines always show, however the fields above crowd the screen.
    oTABELA->setMinimumHeight(oTABELA->horizontalHeader()->sizeHint().height() +
                              3 * oTABELA->verticalHeader()->defaultSectionSize() + 2 * oTABELA->frameWidth());
  }
  // While this is true, MENJANA_CELIJA ignores the cellChanged signals that the program's own
  // writes raise.
  lPROGRAMSKI = true;
  oTABELA->setRowCount(rows);
  for (int r = 1; r <= rows; ++r)
    for (const MyKOLONA& k : aKOLONE)
      PISI_VREDNOST(k.POLJE, k.TIP == u"N" ? QVariant(k.POLJE == u"STOPA" ? rate : 0.0) : QVariant(QString()), r);
  AZU_ZBIR();
  lPROGRAMSKI = false;
}

// Row is 1-based; the list always has one entry per column, empty where there is no item.
QStringList MySLOBUN::rowTexts(int row) const {
  QStringList out;
  for (int c = 0; c < aKOLONE.size(); ++c) {
    const QTableWidgetItem* it = oTABELA ? oTABELA->item(row - 1, c) : nullptr;
    out << (it ? it->text() : QString());
  }
  return out;
}

// The signal's row is 0-based; the 1-based line number is read back from whatsThis, which
// PISI_VREDNOST and writeCell set to the row number.
void MySLOBUN::MENJANA_CELIJA(int row, int column) {
  if (lPROGRAMSKI) return;
  QTableWidgetItem* item = oTABELA->item(row, column);
  if (!IMA_WHATSTHIS(item, oTABELA)) return;
  const int n = item->whatsThis().toInt();
  // Text columns are kept as typed, with nothing recomputed and no total updated.
  if (column >= aKOLONE.size() || aKOLONE[column].TIP != u"N") return;
  const SlobunEdit e = SLOBUN_MENJANA(aKOLONE, rowTexts(n), n, column, item->text());
  lPROGRAMSKI = true;
  if (!e.error.isEmpty()) {
    // The restore runs with lPROGRAMSKI set, so it does not come back here; the message is shown
    // only after the flag is cleared.
    item->setText(item->data(kAccepted).toString());
    lPROGRAMSKI = false;
    MSG(e.error);
    return;
  }
  for (const SlobunCell& c : e.writes) {
    if (c.column == column) {
      // The edited item itself is still in the table's hands: normalised in place.
      item->setText(c.shown);
      item->setData(kAccepted, c.shown);
    } else {
      writeCell(c.column, c.value, c.shown, n);
    }
  }
  // Runs while lPROGRAMSKI is still true, because it writes the total after the cells.
  AZU_ZBIR();
  lPROGRAMSKI = false;
}

QString MySLOBUN::MENJAJ_ZAVISNE(int row, const QString& field) {
  // A line the program wrote stays whole: what does not fit shows asterisks.
  const SlobunEdit e = SLOBUN_ZAVISNE_UPISANE(aKOLONE, rowTexts(row), row, field);
  // The writes are applied even with an error, because SLOBUN_ZAVISNE_UPISANE keeps them.
  for (const SlobunCell& c : e.writes) writeCell(c.column, c.value, c.shown, row);
  return e.error;
}

void MySLOBUN::AZU_ZBIR() {
  QStringList values;
  // The sum is built from each row's shown VREDP text, so a single line showing asterisks turns
  // the whole total into asterisks.
  for (int r = 1; r <= (oTABELA ? oTABELA->rowCount() : 0); ++r) values << VRATI_STR_VREDNOST(QStringLiteral("VREDP"), r);
  if (auto* l = qobject_cast<QLabel*>(oTABELA_ISPOD.data())) l->setText(SLOBUN_ZBIR_TEKST(values));
}

QString MySLOBUN::VRATI_STR_VREDNOST(const QString& field, int row) const {
  const int c = KOLONA_PO_POLJU(aKOLONE, field);
  const QTableWidgetItem* it = c >= 0 && oTABELA ? oTABELA->item(row - 1, c) : nullptr;
  return it ? it->text() : QString();
}

double MySLOBUN::VRATI_NUM_VREDNOST(const QString& field, int row) const {
  return SLOBUN_VREDNOST(VRATI_STR_VREDNOST(field, row));
}

void MySLOBUN::PISI_VREDNOST(const QString& field, const QVariant& value, int row) {
  const int c = KOLONA_PO_POLJU(aKOLONE, field);
  if (c < 0) return;
  if (aKOLONE[c].TIP == u"N") {
    const double v = value.toDouble();
    writeCell(c, v, SLOBUN_PRIKAZ(aKOLONE[c], v), row);
    return;
  }
  // POSTAVI_KOLONU takes a 1-based column and a 0-based row, hence c + 1 and row - 1.
  if (QTableWidgetItem* it = POSTAVI_KOLONU(aKOLONE, c + 1, value.toString(), row - 1, QString::number(row),
                                            std::nullopt, std::nullopt, std::nullopt, true))
    it->setData(kAccepted, it->text());
}

void MySLOBUN::writeCell(int column, double value, const QString& shown, int row) {
  QTableWidgetItem* it = POSTAVI_KOLONU(aKOLONE, column + 1, value, row - 1, QString::number(row), std::nullopt,
                                        std::nullopt, std::nullopt, true);
  if (!it) return;
  // Ties kAccepted to what the cell actually shows, so a refused edit restores the visible text;
  // the check exists only in debug builds.
  Q_ASSERT(it->text() == shown);
  it->setData(kAccepted, shown);
}

// Rows are scanned first, then columns, so the message names the top-left overflowing numeric
// cell, with a 1-based row.
QString MySLOBUN::NE_STAJE() const {
  for (int r = 1; r <= (oTABELA ? oTABELA->rowCount() : 0); ++r) {
    const QStringList texts = rowTexts(r);
    for (int c = 0; c < texts.size(); ++c)
      if (aKOLONE[c].TIP == u"N" && PICTURE_OVERFLOW(texts[c])) return SLOBUN_NE_STAJE(aKOLONE, r, c);
  }
  return {};
}

}  // namespace korvan
