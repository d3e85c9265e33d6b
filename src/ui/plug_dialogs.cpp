// Plugs the window framework into the shell: the real choice and link dialogs
// behind the presenter, the palette of disabled fields at start-up, and the
// buttons shown disabled while a wait drops input.
#include <QApplication>

#include "common/shellhooks.h"
#include "ui/libqt.h"
#include "ui/waitbuttons.h"

namespace korvan {

void plug_dialogs() {
  installUiDialogs();
  installWaitDisplay();
  shellHooks().podesiPaletuDisabled = [](QApplication& app) { PODESI_PALETU_DISABLED(&app); };
}

}  // namespace korvan
