#pragma once
// The rollback journal of an open table, a file beside its .dbf (".jrn").
// Before a save overwrites bytes that the .dbf, .fpt or .cdx held when the
// save began, their old contents go to the journal; bytes a save adds past a
// file's end need no copy, as nothing reaches them until the save is whole.
// When the save ends, the journal is marked empty. A journal found full was
// left by a save that did not end (its process died, or a write failed):
// writing its old contents back makes the files what they were before it.
//
// A save holds the table's save lock (kLockIndex) from its begin to its end; an
// exclusive open needs none. A journal is read and replayed only under that
// lock, so never while a live save is filling it: by the next save of any
// open, by every open, and by a reader that finds the index left mid-change.
//
// Journal entries are written before the change they cover but are not
// forced to disk: a killed program is covered (the system keeps what it
// wrote), a power cut in the middle of a save is not.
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
  // For an open (which may be read-only): replays a journal that a save
  // left full, taking the save lock through an open of its own and waiting
  // for a live save to end (a lock error when it does not). base: the table
  // path without extension, for its .fpt and .cdx.
  static void recoverAtOpen(const QString& dbfPath, const QString& base);

  Journal() = default;
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // dbf: the table's .dbf open, which carries the save lock; exclusive: no
  // other open exists, so none is taken. base: as for recoverAtOpen.
  void attach(File* dbf, const QString& base, bool exclusive);
  // Registers a table file: its writes during a save are journaled.
  void add(Slot s, File* f);
  // Closes the journal and removes its file when it is empty and no other
  // open has the table; never keeps another open waiting.
  void close();

  bool active() const { return depth_ > 0; }
  // Saves nest; the outermost begin takes the save lock and replays what a
  // save that did not end left behind.
  void beginChange();
  // The outermost end marks the journal empty, or, when this or an inner
  // level did not complete, writes the old bytes back first. A completed end
  // that cannot mark the journal empty undoes the save and throws; an end
  // that undoes never throws (a replay that fails leaves the journal full
  // for the next save or open).
  void endChange(bool completed);
  // Keeps the bytes [off, off+len) of a registered file that this save has
  // not kept yet and that lay inside the file when the save began; stage()
  // only collects them, writeStaged() writes them to the journal.
  void stage(File& f, int64_t off, int64_t len);
  void writeStaged();
  void protect(File& f, int64_t off, int64_t len) {
    stage(f, off, len);
    writeStaged();
  }
  // For a reader that found the index left mid-change with no save running:
  // replays the journal when a save left it full. True when it did.
  bool recoverAbandoned();

  // One save: begun at construction, ended by commit(), or undone when it
  // is destroyed without one (an exception on the way).
  using Save = Change<Journal>;

 private:
  using Interval = std::pair<int64_t, int64_t>;
  void openFile();
  void reset();
  QString slotPath(int slot) const;
  // Writes back a full journal; the caller holds the save lock.
  static bool replay(const QString& journalPath, const std::function<QString(int)>& slotPath);
  static bool replayLocked(const QString& dbfPath, const QString& base, bool wait);

  File* dbf_ = nullptr;
  QString base_;
  bool exclusive_ = false;
  std::array<File*, kSlots> files_{};
  File file_;
  int depth_ = 0;
  bool failed_ = false;
  bool locked_ = false;
  bool written_ = false;  // the header of this save is in the journal
  uint32_t nonce_ = 0;
  int64_t end_ = 0;
  std::array<int64_t, kSlots> size_{};  // each file's size when the save began (-1: not seen yet)
  std::array<std::vector<Interval>, kSlots> kept_;
  std::vector<Interval> gaps_;
  QByteArray staged_;
};

}  // namespace korvan::dbf
