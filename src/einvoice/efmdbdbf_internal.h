#pragma once
// Shared by the store's operations: the store held open for one operation,
// finding and locking a row, and text as a field stores it.
#include "common/dbf/table.h"
#include "common/libdbf.h"

#include <QString>
#include <functional>
#include <optional>

namespace korvan::efmdb {

inline const QString kInvoice = QStringLiteral("INVOICE");
inline const QString kFals = QStringLiteral("FALS");

// Where an operation's failure text goes: shown (MSG) by default; kept for
// the caller when it tells the failure together with more (the send's status
// dialog). Only the first text is kept. Calling it answers false, as MSG.
class Prijava {
 public:
  Prijava() = default;
  explicit Prijava(QString* keep) : keep_(keep) {}
  bool keeps() const { return keep_ != nullptr; }
  bool operator()(const QString& text) const;

 private:
  QString* keep_ = nullptr;
};

// Runs one operation of the store. An engine error it raises (a table that
// cannot be opened or written, a damaged file) is told, as dbfErrorText
// (common/libdbf.h) gives it, prefixed by "Greška lokalne baze eFaktura: ",
// and the operation answers failed instead of the error ending the program;
// the store is left as the operation's own guards leave it (closed again
// when the operation opened it).
template <class R, class Op>
R bezPada(const Prijava& tell, R failed, Op&& op) {
  try {
    return op();
  } catch (const dbf::DbfError& e) {
    tell(QString::fromUtf8("Greška lokalne baze eFaktura: ") + dbfErrorText(e.info()));
    return failed;
  }
}

// Opens both tables; failures go to tell (OTVORI's texts, kept when tell keeps).
bool otvori(const Prijava& tell);

// Holds the store open for one operation: opens it unless both tables are
// open already, and then closes it again at close() or, on an exception, in the
// destructor. The work area that was current before is made current again.
class Otvorena {
 public:
  explicit Otvorena(const Prijava& tell = {});
  ~Otvorena();
  Otvorena(const Otvorena&) = delete;
  Otvorena& operator=(const Otvorena&) = delete;
  bool ok() const { return ok_; }
  // INVOICE (or FALS) made current, for REC_LOCK and ADD_REC.
  dbf::Table& invoice();
  dbf::Table& fals();
  void close();

 private:
  bool ok_ = false;
  bool opened_ = false;
  QString previous_;
};

// Direction + id, the key of both tables.
QString key(const QString& ui, qint64 id);

// Seeks the key and, when found, locks the row (4 seconds); a row that
// another copy deleted meanwhile counts as not found.
enum class Nadjen { Ne, Zakljucan, NijeZakljucan };
Nadjen seekAndLock(dbf::Table& t, const QString& ui, qint64 id);

// Fills a row (its key aside) for a save; added: the row is new.
using Popuna = std::function<void(bool added)>;

// Appends a row with the key set and filled, unless another copy has
// appended that key meanwhile (looked up again under the append lock;
// Present leaves the pointer on its row, unlocked). The key and the fields
// are written in one save before the append lock goes, so no copy ever sees
// the key without the row. Failed after "Ne može se dodati slog !" (told
// through tell); a write that fails throws (see upisan, common/libdbf.h).
enum class Dodat { Da, Postoji, Ne };
Dodat appendRow(dbf::Table& t, const QString& ui, qint64 id, const Popuna& fill = {}, const Prijava& tell = {});

// The row of the key, locked, or a new one appended, filled and written in
// one save (the row stays locked). False after the lock or append message,
// or after a failed write (its text and "Izmena nije upisana u bazu.", as
// upisan tells it), each told through tell. `added` tells which.
bool lockOrAppend(dbf::Table& t, const QString& ui, qint64 id, const Popuna& fill, bool* added = nullptr,
                  const Prijava& tell = {});

// The text as the field of that width stores it (cut at a character
// boundary), with trailing white space removed (common/texthelp.h).
QString stored(const QString& text, int width);
QString alltrim(const QString& s);

// Goes to the row's record and checks that it still is that row (not
// deleted, same direction and id); false after a message otherwise.
bool naSlogu(dbf::Table& t, quint32 recno, const QString& ui, qint64 id);
// The id stored in INV_ID (0 when it is no number).
qint64 storedId(dbf::Table& t);
// The same with INV_ID's field position, for loops over many rows.
qint64 storedId(dbf::Table& t, int idPos);
// The amount as IZNOS stores it (its decimals, rounded as written);
// nullopt, after the message that it does not fit, when it does not.
std::optional<QByteArray> storedAmount(dbf::Table& t, double amount, qint64 id);

}  // namespace korvan::efmdb
