// Building the spreadsheet import window, its settings and their display.
#include "windows/izsrc.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/apppath.h"
#include "common/dates.h"
#include "common/ini.h"
#include "einvoice/myeracun.h"
#include "einvoice/ui/taxpick.h"
#include "ui/dateedit.h"
#include "windows/windowsetup.h"
#include "windows/izsrc_fields.h"
#include "windows/winparts.h"
#include "einvoice/ui/linetable.h"
#include "platform/workbook.h"
#include "ui/textlimit.h"

namespace korvan {

using izsrc::HeaderField;
using izsrc::LineColumn;

// The section comes second here but first in the call below, so callers pass key, section and
// default in that order.
QString MyIZSRC::GETINI(const QString& key, const QString& section, const QString& def) const {
  return GETPRIVATEPROFILESTRING(section, key, def, FN_INI);
}

// Returns the write's success, which ZAPAMTI uses to stop at the first key that fails.
bool MyIZSRC::PUTINI(const QString& key, const QString& section, const QString& value) const {
  return WRITEPRIVATEPROFILESTRING(section, key, value, FN_INI);
}

// Creates a caption label and a narrow, centred address edit whose text comes from iniKey in
// cSEKCIJA, plus a separate value edit when value is given; POSTAVI places the widgets in the grid
// afterwards.
void MyIZSRC::DODAJ_OBJEKAT(QPointer<QLabel>& label, const QString& caption, QPointer<QLineEdit>& address,
                            const QString& iniKey, QPointer<QLineEdit>* value) {
  label = new QLabel(caption);
  address = new QLineEdit;
  address->setMaximumWidth(int(6 * nPOINTSIZE));
  address->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  limitBytes(address, INI_VALUE_BYTES);  // kept in the INI
  address->setText(GETINI(iniKey, cSEKCIJA));
  // Header text fields pass value; date fields and the line columns pass nothing and so get no
  // value edit here.
  if (value) *value = new QLineEdit;
}

namespace {

QLabel* centred(const QString& text) {
  auto* l = new QLabel(text);
  l->setAlignment(Qt::AlignCenter);
  return l;
}

}  // namespace

// Releases the hold taken in POSTAVI; the pointer comparison skips the release when the global
// backend is no longer the object that was held.
MyIZSRC::~MyIZSRC() {
  // Only the backend that was held, and only while it is still the one in force.
  if (oENGINE && &platform::workbookBackend() == oENGINE) oENGINE->releaseEngine();
}

// Must run before the window is used. It sets the kind, creates every widget and connection,
// places them in layG2 and applies the stored shown or hidden state; the section chosen here
// decides which INI keys all later reads and writes use.
void MyIZSRC::POSTAVI(bool lOds) {
  // The kind and the base's hooks.
  lODS = lOds;
  // ODS and XLS keep their cell addresses in separate sections, so the same key, such as
  // CEL_BRDOK, can hold a different cell for each kind.
  cSEKCIJA = lODS ? QStringLiteral("IZODS") : QStringLiteral("IZXLS");
  lIMA_IZLAZ = true;
  lIMA_RESIZE_TO_CONTENTS = false;
  lIMA_TABELU = true;
  cICO_RES = lODS ? QStringLiteral(":/res/openoffice.png") : QStringLiteral(":/res/excel.png");
  lSAKRIJ_VERTIKALU = true;

  // The size unit of the main window's font, the INI file and whether the
  // firm is in the VAT system.
  nPOINTSIZE = MAIN_NPOINTSIZE(*this);
  FN_INI = korvan::FN_INI(QStringLiteral("aplik.ini"));
  lFIRMA_OBVPDV = FIRMA_OBVPDV(FN_INI);

  // The eight buttons.
  obFAJL_SRC = windowButton(lODS ? QStringLiteral("Izaberi ODS fajl") : QStringLiteral("Izaberi XLS fajl"),
                      ":/res/trazi.png", "obFAJL_SRC");
  obFAJL_PDF = windowButton(QStringLiteral("Izaberi PDF fajl"), ":/res/trazi.png", "obFAJL_PDF");
  obRELOAD = windowButton(QString::fromUtf8("Ponovo učitaj fajl"), ":/res/reload.png", "obRELOAD");
  obPRIK_SAKRIJ = windowButton(QString::fromUtf8("Sakrij podešavanja"), ":/res/gore.png", "obPRIK_SAKRIJ");
  obZAPAMTI = windowButton(QString::fromUtf8("Zapamti podešavanja"), ":/res/snimi.png", "obZAPAMTI");
  obPRILOZI = windowButton(QStringLiteral("Prilozi"), ":/res/attach.png", "obPRILOZI");
  obPRAVI_XML = windowButton(QStringLiteral("Napravi XML fajl"), ":/res/2desno.png", "obPRAVI_XML");
  obSALJI_XML = windowButton(QString::fromUtf8("Napravi i pošalji XML fajl"), ":/res/salji.png", "obSALJI_XML");
  // Choosing a source file runs the whole chain: a read that offers the PDF export, then
  // AUTO_POSTAVI_PDF_FAJL and AUTO_UCITAJ_ATT; a cancelled choice stops before any read.
  connect(obFAJL_SRC, &QPushButton::clicked, this, [this] {
    if (!IZABERI_FAJL(false)) return;
    PREPOZNAJ_VREDNOSTI(false);
    AUTO_POSTAVI_PDF_FAJL();
    QString att;
    AUTO_UCITAJ_ATT(att);
  });
  connect(obFAJL_PDF, &QPushButton::clicked, this, [this] { IZABERI_FAJL(true); });
  // Reload passes true, so the PDF export is not offered again.
  connect(obRELOAD, &QPushButton::clicked, this, [this] { PREPOZNAJ_VREDNOSTI(true); });
  connect(obPRIK_SAKRIJ, &QPushButton::clicked, this, &MyIZSRC::PRIK_SAKRIJ);
  connect(obZAPAMTI, &QPushButton::clicked, this, &MyIZSRC::ZAPAMTI);
  connect(obPRILOZI, &QPushButton::clicked, this, &MyIZSRC::PRILOZI);
  // Building alone passes false for lSend; POSALJI_XML builds with true.
  connect(obPRAVI_XML, &QPushButton::clicked, this, [this] { NAPRAVI_XML(false); });
  connect(obSALJI_XML, &QPushButton::clicked, this, &MyIZSRC::POSALJI_XML);
  // Widgets are added in the order of this list, which is therefore the order of the buttons in
  // the row.
  for (QPushButton* b : {obFAJL_SRC.data(), obFAJL_PDF.data(), obRELOAD.data(), obPRIK_SAKRIJ.data(),
                         obZAPAMTI.data(), obPRILOZI.data(), obPRAVI_XML.data(), obSALJI_XML.data()})
    layTASTERI->addWidget(b);

  // The path rows.
  olblFAJL_SRC = new QLabel(lODS ? QStringLiteral("ODS fajl") : QStringLiteral("XLS fajl"));
  oleFAJL_SRC = new QLineEdit;
  oleFAJL_SRC->setObjectName(QStringLiteral("oleFAJL_SRC"));
  oleFAJL_SRC->setEnabled(false);
  cFAJL_SRC.clear();
  olblFAJL_PDF = new QLabel(QStringLiteral("PDF fajl"));
  oleFAJL_PDF = new QLineEdit;
  oleFAJL_PDF->setObjectName(QStringLiteral("oleFAJL_PDF"));
  oleFAJL_PDF->setEnabled(false);
  cFAJL_PDF.clear();

  // The column captions.
  olblCEL = centred(QString::fromUtf8("Oznaka ćelije"));
  olblVAL = centred(QStringLiteral("Vrednost"));
  olblCEL2 = centred(QString::fromUtf8("Oznaka ćelije"));
  olblVAL2 = centred(QStringLiteral("Vrednost"));

  // The header rows.
  for (const HeaderField& f : izsrc::headerFields()) {
    const QString key = QString::fromLatin1(f.key);
    if (f.text) {
      // The INI key is CEL_ plus the field key, the same key ZAPAMTI writes back.
      DODAJ_OBJEKAT(this->*f.label, QString::fromUtf8(f.caption), this->*f.address,
                    QStringLiteral("CEL_") + key, &(this->*f.text));
      (this->*f.text)->setObjectName(QStringLiteral("ole") + key);
    } else {
      DODAJ_OBJEKAT(this->*f.label, QString::fromUtf8(f.caption), this->*f.address,
                    QStringLiteral("CEL_") + key);
      auto* d = new DateEdit;
      // Today until a read gives a date: an invoice is never dated by the widget's own default.
      d->setDate(TODAY());
      d->setObjectName(QStringLiteral("odte") + key);
      this->*f.date = d;
    }
    (this->*f.address)->setObjectName(QStringLiteral("oleCEL_") + key);
  }

  // The VAT row.
  olblTAX_CAT = new QLabel(QStringLiteral("PDV kategorija"));
  ocmboTAX_CAT = new QComboBox;
  ocmboTAX_CAT->setObjectName(QStringLiteral("ocmboTAX_CAT"));
  olblTAX_EXEM = new QLabel(QString::fromUtf8("Šifra oslobađanja PDV-a"));
  obTAX_eXEM = new QPushButton;
  obTAX_eXEM->setObjectName(QStringLiteral("obTAX_eXEM"));
  POSTAVI_TAX_CAT_EXEM(ocmboTAX_CAT, obTAX_eXEM, lFIRMA_OBVPDV, oFont);
  // The longest category names show in the list only: sized to them, the
  // combo would make the window wider than most screens.
  ocmboTAX_CAT->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // With this policy the combo asks for room for 20 characters plus its icon, whatever the lengths
  // of its items.
  ocmboTAX_CAT->setMinimumContentsLength(20);

  // The row range and the column letters.
  DODAJ_OBJEKAT(olblPOC_RED, QString::fromUtf8("Početni red tabele roba i usluga"), olePOC_RED,
                QStringLiteral("POC_RED"));
  olePOC_RED->setObjectName(QStringLiteral("olePOC_RED"));
  DODAJ_OBJEKAT(olblKRAJ_RED, QStringLiteral("Krajnji red tabele roba i usluga"), oleKRAJ_RED,
                QStringLiteral("KRAJ_RED"));
  oleKRAJ_RED->setObjectName(QStringLiteral("oleKRAJ_RED"));
  // Line columns keep their letters under the bare field name, without the CEL_ prefix, and have
  // no value widget.
  for (const LineColumn& c : izsrc::lineColumns()) {
    const QString field = QString::fromLatin1(c.field);
    DODAJ_OBJEKAT(this->*c.label, QString::fromUtf8(c.caption), this->*c.letters, field);
    (this->*c.letters)->setObjectName(QStringLiteral("ole") + field);
  }

  // The field grid.
  layG2->addWidget(olblFAJL_SRC, 0, 0);
  // The paths span the five columns after the label, the full width used by the field rows.
  layG2->addWidget(oleFAJL_SRC, 0, 1, 1, 5);
  layG2->addWidget(olblFAJL_PDF, 1, 0);
  layG2->addWidget(oleFAJL_PDF, 1, 1, 1, 5);
  layG2->addWidget(olblCEL, 2, 1);
  layG2->addWidget(olblVAL, 2, 2);
  layG2->addWidget(olblCEL2, 2, 4);
  layG2->addWidget(olblVAL2, 2, 5);
  for (const HeaderField& f : izsrc::headerFields()) {
    layG2->addWidget(this->*f.label, f.gridRow, f.gridColumn);
    layG2->addWidget(this->*f.address, f.gridRow, f.gridColumn + 1);
    // The value widget is the text edit for text fields and the date edit otherwise, placed after
    // the address and spanning valueSpan columns.
    QWidget* value = f.text ? static_cast<QWidget*>((this->*f.text).data()) : (this->*f.date).data();
    layG2->addWidget(value, f.gridRow, f.gridColumn + 2, 1, f.valueSpan);
  }
  // Rows 17 and 18 hold the VAT and row-range settings; the line columns start at row 20.
  layG2->addWidget(olblTAX_CAT, 17, 0);
  layG2->addWidget(ocmboTAX_CAT, 17, 2);
  layG2->addWidget(olblTAX_EXEM, 17, 3);
  layG2->addWidget(obTAX_eXEM, 17, 5);
  layG2->addWidget(olblPOC_RED, 18, 0);
  layG2->addWidget(olePOC_RED, 18, 1);
  layG2->addWidget(olblKRAJ_RED, 18, 3);
  layG2->addWidget(oleKRAJ_RED, 18, 4);
  for (int i = 0; i < izsrc::lineColumns().size(); ++i) {
    const LineColumn& c = izsrc::lineColumns()[i];
    // The columns alternate left (grid column 0) and right (grid column 3) on every second row:
    // i=0 goes to 20,0; i=1 to 20,3; i=2 to 22,0; i=3 to 22,3.
    const int row = 20 + 2 * (i / 2), col = 3 * (i % 2);
    layG2->addWidget(this->*c.label, row, col);
    layG2->addWidget(this->*c.letters, row, col + 1);
  }

  // Long captions may take two lines rather than widen the window.
  for (int i = 0; i < layG2->count(); ++i)
    if (auto* l = qobject_cast<QLabel*>(layG2->itemAt(i)->widget())) l->setWordWrap(true);
  oscrPOLJA = scrollingFields(layV, layG2, QStringLiteral("oscrPOLJA"));
  // The table takes the height the fields leave, and its rows come first.
  bIZVRSI_NA_KRAJU = [this] { roomForLines(layV, oTABELA, aKOLONE); };

  // Nothing starts here: the first read starts the office, later reads find it.
  if (!oENGINE) {
    // The hold is taken once per window, on the backend in force at this moment; the destructor
    // compares against this pointer.
    oENGINE = &platform::workbookBackend();
    oENGINE->holdEngine();
  }

  // The line table's columns, the settings shown or hidden as last time, and
  // this kind remembered as the last one opened.
  aKOLONE = INVOICE_LINE_TABLE();
  // PRIKAZ sits in the shared Config section with "T" as the default, so both kinds share one
  // shown or hidden state, and the settings show on first use.
  lPRIKAZANO = GETINI(QStringLiteral("PRIKAZ"), QStringLiteral("Config"), QStringLiteral("T")) == u"T";
  URADI_PRIKAZ();
  // VRSTA() is stored as the last kind opened.
  PUTINI(QStringLiteral("POSLEDNJI_KOJI"), QStringLiteral("Config"), VRSTA());
}

// Flips the state, applies it and stores "T" or "F", so the next window opens the same way.
void MyIZSRC::PRIK_SAKRIJ() {
  lPRIKAZANO = !lPRIKAZANO;
  URADI_PRIKAZ();
  PUTINI(QStringLiteral("PRIKAZ"), QStringLiteral("Config"), lPRIKAZANO ? QStringLiteral("T") : QStringLiteral("F"));
}

// Hides or shows only the settings: the column captions, the row range, each header address and
// each line column, while header labels and values stay visible.
void MyIZSRC::URADI_PRIKAZ() {
  QList<QWidget*> settings = {olblCEL, olblVAL, olblCEL2, olblVAL2, olblPOC_RED, olePOC_RED, olblKRAJ_RED,
                              oleKRAJ_RED};
  for (const HeaderField& f : izsrc::headerFields()) settings << this->*f.address;
  for (const LineColumn& c : izsrc::lineColumns()) settings << this->*c.label << this->*c.letters;
  // Null entries are skipped, and below the button text is set only when the button exists.
  for (QWidget* w : settings)
    if (w) w->setVisible(lPRIKAZANO);
  // Runs after the visibility change, so it measures the new set of visible rows.
  fitFieldsHeight(oscrPOLJA);
  if (obPRIK_SAKRIJ)
    obPRIK_SAKRIJ->setText(lPRIKAZANO ? QString::fromUtf8("Sakrij podešavanja") : QString::fromUtf8("Prikaži podešavanja"));
}

// Saves every address edit under the same keys POSTAVI read them from, in cSEKCIJA; returns false
// at the first failed write, leaving the later keys unwritten.
bool MyIZSRC::ZAPAMTI() {
  QList<std::pair<QString, QLineEdit*>> keys;
  for (const HeaderField& f : izsrc::headerFields())
    keys.append({QStringLiteral("CEL_") + QString::fromLatin1(f.key), this->*f.address});
  keys.append({QStringLiteral("POC_RED"), olePOC_RED});
  keys.append({QStringLiteral("KRAJ_RED"), oleKRAJ_RED});
  for (const LineColumn& c : izsrc::lineColumns()) keys.append({QString::fromLatin1(c.field), this->*c.letters});
  for (const auto& [key, edit] : keys)
    if (edit && !PUTINI(key, cSEKCIJA, edit->text())) return false;  // one message is enough
  return true;
}

}  // namespace korvan
