/*
 * Builds and runs a frameless, application-modal progress box. build makes the dialog, its label
 * and, with prekid, a stop button. Disp updates the label and lets events run no more often than
 * an interval shared by every box. stop sets lPREKID and ends any pending waits. End takes the
 * dialog down and the destructor calls it, so a box closes when its owner leaves scope.
 */
#include "ui/frame.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/inputblock.h"

namespace korvan {

MyFRAME::MyFRAME(const QString& text, bool prekid) {
  build(text, prekid);
  QCoreApplication::processEvents();
}

// The count is clamped at 0, so a negative width gives an empty label.
MyFRAME::MyFRAME(int width, bool prekid) { build(QString(qMax(0, width), QLatin1Char(' ')), prekid); }

MyFRAME::~MyFRAME() { End(); }

void MyFRAME::build(const QString& text, bool prekid) {
  oFont = QApplication::font();
  oFont.setPointSize(12);
  oDlg = new QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
  oDlg->setFont(oFont);
  // Esc rejects a dialog, so with prekid it counts as a stop just like the button.
  if (prekid) QObject::connect(oDlg, &QDialog::rejected, oDlg, [this] { stop(); });
  oLabel = new QLabel(text, oDlg);
  olayV = new QVBoxLayout(oDlg);
  olayV->addWidget(oLabel);
  if (prekid) {
    obCANCEL = new QPushButton(QStringLiteral("Prekid"), oDlg);
    QObject::connect(obCANCEL, &QPushButton::clicked, oDlg, [this] { stop(); });
    // Taken during a call's wait too, which it ends at once.
    obCANCEL->setProperty(platform::kClickableDuringWait, true);
    olayV->addWidget(obCANCEL);
  }
  oDlg->setWindowModality(Qt::ApplicationModal);
  oDlg->show();
}

namespace {
// One interval for every box, changed only through SET_INTERVAL.
int g_interval = 50;
}

void MyFRAME::stop() {
  lPREKID = true;
  platform::stopWaits();
}

void MyFRAME::SET_INTERVAL(int ms) { g_interval = qMax(0, ms); }

// True before the first Disp, since the timer is not started yet. With 50 ms, a Disp 30 ms after
// the last one only sets the text.
bool MyFRAME::Due() const { return !shown_.isValid() || shown_.elapsed() >= g_interval; }

void MyFRAME::Disp(const QString& text) {
  if (oLabel) oLabel->setText(text);
  if (!Due()) return;
  QCoreApplication::processEvents();
  shown_.start();
}

void MyFRAME::End() {
  if (oDlg) {
    // Disconnected before close because closing a visible dialog rejects it, and that must not
    // count as a stop request.
    if (obCANCEL) obCANCEL->disconnect(oDlg);
    oDlg->disconnect();
    oDlg->close();
    // The dialog has no parent, so nothing else deletes it.
    oDlg->deleteLater();
  }
  oDlg = nullptr;
  oLabel = nullptr;
  obCANCEL = nullptr;
  olayV = nullptr;
}

}  // namespace korvan
