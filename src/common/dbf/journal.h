#pragma once
// The rollback journal of an open table, a file beside its .dbf (".jrn"),
// kept in the order of SQLite's rollback journal, so that a crash or a power
// cut at any point leaves the table as before a save or as after it.
//
// A save's writes to the .dbf, .fpt and .cdx are held in memory (fileio.h)
// while the save runs; the bytes they overwrite, as the files held them when
// the save began, are kept for the journal (bytes a save adds past a file's
// end need no copy: nothing reaches them until the save is whole). When the
// save ends: the journal (its header, the state it was made for, and for
// each kept range its old bytes and the bytes the save leaves there) is
// written and forced to the disk, with its folder when the file is new; then
// every byte the save changed goes to the files once, with its final value
// (the index's pages between an odd change counter and its final value, the
// memos before the records that name them, a .dbf's header after its
// records), and the files are forced to the disk, and the save is done; then
// the journal is marked empty (as SQLite deletes its journal, without a wait
// for the disk: a full journal whose save the files hold whole, every size,
// the counter, every kept byte and what was added past each end as the save
// left them, counts as marked). One save is one such group however many
// pages it changes; a table's group of saves (Table::beginGroup) is one save.
//
// A journal found full was left by a save that did not end. It is written
// back only when it belongs to the files as they are: the state it names
// (each file's size when the save began and when it was to end, the index's
// change counter then, the record layout) must be one that the cut save can
// have left, every byte it keeps must hold what the save found there or what
// it wrote there, and every entry must lie inside its file as it was when
// the save began and hold at most one page. One that does not belong is
// never written back: it is set aside under another name ("<journal>.1",
// ...) and the user is told once (notice(), dbferror.h). A journal of the
// previous format names no state; it is written back only when its copy of
// the index's change counter shows that the index is still the one its save
// changed, else it is set aside too. Index entries are dropped when the
// index file is gone (it is then built anew by the opening); the counter is
// kept odd while index pages are put back, so that no reader takes a half
// put back index for whole. A new journal gets its table's mode (it holds
// the records' bytes), whatever the umask. A name that is no regular file
// (a link, a FIFO) is no journal: nothing is read from it or written
// through it; the next save moves it aside, tells it, and goes on. So does
// a save that finds a file with another name there (a hard link), which it
// would write into, or a journal of its open given a second name since. A
// full journal is marked empty after its write-back only while its name
// leads to the file read and has no other: else the name is moved aside and
// told. A journal that cannot be read, or whose files cannot be written
// back, refuses the open.
//
// A save holds the table's save lock (kLockIndex) from its begin to its end; an
// exclusive open needs none. A journal is read and written back only under
// that lock, so never while a live save is filling it: by the next save of
// any open, by every open, and by a reader that finds the index left
// mid-change.
#include "common/dbf/fileio.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace korvan::dbf {

// One change of an owner with beginChange() and endChange(bool completed):
// begun at construction, ended completed by commit() (which may throw), or
// ended not completed, which never throws, when destroyed without it.
template <class Owner>
class Change {
 public:
  explicit Change(Owner& o) : o_(o) { o_.beginChange(); }
  ~Change() {
    if (!done_) o_.endChange(false);
  }
  Change(const Change&) = delete;
  Change& operator=(const Change&) = delete;
  void commit() {
    done_ = true;
    o_.endChange(true);
  }

 private:
  Owner& o_;
  bool done_ = false;
};

class Journal {
 public:
  enum Slot { Dbf = 0, Fpt = 1, Cdx = 2 };
  static constexpr int kSlots = 3;

  // The journal of a table's .dbf: "INVOICE.DBF" gives "INVOICE.JRN",
  // any other spelling "<name>.jrn".
  static QString pathFor(const QString& dbfPath);
  // For an open (which may be read-only): writes back, or sets aside, a
  // journal that a save left full, taking the save lock through an open of
  // its own and waiting for a live save to end (a lock error when it does
  // not). base: the table path without extension, for its .fpt and .cdx.
  // Throws (EG_OPEN, operation "journal") when the journal cannot be read
  // or a journal that belongs cannot be written back.
  static void recoverAtOpen(const QString& dbfPath, const QString& base);

  Journal() = default;
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // dbf: the table's .dbf open, which carries the save lock; exclusive: no
  // other open exists, so none is taken. base: as for recoverAtOpen.
  void attach(File* dbf, const QString& base, bool exclusive);
  // Registers a table file: its writes during a save are journaled and held.
  void add(Slot s, File* f);
  // Closes the journal and removes its file when it is empty and no other
  // open has the table; never keeps another open waiting.
  void close();

  bool active() const { return depth_ > 0; }
  // Saves nest; the outermost begin takes the save lock and writes back (or
  // sets aside) what a save that did not end left behind.
  void beginChange();
  // The outermost end writes the save as the head of this file tells, and
  // throws when a write or sync fails, after undoing what reached the files
  // (an undo that fails leaves the journal full for the next save or open).
  // When this or an inner level did not complete, the held writes are
  // dropped and nothing is written; an end that drops never throws, except
  // that a completed outermost end after a failed inner level throws
  // "Izmena nije upisana".
  void endChange(bool completed);
  // Keeps the bytes [off, off+len) of a registered file that this save has
  // not kept yet and that lay inside the file when the save began.
  void stage(File& f, int64_t off, int64_t len);
  // Kept for the index's writer: the kept bytes are written with the
  // journal when the save ends.
  void writeStaged() {}
  // A write of a registered file during a save: its old bytes are kept and
  // the write is held until the save ends.
  void hold(File& f, const void* buf, int64_t len, int64_t off);
  // For a reader that found the index left mid-change with no save running:
  // writes back (or sets aside) a journal that a save left full. True when
  // something was done.
  bool recoverAbandoned();

  // One save: begun at construction, ended by commit(), or dropped when it
  // is destroyed without one (an exception on the way).
  using Save = Change<Journal>;

 private:
  using Interval = std::pair<int64_t, int64_t>;
  struct Kept {
    int slot;
    int64_t off;
    QByteArray old;
  };
  void openFile();
  void reset();
  void dropHeld();
  void release();
  void undo(const QByteArray& fullHeader);
  QString slotPath(int slot) const;
  static bool recoverLocked(const QString& dbfPath, const QString& base, bool wait);

  File* dbf_ = nullptr;
  QString base_;
  bool exclusive_ = false;
  std::array<File*, kSlots> files_{};
  File file_;
  bool folderPending_ = false;  // the journal file is new: its folder entry is not on the disk yet
  int depth_ = 0;
  bool failed_ = false;
  bool locked_ = false;
  uint32_t nonce_ = 0;
  // The state the save began in: each file's size (-1: no such file), the
  // index's change counter, the record layout.
  std::array<int64_t, kSlots> before_{};
  uint32_t counterBefore_ = 0;
  uint32_t layout_ = 0;
  std::array<std::vector<Interval>, kSlots> kept_;     // ranges whose old bytes are kept
  std::array<std::vector<Interval>, kSlots> written_;  // ranges the save wrote
  std::vector<Interval> gaps_;
  std::vector<Kept> entries_;
};

}  // namespace korvan::dbf
