#pragma once
// Sending one written UBL document to the e-invoice system: confirmation,
// upload, one status request, and the caller's success action.
#include <QFont>
#include <QString>
#include <QVariant>

#include <functional>

#include "einvoice/account.h"

class QWidget;

namespace korvan {

class MyERACUN;

// What the success action made of a status answer.
struct SendRecord {
  enum Kind {
    Recorded,     // taken (recorded, or a failure it showed itself)
    NotThisSend,  // the answer is not this send's: nothing recorded, no answer file beside the document
    NotRecorded,  // this send's answer, but the local store did not take it
  } kind = Recorded;
  QString text;  // NotThisSend: why; NotRecorded: the store's reason
};

// Run once per send with the document's full path and the status answer
// text. Anything but Recorded turns the status dialog red instead of green;
// NotRecorded is told with the invoice's id, as registered and not recorded.
using SendSuccessAction = std::function<SendRecord(const QString& xmlPath, const QString& answer)>;

// Asks, uploads and asks for the status; true after a good status answer.
// The two unused values are passed absent by every caller.
bool ERACUNI_SALJI(QWidget* mainWindow, const QFont& font, const MyERACUN& record,
                   const EfmAccount& account, const QVariant& unused6 = {},
                   const QVariant& unused7 = {}, SendSuccessAction onSuccess = {},
                   bool offerRegister = false);

}  // namespace korvan
