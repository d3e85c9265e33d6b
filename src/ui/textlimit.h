#pragma once
// Editors that stop at what their store keeps. The stores count bytes of
// UTF-8 (an INI value keeps 1,023, a table field its width), so a Serbian
// letter counts two: an editor limited here never holds a longer text. A
// character typed past the limit is refused; a paste, a drop, text an input
// method commits at once, or a text the program sets, is cut where it was
// inserted, never inside a character. A cut paste, drop or commit is told
// (TEXT_CUT_MESSAGE through MSG, once the paste is done); a cut of the
// program's own text is for the caller to tell.
#include <QHash>
#include <QString>

#include "platform/ini.h"

class QAbstractItemView;
class QLineEdit;

namespace korvan {

// What one INI value keeps.
inline constexpr int INI_VALUE_BYTES = int(platform::kIniValueMax);

// The editor holds at most bytes bytes of UTF-8 (a validator of its own,
// owned by the editor, replacing one an earlier call set).
void limitBytes(QLineEdit* edit, int bytes);
// "Tekst je duži nego što ovo polje čuva, pa je skraćen. ..."
QString TEXT_CUT_MESSAGE();
// The in-place cell editors of the view's columns (0-based column -> bytes)
// are limited the same way. The view owns what this installs.
void limitColumnBytes(QAbstractItemView* view, const QHash<int, int>& bytes);

// text shortened so that its UTF-8 takes at most bytes bytes: characters are
// taken away before position (from the end when position is 0), whole
// characters only. position moves with the cut.
QString cutToBytes(const QString& text, int bytes, int& position);

}  // namespace korvan
