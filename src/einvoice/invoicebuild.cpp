/*
 * Turns an InvoiceInput into a filled MyERACUN and its UBL document, or into a refusal text that
 * names the table row and column caption. buildInvoice runs the steps in order: fillHeader copies
 * the header, seller and buyer fields. fillLines reads each row through readRow, skips rows with
 * nothing counted, and sums the lines, the VAT summary and the totals. rateRefusal then checks the
 * line rates against the category, and writeUblDocument writes the file. The first non-empty
 * refusal stops the build, and no record is handed out. INVOICE_LINE_FIELDS and lineField share
 * one field order, which lets rows be read by field name.
 */
#include <QFileInfo>

#include "common/ini.h"
#include "common/numbers.h"
#include "common/picture.h"
#include "common/texthelp.h"
#include "einvoice/invoiceinput.h"
#include "einvoice/taxcat.h"
#include "einvoice/ublwriter.h"

namespace korvan {
namespace {

QString caption(const InvoiceInput& in, const QString& field) {
  const auto it = in.captions.constFind(field);
  // Line breaks inside a caption become spaces, so a caption that spans lines in the table reads
  // on one line in the message.
  return it == in.captions.constEnd() ? field : QString(*it).replace('\n', ' ');
}

QString notBuilt(int row, const QString& column, const QString& what) {
  // row is the zero-based index into the lines, and the message shows row + 1, so index 0 reads as
  // row 1.
  return QString::fromUtf8("U %1. redu tabele, u koloni \"%2\", %3\nXML fajl nije napravljen.")
      .arg(row + 1)
      .arg(column, what);
}

// Reads and completes one row; the refusal when a figure shows the asterisks
// of a value that does not fit its picture, or a formula error.
QString readRow(const InvoiceInput& in, int row, InvoiceLine& l, double& vredp) {
  // These seven names follow the slots of v that the assignments below read by index: v[0] is
  // KOLICINA and v[6] is VREDP.
  static const char* numbers[] = {"KOLICINA", "CENB", "VREDB", "RABATP", "STOPA", "OSN", "VREDP"};
  // This is a copy because lineField hands out a non-const pointer into the row it is given.
  InvoiceLineText t = in.lines[row];
  double v[7];
  for (int i = 0; i < 7; ++i) {
    const QString field = QString::fromLatin1(numbers[i]);
    // Every name in numbers is also in INVOICE_LINE_FIELDS, so lineField never returns null here.
    const QString text = *lineField(t, field);
    if (PICTURE_OVERFLOW(text)) return notBuilt(row, caption(in, field), "broj ne staje u prikaz (******)!");
    if (FORMULA_ERROR(text))
      return notBuilt(row, caption(in, field), QString::fromUtf8("formula daje grešku (%1)!").arg(text.trimmed()));
    v[i] = INTELI_VAL(text);
  }
  l.ART_SIFRA = rtrim(t.ART_SIFRA);
  l.ART_NAZIV = rtrim(t.ART_NAZIV);
  l.ART_BARKOD = rtrim(t.ART_BARKOD);
  l.ART_JMERE = rtrim(t.ART_JMERE);
  l.KOLICINA = v[0];
  l.CENB = v[1];
  l.VREDB = v[2];
  l.RABATP = v[3];
  l.STOPA = v[4];
  l.OSN = v[5];
  vredp = v[6];
  // A zero figure is filled from the others in a chain, each rounded to 2 decimals: VREDB from
  // quantity times price, OSN from VREDB less the discount percent, and VREDP from OSN plus the
  // VAT rate. For example, 3 × 10.50 gives 31.50, a 10% discount gives 28.35, and 20% VAT gives
  // 34.02.
  if (EQ(l.VREDB, 0)) l.VREDB = ROUND(l.KOLICINA * l.CENB, 2);
  if (EQ(l.OSN, 0)) l.OSN = ROUND(l.VREDB * (1 - l.RABATP / 100), 2);
  if (EQ(vredp, 0)) vredp = ROUND(l.OSN * (1 + l.STOPA / 100), 2);
  return QString();
}

// A row counts when it has a name or a nonzero quantity, price, value or value with VAT. A
// discount, rate or base alone does not make it count.
bool counted(const InvoiceLine& l, double vredp) {
  return !l.ART_NAZIV.trimmed().isEmpty() || l.KOLICINA != 0 || l.CENB != 0 || l.VREDB != 0 || vredp != 0;
}

void fillHeader(const InvoiceInput& in, MyERACUN& r) {
  r.cBRDOK = in.brdok.trimmed();
  r.dDATUM_IZDAVANJA = in.datumIzdavanja;
  r.dVALUTA_PLACANJA = in.valutaPlacanja;
  r.dDATUM_PROMETA = in.datumPrometa;
  // The application name, the empty document kind and the currency RSD are fixed values, and the
  // operator text fills both the operator's mark and the operator's name.
  r.cAPLIKACIJA = QStringLiteral("Korvan");
  r.cVD = QLatin1String("");
  r.cOZN_OPERATERA = rtrim(in.operater);
  r.cNAZIV_OPERATERA = rtrim(in.operater);
  r.cNOVCANA_VALUTA = QStringLiteral("RSD");
  r.cOTPREMNICA = rtrim(in.otpremnica);
  r.cUGOVOR = rtrim(in.ugovor);
  r.cNARUDZBENICA = rtrim(in.narudzbenica);

  const InvoiceSeller& s = in.seller;
  r.cFIRMA_NAZIV = s.naziv;
  r.cFIRMA_MESTO = s.mesto;
  r.cFIRMA_POST_BROJ = s.postBroj;
  r.cFIRMA_ADRESA = s.adresa;
  r.cFIRMA_PIB = s.pib;
  r.cFIRMA_MATBROJ = s.matbroj;
  r.cFIRMA_VLASNIK = s.vlasnik;
  r.cFIRMA_EMAIL = s.email;
  r.cFIRMA_ZIRO = s.ziro;
  // Only a seller that is not VAT-registered sets OBVPDV to N; otherwise the field keeps what
  // New() gave it.
  if (!s.vatRegistered) r.cFIRMA_OBVPDV = QStringLiteral("N");

  const InvoiceBuyer& b = in.buyer;
  r.cKOMIT_NAZIV = rtrim(b.naziv);
  r.cKOMIT_MESTO = rtrim(b.mesto);
  r.cKOMIT_ADRESA = rtrim(b.adresa);
  r.cKOMIT_PIB = rtrim(b.pib);
  r.cKOMIT_MATBROJ = rtrim(b.matbroj);
  r.cKOMIT_POST_BROJ = rtrim(b.postBroj);
  r.cKOMIT_EMAIL = rtrim(b.email);
  r.cKOMIT_JBKJS = rtrim(b.jbkjs);
  // The delivery address, place and postal code are copied from the buyer's own.
  r.cISPORUKE_ADRESA = r.cKOMIT_ADRESA;
  r.cISPORUKE_MESTO = r.cKOMIT_MESTO;
  r.cISPORUKE_POST_BROJ = r.cKOMIT_POST_BROJ;
}

// The lines, the VAT summary of each rate (in order of first use) and the totals.
QString fillLines(const InvoiceInput& in, MyERACUN& r) {
  double netTotal = 0, grossTotal = 0;
  for (int row = 0; row < in.lines.size(); ++row) {
    InvoiceLine l;
    double vredp = 0;
    if (const QString refusal = readRow(in, row, l, vredp); !refusal.isEmpty()) return refusal;
    if (!counted(l, vredp)) continue;
    // A counted row without a name is refused, so every kept line has a name. rateRefusal relies
    // on this to match lines back to table rows.
    if (l.ART_NAZIV.trimmed().isEmpty())
      return notBuilt(row, caption(in, QStringLiteral("ART_NAZIV")), "nije upisan naziv stavke!");
    r.aPROMENE.append(l);
    VatEntry* entry = nullptr;
    // This looks for the summary entry whose rate equals the line's rate, compared with ==. A new
    // rate appends an entry, so the entries keep the order of first use.
    for (VatEntry& e : r.aPDV)
      if (e.STOPA == l.STOPA) entry = &e;
    if (!entry) {
      r.aPDV.append({l.STOPA, 0, 0});
      // The pointer into aPDV is taken after the append and used before any further append, so
      // growth of the list cannot leave it pointing at freed storage.
      entry = &r.aPDV.last();
    }
    entry->OSNOVICA += l.OSN;
    // A line's VAT is its value with VAT less its base; with the figures above, 34.02 − 28.35 =
    // 5.67.
    entry->PDV += vredp - l.OSN;
    grossTotal += vredp;
    netTotal += l.OSN;
  }
  // The net total is the sum of the bases, and both the gross total and the amount to pay are the
  // sum of the values with VAT.
  r.WVREDB = netTotal;
  r.WVREDP = grossTotal;
  r.WZA_UPLATU = grossTotal;
  return QString();
}

// EN 16931 ties the rate to the category (BR-S-05, BR-AE-05, BR-E-05,
// BR-Z-05, BR-O-05): S needs a rate above 0, AE, E, Z and O need 0. The
// refusal names the rows of the lines that break it; empty when none does.
QString rateRefusal(const InvoiceInput& in, const MyERACUN& r) {
  const QString cat = UBL_TAX_CAT(r);
  const bool standard = cat == u"S";
  // Only categories S, AE, E, Z and O carry a rate rule; any other category passes with no
  // refusal.
  if (!standard && cat != u"AE" && cat != u"E" && cat != u"Z" && cat != u"O") return QString();
  // The lines are the rows with a name, in table order (a counted row without one is refused before).
  QStringList rows;
  qsizetype line = 0;
  for (int row = 0; row < in.lines.size() && line < r.aPROMENE.size(); ++row) {
    if (in.lines[row].ART_NAZIV.trimmed().isEmpty()) continue;
    const double rate = r.aPROMENE[line++].STOPA;
    // For S, a rate at or below 0 is listed; for the other four categories, any rate that EQ does
    // not find equal to 0 is listed.
    if (standard ? rate < 0 || EQ(rate, 0) : !EQ(rate, 0)) rows << QString::number(row + 1);
  }
  if (rows.isEmpty()) return QString();
  const QString list = rows.join(QStringLiteral(", "));
  QString text = standard ? QString::fromUtf8("PDV kategorija S traži stopu PDV-a veću od 0, a u redovima tabele %1 "
                                              "stopa nije veća od 0!")
                                .arg(list)
                          : QString::fromUtf8("PDV kategorija %1 traži stopu PDV-a 0, a u redovima tabele %2 stopa "
                                              "nije 0!")
                                .arg(cat, list);
  // The advice depends on whether the window has a category picker in which the user can fix it.
  text += in.taxPicker
              ? QString::fromUtf8("\nIzaberite PDV kategoriju i šifru oslobađanja PDV-a koje odgovaraju stopi tih "
                                  "stavki, ili ispravite stopu (jedan račun nosi jednu PDV kategoriju).")
              : QString::fromUtf8("\nOvaj račun ne može da se napravi iz ClipBoard-a, jer se ovde ne bira PDV "
                                  "kategorija: napravite ga u prozoru u kome se biraju PDV kategorija i šifra "
                                  "oslobađanja PDV-a (npr. \"Slobodan unos\").");
  return text + QString::fromUtf8("\nXML fajl nije napravljen.");
}

}  // namespace

const QStringList& INVOICE_LINE_FIELDS() {
  // This order must match the members array in lineField, which maps a name to a member by the
  // same index.
  static const QStringList fields = {"ART_SIFRA", "ART_NAZIV", "ART_BARKOD", "ART_JMERE", "KOLICINA", "CENB",
                                     "VREDB",     "RABATP",    "STOPA",      "OSN",       "VREDP"};
  return fields;
}

QString* lineField(InvoiceLineText& l, const QString& field) {
  QString* members[] = {&l.ART_SIFRA, &l.ART_NAZIV, &l.ART_BARKOD, &l.ART_JMERE, &l.KOLICINA, &l.CENB,
                        &l.VREDB,     &l.RABATP,    &l.STOPA,      &l.OSN,       &l.VREDP};
  const qsizetype i = INVOICE_LINE_FIELDS().indexOf(field);
  // An unknown name gives index -1 and so returns nullptr.
  return i < 0 ? nullptr : members[i];
}

InvoiceSeller readInvoiceSeller(const QString& iniFile) {
  auto firma = [&](const char* key) { return GETPRIVATEPROFILESTRING("Firma", key, "", iniFile); };
  return InvoiceSeller{.naziv = firma("NAZIV"),
                       .mesto = firma("MESTO"),
                       .postBroj = firma("POST_BROJ"),
                       .adresa = firma("ADRESA"),
                       .pib = firma("PIB"),
                       .matbroj = firma("MATBROJ"),
                       .vlasnik = firma("VLASNIK"),
                       .email = firma("EMAIL"),
                       .ziro = firma("ZIRO"),
                       .vatRegistered = GETPRIVATEPROFILESTRING("Firma", "OBVPDV", "F", iniFile) == u"T"};
}

InvoiceBuild buildInvoice(const InvoiceInput& in) {
  InvoiceBuild b;
  auto r = std::make_unique<MyERACUN>();
  r->New();
  fillHeader(in, *r);
  b.refusal = fillLines(in, *r);
  if (!b.refusal.isEmpty()) return b;
  // The category is set after the lines and before rateRefusal, which reads it through
  // UBL_TAX_CAT; an empty taxCat keeps the default.
  if (!in.taxCat.isEmpty()) r->cTAX_CAT = in.taxCat;
  b.refusal = rateRefusal(in, *r);
  if (!b.refusal.isEmpty()) return b;
  // The picker's prompt text counts as no exemption chosen, just like an empty one.
  if (!in.taxExem.isEmpty() && in.taxExem != TAX_EXEM_PROMPT()) r->cTAX_EXEM = in.taxExem;
  if (in.attach && !in.attach->isEmpty()) r->aATTACH = in.attach;
  r->cFN_PDF_FULL = in.pdfPath.value_or(QString());
  // The XML name is derived from the PDF path, or from namedAfter when there is no PDF.
  r->cFN_XML_FULL = UBL_XML_NAME(in.pdfPath.value_or(in.namedAfter));
  b.refusal = writeUblDocument(*r, in.pdfPath.has_value());
  // The record is handed out only when the document was written; on any refusal b.record stays
  // null.
  if (b.refusal.isEmpty()) b.record = std::move(r);
  return b;
}

}  // namespace korvan
