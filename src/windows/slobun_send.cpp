// Building the e-invoice from the free-entry window, sending it, and the
// printout's entry point.
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>

#include "common/apppath.h"
#include "common/msg.h"
#include "common/texthelp.h"
#include "einvoice/ui/invoicesend.h"
#include "einvoice/ui/libkorvan.h"
#include "einvoice/ui/taxpick.h"
#include "ui/libqt.h"
#include "print/srpt.h"
#include "windows/slobun.h"
#include "windows/slobun_print.h"

namespace korvan {

namespace {

// Turns the free-entry window's fields and grid into a PDF printout and an e-invoice record, and
// sends that record. printout checks the year, the number and the grid's asterisks (NE_STAJE),
// then saves the buyer and articles through zapamti. It gathers the company values from the ini
// and the window's fields into a StampaUlaz, lets SLOBUN_STAMPA lay them out in blocks, and writes
// those blocks as SRPT tables to a file in TMP named by IME_FAJLA. NAPRAVI_XML needs that PDF
// unless lYT is set, then hands every field, the grid and the PDF path to FUNC_NAPRAVI_XML. The
// kNoPdf suffix marks a path under which no printout was written.
const QString kNoPdf = QStringLiteral("NESTO STO NE POSTOJI");

// A typed text as part of a file name in TMP: no folder separator of either
// kind and no control character survives, so the name cannot leave TMP.
QString harmless(const QString& text) {
  QString s = IZBACI_SMETNJE(text);
  s.replace(QLatin1Char('\\'), QLatin1Char('-'));
  QString out;
  // Control characters such as tabs and line feeds are dropped, not replaced: "a\tb" becomes "ab".
  for (const QChar ch : s)
    if (ch.category() != QChar::Other_Control) out += ch;
  return out;
}

}  // namespace

QString MySLOBUN::IME_FAJLA() const {
  // Only the number is trimmed, so blanks in the year stay: year "24" and number " 17 " give "24
  // 17".
  return harmless(oleGODINA->text()) + QLatin1Char(' ') + harmless(oleBRDOK->text().trimmed());
}

// Callers that do not need to tell a refusal from a failed write get only the path; an empty
// result stands for both.
QString MySLOBUN::NAPRAVI_PDF(bool lPrint) {
  bool refused = false;
  return printout(lPrint, refused);
}

QString MySLOBUN::printout(bool lPrint, bool& refused) {
  // Set before the checks so that each early return below reports a refusal; it is cleared only
  // once all three checks pass.
  refused = true;
  if (oleGODINA->text().isEmpty()) {
    MSG(QString::fromUtf8("Ne sme prazno polje 'Godina'!"));
    return {};
  }
  if (oleBRDOK->text().isEmpty()) {
    MSG(QString::fromUtf8("Ne sme prazno polje 'Broj dokumenta'!"));
    return {};
  }
  // Asterisks are no amount: nothing is printed from them.
  if (const QString refusal = NE_STAJE(); !refusal.isEmpty()) {
    MSG(refusal + QString::fromUtf8("\nPDF fajl nije napravljen."));
    return {};
  }
  refused = false;
  // Saving comes after the checks, so a refused printout stores nothing; under NAPRAVI_XML,
  // savedForBuild_ turns this call into a no-op because that caller has already saved.
  zapamti();

  // Each company value is read under its key from the "Firma" section.
  auto firma = [this](const char* key) { return GETINI(QString::fromLatin1(key), QStringLiteral("Firma")); };
  StampaUlaz in{.firmaNaziv = firma("NAZIV"), .firmaMesto = firma("MESTO"), .firmaAdresa = firma("ADRESA"),
                .firmaPib = firma("PIB"), .firmaMatbroj = firma("MATBROJ"), .firmaZiro = firma("ZIRO"),
                .godina = oleGODINA->text(), .broj = oleBRDOK->text(),
                .kupacNaziv = oleKOMIT_NAZIV->text(), .kupacAdresa = oleKOMIT_ADRESA->text(),
                .kupacMesto = oleKOMIT_MESTO->text(), .kupacPostBroj = oleKOMIT_POST_BROJ->text(),
                .kupacPib = oleKOMIT_PIB->text(), .kupacMatbroj = oleKOMIT_MATBROJ->text(),
                .kupacJbkjs = oleKOMIT_JBKJS->text(), .datumIzdavanja = odteDATDOK->date(),
                .datumPrometa = odteDATPROM->date(), .valuta = odteVALUTA->date(),
                .mestoIzdavanja = oleMESTO_IZD->text(), .mestoPrometa = oleMESTO_PROM->text(),
                .narudzbenica = oleNARUDZBENICA->text(), .otpremnica = oleOTPREMNICA->text(),
                .ugovor = oleUGOVOR->text(), .operater = oleOPERATER->text(), .napomena = oleNAPOMENA->text(),
                .kolone = aKOLONE, .redovi = {}};
  // Rows are read as numbered 1 to rowCount(), the numbering that rowTexts and the other grid
  // helpers take; redovi receives them in that order.
  for (int r = 1; r <= oTABELA->rowCount(); ++r) in.redovi << rowTexts(r);
  const Stampa stampa = SLOBUN_STAMPA(in);

  print::SRPT rpt;
  rpt.FileName(GETAPPPATH() + QStringLiteral("TMP/") + IME_FAJLA() + QStringLiteral(".pdf"));
  rpt.PageMargins(5, 5, 5, 5, QStringLiteral("mm"));
  rpt.DefaultFontName(QStringLiteral("Arial"));
  rpt.DefaultFontSize(10);
  rpt.oSTXT.Orientation(QStringLiteral("P"));
  for (int i = 0; i < stampa.blokovi.size(); ++i) {
    const StampaBlok& b = stampa.blokovi[i];
    // A 5 mm row separates each block from the one before it; nothing comes before the first
    // block.
    if (i > 0) rpt.oSTXT.NewRow(QStringLiteral("5mm"), QStringLiteral("R"));
    rpt.TableBegin();
    rpt.TableFrame(b.frame);
    // A width of zero or less leaves SRPT's own frame width; the cell settings below work the same
    // way, and bold -1 keeps the default while 0 turns bold off.
    if (b.inner > 0) rpt.TableFrameSingleWidth(b.inner);
    if (b.outer > 0) rpt.TableFrameOuterWidth(b.outer);
    for (const StampaKolona& c : b.columns)
      rpt.AddColumn({.head = print::TextSource(c.head), .width = c.width, .align = c.align});
    for (const StampaCelija& c : b.cells) {
      rpt.CellBegin();
      if (c.size > 0) rpt.CellFontSize(c.size);
      if (c.bold >= 0) rpt.CellFontBold(c.bold == 1);
      rpt.CellText(c.text);
      rpt.CellEnd();
    }
    rpt.TableEnd();
  }
  // The failure is shown here only when lPrint is false; NAPRAVI_XML passes true and asks its own
  // question.
  if (!rpt.Exec(lPrint)) {
    // Not written: an older file of that name is not this printout.
    if (!lPrint) MSG(QStringLiteral("Nije napravljen PDF fajl!"));
    return {};
  }
  // Callers check the path that SRPT reports, not the one built above.
  return rpt.oSTXT.cFILENAME;
}

std::unique_ptr<MyERACUN> MySLOBUN::NAPRAVI_XML(bool lQuiet) {
  // A buyer or articles that cannot be remembered are told, but stop nothing:
  // the invoice does not need them.
  zapamti();
  QString pdf;
  // With lYT set, no printout is made: the year and number checks are repeated here, and the path
  // names an .xml with the kNoPdf suffix.
  if (lYT) {
    if (oleGODINA->text().isEmpty()) {
      MSG(QStringLiteral("Ne sme prazna godina!"));
      return nullptr;
    }
    if (oleBRDOK->text().isEmpty()) {
      MSG(QString::fromUtf8("Ne sme prazan broj dokumenta!"));
      return nullptr;
    }
    pdf = GETAPPPATH() + QStringLiteral("TMP/") + IME_FAJLA() + QStringLiteral(".xml") + kNoPdf;
  } else {
    // After the printout's own refusal (no year, no number, asterisks in the
    // grid) there is nothing to build under.
    bool refused = false;
    {
      // The rollback restores savedForBuild_ on every exit from the block, so zapamti is skipped
      // only for this one printout call.
      const QScopedValueRollback<bool> saved(savedForBuild_, true);
      pdf = printout(true, refused);
    }
    // A refusal has already shown its reason, so no question follows.
    if (refused) return nullptr;
    // A failed write, or a path with no file behind it, lets the user go on without a PDF; the
    // kNoPdf suffix then marks the path.
    if (pdf.isEmpty() || !QFileInfo(pdf).isFile()) {
      if (!MSGYESNO(QString::fromUtf8("Nije napravljen PDF fajl!\nDa li sigurno želite pravljenje XML fajla?")))
        return nullptr;
      pdf = GETAPPPATH() + QStringLiteral("TMP/") + IME_FAJLA() + QStringLiteral(".pdf") + kNoPdf;
    }
  }
  QString category, exemption;
  ODREDI_TAX_CAT_EXEM(ocmboTAX_CAT, obTAX_EXEM, category, exemption);
  // The document number is built as "number/year", e.g. "17/24". Dates go through DATE_FROM_QDATE,
  // and lQuiet plus the category and exemption from ODREDI_TAX_CAT_EXEM are passed on as they are.
  auto record = FUNC_NAPRAVI_XML(oleBRDOK->text() + QLatin1Char('/') + oleGODINA->text(), DATE_FROM_QDATE(odteDATDOK->date()),
                          DATE_FROM_QDATE(odteVALUTA->date()), oleOPERATER->text(), DATE_FROM_QDATE(odteDATPROM->date()),
                          oleOTPREMNICA->text(), oleUGOVOR->text(), oleNARUDZBENICA->text(), oleKOMIT_NAZIV->text(),
                          oleKOMIT_MESTO->text(), oleKOMIT_ADRESA->text(), oleKOMIT_PIB->text(),
                          oleKOMIT_MATBROJ->text(), oleKOMIT_POST_BROJ->text(), oleKOMIT_EMAIL->text(),
                          oleKOMIT_JBKJS->text(), FN_INI, pdf, oTABELA, oFont, aKOLONE, lQuiet, category, exemption,
                          aATTACH);
  // Made: closing the window loses nothing of it.
  if (record) rememberWork();
  return record;
}

// The builder is passed as a callable, so sendInvoice decides when the record is built; it is
// always built with lQuiet true.
void MySLOBUN::POSALJI_XML() { sendInvoice(oMainWnd, oFont, [this] { return NAPRAVI_XML(true); }); }

}  // namespace korvan
