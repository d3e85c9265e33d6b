// The free-entry window's use of the buyer and article tables: saving what
// was typed and the two pickers.
#include <QLineEdit>
#include <QTableWidget>
#include <algorithm>

#include "common/libdbf.h"
#include "common/msg.h"
#include "common/picture.h"
#include "ui/dbgarray.h"
#include "ui/frame.h"
#include "windows/slobun.h"
#include "windows/slobun_tables.h"

namespace korvan {

namespace {

// Stores what the free-entry window typed into the buyer and article tables, and fills the window
// from those tables through two pickers. Every table use goes through KORISTI_KOMIT or
// KORISTI_ART, which open the table around one callable and close it afterwards. The save
// functions collect SlogIshod outcomes inside that use, and report shows them only after the use
// has returned, so no message waits while the table is held; Upisan shows nothing. zapamti runs
// both saves and joins their failure texts into one message, unless savedForBuild_ says the caller
// has already saved. The pickers read all records behind a Progress box, sort them by name, and
// write the chosen one into the fields or into a grid row.
void report(SlogIshod r) {
  if (r == SlogIshod::Zakljucan) MSG(ERR_LOCK());
  if (r == SlogIshod::NijeDodat) MSG(ERR_ADD());
}

// The progress box of the pickers: "read/count" right-aligned in 5, "Prekid" stops.
class Progress {
 public:
  Progress() : box_(11, true) {}
  // read counts from 0, so the box shows it plus one: the first call with count 250 shows "    1/
  // 250". The answer turns false once the user has pressed Prekid, which ends the read.
  bool operator()(int read, int count) {
    box_.Disp(QString::number(read + 1).rightJustified(5) + "/" + QString::number(count).rightJustified(5));
    return !box_.lPREKID;
  }

