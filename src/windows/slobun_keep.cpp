// What keeps the free-entry window's typed work: editors that stop at what
// the INI and the tables keep, and a question before typed work that was not
// made into an XML is closed.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QTableWidget>

#include "common/msg.h"
#include "ui/textlimit.h"
#include "windows/slobun.h"
#include "windows/slobun_grid.h"
#include "windows/slobun_tables.h"

namespace korvan {

namespace {

// The width of a field of a table's structure; 0 when it has none of that name.
int fieldWidth(const dbf::Structure& s, const char* name) {
  for (const dbf::FieldDef& f : s)
    if (f.name == QLatin1String(name)) return f.len;
  return 0;
}

// What a field of the header shows, whatever kind of editor it is.
QString shownText(const QWidget* w) {
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->text();
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  QStringList inner;
  for (const QLineEdit* e : w->findChildren<QLineEdit*>()) inner << e->text();
  return inner.join(QLatin1Char('\n'));
}

}  // namespace

void MySLOBUN::limitEditors() {
  // Kept only in the INI.
  for (QLineEdit* e : {oleBRDOK.data(), oleMESTO_IZD.data(), oleMESTO_PROM.data(), oleOPERATER.data(),
                       oleNAPOMENA.data()})
    limitBytes(e, INI_VALUE_BYTES);
  // The buyer's fields go to the INI and to the buyer table, which keeps less.
  const dbf::Structure& komit = KOMIT_STRUKTURA();
  const QList<std::pair<QLineEdit*, const char*>> buyer = {
      {oleKOMIT_PIB, "PIB"},         {oleKOMIT_NAZIV, "NAZIV"},     {oleKOMIT_MESTO, "MESTO"},
      {oleKOMIT_POST_BROJ, "POST_BROJ"}, {oleKOMIT_ADRESA, "ADRESA"}, {oleKOMIT_MATBROJ, "MATBROJ"},
      {oleKOMIT_JBKJS, "JBKJS"},     {oleKOMIT_EMAIL, "EMAIL"},     {oleUGOVOR, "UGOVOR"}};
  for (const auto& [edit, field] : buyer) limitBytes(edit, std::min(INI_VALUE_BYTES, fieldWidth(komit, field)));
}

void MySLOBUN::limitGridCells() {
  // The text cells of a line with a value go to the article table.
  const dbf::Structure& art = ART_STRUKTURA();
  QHash<int, int> bytes;
  const QList<std::pair<const char*, const char*>> columns = {
      {"ART_SIFRA", "SIFRA"}, {"ART_NAZIV", "NAZIV"}, {"ART_BARKOD", "BARKOD"}, {"ART_JMERE", "JMERE"}};
  for (const auto& [column, field] : columns) {
    const int c = KOLONA_PO_POLJU(aKOLONE, QString::fromLatin1(column));
    if (c >= 0) bytes.insert(c, fieldWidth(art, field));
  }
  limitColumnBytes(oTABELA, bytes);
}

QStringList MySLOBUN::workState() const {
  QStringList state;
  for (int i = 0; layG2 && i < layG2->count(); ++i)
    if (const QWidget* w = layG2->itemAt(i)->widget()) state << shownText(w);
  for (int r = 0; oTABELA && r < oTABELA->rowCount(); ++r)
    for (int c = 0; c < oTABELA->columnCount(); ++c) {
      const QTableWidgetItem* it = oTABELA->item(r, c);
      state << (it ? it->text() : QString());
    }
  // A cell being edited holds typed text its item does not have yet.
  if (oTABELA)
    for (const QLineEdit* e : oTABELA->viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) state << e->text();
  for (const AttachEntry& a : aATTACH) state << a.name;
  return state;
}

void MySLOBUN::rememberWork() { madeState_ = workState(); }

bool MySLOBUN::mayClose() {
  if (workState() == madeState_) return true;
  // Yes throws the typed invoice away: No is the default.
  return MSGYESNO(QString::fromUtf8("Od unetih podataka nije napravljen XML fajl!\n"
                                    "Da li sigurno želite zatvaranje prozora?"),
                  YesNoDefault::No);
}

}  // namespace korvan
