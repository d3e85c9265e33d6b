// The free-entry window's fiscal receipt import: the link typed or pasted,
// or picked from the exchange folder of scanned links; what the page gave,
// shown for confirmation; then the buyer, the date of supply and the lines
// written into the window.
#include "windows/slobun_receipt.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

#include "common/dates.h"
#include "common/money.h"
#include "common/msg.h"
#include "common/picture.h"
#include "receipts/libqum2kor.h"
#include "receipts/qumfolder.h"
#include "ui/kolona.h"
#include "ui/sq.h"
#include "ui/textlimit.h"
#include "windows/slobun.h"
#include "windows/slobun_grid.h"
#include "windows/slobun_tables.h"

namespace korvan {

// Cuts the name at its first point and splits the stem on underscores; only a stem of exactly six
// parts is rearranged, so "a_b_c_d_e_f.web" shows as "c.b.a d:e:f". A name without a point comes
// back whole, and any other part count gives the bare stem.
QString DAT_VREME_NORMAL(const QString& name) {
  const qsizetype point = name.indexOf(u'.');
  if (point < 0) return name;
  const QString stem = name.left(point);
  const QStringList p = stem.split(u'_');
  if (p.size() != 6) return stem;
  return p[2] + u'.' + p[1] + u'.' + p[0] + u' ' + p[3] + u':' + p[4] + u':' + p[5];
}

// Works backward from the receipt's line total. For example, total 120 at rate 20 gives base 120 /
// 1.2 = 100.00, and quantity 3 then gives price 33.3333, rounded to 4 places. A quantity of 0
// gives price 0 through DIV0.
ReceiptRowAmounts receiptRowAmounts(double lineTotal, double rate, double quantity) {
  ReceiptRowAmounts a;
  a.value = lineTotal;
  a.base = ROUND(DIV0(lineTotal, 1 + rate / 100), 2);
  // With the discount at 0 the divisor is 1, so the value before discount equals the base.
  a.beforeDiscount = ROUND(DIV0(a.base, 1 - 0.0 / 100), 2);
  a.price = ROUND(DIV0(a.beforeDiscount, quantity), 4);
  return a;
}

namespace {

QString text(const char* s) { return QString::fromUtf8(s); }

// These are the default markers around the items, twenty '=' and twenty '-'. They are used only
// when the INI holds no QR_POCINJE or QR_ZAVRSAVA.
QString markStart() { return QString(20, u'='); }
QString markEnd() { return QString(20, u'-'); }

// The delete button of the scanned-link list: every checked file is deleted
// in the folder, from the last checked to the first; what the server deleted
// leaves the name list, the entries and the list, what it refused stays.
// Each list item carries its file name, so the entries left still stand for
// their own files.
void BRISI_SELEKTOVANO(const SqEditors& editors, int row, QStringList& names, QVariantList& entries,
                       const QString& folder, const QString& pib) {
  // The row is 1-based. A row out of range, or an editor that is no list, leaves the pointer null,
  // so nothing counts as checked and the message follows.
  QPointer<QListWidget> list =
      row >= 1 && row <= editors.size() ? qobject_cast<QListWidget*>(editors[row - 1].data()) : nullptr;
  QStringList checked;
  for (int i = 0; list && i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) checked << list->item(i)->whatsThis();
  if (checked.isEmpty()) {
    MSG(text("Nema ništa čekirano!"));
    return;
  }
  // Goes from the last checked file to the first.
  for (qsizetype i = checked.size() - 1; i >= 0; --i) {
    const QString& name = checked[i];
    // A file the server refused to delete keeps its name, its entry and its list item.
    if (!QUM2KOR_BRISI_FTP_FAJL(name, folder, pib)) continue;
    names.removeAll(name);
    // Each entry is a list whose first element is the file name, so every entry for that file
    // goes.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&name](const QVariant& e) { return e.toList().value(0).toString() == name; }),
                  entries.end());
    // The list is looked at again after the server's answer: the wait ran the event loop.
    for (int j = 0; list && j < list->count(); ++j)
      if (list->item(j)->whatsThis() == name) {
        // takeItem only detaches the item from the list, so it is deleted here.
        delete list->takeItem(j);
        break;
      }
  }
}

// The columns of the confirmation's item table.
QList<MyKOLONA> itemColumns() {
  auto k = [](const char* f, const char* c, const char* t, int len, int dec) {
    return MyKOLONA::New(QString::fromLatin1(f), QString::fromUtf8(c), QString::fromLatin1(t), len, dec);
  };
  // DUZ is a width in characters and sets the table's column widths. The decimals set each number
  // column's picture.
  return {k("NAZIV", "Naziv", "C", 30, 0),       k("JMERE", "J.m.", "C", 4, 0),
          k("STOPA", "% PDV", "N", 7, 3),        k("KOLICINA", "Količina", "N", 10, 3),
          k("CENA", "Cena", "N", 10, 2),         k("VREDNOST", "Vrednost", "N", 10, 2)};
}

QLineEdit* shown(const QString& value, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* e = new QLineEdit(value);
  e->setReadOnly(true);
  e->setAlignment(alignment);
  return e;
}

}  // namespace

