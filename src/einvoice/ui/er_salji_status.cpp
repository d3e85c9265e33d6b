#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include "common/files.h"
#include "common/msg.h"
#include "einvoice/ui/er_salji_internal.h"
#include "einvoice/send_answers.h"
#include "platform/inputblock.h"

namespace korvan {
namespace {

const char* const kYellow = ":/res/zuto.png";
const char* const kRed = ":/res/crveno.png";
const char* const kGreen = ":/res/zeleno.png";

struct StatusRun {
  EfmAccount account;
  QString invoiceId;
  QString xmlPath;
  SendSuccessAction onSuccess;
  bool asked = false;    // the status request was made
  bool calling = false;  // the status request is running now
  bool outcome = false;  // a good status answer arrived
  QLabel* light = nullptr;
  QLabel* text = nullptr;
  QPushButton* button = nullptr;
  QTimer* timer = nullptr;
};

void setLight(QLabel* light, const char* name) {
  light->setPixmap(QPixmap(QString::fromLatin1(name)));
  light->setProperty("icon", QString::fromLatin1(name));
}

QString registeredLine(const QString& id) {
  return QStringLiteral("XML fajl je registrovan pod Id ") + id +
         QStringLiteral(", ali njegov status nije poznat. Ne šaljite ga ponovo!");
}

QString notRecordedText(const QString& id, const QString& reason) {
  return QString::fromUtf8("XML fajl je registrovan pod Id %1, ali nije upisan u lokalnu bazu!\n").arg(id) +
         (reason.isEmpty() ? QString() : reason + u'\n') +
         QString::fromUtf8("Preuzmite ga u 'Upravljanje eFakturama' (\"Preuzmi samo nove sa sajta (F2)\") kada baza "
                           "bude dostupna. Ne šaljite ga ponovo!");
}

// What to say of a record: nothing when it was taken, else why not.
QString recordProblem(const StatusRun& r, const SendRecord& rec) {
  switch (rec.kind) {
    case SendRecord::Recorded: return QString();
    case SendRecord::NotThisSend: return rec.text;
    case SendRecord::NotRecorded: return notRecordedText(r.invoiceId, rec.text);
  }
  return QString();
}

// Records the invoice under the id the upload gave, its status unknown; why
// that did not happen, or empty.
QString recordUnknown(const StatusRun& r) {
  return r.onSuccess ? recordProblem(r, r.onSuccess(r.xmlPath, salji::unknownStatusAnswer(r.invoiceId)))
                     : QString();
}

// Grows the dialog (never shrinks it) so that the whole text shows at its
// width: a long outcome with a path in it needs more than the first 200 px.
void fitText(QLabel* text) {
  QWidget* dlg = text->window();
  QLayout* layout = dlg->layout();
  if (!layout) return;
  layout->activate();
  const int need = layout->hasHeightForWidth() ? layout->totalHeightForWidth(dlg->width())
                                               : layout->totalSizeHint().height();
  if (need > dlg->height()) dlg->resize(dlg->width(), need);
}

void showOutcome(StatusRun& r, const QString& text, bool good) {
  r.text->setText(text);
  fitText(r.text);
  setLight(r.light, good ? kGreen : kRed);
  r.button->setText(good ? QStringLiteral("Ok") : QStringLiteral("Razumem"));
  r.outcome = good;
}

// The status could not be learnt: the id is recorded with an unknown status.
void showRed(StatusRun& r, const QString& cause) {
  const QString refused = recordUnknown(r);
  showOutcome(r, cause + u'\n' + (refused.isEmpty() ? registeredLine(r.invoiceId) : refused), false);
}

void OBRADI_ODG_STATUS(StatusRun& r, const QByteArray& answer) {
  r.timer->stop();
  const salji::StatusVerdict v = salji::classifyStatus(answer);
  switch (v.kind) {
    case salji::StatusVerdict::ServerError:
      showRed(r, QString::fromUtf8("Server je vratio grešku!\n") + v.serverText);
      return;
    case salji::StatusVerdict::NotJson:
      showRed(r, EFM_ERR_NIJE_JSON());
      return;
    case salji::StatusVerdict::Good:
      break;
  }
  // The status of another invoice than the one the upload named: nothing of
  // it is this send's, so nothing is recorded or written.
  if (v.recordable && v.invoiceId != r.invoiceId) {
    showOutcome(r,
                QString::fromUtf8("Server je vratio status za Id %1, a fajl je registrovan pod Id %2!\n"
                                  "U bazu nije ništa upisano. Proverite status dokumenta pre ponovnog slanja!")
                    .arg(v.invoiceId, r.invoiceId),
                false);
    return;
  }
  SendRecord rec;
  if (r.onSuccess)
    rec = v.recordable ? r.onSuccess(r.xmlPath, QString::fromUtf8(answer))
                       : r.onSuccess(r.xmlPath, salji::unknownStatusAnswer(r.invoiceId));
  if (rec.kind != SendRecord::Recorded) {
    // This send's answer is kept beside the document even when the store did not take it.
    if (rec.kind == SendRecord::NotRecorded && v.recordable) FAJL_OK_ODGOVOR(r.xmlPath, answer);
    showOutcome(r, recordProblem(r, rec), false);
    return;
  }
  QString text = QStringLiteral("XML fajl je uspešno registrovan.");
  if (!v.recordable)
    text += QStringLiteral("\nOdgovor o statusu nema 'InvoiceId' i 'Status': u bazu je upisan Id ") +
            r.invoiceId + QStringLiteral(" sa nepoznatim statusom.");
  showOutcome(r, text, true);
  FAJL_OK_ODGOVOR(r.xmlPath, answer);
}

void TIMER_FUNC(StatusRun& r) {
  // One request per send: the timer stops before anything can tick again.
  r.timer->stop();
  if (r.asked) return;
  r.asked = true;
  const EfmCall call = salji::statusCall(r.invoiceId);
  CurlExit curl;
  QByteArray answer;
  r.calling = true;
  const bool ran = EFM_IZVRSI(call, r.account, &answer, &curl);
  r.calling = false;
  if (ran) {
    OBRADI_ODG_STATUS(r, answer);
  } else {
    showRed(r, EFM_ERR_CURL(curl));
  }
  QCoreApplication::processEvents();
}

}  // namespace

bool FAJL_OK_ODGOVOR(const QString& xmlPath, const QByteArray& answer) {
  return WRITE_MEMO_BYTES(xmlPath + QStringLiteral(".txt"), answer);
}

bool DIJALOG_STATUS(const QFont& font, const EfmAccount& account, const QString& invoiceId, const QString& xmlPath,
                    const SendSuccessAction& onSuccess) {
  StatusRun r;
  r.account = account;
  r.invoiceId = invoiceId;
  r.xmlPath = xmlPath;
  r.onSuccess = onSuccess;
  {
    QDialog dlg;
    dlg.setWindowTitle(QString::fromUtf8("Status poslatog XML eRačuna"));
    dlg.setWindowIcon(QIcon(QStringLiteral(":/res/salji.png")));
    dlg.setFont(font);
    dlg.resize(400, 200);
    auto* grid = new QGridLayout(&dlg);
    r.light = new QLabel(&dlg);
    r.light->setObjectName(QStringLiteral("light"));
    r.light->setAlignment(Qt::AlignCenter);
    setLight(r.light, kYellow);
    r.text = new QLabel(QStringLiteral("Čekam na odgovor..."), &dlg);
    r.text->setObjectName(QStringLiteral("text"));
    r.text->setAlignment(Qt::AlignCenter);
    r.text->setWordWrap(true);
    r.button = new QPushButton(QStringLiteral("Prekid"), &dlg);
    grid->addWidget(r.light, 0, 0);
    grid->addWidget(r.text, 1, 0);
    grid->addWidget(r.button, 5, 0);
    // During the status call "Prekid" ends the call (the invoice is then
    // recorded with its status unknown); otherwise it closes the dialog.
    r.button->setProperty(platform::kClickableDuringWait, true);
    QObject::connect(r.button, &QPushButton::clicked, &dlg, [&r, &dlg] {
      if (r.calling)
        platform::stopWaits();
      else
        dlg.accept();
    });
    r.timer = new QTimer(&dlg);
    r.timer->setInterval(1000);
    QObject::connect(r.timer, &QTimer::timeout, &dlg, [&r] { TIMER_FUNC(r); });
    r.timer->start();
    dlg.exec();
    r.timer->stop();
  }
  if (!r.asked) {
    // Closed before the request: the invoice is registered all the same.
    const QString refused = recordUnknown(r);
    MSG(refused.isEmpty() ? registeredLine(invoiceId) : refused);
  }
  return r.outcome;
}

}  // namespace korvan
