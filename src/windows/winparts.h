#pragma once
// Small pieces the invoice windows build with.
#include <QFont>
#include <QKeySequence>
#include <QList>
#include <QString>

#include "ui/kolona.h"

class QGridLayout;
class QMainWindow;
class QPushButton;
class QScrollArea;
class QTableView;
class QVBoxLayout;

namespace korvan {

// NPOINTSIZE of the main window, or of a widget in font when there is none.
double mainWindowUnit(const QMainWindow* main, const QFont& font);
// "Courier New", else the system's courier: the font of the panes that show
// pasted text, where columns must line up.
QFont courierFont();
// A button with an icon of the bundle and an object name; a non-empty key
// becomes its shortcut. The caller takes ownership.
QPushButton* windowButton(const QString& text, const char* icon, const char* name,
                          const QKeySequence& key = QKeySequence());

// Moves grid, the last item of layV, into a frameless scroll area named name
// that takes its place: on a small screen the fields scroll, and the line
// table below keeps its rows. The area is never taller than its fields.
QScrollArea* scrollingFields(QVBoxLayout* layV, QGridLayout* grid, const QString& name);
// Again after fields were shown or hidden.
void fitFieldsHeight(QScrollArea* area);
// The line table of a window, once built from kolone: never fewer than eight
// rows shown, the height the fields leave, and columns narrowed to the
// table's width rather than scrolled sideways: a text column keeps a readable
// width (a whole barcode, some ten letters of a name) while a number column
// gives way first, from its whole picture down to the values it shows.
void roomForLines(QVBoxLayout* layV, QTableView* table, const QList<MyKOLONA>& kolone);

}  // namespace korvan