// Asks for the link and the item markers, stores the markers, then decodes the link, shows the
// result for confirmation and writes it into the window. It returns false on cancel, on a failed
// decode or on a refused confirmation, and in those cases nothing is written into the window.
bool MySLOBUN::DEKODIRAJ_PURS(const QString& link) {
  QString qr = link;
  QString start = GETINI(QStringLiteral("QR_POCINJE"), cSEKCIJA, markStart());
  QString end = GETINI(QStringLiteral("QR_ZAVRSAVA"), cSEKCIJA, markEnd());
  // The button pastes the clipboard into the plain-text editor of its own row; its row number is
  // 1-based.
  const SqButton paste{QStringLiteral("Nanesi"), QStringLiteral(":/res/paste.png"),
                       [](const SqEditors& editors, int row) {
                         if (auto* e = qobject_cast<QPlainTextEdit*>(editors.value(row - 1).data())) e->paste();
                       }};
  if (!SQ({{.label = QStringLiteral("Link od QR koda"), .value = SQ_VAR(qr), .option = true, .minWidth = 50,
            .button = paste},
           {.label = text("Artikli počinju od"), .value = SQ_VAR(start), .minWidth = 40, .maxBytes = INI_VALUE_BYTES},
           {.label = text("Artikli završavaju sa"), .value = SQ_VAR(end), .minWidth = 40, .maxBytes = INI_VALUE_BYTES}},
          QStringLiteral(":/res/paste.png"), oFont, QStringLiteral("Podaci iz eFiskalnog")))
    return false;
  // Kept for the next import, also when this one fails.
  PUTINI(QStringLiteral("QR_POCINJE"), cSEKCIJA, start);
  PUTINI(QStringLiteral("QR_ZAVRSAVA"), cSEKCIJA, end);

  QString buyerId, jbkjs;
  QDate date;
  double total = 0;
  QList<ReceiptItem> items;
  // buyerId, jbkjs, date, total and items are filled by the decode.
  if (!QUM2KOR_DEKODIRAJ(qr, start, end, buyerId, jbkjs, date, total, items)) return false;
  if (!UPIT_POPUNI(buyerId, jbkjs, date, total, items)) return false;
  POPUNI_IZ_DEKOD(buyerId, jbkjs, items, date);
  return true;
}

