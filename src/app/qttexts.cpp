#include "app/qttexts.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTranslator>

// The translation is compiled in by the build (resource "korvan_qt_sr").
static void registerQtTexts() { Q_INIT_RESOURCE(korvan_qt_sr); }

namespace korvan {

bool installQtTexts() {
  static QPointer<QTranslator> installed;  // goes with its application object
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  if (installed && installed->parent() == app) return true;
  registerQtTexts();
  auto* t = new QTranslator(app);
  if (!t->load(QStringLiteral(":/i18n/qt_sr_Latn.qm")) || !QCoreApplication::installTranslator(t)) {
    delete t;
    return false;
  }
  installed = t;
  return true;
}

}  // namespace korvan