 private:
  MyFRAME box_;
};

// All records of an open table behind the progress box, sorted by name; an
// empty table says so and gives an empty list.
template <typename T>
QList<T> pickerList(QList<T> (*read)(const SlogProgres&), const char* emptyMessage) {
  QList<T> all;
  {
    Progress progress;
    // The box lives only inside this block, so it is destroyed before any empty-table message or
    // picker window appears.
    all = read(std::ref(progress));
  }
  if (all.isEmpty()) MSG(QString::fromUtf8(emptyMessage));
  // stable_sort keeps record order among equal names; the comparison is QString's, by UTF-16 code
  // unit, not by locale.
  std::stable_sort(all.begin(), all.end(), [](const T& a, const T& b) { return a.naziv < b.naziv; });
  return all;
}

// dec defaults to 0 for text columns; number columns pass their own.
MyKOLONA col(const char* field, const char* caption, const char* type, int width, int dec = 0) {
  return MyKOLONA::New(QString::fromLatin1(field), QString::fromUtf8(caption), QString::fromLatin1(type), width, dec);
}

}  // namespace

// Without a why pointer, a failure to open is shown to the user directly.
bool MySLOBUN::OTVORI_KOMIT(bool& opened) { return OTVORI_KOMIT_TABELU(opened); }
bool MySLOBUN::OTVORI_ART(bool& opened) { return OTVORI_ART_TABELU(opened); }

QString MySLOBUN::ZAPAMTI_KOMIT() {
  const SlobunKupac k{.naziv = oleKOMIT_NAZIV->text(), .pib = oleKOMIT_PIB->text(), .mesto = oleKOMIT_MESTO->text(),
                      .adresa = oleKOMIT_ADRESA->text(), .postBroj = oleKOMIT_POST_BROJ->text(),
                      .email = oleKOMIT_EMAIL->text(), .matbroj = oleKOMIT_MATBROJ->text(),
                      .jbkjs = oleKOMIT_JBKJS->text(), .ugovor = oleUGOVOR->text()};
  // Without a PIB, nothing is saved and nothing is reported, since PIB is the buyer's only lookup
  // key.
  if (k.pib.trimmed().isEmpty()) return {};
  SlogIshod outcome = SlogIshod::Upisan;
  QString why;
  // Only an open or engine failure returns text to zapamti; a failed lock or append is shown by
  // report after the table has been closed.
  if (!KORISTI_KOMIT([&] { outcome = UPISI_KOMIT(k); }, &why))
    return why + QStringLiteral("\r\n") + QString::fromUtf8("Kupac nije zapamćen.");
  report(outcome);
  return {};
}

QString MySLOBUN::ZAPAMTI_ARTIKLE() {
  QList<SlobunArtikal> articles;
  for (int r = 1; r <= oTABELA->rowCount(); ++r) {
    // A row without a VREDP text is not an article to store.
    if (VRATI_STR_VREDNOST(QStringLiteral("VREDP"), r).isEmpty()) continue;
    // A rate or price that shows asterisks is not known: it never overwrites a stored one.
    if (PICTURE_OVERFLOW(VRATI_STR_VREDNOST(QStringLiteral("STOPA"), r)) ||
        PICTURE_OVERFLOW(VRATI_STR_VREDNOST(QStringLiteral("CENB"), r)))
      continue;
    const SlobunArtikal a{.sifra = VRATI_STR_VREDNOST(QStringLiteral("ART_SIFRA"), r),
                          .barkod = VRATI_STR_VREDNOST(QStringLiteral("ART_BARKOD"), r),
                          .naziv = VRATI_STR_VREDNOST(QStringLiteral("ART_NAZIV"), r),
                          .jmere = VRATI_STR_VREDNOST(QStringLiteral("ART_JMERE"), r),
                          .stopa = VRATI_NUM_VREDNOST(QStringLiteral("STOPA"), r),
                          .cenb = VRATI_NUM_VREDNOST(QStringLiteral("CENB"), r)};
    articles << a;
  }
  // One save of every row: a failed write (a full disk) is told once, no row
  // is written, and the next save writes every row again.
  QList<SlogIshod> outcomes;
  QString why;
  if (!KORISTI_ART([&] { outcomes = UPISI_ARTIKLE(articles); }, &why))
    return why + QStringLiteral("\r\n") + QString::fromUtf8("Artikli nisu zapamćeni.");
  // One message for each row whose lock or append failed, in row order.
  for (SlogIshod o : std::as_const(outcomes)) report(o);
  return {};
}

void MySLOBUN::zapamti() {
  // NAPRAVI_XML sets this while it calls printout, which would otherwise save the same buyer and
  // articles a second time.
  if (savedForBuild_) return;
  QStringList failed;
  // Both saves run even when the first one fails; the buyer's text comes first in the joined
  // message.
  for (const QString& why : {ZAPAMTI_KOMIT(), ZAPAMTI_ARTIKLE()})
    if (!why.isEmpty()) failed << why;
  if (!failed.isEmpty()) MSG(failed.join(QStringLiteral("\r\n")));
}

void MySLOBUN::IZABERI_KOMIT() {
  // Open while the list is read and offered; closed after, also when it fails.
  KORISTI_KOMIT([this] { pickBuyer(); });
}

void MySLOBUN::pickBuyer() {
  const QList<SlobunKupac> all = pickerList(&SVI_KOMITENTI, "Nema ništa u bazi kupaca!");
  // pickerList has already reported an empty table; the fields stay as they are.
  if (all.isEmpty()) return;
  QVariantList data;
  for (const SlobunKupac& k : all)
    data.append(QVariant(QVariantList{k.naziv, k.pib, k.mesto, k.adresa, k.postBroj, k.email, k.matbroj, k.jbkjs, k.ugovor}));
  const QList<MyKOLONA> kolone = {col("NAZIV", "Naziv", "C", 30),      col("PIB", "PIB", "C", 13),
                                  col("MESTO", "Mesto", "C", 30),      col("ADRESA", "Adresa", "C", 30),
                                  col("POST_BROJ", "P.broj", "C", 10), col("EMAIL", "E-mail", "C", 20),
                                  col("MATBROJ", "MB", "C", 10),       col("JBKJS", "JBKJS", "C", 10),
                                  col("UGOVOR", "Ugovor", "C", 20)};
  // The answer is a 1-based position in data, which follows the order of all; any other value
  // leaves the fields unchanged.
  const int chosen = DISP_DEBUG_ARRAY(data, oFont, true, QStringLiteral("Izbor kupca"), kolone, true, false, true);
  if (chosen > 0 && chosen <= all.size()) {
    const SlobunKupac& k = all[chosen - 1];
    oleKOMIT_NAZIV->setText(k.naziv);
    oleKOMIT_PIB->setText(k.pib);
    oleKOMIT_MESTO->setText(k.mesto);
    oleKOMIT_ADRESA->setText(k.adresa);
    oleKOMIT_POST_BROJ->setText(k.postBroj);
    oleKOMIT_EMAIL->setText(k.email);
    oleKOMIT_MATBROJ->setText(k.matbroj);
    oleKOMIT_JBKJS->setText(k.jbkjs);
    oleUGOVOR->setText(k.ugovor);
  }
}

void MySLOBUN::IZABERI_ART() {
  // IMA_WHATSTHIS decides whether the current item carries a row number; with no grid, item is
  // null.
  QTableWidgetItem* item = oTABELA ? oTABELA->currentItem() : nullptr;
  if (!IMA_WHATSTHIS(item, oTABELA)) {
    MSG(QStringLiteral("Nije selektovan red u tabeli!"));
    return;
  }
  // The row comes from the item's whatsThis text, not from the item's position in the widget.
  const int row = item->whatsThis().toInt();
  KORISTI_ART([this, row] { pickArticle(row); });
}

void MySLOBUN::pickArticle(int row) {
  const QList<SlobunArtikal> all = pickerList(&SVI_ARTIKLI, "Nema ništa u bazi artikala!");
  if (all.isEmpty()) return;
  QVariantList data;
  for (const SlobunArtikal& a : all) data.append(QVariant(QVariantList{a.sifra, a.barkod, a.naziv, a.jmere, a.stopa, a.cenb}));
  const QList<MyKOLONA> kolone = {col("SIFRA", "Šifra", "C", 20), col("BARKOD", "Barkod", "C", 20),
                                  col("NAZIV", "Naziv", "C", 40), col("JMERE", "J.m.", "C", 5),
                                  col("STOPA", "% PDV", "N", 7, 2), col("CENB", "Cena bez PDV-a", "N", 14, 4)};
  const int chosen = DISP_DEBUG_ARRAY(data, oFont, true, QStringLiteral("Izbor artikla"), kolone, true, false, true);
  // The row is checked against the grid as it stands after the picker has closed.
  if (chosen > 0 && chosen <= all.size() && row >= 1 && row <= oTABELA->rowCount()) {
    const SlobunArtikal& a = all[chosen - 1];
    // lPROGRAMSKI stays true across all the writes and the recalculation, and is false again
    // before any message is shown.
    lPROGRAMSKI = true;
    PISI_VREDNOST(QStringLiteral("ART_SIFRA"), a.sifra, row);
    PISI_VREDNOST(QStringLiteral("ART_NAZIV"), a.naziv, row);
    PISI_VREDNOST(QStringLiteral("ART_BARKOD"), a.barkod, row);
    PISI_VREDNOST(QStringLiteral("ART_JMERE"), a.jmere, row);
    PISI_VREDNOST(QStringLiteral("CENB"), a.cenb, row);
    PISI_VREDNOST(QStringLiteral("STOPA"), a.stopa, row);
    // Dependent values are recomputed from CENB only after all six values are written, and the
    // totals are updated after that.
    const QString refusal = MENJAJ_ZAVISNE(row, QStringLiteral("CENB"));
    AZU_ZBIR();
    lPROGRAMSKI = false;
    if (!refusal.isEmpty()) MSG(refusal);
  }
}

}  // namespace korvan
