// Building the free invoice entry window.
#include "windows/slobun.h"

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

#include "common/apppath.h"
#include "common/dates.h"
#include "common/ini.h"
#include "common/msg.h"
#include "einvoice/ui/dlgatt.h"
#include "einvoice/ui/taxpick.h"
#include "ui/dateedit.h"
#include "windows/windowsetup.h"
#include "windows/slobun_grid.h"
#include "windows/winparts.h"

namespace korvan {

// Takes key before section, the reverse of GETPRIVATEPROFILESTRING, and reads the file named by
// FN_INI, which POSTAVI sets.
QString MySLOBUN::GETINI(const QString& key, const QString& section, const QString& def) const {
  return GETPRIVATEPROFILESTRING(section, key, def, FN_INI);
}

// Argument order as in GETINI; the write's result is returned, but the editors' handlers set up in
// DODAJ_OBJEKAT ignore it.
bool MySLOBUN::PUTINI(const QString& key, const QString& section, const QString& value) const {
  return WRITEPRIVATEPROFILESTRING(section, key, value, FN_INI);
}

// Both pointers receive new parentless widgets, which get a parent when placed in layG2. Without
// an INI key the edit gets no object name, so the caller names the year, order, delivery note and
// contract edits itself.
void MySLOBUN::DODAJ_OBJEKAT(QPointer<QLabel>& label, const QString& caption, QPointer<QLineEdit>& edit,
                             const QString& text, const QString& iniKey) {
  label = new QLabel(caption);
  edit = new QLineEdit;
  if (!text.isEmpty()) edit->setText(text);
  if (!iniKey.isEmpty()) {
    // The name is "ole" plus the key, matching the member, so key BRDOK gives oleBRDOK.
    edit->setObjectName(QStringLiteral("ole") + iniKey);
    QLineEdit* e = edit;
    // The raw pointer is captured, so the handler keeps writing this edit even if the member is
    // later pointed elsewhere. cSEKCIJA is read when editing finishes, not when connected, and the
    // connection goes away with either object.
    connect(e, &QLineEdit::editingFinished, this, [this, e, iniKey] { PUTINI(iniKey, cSEKCIJA, e->text()); });
  }
}

namespace {

// Returns a parentless button with the icon at the given resource path and the given object name.
QPushButton* button(const QString& text, const char* icon, const char* name) {
  auto* b = new QPushButton(QIcon(QString::fromLatin1(icon)), text);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

// Each date field starts at TODAY(); DateEdit is returned through its QDateEdit base.
QDateEdit* dateEdit(const char* name) {
  auto* d = new DateEdit;
  d->setDate(TODAY());
  d->setObjectName(QString::fromLatin1(name));
  return d;
}


}  // namespace

// Sets the base window's flags and the INI file, builds the mode's buttons, the header, buyer and
// tax fields in layG2, and sets the grid's columns and callbacks. lYt chooses the buttons and is
// kept in lYT.
void MySLOBUN::POSTAVI(bool lYt) {
  lIMA_IZLAZ = true;
  lIMA_RESIZE_TO_CONTENTS = false;
  lIMA_TABELU = true;
  cICO_RES = QStringLiteral(":/res/stavka2.png");
  lSAKRIJ_VERTIKALU = true;
  nPOINTSIZE = MAIN_NPOINTSIZE(*this);
  // FN_INI must be set before any GETINI below, because the header and buyer fields and the VAT
  // status are read from it.
  FN_INI = korvan::FN_INI(QStringLiteral("aplik.ini"));
  // Kept for the tax choices below and for the grid's starting rate, which SLOBUN_STOPA turns into
  // 20 or 0.
  lFIRMA_OBVPDV = FIRMA_OBVPDV(FN_INI);
  lYT = lYt;

  // The upper button row; the base ends it with "Izlaz (Esc)".
  if (lYT) {
    // Only the buttons of the current mode are created; the other mode's QPointers stay null.
    obIMP_YT = button(QStringLiteral("Stavke iz XLS fajla"), ":/res/2levo.png", "obIMP_YT");
    connect(obIMP_YT, &QPushButton::clicked, this, &MySLOBUN::IMP_YT);
    layTASTERI->addWidget(obIMP_YT);
  } else {
    obQUMIR = button(QStringLiteral("Skenirano iz Qumir"), ":/res/2levo.png", "obQUMIR");
    obDEKOD_PURS = button(QStringLiteral("Podaci iz eFiskalnog"), ":/res/paste.png", "obDEKOD_PURS");
    obPRAVI_PDF = button(QStringLiteral("Napravi PDF fajl"), ":/res/stampa.png", "obPRAVI_PDF");
    connect(obQUMIR, &QPushButton::clicked, this, &MySLOBUN::PREUZMI_QUMIR);
    // The lambdas fix the arguments: a direct connection would pass clicked's checked flag as
    // lPrint, while here NAPRAVI_PDF gets false and DEKODIRAJ_PURS its empty default link.
    connect(obDEKOD_PURS, &QPushButton::clicked, this, [this] { DEKODIRAJ_PURS(); });
    connect(obPRAVI_PDF, &QPushButton::clicked, this, [this] { NAPRAVI_PDF(false); });
    for (QPushButton* b : {obQUMIR.data(), obDEKOD_PURS.data(), obPRAVI_PDF.data()}) layTASTERI->addWidget(b);
  }
  obPRILOZI = button(QStringLiteral("Prilozi"), ":/res/attach.png", "obPRILOZI");
  obPRAVI_XML = button(QStringLiteral("Napravi XML fajl"), ":/res/2desno.png", "obPRAVI_XML");
  obSALJI_XML = button(QString::fromUtf8("Napravi i pošalji XML fajl"), ":/res/salji.png", "obSALJI_XML");
  connect(obPRILOZI, &QPushButton::clicked, this, &MySLOBUN::PRILOZI);
  // lQuiet is false and the returned record is dropped when the lambda ends.
  connect(obPRAVI_XML, &QPushButton::clicked, this, [this] { NAPRAVI_XML(false); });
  connect(obSALJI_XML, &QPushButton::clicked, this, &MySLOBUN::POSALJI_XML);
  // These three end the row in both modes, after the mode's own buttons.
  for (QPushButton* b : {obPRILOZI.data(), obPRAVI_XML.data(), obSALJI_XML.data()}) layTASTERI->addWidget(b);

  // The header.
  auto key = [this](const char* k) { return GETINI(QString::fromLatin1(k), cSEKCIJA); };
  // The year starts at the current year and, with no INI key, is not written back. The number,
  // places, operator and note start from cSEKCIJA and are written back after each edit.
  DODAJ_OBJEKAT(olblGODINA, QStringLiteral("Godina"), oleGODINA, QString::number(TODAY().year()));
  oleGODINA->setObjectName(QStringLiteral("oleGODINA"));
  DODAJ_OBJEKAT(olblBRDOK, QStringLiteral("Broj dokumenta"), oleBRDOK, key("BRDOK"), QStringLiteral("BRDOK"));
  olblDATDOK = new QLabel(QStringLiteral("Datum izdavanja"));
  odteDATDOK = dateEdit("odteDATDOK");
  DODAJ_OBJEKAT(olblMESTO_IZD, QStringLiteral("Mesto izdavanja"), oleMESTO_IZD, key("MESTO_IZD"),
                QStringLiteral("MESTO_IZD"));
  olblDATPROM = new QLabel(QStringLiteral("Datum prometa dobara i usluga"));
  odteDATPROM = dateEdit("odteDATPROM");
  DODAJ_OBJEKAT(olblMESTO_PROM, QStringLiteral("Mesto prometa dobara i usluga"), oleMESTO_PROM, key("MESTO_PROM"),
                QStringLiteral("MESTO_PROM"));
  olblVALUTA = new QLabel(QString::fromUtf8("Valuta plaćanja"));
  odteVALUTA = dateEdit("odteVALUTA");
  DODAJ_OBJEKAT(olblOPERATER, QStringLiteral("Operater"), oleOPERATER, key("OPERATER"), QStringLiteral("OPERATER"));
  // The order, delivery note and contract edits start empty every time.
  DODAJ_OBJEKAT(olblNARUDZBENICA, QString::fromUtf8("Narudžbenica"), oleNARUDZBENICA);
  oleNARUDZBENICA->setObjectName(QStringLiteral("oleNARUDZBENICA"));
  DODAJ_OBJEKAT(olblOTPREMNICA, QStringLiteral("Otpremnica"), oleOTPREMNICA);
  oleOTPREMNICA->setObjectName(QStringLiteral("oleOTPREMNICA"));
  DODAJ_OBJEKAT(olblUGOVOR, QStringLiteral("Ugovor"), oleUGOVOR);
  oleUGOVOR->setObjectName(QStringLiteral("oleUGOVOR"));
  DODAJ_OBJEKAT(olblNAPOMENA, QStringLiteral("Napomena"), oleNAPOMENA, key("NAPOMENA"), QStringLiteral("NAPOMENA"));

  // The buyer.
  obIZBOR_KOMIT = button(QStringLiteral("Izbor kupca"), ":/res/trazi.png", "obIZBOR_KOMIT");
  connect(obIZBOR_KOMIT, &QPushButton::clicked, this, &MySLOBUN::IZABERI_KOMIT);
  QPushButton* buyerButton = nullptr;
  if (lYT) {
    obKOMIT_IZ_CLIPB = buyerButton = button(QStringLiteral("Kupac iz ClipBoard-a"), ":/res/paste.png", "obKOMIT_IZ_CLIPB");
  } else {
    obKOMIT_OD_NBS = buyerButton = button(QStringLiteral("Podaci kupca od NBS"), ":/res/paste.png", "obKOMIT_OD_NBS");
  }
  if (lYT) connect(buyerButton, &QPushButton::clicked, this, &MySLOBUN::KOMIT_IZ_CLIPB);
  else connect(buyerButton, &QPushButton::clicked, this, &MySLOBUN::KOMIT_OD_NBS);
  // Member pointers let one table drive both the creation and the placing in layG2, keeping each
  // label with its edit and INI key.
  struct Buyer {
    QPointer<QLabel> MySLOBUN::*label;
    QPointer<QLineEdit> MySLOBUN::*edit;
    const char* caption;
    const char* key;
  };
  // Built once and shared by every window. The order of its eight rows is the order of grid rows 2
  // to 9 and of spans.
  static const Buyer buyer[] = {
      {&MySLOBUN::olblKOMIT_PIB, &MySLOBUN::oleKOMIT_PIB, "PIB kupca", "KOMIT_PIB"},
      {&MySLOBUN::olblKOMIT_NAZIV, &MySLOBUN::oleKOMIT_NAZIV, "Naziv kupca", "KOMIT_NAZIV"},
      {&MySLOBUN::olblKOMIT_MESTO, &MySLOBUN::oleKOMIT_MESTO, "Mesto kupca", "KOMIT_MESTO"},
      {&MySLOBUN::olblKOMIT_POST_BROJ, &MySLOBUN::oleKOMIT_POST_BROJ, "Poštanski broj kupca", "KOMIT_POST_BROJ"},
      {&MySLOBUN::olblKOMIT_ADRESA, &MySLOBUN::oleKOMIT_ADRESA, "Adresa kupca", "KOMIT_ADRESA"},
      {&MySLOBUN::olblKOMIT_MATBROJ, &MySLOBUN::oleKOMIT_MATBROJ, "Matični broj kupca", "KOMIT_MATBROJ"},
      {&MySLOBUN::olblKOMIT_JBKJS, &MySLOBUN::oleKOMIT_JBKJS, "JBKJS kupca", "KOMIT_JBKJS"},
      {&MySLOBUN::olblKOMIT_EMAIL, &MySLOBUN::oleKOMIT_EMAIL, "E-mail kupca", "KOMIT_EMAIL"},
  };
  // Each buyer edit starts from, and writes back to, the INI entry under its row's key, for
  // example KOMIT_PIB.
  for (const Buyer& b : buyer)
    DODAJ_OBJEKAT(this->*b.label, QString::fromUtf8(b.caption), this->*b.edit, key(b.key), QString::fromLatin1(b.key));
  // Runs only once every header and buyer editor exists.
  limitEditors();

  // VAT category and exemption: preselected before the change handler is connected.
  olblTAX_CAT = new QLabel(QStringLiteral("PDV kategorija"));
  ocmboTAX_CAT = new QComboBox;
  ocmboTAX_CAT->setObjectName(QStringLiteral("ocmboTAX_CAT"));
  olblTAX_EXEM = new QLabel(QString::fromUtf8("Šifra oslobađanja PDV-a"));
  obTAX_EXEM = new QPushButton;
  obTAX_EXEM->setObjectName(QStringLiteral("obTAX_EXEM"));
  POSTAVI_TAX_CAT_EXEM(ocmboTAX_CAT, obTAX_EXEM, lFIRMA_OBVPDV, oFont);
  // Sized to its longest name the combo would widen the window past the screen.
  ocmboTAX_CAT->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // With this policy the combo's size hint is based on 20 characters plus the icon, not on its
  // longest item.
  ocmboTAX_CAT->setMinimumContentsLength(20);

  obIZBOR_ART = button(QStringLiteral("Izbor artikla"), ":/res/trazi.png", "obIZBOR_ART");
  connect(obIZBOR_ART, &QPushButton::clicked, this, &MySLOBUN::IZABERI_ART);

  // The field grid, tight enough that the lines below still fit a 768-pixel screen.
  layG2->setVerticalSpacing(1);
  // Row 1 holds only the two buyer buttons; from row 2, the header uses columns 0 and 1 and the
  // buyer columns 2 to 4.
  layG2->addWidget(obIZBOR_KOMIT, 1, 2);
  layG2->addWidget(buyerButton, 1, 3);
  const QList<std::pair<QLabel*, QWidget*>> left = {
      {olblGODINA, oleGODINA},         {olblBRDOK, oleBRDOK},           {olblDATDOK, odteDATDOK},
      {olblMESTO_IZD, oleMESTO_IZD},   {olblDATPROM, odteDATPROM},      {olblMESTO_PROM, oleMESTO_PROM},
      {olblVALUTA, odteVALUTA},        {olblOPERATER, oleOPERATER},     {olblNARUDZBENICA, oleNARUDZBENICA},
      {olblOTPREMNICA, oleOTPREMNICA}, {olblUGOVOR, oleUGOVOR},         {olblNAPOMENA, oleNAPOMENA}};
  // The twelve header pairs take rows 2 to 13.
  for (int i = 0; i < left.size(); ++i) {
    layG2->addWidget(left[i].first, i + 2, 0);
    layG2->addWidget(left[i].second, i + 2, 1);
  }
  // Name, address and e-mail span columns 3 and 4.
  const int spans[] = {1, 2, 1, 1, 2, 1, 1, 2};
  for (int i = 0; i < 8; ++i) {
    layG2->addWidget(this->*buyer[i].label, i + 2, 2);
    layG2->addWidget(this->*buyer[i].edit, i + 2, 3, 1, spans[i]);
  }
  // The tax rows 10 and 11 follow the buyer's last row 9; the article button spans columns 2 to 4
  // on row 13, level with the note.
  layG2->addWidget(olblTAX_CAT, 10, 2);
  layG2->addWidget(ocmboTAX_CAT, 10, 3);
  layG2->addWidget(olblTAX_EXEM, 11, 2);
  layG2->addWidget(obTAX_EXEM, 11, 3);
  layG2->addWidget(obIZBOR_ART, 13, 2, 1, 3);
  oscrPOLJA = scrollingFields(layV, layG2, QStringLiteral("oscrPOLJA"));

  // The grid and its total.
  aKOLONE = SLOBUN_KOLONE(lYT);
  // Passing true is what connects cellChanged to MENJANA_CELIJA, so a second call with true would
  // connect it again.
  bODMAH_IZVRSI = [this] { POPUNI_TABELU(true); };
  bIZVRSI_NA_KRAJU = [this] {
    // rememberWork runs last, so the state that mayClose compares against is the filled and
    // limited window.
    roomForLines(layV, oTABELA, aKOLONE);
    limitGridCells();
    rememberWork();
  };
  // Typed work that was not made into an XML is not closed without a question.
  bPRE_ESC = [this] { return mayClose(); };
  auto* total = new QLabel;
  // AZU_ZBIR writes the total through oTABELA_ISPOD, and only when that is a QLabel.
  total->setObjectName(QStringLiteral("oTABELA_ISPOD"));
  total->setAlignment(Qt::Alignment(130));
  oTABELA_ISPOD = total;

  // Records which of the two modes was opened last, under Config in the same INI file.
  PUTINI(QStringLiteral("POSLEDNJI_KOJI"), QStringLiteral("Config"),
         lYT ? QStringLiteral("SLOBUN_YT") : QStringLiteral("SLOBUN"));
}

// The dialog is given the window's own aATTACH, oMainWnd and oFont.
void MySLOBUN::PRILOZI() { DLG_ATTACH(oMainWnd, oFont, aATTACH, false); }

}  // namespace korvan
