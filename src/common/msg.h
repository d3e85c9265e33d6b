#pragma once
// The program's message boxes. Every failure is reported through MSG, which
// returns false so that a caller can return it in turn.
#include <QString>

namespace korvan {

bool MSG(const QString& text);        // "Upozorenje", critical icon; always false
// The box behind MSG. After it is closed, the text goes to the message log
// when MGLOBAL("MSG2LOG") is exactly "T".
void MSGSTOP(const QString& text);
void MSGINFO(const QString& text);    // "Obaveštenje", information icon
bool MSGYESNO(const QString& text);   // "Pitanje", Yes default; No, Esc and close give false
// The same question with "Ne" as the default button, for a Yes that throws
// typed work away: a stray Enter then keeps the work.
enum class YesNoDefault { Yes, No };
bool MSGYESNO(const QString& text, YesNoDefault byDefault);
int MSGYESNOCANCEL(const QString& text);  // 16384 Yes, 65536 No, 4194304 Cancel

// Appends "dd.mm.yyyy hh:mm:ss text" and CR LF to "LOG/MSG.TXT" below the
// program folder (the folder is made when missing). A log that cannot be
// written loses the line; nothing is shown.
void PISI_LOG(const QString& text);

// While it lives, every MSG and MSGSTOP text ends with a line break and line
// (the message log gets it too): a run over many items names the item in
// each failure it shows, wherever below the message comes from. Notes alive
// together add their lines in the order they were made. Main thread only.
class MsgNote {
 public:
  explicit MsgNote(const QString& line);
  ~MsgNote();
  MsgNote(const MsgNote&) = delete;
  MsgNote& operator=(const MsgNote&) = delete;
};

QString ERR_LOCK();  // "Slog je zaključan !"
QString ERR_ADD();   // "Ne može se dodati slog !"

}  // namespace korvan
