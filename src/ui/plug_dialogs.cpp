// Plugs the window framework into the shell: the real choice and link dialogs
// behind the presenter, the palette of disabled fields at start-up, the
// buttons shown disabled while a wait drops input, and the wheel that turns
// only the combo or spin box that has the focus.
#include <QApplication>

#include "common/shellhooks.h"
#include "ui/libqt.h"
#include "ui/waitbuttons.h"
#include "ui/wheelguard.h"

namespace korvan {

void plug_dialogs() {
  installUiDialogs();
  installWaitDisplay();
  installWheelGuard();
  shellHooks().podesiPaletuDisabled = [](QApplication& app) { PODESI_PALETU_DISABLED(&app); };
}

}  // namespace korvan
