/*
 * Builds invoices for the windows and runs each send through a replaceable sender, recording the
 * status answer in the local store. makeInvoice shows either the build's refusal or a link to the
 * written XML. sendInvoice checks the account key first, then runs the window's build. It passes
 * recordInStore's action to invoiceSender(), which is the RealSender wrapper of ERACUNI_SALJI
 * unless setInvoiceSender installed another sender.
 */
#include "einvoice/ui/invoicesend.h"

#include <QFileInfo>

#include "common/msg.h"
#include "einvoice/efmdbdbf.h"
#include "einvoice/myeracun.h"
#include "ui/msglink.h"

namespace korvan {
namespace {

class RealSender : public InvoiceSender {
 public:
  bool send(QWidget* mainWindow, const QFont& font, const MyERACUN& record, const EfmAccount& account,
            const SendSuccessAction& onSuccess, bool offerRegister) override {
    return ERACUNI_SALJI(mainWindow, font, record, account, QVariant(), QVariant(), onSuccess, offerRegister);
  }
};

InvoiceSender* installed = nullptr;

}  // namespace

std::unique_ptr<MyERACUN> makeInvoice(const InvoiceInput& in, const QFont& font, bool quiet) {
  InvoiceBuild b = buildInvoice(in);
  if (!b.record) {
    MSG(b.refusal);
    return nullptr;
  }
  if (!quiet) {
    const QString folder = QFileInfo(b.record->cFN_XML_FULL).absolutePath();
    MSGLINK("Napravljen je XML", ":/res/korvan.png", font,
            "Napravljen je XML fajl:<br>" + LINK_NA_FAJL(folder, b.record->cFN_XML_FULL));
  }
  return std::move(b.record);
}

bool sendInvoice(QWidget* mainWindow, const QFont& font, const QuietBuild& build) {
  const EfmAccount account = readEfmAccount();
  if (account.apiKey.isEmpty()) return MSG(EFM_ERR_NEMA_KLJUCA());
  const std::unique_ptr<MyERACUN> record = build();
  if (!record) return MSG(QString::fromUtf8("Desila se greška pri pravljenju XML-a, fajl NIJE POSLAT!"));
  const MyERACUN& r = *record;
  // The register question is offered only to a buyer whose JBKJS is not blank.
  const bool offerRegister = !r.cKOMIT_JBKJS.trimmed().isEmpty();
  return invoiceSender().send(mainWindow, font, r, account, recordInStore(r), offerRegister);
}

SendSuccessAction recordInStore(const MyERACUN& record) {
  // The lambda holds record by reference; in sendInvoice the record lives until send returns,
  // which covers every call of the action.
  return [&record](const QString& xmlPath, const QString& answer) {
    const EfmdbUpis u = EFMDB_OK_ODGOVOR_U_BAZU(QVariant(), xmlPath, answer, record);
    switch (u.ishod) {
      // Each store outcome maps to one SendRecord kind, and the store's reason is carried along as
      // the text.
      case EfmdbUpis::Upisan: return SendRecord{};
      case EfmdbUpis::TudjiDokument: return SendRecord{SendRecord::NotThisSend, u.razlog};
      case EfmdbUpis::NijeUpisan: return SendRecord{SendRecord::NotRecorded, u.razlog};
    }
    return SendRecord{};
  };
}

InvoiceSender& invoiceSender() {
  static RealSender real;
  // An installed sender takes precedence; the static real sender is built on first use.
  return installed ? *installed : real;
}

void setInvoiceSender(InvoiceSender* s) { installed = s; }

}  // namespace korvan
