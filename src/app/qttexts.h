#pragma once
// Qt's own texts (the buttons of every box, the file, folder and colour
// dialogs, the context menus) in Serbian (Latin): Debian ships no Serbian
// translation of Qt, so the program carries its own (qt_sr_Latn.ts, compiled
// in under ":/i18n/").
namespace korvan {

// Installs that translation into the application object, which must exist;
// once per application object. False when it cannot be loaded.
bool installQtTexts();

}  // namespace korvan
