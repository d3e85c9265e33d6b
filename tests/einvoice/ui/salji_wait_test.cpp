// What a send shows while it waits on curl: with the windows' wait display in
// force, the window's buttons look disabled for as long as the upload and the
// status call drop input, and are usable again when the answer is shown; the
// status dialog's "Prekid" stays usable throughout, as it ends the call.
#include <QPointer>

#include "einvoice/salji_fixture.h"
#include "platform/inputblock.h"
#include "ui/waitbuttons.h"

namespace korvan::test {
namespace {

using SendWaitTest = SendFixture;

TEST_F(SendWaitTest, TheWindowsButtonsLookDisabledWhileCurlRunsAndPrekidDoesNot) {
  installWaitDisplay();
  QWidget window;
  auto* windowSend = new QPushButton(QStringLiteral("Pošalji"), &window);
  window.show();
  peer.script("POST", "sales-invoice/ubl/upload", {PeerAnswer::slow(1000, R"({"SalesInvoiceId":9001})")});
  peer.script("GET", "sales-invoice",
              {PeerAnswer::slow(1000, R"({"InvoiceId":9001,"Status":"Sent","Comment":null,"CirStatus":"Sent"})")});

  // What the buttons looked like once the peer had the upload, and once it
  // had the status request, while the answer was still on its way.
  struct Look {
    bool seen = false;
    bool window = true;
    bool prekid = true;
    QString prekidText;
  };
  Look upload, status;
  QTimer watch;
  watch.setInterval(20);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const qsizetype asked = peer.requests().size();
    Look& look = asked == 1 ? upload : status;
    if (asked == 0 || asked > 2 || look.seen) return;
    look.seen = true;
    look.window = windowSend->isEnabled();
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (QPushButton* b = d ? d->findChild<QPushButton*>() : nullptr) {
      look.prekid = b->isEnabled();
      look.prekidText = b->text();
    }
  });
  watch.start();

  bool okUsable = false;
  bool windowUsableAtTheOutcome = false;
  confirm();
  finishStatus([&](QDialog* d) {
    okUsable = d->findChild<QPushButton*>()->isEnabled();
    windowUsableAtTheOutcome = windowSend->isEnabled();
  });
  EXPECT_TRUE(send());
  watch.stop();
  platform::setWaitDisplay(nullptr);

  ASSERT_TRUE(upload.seen && status.seen) << "the waits were not watched";
  EXPECT_FALSE(upload.window) << "the window's button during the upload";
  EXPECT_FALSE(status.window) << "the window's button during the status call";
  EXPECT_EQ(status.prekidText, "Prekid");
  EXPECT_TRUE(status.prekid) << "\"Prekid\" takes a click while the status call runs";
  EXPECT_TRUE(okUsable);
  EXPECT_TRUE(windowUsableAtTheOutcome);
  EXPECT_TRUE(windowSend->isEnabled());
  EXPECT_EQ(actions.size(), 1);
}

}  // namespace
}  // namespace korvan::test
