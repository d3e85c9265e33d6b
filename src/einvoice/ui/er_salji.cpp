/*
 * Asks to confirm one send, uploads the document and hands the id of the registered invoice to the
 * status dialog. UPIT_SLANJA builds the modal confirmation. It can change the register choice, and
 * it writes an edited issue date into the XML before anything goes out. ERACUNI_SALJI then builds
 * the upload call, runs it through EFM_IZVRSI and routes the answer. A whole answer goes to
 * OBRADI_ODG_SLANJE, which opens DIJALOG_STATUS only for a Registered verdict. A cut answer still
 * reaches the status dialog when an id can be read from it.
 */
#include "einvoice/ui/er_salji.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/msg.h"
#include "common/picture.h"
#include "einvoice/ui/er_salji_internal.h"
#include "einvoice/send_answers.h"
#include "einvoice/myeracun.h"
#include "ui/dateedit.h"
#include "ui/kolona.h"

namespace korvan {
namespace {

// Shows a record value as a disabled line edit, so the dialog can display it but the user cannot
// edit it; right alignment is used for the amount.
QLineEdit* shownField(QWidget* parent, const QString& text, bool right = false) {
  auto* e = new QLineEdit(text, parent);
  e->setEnabled(false);
  if (right) e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return e;
}

}  // namespace

// registerFlag is written only when the checkbox was offered and the dialog was accepted;
// otherwise the caller's value stays.
bool UPIT_SLANJA(QWidget* /*mainWindow*/, const QFont& font, const MyERACUN& record, bool testMode,
                 bool offerRegister, bool& registerFlag) {
  QDialog dlg;
  dlg.setWindowTitle(QStringLiteral("Potvrda slanja"));
  dlg.setWindowIcon(QIcon(QStringLiteral(":/res/korvan.png")));
  dlg.setFont(font);
  auto* grid = new QGridLayout(&dlg);
  QString question = QString::fromUtf8("Da li sigurno želite da pošaljete XML fajl?");
  if (testMode) question += QStringLiteral(" na DEMO sajt");
  grid->addWidget(new QLabel(question, &dlg), 0, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Broj dokumenta"), &dlg), 1, 0);
  grid->addWidget(shownField(&dlg, record.cBRDOK), 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Kupac"), &dlg), 2, 0);
  QLineEdit* buyer = shownField(&dlg, record.cKOMIT_NAZIV);
  buyer->setMinimumWidth(int(40 * NPOINTSIZE(&dlg)));
  grid->addWidget(buyer, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Datum izdavanja"), &dlg), 3, 0);
  auto* date = new DateEdit(&dlg);
  date->setObjectName(QStringLiteral("datumIzdavanja"));
  // An invalid issue date in the record leaves the editor on its own default date, and the date
  // change after acceptance never runs because it needs a valid original.
  if (record.dDATUM_IZDAVANJA.isValid()) date->setDate(record.dDATUM_IZDAVANJA);
  grid->addWidget(date, 3, 1);
  QCheckBox* crf = nullptr;
  if (offerRegister) {
    crf = new QCheckBox(QStringLiteral("Slanje u CRF?"), &dlg);
    // The register question starts checked, so accepting without touching it keeps registerFlag
    // true.
    crf->setChecked(true);
    grid->addWidget(crf, 4, 1);
  }
  grid->addWidget(new QLabel(QStringLiteral("Za uplatu"), &dlg), 5, 0);
  grid->addWidget(shownField(&dlg, TRANSFORM(record.WZA_UPLATU, QStringLiteral("@EZ 999,999,999,999.99")).trimmed(),
                             true),
                  5, 1);
  // aATTACH may be absent or empty; the attachment row appears only when there is at least one
  // attachment.
  if (record.aATTACH && !record.aATTACH->isEmpty()) {
    grid->addWidget(new QLabel(QStringLiteral("Broj priloga"), &dlg), 6, 0);
    auto* n = new QLabel(QString::number(record.aATTACH->size()), &dlg);
    n->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(n, 6, 1);
  }
  auto* no = new QPushButton(QIcon(QStringLiteral(":/res/izlaz.png")), QStringLiteral("Ne"), &dlg);
  auto* yes = new QPushButton(QIcon(QStringLiteral(":/res/accept.png")), QStringLiteral("Da"), &dlg);
  // Only "Da" is the default button, so Enter accepts the dialog, and "Ne" does not take over
  // Enter when it gets the focus.
  no->setAutoDefault(false);
  yes->setDefault(true);
  grid->addWidget(no, 10, 0);
  grid->addWidget(yes, 10, 1);
  QObject::connect(no, &QPushButton::clicked, &dlg, &QDialog::reject);
  QObject::connect(yes, &QPushButton::clicked, &dlg, &QDialog::accept);
  yes->setFocus();
  // Any close other than "Da" declines the send: "Ne", Escape or the window's close button.
  if (dlg.exec() != QDialog::Accepted) return false;

  if (crf) registerFlag = crf->isChecked();
  // Typed and not yet taken (the dialog ended without the focus leaving it).
  date->commitTyped();
  const QDate edited = date->date();
  const QString path = record.cFN_XML_FULL;
  // The XML is rewritten only when the original date was valid, the date was changed, the file
  // exists and the user confirms; answering no still sends the file with its old date.
  if (record.dDATUM_IZDAVANJA.isValid() && edited != record.dDATUM_IZDAVANJA && QFile::exists(path) &&
      MSGYESNO(QString::fromUtf8("Da li sigurno želite da izmenite DATUM IZDAVANJA?"))) {
    // A failed rewrite ends the send with this message, and nothing is uploaded.
    if (!salji::changeIssueDate(path, record.dDATUM_IZDAVANJA, edited))
      return MSG(QString::fromUtf8("Datum izdavanja nije izmenjen.\nFajl NIJE POSLAT!"));
  }
  return true;
}

bool OBRADI_ODG_SLANJE(const QByteArray& answer, int httpStatus, const EfmAccount& account, const QFont& font,
                       const QString& xmlPath, const SendSuccessAction& onSuccess) {
  // Only a Registered verdict carries an id worth asking the status for; every other verdict just
  // shows its message.
  const salji::UploadVerdict v = salji::classifyUpload(answer, httpStatus);
  if (v.kind != salji::UploadVerdict::Registered) return MSG(v.message);
  return DIJALOG_STATUS(font, account, v.invoiceId, xmlPath, onSuccess);
}

bool ERACUNI_SALJI(QWidget* mainWindow, const QFont& font, const MyERACUN& record,
                   const EfmAccount& account, const QVariant& /*unused6*/,
                   const QVariant& /*unused7*/, SendSuccessAction onSuccess, bool offerRegister) {
  // The request id is taken from the current time, before the confirmation dialog opens.
  const QString requestId = salji::requestId(QDateTime::currentDateTime());
  // Starts as offerRegister: without the checkbox it stays false, and with it UPIT_SLANJA
  // overwrites it with the box's state.
  bool registerFlag = offerRegister;
  if (!UPIT_SLANJA(mainWindow, font, record, account.testMode, offerRegister, registerFlag)) return false;

  const QString xmlPath = record.cFN_XML_FULL;
  const EfmCall call = salji::uploadCall(requestId, registerFlag, xmlPath);
  if (!call.writable)
    return MSG(QString::fromUtf8("Putanja XML fajla sadrži prelom reda i ne može da se pošalje:\n") + xmlPath +
               QStringLiteral("\nFajl NIJE POSLAT!"));
  QByteArray answer;
  CurlExit curl;
  int httpStatus = 0;
  // When curl did not finish, CURL_FAILURE decides whether the partial answer may still name an
  // id; every other failure shows the curl error.
  if (!EFM_IZVRSI(call, account, &answer, &curl, &httpStatus)) {
    // An answer cut off after the system registered the invoice may still
    // name its id: the send goes on with it, as with a whole answer.
    const QString id = CURL_FAILURE(curl) == CurlFailure::AnswerLost ? salji::idOfCutUpload(answer) : QString();
    if (id.isEmpty()) return MSG(EFM_ERR_SLANJE(curl));
    return DIJALOG_STATUS(font, account, id, xmlPath, onSuccess);
  }
  // A whole answer is classified together with its HTTP status.
  return OBRADI_ODG_SLANJE(answer, httpStatus, account, font, xmlPath, onSuccess);
}

}  // namespace korvan