// Returns true only when the user presses Upiši. Every field here is read-only, so the dialog
// confirms or refuses and changes nothing.
bool MySLOBUN::UPIT_POPUNI(const QString& buyerId, const QString& jbkjs, const QDate& date, double total,
                           const QList<ReceiptItem>& items) {
  QDialog dlg(oMainWnd.data());
  dlg.setWindowTitle(QStringLiteral("Prepoznati podaci iz eFiskalnog"));
  dlg.setWindowIcon(QIcon(QStringLiteral(":/res/2levo.png")));
  dlg.setFont(oFont);
  auto* grid = new QGridLayout(&dlg);
  grid->addWidget(new QLabel(QStringLiteral("PIB kupca:")), 0, 0);
  grid->addWidget(shown(buyerId), 0, 1);
  // Without a JBKJS grid row 1 stays empty, and the rows below keep their places.
  if (!jbkjs.isEmpty()) {
    grid->addWidget(new QLabel(QStringLiteral("JBKJS kupca:")), 1, 0);
    grid->addWidget(shown(jbkjs), 1, 1);
  }
  grid->addWidget(new QLabel(QStringLiteral("Datum prometa:")), 2, 0);
  grid->addWidget(shown(DTOC(date), Qt::AlignCenter), 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Ukupan iznos:")), 3, 0);
  grid->addWidget(shown(TRANSFORM(total, QStringLiteral("@E 999,999,999,999.99")).trimmed(),
                        Qt::AlignRight | Qt::AlignVCenter),
                  3, 1);

  const QList<MyKOLONA> k = itemColumns();
  auto* table = new QTableWidget(int(items.size()), int(k.size()));
  table->setFont(oFont);
  QStringList heads;
  for (const MyKOLONA& c : k) heads << c.NASLOV;
  table->setHorizontalHeaderLabels(heads);
  table->verticalHeader()->hide();
  table->setShowGrid(true);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Each column is DUZ characters wide, measured in the dialog's character size. Their sum, plus
  // 32, gives the dialog's width.
  const double unit = NPOINTSIZE(&dlg);
  int width = 0;
  for (int c = 0; c < k.size(); ++c) {
    const int w = int(k[c].DUZ * unit);
    table->setColumnWidth(c, w);
    width += w;
  }
  table->horizontalHeader()->setStretchLastSection(true);
  for (int r = 0; r < items.size(); ++r) {
    const ReceiptItem& it = items[r];
    // The order of these values must follow itemColumns, because column c reads values[c].
    const QVariant values[] = {it.name, it.unit, it.rate, it.quantity, it.price, it.total};
    for (int c = 0; c < k.size(); ++c) {
      const bool number = k[c].TIP == u"N";
      // Number cells go through SLOBUN_PRIKAZ, so a zero shows empty and a value too large for its
      // picture shows asterisks.
      auto* cell = new QTableWidgetItem(number ? SLOBUN_PRIKAZ(k[c], values[c].toDouble()) : values[c].toString());
      cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      if (number) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table->setItem(r, c, cell);
    }
  }
  grid->addWidget(table, 4, 0, 1, 2);

  auto* cancel = new QPushButton(QIcon(QStringLiteral(":/res/izlaz.png")), QStringLiteral("Odustani"));
  auto* accept = new QPushButton(QIcon(QStringLiteral(":/res/accept.png")), text("Upiši"));
  accept->setDefault(true);
  connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
  connect(accept, &QPushButton::clicked, &dlg, &QDialog::accept);
  grid->addWidget(cancel, 5, 0);
  grid->addWidget(accept, 5, 1);
  dlg.resize(width + 32, 400);
  return dlg.exec() == QDialog::Accepted;
}

// The buyer is looked up by the receipt's buyer ID. If found, the stored buyer fills the fields;
// if not, only the PIB and JBKJS come from the receipt and the other fields take SlobunKupac's
// defaults. When KORISTI_KOMIT fails, the buyer fields stay as they were and only its reason is
// shown.
void MySLOBUN::POPUNI_IZ_DEKOD(const QString& buyerId, const QString& jbkjs, const QList<ReceiptItem>& items,
                               const QDate& date) {
  // MAX_RED defaults to "20" and is held between 0 and 1,000.
  const int maxRed = SLOBUN_MAX_RED(GETINI(QStringLiteral("MAX_RED"), cSEKCIJA, QStringLiteral("20")));

  std::optional<SlobunKupac> k;
  QString why;
  if (KORISTI_KOMIT([&] { k = NADJI_KOMIT(buyerId); }, &why)) {
    const SlobunKupac b = k ? *k : SlobunKupac{.pib = buyerId, .jbkjs = jbkjs};
    oleKOMIT_NAZIV->setText(b.naziv);
    oleKOMIT_PIB->setText(b.pib);
    oleKOMIT_MESTO->setText(b.mesto);
    oleKOMIT_ADRESA->setText(b.adresa);
    oleKOMIT_POST_BROJ->setText(b.postBroj);
    oleKOMIT_EMAIL->setText(b.email);
    oleKOMIT_MATBROJ->setText(b.matbroj);
    oleKOMIT_JBKJS->setText(b.jbkjs);
    oleUGOVOR->setText(b.ugovor);
  } else {
    MSG(why + QStringLiteral("\r\n") + QString::fromUtf8("Podaci kupca nisu promenjeni."));
  }
  odteDATPROM->setDate(date);

  POPUNI_TABELU(false);
  // The flag stays set while the program writes the rows and the total. It is cleared before any
  // refusal is shown.
  lPROGRAMSKI = true;
  // Rows are added only when there are more items than MAX_RED.
  if (items.size() > maxRed) oTABELA->setRowCount(int(items.size()));
  QString refusal;
  for (int i = 0; i < items.size(); ++i) {
    const ReceiptItem& it = items[i];
    const int row = i + 1;
    const ReceiptRowAmounts a = receiptRowAmounts(it.total, it.rate, it.quantity);
    PISI_VREDNOST(QStringLiteral("ART_SIFRA"), QString(), row);
    PISI_VREDNOST(QStringLiteral("ART_NAZIV"), it.name, row);
    PISI_VREDNOST(QStringLiteral("ART_BARKOD"), QString(), row);
    PISI_VREDNOST(QStringLiteral("ART_JMERE"), it.unit, row);
    PISI_VREDNOST(QStringLiteral("KOLICINA"), it.quantity, row);
    // Every amount of the row is written directly from the receipt. The recomputation then starts
    // from VREDP, the typed-value case, which computes backward.
    PISI_VREDNOST(QStringLiteral("CENB"), a.price, row);
    PISI_VREDNOST(QStringLiteral("STOPA"), it.rate, row);
    PISI_VREDNOST(QStringLiteral("VREDB"), a.beforeDiscount, row);
    PISI_VREDNOST(QStringLiteral("RABATP"), 0.0, row);
    PISI_VREDNOST(QStringLiteral("OSN"), a.base, row);
    PISI_VREDNOST(QStringLiteral("VREDP"), a.value, row);
    const QString e = MENJAJ_ZAVISNE(row, QStringLiteral("VREDP"));
    // Only the first refusal is kept, but every row is still written before it is shown.
    if (refusal.isEmpty()) refusal = e;
  }
  AZU_ZBIR();
  lPROGRAMSKI = false;
  if (!refusal.isEmpty()) MSG(refusal);
}

// Lists the exchange folder for the company's PIB. Only ".web" files are offered, each unchecked,
// sorted in descending name order. The single checked file is fetched as a link and decoded like a
// typed one.
void MySLOBUN::PREUZMI_QUMIR() {
  const QString pib = GETINI(QStringLiteral("PIB"), QStringLiteral("Firma"));
  QString folder;
  QumEntries listed;
  if (!QUM2KOR_VRATI_FAJLOVE(pib, folder, listed)) return;

  QStringList names;
  for (const QString& name : listed.keys())
    if (name.endsWith(QStringLiteral(".web"), Qt::CaseInsensitive)) names << name;
  std::sort(names.begin(), names.end(), std::greater<QString>());
  QVariantList entries;
  for (const QString& name : names) entries << QVariant(QVariantList{name, DAT_VREME_NORMAL(name), false});

  // The row's variable is the list as shown at first; Ok stores the checked
  // file names in it.
  QVariant choice = entries;
  // The lambda captures names and entries by reference. Deletions made by the button therefore
  // show in the check below after the dialog closes.
  const SqButton remove{text("Briši selektovane"), QStringLiteral(":/res/brisi.png"),
                        [&](const SqEditors& editors, int row) {
                          BRISI_SELEKTOVANO(editors, row, names, entries, folder, pib);
                        }};
  if (!SQ({{.label = QStringLiteral("Izaberite skenirano"), .value = SQ_VAR(choice), .minWidth = 30,
            .button = remove}},
          QStringLiteral(":/res/2levo.png"), oFont, QStringLiteral("Skenirano iz Qumir")))
    return;

  // An empty list shows no check boxes and stores nothing: nothing is checked.
  QStringList checked;
  // A stored name counts only while it is still in names, so a file deleted in the dialog is
  // dropped even if its check was stored.
  if (!entries.isEmpty() && choice.typeId() == QMetaType::QVariantList)
    for (const QVariant& v : choice.toList())
      if (v.typeId() == QMetaType::QString && names.contains(v.toString())) checked << v.toString();
  if (checked.isEmpty()) {
    MSG(text("Ništa nije čekirano!"));
    return;
  }
  // Only one receipt is imported at a time, so two or more checks are refused outright.
  if (checked.size() > 1) {
    MSG(text("Samo jedan fajl može da se izabere!"));
    return;
  }
  const QString link = QUM2KOR_PREUZMI_DATA(checked.first(), folder, pib);
  // An empty link ends the import before any decoding.
  if (link.isEmpty()) return;
  DEKODIRAJ_PURS(link);
}

}  // namespace korvan
