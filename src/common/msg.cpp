/*
 * Shows the program's message boxes through the presenter in force, one Box kind and title per
 * function. MsgNote lines sit in a shared list that MSGSTOP adds to its warning and log text. Each
 * note adds its line when made and removes the last line when destroyed.
 */
#include "common/msg.h"

#include <QStringList>

#include "common/presenter.h"
#include "common/registry.h"

namespace korvan {
namespace {

// The list is a function-local static, so it exists before any MsgNote is made.
QStringList& notes() {
  static QStringList n;
  return n;
}

}  // namespace

MsgNote::MsgNote(const QString& line) { notes().append(line); }
MsgNote::~MsgNote() { notes().removeLast(); }

void MSGSTOP(const QString& message) {
  QString text = message;
  for (const QString& line : std::as_const(notes())) text += u'\n' + line;
  presenter().show({BoxKind::Warning, QStringLiteral("Upozorenje"), text});
  if (MGLOBAL(QStringLiteral("MSG2LOG")).toString() == u"T") PISI_LOG(text);
}

bool MSG(const QString& text) {
  MSGSTOP(text);
  return false;
}

void MSGINFO(const QString& text) {
  presenter().show({BoxKind::Info, QString::fromUtf8("Obaveštenje"), text});
}

bool MSGYESNO(const QString& text) { return MSGYESNO(text, YesNoDefault::Yes); }

bool MSGYESNO(const QString& text, YesNoDefault byDefault) {
  Box box{BoxKind::YesNo, QStringLiteral("Pitanje"), text};
  box.defaultButton = byDefault == YesNoDefault::No ? 2 : 1;
  return presenter().show(box) == 1;
}

int MSGYESNOCANCEL(const QString& text) {
  // Any answer other than 1 or 2, including 0 for Esc or a kind with no shower, gives the Cancel
  // code.
  switch (presenter().show({BoxKind::YesNoCancel, QStringLiteral("Pitanje"), text})) {
    case 1: return 16384;
    case 2: return 65536;
    default: return 4194304;
  }
}

QString ERR_LOCK() { return QString::fromUtf8("Slog je zaključan !"); }
QString ERR_ADD() { return QString::fromUtf8("Ne može se dodati slog !"); }

}  // namespace korvan
