// Building the e-invoice from the window and sending it.
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableWidget>

#include "common/apppath.h"
#include "common/msg.h"
#include "einvoice/ui/invoicesend.h"
#include "einvoice/ui/libkorvan.h"
#include "einvoice/myeracun.h"
#include "einvoice/ui/taxpick.h"
#include "ui/dateedit.h"
#include "ui/libqt.h"
#include "windows/izsrc.h"
#include "windows/izsrc_fields.h"

namespace korvan {

// Checks in order that a source is chosen, the last read finished, every date is set and the PDF
// still exists or its absence is accepted, returning null with a message at the first failure;
// otherwise builds from the widgets with lSend passed through.
std::unique_ptr<MyERACUN> MyIZSRC::NAPRAVI_XML(bool lSend) {
  // The settings are saved even when the build is then refused.
  ZAPAMTI();
  if (cFAJL_SRC.isEmpty()) {
    MSG(QStringLiteral("Nije izabran %1 fajl!").arg(VRSTA()));
    return nullptr;
  }
  if (!lUCITANO) {
    MSG(QString::fromUtf8("%1 fajl nije učitan do kraja, pa podaci na ekranu nisu iz njega!\n"
                          "Ispravite grešku i ponovo učitajte fajl (\"Ponovo učitaj fajl\").")
            .arg(VRSTA()));
    return nullptr;
  }
  // A date whose cell gave no date waits for the user.
  for (const izsrc::HeaderField& f : izsrc::headerFields()) {
    // Only a date widget that is a DateEdit can be empty; a plain QDateEdit always holds a date
    // and passes.
    const auto* d = f.date ? qobject_cast<const DateEdit*>((this->*f.date).data()) : nullptr;
    if (d && d->isEmpty()) {
      MSG(QString::fromUtf8("Nije pročitan datum \"%1\": ćelija %2 ne sadrži datum!\n"
                            "Upišite datum ili ponovo učitajte fajl sa datumom u toj ćeliji.")
              .arg(QString::fromUtf8(f.caption), (this->*f.address)->text().trimmed()));
      return nullptr;
    }
  }
  QString pdf = cFAJL_PDF;
  // Deleted since it was taken: the document would silently go without it.
  if (!pdf.isEmpty() && !QFileInfo(pdf).isFile()) {
    MSG(QStringLiteral("Ne postoji PDF fajl!\n%1").arg(FILE4DISP(pdf)));
    return nullptr;
  }
  // A chosen but deleted PDF was refused above; an empty path instead asks whether to go on
  // without one.
  if (pdf.isEmpty()) {
    if (!MSGYESNO(QString::fromUtf8("Nije izabran PDF fajl!\nDa li sigurno želite pravljenje XML fajla?")))
      return nullptr;
    // With the user's consent, the source path followed by NO_PDF_MARKER() is passed in the PDF's
    // place.
    pdf = cFAJL_SRC + NO_PDF_MARKER();
  }
  QString category, exemption;
  // Category and exemption come from the combo and the button that POSTAVI_TAX_CAT_EXEM set up.
  ODREDI_TAX_CAT_EXEM(ocmboTAX_CAT, obTAX_eXEM, category, exemption);
  return FUNC_NAPRAVI_XML(oleBRDOK->text(), DATE_FROM_QDATE(odteDATDOK->date()), DATE_FROM_QDATE(odteVALUTA->date()),
                          oleOPERATER->text(), DATE_FROM_QDATE(odteDATPROM->date()), oleOTPREMNICA->text(),
                          oleUGOVOR->text(), oleNARUDZBENICA->text(), oleKOMIT_NAZIV->text(),
                          oleKOMIT_MESTO->text(), oleKOMIT_ADRESA->text(), oleKOMIT_PIB->text(),
                          oleKOMIT_MATBROJ->text(), oleKOMIT_POST_BROJ->text(), oleKOMIT_EMAIL->text(),
                          oleKOMIT_JBKJS->text(), FN_INI, pdf, oTABELA, oFont, aKOLONE, lSend, category,
                          exemption, aATTACH);
}

// As in the clipboard window, sendInvoice receives the builder and calls it with lSend true.
void MyIZSRC::POSALJI_XML() { sendInvoice(oMainWnd, oFont, [this] { return NAPRAVI_XML(true); }); }

}  // namespace korvan
