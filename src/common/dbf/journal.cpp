#include "common/dbf/journal.h"

#include "common/dbf/dbferror.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace korvan::dbf {
namespace {

// Header (64 bytes): magic, state (1 = full), the save's number, a checksum
// of the first 16 bytes. In this format the state block follows: the save's
// number, which files existed, each file's size when the save began and
// when it was to end, the index's change counter then, the record layout, a
// checksum of what the save added past each file's end, a checksum. Entry: the save's number, the slot, the offset, the length, a
// checksum of those and the bytes; then the old bytes and the bytes the save
// left there (the previous format: the old bytes only).
constexpr char kMagicOld[8] = {'K', 'R', 'V', 'J', 'R', 'N', 'L', '1'};  // no state block
constexpr char kMagic[8] = {'K', 'R', 'V', 'J', 'R', 'N', 'L', '2'};
constexpr int kHeader = 64;
constexpr int kState = 96;
constexpr int kEntry = 24;
constexpr uint32_t kFull = 1;
// An entry holds at most one page of its file, and never crosses one: the
// index's pages, and 4 KiB of the records and the memos.
constexpr int64_t kPage[Journal::kSlots] = {4096, 4096, 512};
// The previous format kept no pages; its longest entry was a record or a memo.
constexpr int64_t kOldMaxEntry = 65536;
// The index's change counter: bytes 8 to 11 of the .cdx, big-endian.
constexpr int64_t kCounterAt = 8;

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
void putBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}
uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
int64_t get64(const uint8_t* p) { return int64_t(uint64_t(get32(p)) | uint64_t(get32(p + 4)) << 32); }
void put64(uint8_t* p, int64_t v) {
  put32(p, uint32_t(uint64_t(v)));
  put32(p + 4, uint32_t(uint64_t(v) >> 32));
}

// A checksum that finds an entry cut short; eight bytes a step, so that a
// save's pages cost little to check.
uint32_t fnv(const uint8_t* p, size_t n, uint32_t seed = 2166136261u) {
  uint64_t h = 0xcbf29ce484222325ull ^ seed;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 0x100000001b3ull;
    h ^= h >> 29;
  }
  for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return uint32_t(h ^ (h >> 32));
}

void putHeader(uint8_t* b, uint32_t state, uint32_t nonce) {
  std::memset(b, 0, kHeader);
  std::memcpy(b, kMagic, 8);
  put32(b + 8, state);
  put32(b + 12, nonce);
  put32(b + 16, fnv(b, 16));
}

// The format (1: without a state block, 2: with), state and number of a
// header; 0 when the bytes are no header.
int readHeader(const uint8_t* b, uint32_t* state, uint32_t* nonce) {
  const int version = std::memcmp(b, kMagic, 8) == 0 ? 2 : std::memcmp(b, kMagicOld, 8) == 0 ? 1 : 0;
  if (!version || get32(b + 16) != fnv(b, 16)) return 0;
  *state = get32(b + 8);
  *nonce = get32(b + 12);
  return version;
}

// The state a save began in and was to end in.
struct State {
  uint32_t present = 0;  // bit per slot: the file existed when the save began
  int64_t before[Journal::kSlots] = {-1, -1, -1};
  int64_t after[Journal::kSlots] = {-1, -1, -1};
  uint32_t counterBefore = 0, counterAfter = 0;
  uint32_t layout = 0;  // the .dbf's header length and record length
  uint32_t tail[Journal::kSlots] = {0, 0, 0};  // checksums of the bytes from before to after
};

void putState(uint8_t* b, uint32_t nonce, const State& s) {
  std::memset(b, 0, kState);
  put32(b, nonce);
  put32(b + 4, s.present);
  for (int i = 0; i < Journal::kSlots; ++i) {
    put64(b + 8 + 8 * i, s.before[i]);
    put64(b + 32 + 8 * i, s.after[i]);
  }
  put32(b + 56, s.counterBefore);
  put32(b + 60, s.counterAfter);
  put32(b + 64, s.layout);
  for (int i = 0; i < Journal::kSlots; ++i) put32(b + 68 + 4 * i, s.tail[i]);
  put32(b + kState - 4, fnv(b, kState - 4));
}

bool readState(const uint8_t* b, uint32_t nonce, State* s) {
  if (get32(b) != nonce || get32(b + kState - 4) != fnv(b, kState - 4)) return false;
  for (int i = 0; i < Journal::kSlots; ++i) s->tail[i] = get32(b + 68 + 4 * i);
  s->present = get32(b + 4);
  for (int i = 0; i < Journal::kSlots; ++i) {
    s->before[i] = get64(b + 8 + 8 * i);
    s->after[i] = get64(b + 32 + 8 * i);
  }
  s->counterBefore = get32(b + 56);
  s->counterAfter = get32(b + 60);
  s->layout = get32(b + 64);
  return true;
}

// The header and record lengths of a .dbf's header bytes 8-11.
uint32_t layoutOf(const uint8_t* b) { return get32(b + 8); }

// The counter an index gets when a journal is written back: past every value
// the save held, so that an open that saw the save's pages under one of them
// never takes the pages put back for current; the value below it, odd, marks
// the index as changing while its pages are put back.
uint32_t counterAfterReplay(uint32_t counterAfter) { return (counterAfter | 1) + 1; }

// v within [from, to] on a counter that wraps.
bool inRange(uint32_t v, uint32_t from, uint32_t to) { return v - from <= to - from; }

bool noJournal(int err) { return err == ENOENT || err == ENOTDIR || err == ELOOP || err == EINVAL || err == EISDIR; }

struct Entry {
  int slot;
  int64_t off, len, pos;  // pos: where its old bytes lie in the journal
};

// A full journal as read: its entries up to the first that a cut left
// short, and whether it can belong to a table at all.
struct Parsed {
  int version = 0;
  uint32_t nonce = 0;
  bool stateRead = false;
  State state;
  bool malformed = false;  // an entry no save of this engine writes
  std::vector<Entry> entries;
  uint32_t counterEntry = 0;  // the old counter an entry holds (format 1)
  bool hasCounterEntry = false;
};

Parsed parse(File& j, int version, uint32_t nonce) {
  Parsed p;
  p.version = version;
  p.nonce = nonce;
  const int64_t size = j.size();
  int64_t pos = kHeader;
  if (version == 2) {
    uint8_t st[kState];
    if (size < kHeader + kState) return p;
    j.readAt(st, kState, kHeader);
    p.stateRead = readState(st, nonce, &p.state);
    if (!p.stateRead) return p;
    pos += kState;
  }
  QByteArray old;
  while (pos + kEntry <= size) {
    uint8_t e[kEntry];
    j.readAt(e, kEntry, pos);
    if (get32(e) != nonce) break;  // what an earlier, longer journal left after this one
    const int slot = e[4];
    const int64_t off = get64(e + 8);
    const int64_t len = get32(e + 16);
    const int64_t limit = version == 2 && slot < Journal::kSlots ? kPage[slot] : kOldMaxEntry;
    if (slot >= Journal::kSlots || off < 0 || len < 1 || len > limit) {
      p.malformed = true;
      break;
    }
    const int64_t data = version == 2 ? 2 * len : len;
    if (pos + kEntry + data > size) break;  // cut short
    old.resize(qsizetype(data));
    j.readAt(old.data(), data, pos + kEntry);
    const auto* o = reinterpret_cast<const uint8_t*>(old.constData());
    if (fnv(o, size_t(data), fnv(e, 20)) != get32(e + 20)) break;  // cut short: nothing after it was written
    if (slot == Journal::Cdx && off == kCounterAt && len == 4 && !p.hasCounterEntry) {
      p.counterEntry = be32(o);
      p.hasCounterEntry = true;
    }
    p.entries.push_back({slot, off, len, pos + kEntry});
    pos += kEntry + data;
  }
  return p;
}

enum class Outcome { None, Replayed, SetAside };

// The table's files as they are now, open for reading.
struct Current {
  std::unique_ptr<File> files[Journal::kSlots];
  int64_t size[Journal::kSlots] = {0, 0, 0};
  uint32_t layout = 0;
  uint32_t counter = 0;
  bool counterRead = false;
  bool exists(int slot) const { return files[slot] != nullptr; }
};

void readCurrent(const std::function<QString(int)>& slotPath, Current* c) {
  for (int s = 0; s < Journal::kSlots; ++s) {
    auto f = std::make_unique<File>();
    int err = 0;
    if (!f->open(slotPath(s), false, &err)) {
      if (err == ENOENT) continue;
      fail(EG_OPEN, SC_OPEN, "Ne može se otvoriti fajl za vraćanje dnevnika", slotPath(s), "journal",
           osCodeFromErrno(err));
    }
    c->size[s] = f->size();
    if (s == Journal::Dbf && c->size[s] >= 12) {
      uint8_t b[12];
      f->readAt(b, 12, 0);
      c->layout = layoutOf(b);
    }
    if (s == Journal::Cdx && c->size[s] >= kCounterAt + 4) {
      uint8_t b[4];
      f->readAt(b, 4, kCounterAt);
      c->counter = be32(b);
      c->counterRead = true;
    }
    c->files[s] = std::move(f);
  }
}

// Every byte an entry keeps holds what the save found there or what it left
// there (the index's counter aside, which a write-back moves on its own): a
// save cut at any point, or a write-back cut at any point, leaves no other.
bool bytesMatch(const Parsed& p, File& j, const Current& c, bool dropIndex) {
  QByteArray both;
  for (const Entry& e : p.entries) {
    if (e.slot == Journal::Cdx && dropIndex) continue;
    const uint8_t* now = c.files[e.slot]->view(e.off, e.len);
    if (!now) return false;
    both.resize(qsizetype(2 * e.len));
    j.readAt(both.data(), 2 * e.len, e.pos);
    const auto* old = reinterpret_cast<const uint8_t*>(both.constData());
    const uint8_t* written = old + e.len;
    for (int64_t i = 0; i < e.len; ++i) {
      const int64_t at = e.off + i;
      if (e.slot == Journal::Cdx && at >= kCounterAt && at < kCounterAt + 4) continue;
      if (now[i] != old[i] && now[i] != written[i]) return false;
    }
  }
  return true;
}

// Whether the journal belongs to the files as they are: a state its save can
// have left them in. dropIndex: the index file is gone, its entries are left
// out (the opening builds the index anew).
bool belongs(const Parsed& p, const Current& c, bool* dropIndex) {
  *dropIndex = false;
  if (p.malformed || !c.exists(Journal::Dbf)) return false;
  bool hasEntries[Journal::kSlots] = {false, false, false};
  for (const Entry& e : p.entries) hasEntries[e.slot] = true;
  if (p.version == 1) {
    // No state: the index's counter as its save found it is the evidence.
    // One save of that format moved it by at most three.
    if (!p.hasCounterEntry || !c.counterRead) return false;
    if (!inRange(c.counter, p.counterEntry, counterAfterReplay(p.counterEntry + 3))) return false;
    for (const Entry& e : p.entries)
      if (!c.exists(e.slot) || e.off + e.len > c.size[e.slot]) return false;
    return true;
  }
  if (!p.stateRead) return false;
  const State& s = p.state;
  if (c.layout != s.layout) return false;
  for (int i = 0; i < Journal::kSlots; ++i) {
    const bool was = s.present & (1u << i);
    if (!was) {
      // An index made since the save began is another state.
      if (hasEntries[i] || (i == Journal::Cdx && c.exists(i))) return false;
      continue;
    }
    if (!c.exists(i)) {
      if (i == Journal::Cdx) {
        *dropIndex = true;
        continue;
      }
      return false;  // the .fpt is gone: nothing to put its bytes back into
    }
    if (c.size[i] < s.before[i] || c.size[i] > s.after[i]) return false;
  }
  if ((s.present & (1u << Journal::Cdx)) && !*dropIndex) {
    if (!c.counterRead || !inRange(c.counter, s.counterBefore, counterAfterReplay(s.counterAfter))) return false;
  }
  for (const Entry& e : p.entries) {
    if (e.slot == Journal::Cdx && *dropIndex) continue;
    const int64_t page = kPage[e.slot];
    if (e.off + e.len > s.before[e.slot] || e.off / page != (e.off + e.len - 1) / page) return false;
  }
  return true;
}

// Whether the files hold all of the save the journal was made for: every
// size and the index's counter as the save left them, every byte it kept
// holding what the save wrote there, and what it added past each file's end
// as it was. Such a save reached the disk before its journal was marked
// empty (the mark is not forced to the disk: this stands for it).
bool complete(const Parsed& p, File& j, const Current& c) {
  if (p.version != 2 || !p.stateRead) return false;
  const State& s = p.state;
  for (int i = 0; i < Journal::kSlots; ++i) {
    if (!(s.present & (1u << i))) continue;
    if (!c.exists(i) || c.size[i] != s.after[i]) return false;
    const int64_t n = s.after[i] - s.before[i];
    const uint8_t* added = n > 0 ? c.files[i]->view(s.before[i], n) : nullptr;
    if (n > 0 && (!added || fnv(added, size_t(n)) != s.tail[i])) return false;
  }
  if ((s.present & (1u << Journal::Cdx)) && (!c.counterRead || c.counter != s.counterAfter)) return false;
  QByteArray both;
  for (const Entry& e : p.entries) {
    const uint8_t* now = c.files[e.slot]->view(e.off, e.len);
    if (!now) return false;
    both.resize(qsizetype(2 * e.len));
    j.readAt(both.data(), 2 * e.len, e.pos);
    if (std::memcmp(now, both.constData() + e.len, size_t(e.len)) != 0) return false;
  }
  return true;
}

// Moves a journal that does not belong out of the way, under a name of its
// own that no journal has; the new name, or empty when it cannot be moved.
QString setAside(const QString& journalPath) {
  const QByteArray from = QFile::encodeName(journalPath);
  for (int n = 1; n < 1000; ++n) {
    const QString to = journalPath + "." + QString::number(n);
    const QByteArray t = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) {
      syncFolderOf(journalPath);
      return to;
    }
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return {};
    // A file system without the no-replace rename (a shared folder).
    struct stat st {};
    if (::lstat(t.constData(), &st) == 0) continue;
    if (::rename(from.constData(), t.constData()) != 0) return {};
    syncFolderOf(journalPath);
    return to;
  }
  return {};
}

// Writes back, or sets aside, the journal at journalPath when a save left it
// full; the caller holds the save lock. A journal whose save the files hold
// whole is only marked empty, unless undo (the save itself failed, and is
// told so) asks for it to be written back all the same. Throws (refusing the
// open or the save) when the journal cannot be read, or belongs but cannot be
// written back.
Outcome recover(const QString& journalPath, const std::function<QString(int)>& slotPath, bool undo = false) {
  File j;
  int err = 0;
  if (!j.open(journalPath, false, &err, false, true)) {
    if (noJournal(err)) return Outcome::None;
    fail(EG_OPEN, SC_OPEN, "Dnevnik izmena se ne može pročitati", journalPath, "journal", osCodeFromErrno(err));
  }
  uint8_t h[kHeader];
  if (j.size() < kHeader) return Outcome::None;
  j.readAt(h, kHeader, 0);
  uint32_t state = 0, nonce = 0;
  const int version = readHeader(h, &state, &nonce);
  if (!version || state != kFull) return Outcome::None;
  const Parsed p = parse(j, version, nonce);
  Current now;
  readCurrent(slotPath, &now);
  bool dropIndex = false;
  if (!belongs(p, now, &dropIndex) || (p.version == 2 && !bytesMatch(p, j, now, dropIndex))) {
    j.close();
    const QString aside = setAside(journalPath);
    if (aside.isEmpty())
      fail(EG_OPEN, SC_OPEN, "Dnevnik izmena ne odgovara tabeli i ne može se skloniti", journalPath, "journal",
           osCodeFromErrno(errno));
    notice(QString::fromUtf8("Dnevnik izmena ne odgovara tabeli %1 i nije primenjen; sklonjen je kao %2.")
               .arg(slotPath(Journal::Dbf), aside));
    return Outcome::SetAside;
  }
  const bool whole = !undo && complete(p, j, now);
  for (auto& f : now.files) f.reset();
  if (whole) {
    // The save is on the disk: only its journal's mark was missing.
    File w;
    if (!w.open(journalPath, true, &err, false, true))
      fail(EG_OPEN, SC_OPEN, "Dnevnik izmena se ne može upisati", journalPath, "journal", osCodeFromErrno(err));
    uint8_t empty[kHeader];
    putHeader(empty, 0, nonce);
    w.writeThrough(empty, kHeader, 0);
    w.sync();
    return Outcome::None;
  }
  // Everything is checked: now the bytes go back.
  std::unique_ptr<File> files[Journal::kSlots];
  const auto fileOf = [&](int slot) -> File& {
    if (!files[slot]) {
      files[slot] = std::make_unique<File>();
      int e = 0;
      if (!files[slot]->open(slotPath(slot), true, &e))
        fail(EG_OPEN, SC_OPEN, "Ne može se otvoriti fajl za vraćanje dnevnika", slotPath(slot), "journal",
             osCodeFromErrno(e));
    }
    return *files[slot];
  };
  const bool index = !dropIndex && std::any_of(p.entries.begin(), p.entries.end(),
                                               [](const Entry& e) { return e.slot == Journal::Cdx; });
  const uint32_t counterEnd =
      counterAfterReplay(p.version == 2 ? p.state.counterAfter : p.counterEntry + 3);
  uint8_t odd[4];
  putBe32(odd, counterEnd - 1);
  for (int s = 0; s < Journal::kSlots; ++s)
    if (std::any_of(p.entries.begin(), p.entries.end(), [&](const Entry& e) { return e.slot == s; }) &&
        !(s == Journal::Cdx && dropIndex))
      fileOf(s);
  if (index) fileOf(Journal::Cdx).writeThrough(odd, 4, kCounterAt);
  QByteArray old;
  for (const Entry& e : p.entries) {
    if (e.slot == Journal::Cdx && dropIndex) continue;
    old.resize(qsizetype(e.len));
    j.readAt(old.data(), e.len, e.pos);
    if (e.slot == Journal::Cdx) {
      // The counter stays odd until the last page is back.
      for (int64_t b = std::max(e.off, kCounterAt); b < std::min(e.off + e.len, kCounterAt + 4); ++b)
        old[qsizetype(b - e.off)] = char(odd[b - kCounterAt]);
    }
    fileOf(e.slot).writeThrough(old.constData(), e.len, e.off);
  }
  if (index) {
    uint8_t end[4];
    putBe32(end, counterEnd);
    fileOf(Journal::Cdx).writeThrough(end, 4, kCounterAt);
  }
  for (auto& f : files)
    if (f) f->sync();
  File w;
  if (!w.open(journalPath, true, &err, false, true))
    fail(EG_OPEN, SC_OPEN, "Dnevnik izmena se ne može upisati", journalPath, "journal", osCodeFromErrno(err));
  uint8_t empty[kHeader];
  putHeader(empty, 0, nonce);
  w.writeThrough(empty, kHeader, 0);
  w.sync();
  return Outcome::Replayed;
}

}  // namespace

QString Journal::pathFor(const QString& dbfPath) {
  const QString stem = dbfPath.left(dbfPath.size() - 4);
  return stem + (dbfPath.endsWith(".DBF") ? ".JRN" : ".jrn");
}

bool Journal::recoverLocked(const QString& dbfPath, const QString& base, bool strict) {
  const QString jp = pathFor(dbfPath);
  {
    // Most opens find no journal, or an empty one: no lock for those.
    File j;
    int err = 0;
    if (!j.open(jp, false, &err, false, true)) {
      if (noJournal(err) || !strict) return false;
      fail(EG_OPEN, SC_OPEN, "Dnevnik izmena se ne može pročitati", jp, "journal", osCodeFromErrno(err));
    }
    const uint8_t* h = j.view(0, kHeader);
    uint32_t state = 0, nonce = 0;
    if (!h || !readHeader(h, &state, &nonce) || state != kFull) return false;
  }
  File lock;
  int err = 0;
  if (!lock.open(dbfPath, true, &err)) {
    if (!strict) return false;
    fail(EG_OPEN, SC_OPEN, "Ne može se otvoriti fajl za vraćanje dnevnika", dbfPath, "journal", osCodeFromErrno(err));
  }
  if (strict) {
    lockOrRaise(lock, kLockIndex, true, 5000, "journal");
  } else if (!lock.tryLock(kLockIndex, true)) {
    return false;
  }
  const auto slotPath = [&](int slot) {
    if (slot == Dbf) return dbfPath;
    return findIgnoringCase(base + (slot == Fpt ? ".fpt" : ".cdx"));
  };
  if (strict) return recover(jp, slotPath) != Outcome::None;  // closing `lock` releases the lock
  try {
    return recover(jp, slotPath) != Outcome::None;
  } catch (const DbfError&) {
    return false;  // a reader goes on; the next open or save tells
  }
}

void Journal::recoverAtOpen(const QString& dbfPath, const QString& base) { recoverLocked(dbfPath, base, true); }

bool Journal::recoverAbandoned() {
  if (!dbf_ || active()) return false;
  return recoverLocked(dbf_->path(), base_, false);
}

void Journal::attach(File* dbf, const QString& base, bool exclusive) {
  dbf_ = dbf;
  base_ = base;
  exclusive_ = exclusive;
  add(Dbf, dbf);
}

void Journal::add(Slot s, File* f) {
  files_[size_t(s)] = f;
  f->setJournal(this, s);
}

QString Journal::slotPath(int slot) const {
  const File* f = files_[size_t(slot)];
  if (f && f->isOpen()) return f->path();
  if (slot == Dbf) return dbf_->path();
  return findIgnoringCase(base_ + (slot == Fpt ? ".fpt" : ".cdx"));
}

void Journal::openFile() {
  if (file_.isOpen()) return;
  int err = 0;
  const QString p = pathFor(dbf_->path());
  if (!file_.open(p, true, &err, true))
    fail(EG_CREATE, SC_CREATE, "Ne može se napraviti dnevnik izmena", p, "journal", osCodeFromErrno(err));
  // Whoever made the file, its name may not be on the disk yet: the first
  // save through this open syncs the folder.
  folderPending_ = true;
}

void Journal::close() {
  dropHeld();
  reset();
  depth_ = 0;
  if (locked_) {
    dbf_->unlock(kLockIndex);
    locked_ = false;
  }
  file_.close();
  if (!dbf_ || !dbf_->isOpen() || !dbf_->writable()) return;
  const QString p = pathFor(dbf_->path());
  struct stat st {};
  if (::lstat(QFile::encodeName(p).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  // Removed only by the last open, and under the save lock: an open that
  // comes later opens its journal only in a save, so after this.
  struct Unlock {
    File* f;
    bool held = false;
    ~Unlock() {
      if (held) f->unlock(kLockIndex);
    }
  } unlock{dbf_};
  if (!exclusive_) {
    if (!dbf_->tryLock(kLockIndex, true)) return;  // a save runs elsewhere
    unlock.held = true;
    if (dbf_->lockedByOther(kLockPresence, true)) return;
  }
  File j;
  int err = 0;
  if (!j.open(p, false, &err, false, true)) return;
  const uint8_t* h = j.view(0, kHeader);
  uint32_t state = 0, nonce = 0;
  if (h && readHeader(h, &state, &nonce) && state == kFull) return;
  removeFile(p);
}

void Journal::reset() {
  failed_ = false;
  before_.fill(-1);
  for (auto& k : kept_) k.clear();
  for (auto& w : written_) w.clear();
  entries_.clear();
}

void Journal::dropHeld() {
  for (File* f : files_)
    if (f) f->dropHeld();
}

void Journal::beginChange() {
  if (depth_++ > 0) return;
  reset();
  try {
    if (!exclusive_) {
      lockOrRaise(*dbf_, kLockIndex, true, 5000, "save");
      locked_ = true;
    }
    const QString jp = pathFor(dbf_->path());
    // Another copy may have set the journal this open used aside.
    if (file_.isOpen() && !file_.sameFileAs(jp)) file_.close();
    uint32_t state = 0, nonce = 0;
    const uint8_t* h = file_.isOpen() ? file_.view(0, kHeader) : nullptr;
    if (!file_.isOpen() || (h && readHeader(h, &state, &nonce) && state == kFull)) {
      recover(jp, [this](int slot) { return slotPath(slot); });
      if (file_.isOpen() && !file_.sameFileAs(jp)) file_.close();
    }
    openFile();
    h = file_.view(0, kHeader);
    nonce = 0;
    if (!h || !readHeader(h, &state, &nonce)) nonce = QRandomGenerator::global()->generate();
    nonce_ = nonce + 1;
    // The state the save begins in.
    for (int s = 0; s < kSlots; ++s)
      if (files_[size_t(s)] && files_[size_t(s)]->isOpen()) before_[size_t(s)] = files_[size_t(s)]->size();
    const uint8_t* d = dbf_->view(0, 12);
    layout_ = d ? layoutOf(d) : 0;
    File* cdx = files_[Cdx];
    const uint8_t* c = cdx && cdx->isOpen() ? cdx->view(kCounterAt, 4) : nullptr;
    counterBefore_ = c ? be32(c) : 0;
  } catch (...) {
    depth_ = 0;
    if (locked_) dbf_->unlock(kLockIndex);
    locked_ = false;
    throw;
  }
}

void Journal::endChange(bool completed) {
  if (depth_ <= 0) return;
  const bool lost = failed_ && completed;  // an inner level failed and its error went astray
  if (!completed) failed_ = true;
  if (--depth_ > 0) return;
  struct Unlock {
    Journal* j;
    ~Unlock() {
      j->dropHeld();
      j->reset();
      if (j->locked_) j->dbf_->unlock(kLockIndex);
      j->locked_ = false;
    }
  } unlock{this};
  if (failed_) {
    // Nothing reached the files: the held writes go, and that is the undo.
    if (lost) fail(EG_WRITE, SC_WRITE, "Izmena nije upisana", file_.path(), "save");
    return;
  }
  if (std::all_of(written_.begin(), written_.end(), [](const auto& w) { return w.empty(); })) return;
  release();
}

void Journal::release() {
  // The state, and the journal: header, state, entries, in one write.
  State s;
  for (int i = 0; i < kSlots; ++i) {
    File* f = files_[size_t(i)];
    if (before_[size_t(i)] < 0 || !f || !f->isOpen()) continue;
    s.present |= 1u << i;
    s.before[i] = before_[size_t(i)];
    s.after[i] = std::max(f->knownSize(), before_[size_t(i)]);
  }
  s.counterBefore = counterBefore_;
  s.counterAfter = counterBefore_;
  File* cdx = files_[Cdx];
  if (cdx && cdx->isOpen() && (s.present & (1u << Cdx)))
    if (const uint8_t* c = cdx->view(kCounterAt, 4)) s.counterAfter = be32(c);
  s.layout = layout_;
  for (int i = 0; i < kSlots; ++i) {
    const int64_t n = s.after[i] - s.before[i];
    if (n > 0) s.tail[i] = fnv(files_[size_t(i)]->view(s.before[i], n), size_t(n));
  }
  QByteArray journal(kHeader + kState, '\0');
  auto* hb = reinterpret_cast<uint8_t*>(journal.data());
  putHeader(hb, kFull, nonce_);
  putState(hb + kHeader, nonce_, s);
  const QByteArray fullHeader = journal.left(kHeader);
  for (const Kept& k : entries_) {
    const int64_t n = k.old.size();
    const qsizetype at = journal.size();
    journal.resize(at + kEntry + 2 * n);
    auto* e = reinterpret_cast<uint8_t*>(journal.data() + at);
    std::memset(e, 0, kEntry);
    put32(e, nonce_);
    e[4] = uint8_t(k.slot);
    put64(e + 8, k.off);
    put32(e + 16, uint32_t(n));
    std::memcpy(e + kEntry, k.old.constData(), size_t(n));
    files_[size_t(k.slot)]->readAt(e + kEntry + n, n, k.off);  // what the save leaves there
    put32(e + 20, fnv(e + kEntry, size_t(2 * n), fnv(e, 20)));
  }
  // What goes to the files: every changed byte once, with its final value.
  // The index's pages lie between an odd change counter and its final
  // value, so that no reader of another open takes them for whole before;
  // the memos come before the records that name them, and a file's header
  // (at its start) after the records it counts.
  struct Out {
    int slot;
    int64_t off;
    QByteArray bytes;
  };
  std::vector<Out> out;
  const auto take = [&](int slot, int64_t a, int64_t b) {
    if (a >= b) return;
    QByteArray bytes(qsizetype(b - a), '\0');
    files_[size_t(slot)]->readAt(bytes.data(), b - a, a);
    out.push_back({slot, a, bytes});
  };
  const bool counterMoved = s.counterAfter != s.counterBefore;
  if (!written_[Cdx].empty()) {
    if (counterMoved) {
      QByteArray odd(4, '\0');
      putBe32(reinterpret_cast<uint8_t*>(odd.data()), (s.counterAfter & 1) ? s.counterAfter : s.counterAfter - 1);
      out.push_back({Cdx, kCounterAt, odd});
    }
    for (const auto& [a, b] : written_[Cdx]) {
      take(Cdx, a, std::min(b, kCounterAt));
      take(Cdx, std::max(a, kCounterAt + 4), b);
    }
    if (counterMoved) take(Cdx, kCounterAt, kCounterAt + 4);
  }
  for (int slot : {int(Fpt), int(Dbf)})
    for (auto it = written_[size_t(slot)].rbegin(); it != written_[size_t(slot)].rend(); ++it)
      take(slot, it->first, it->second);
  try {
    file_.writeThrough(journal.constData(), journal.size(), 0);
    file_.sync();
    if (folderPending_) {
      int err = 0;
      if (!syncFolderOf(file_.path(), &err))
        fail(EG_WRITE, SC_WRITE, "Greška pri upisu", QFileInfo(file_.path()).absolutePath(), "journal",
             osCodeFromErrno(err));
      folderPending_ = false;
    }
  } catch (...) {
    dropHeld();
    // No byte of the files changed; a journal left full would only put
    // back what they hold.
    try {
      uint8_t empty[kHeader];
      putHeader(empty, 0, nonce_);
      file_.writeThrough(empty, kHeader, 0);
    } catch (...) {
    }
    throw;
  }
  dropHeld();
  try {
    std::array<bool, kSlots> touched{};
    for (const Out& o : out) {
      files_[size_t(o.slot)]->writeThrough(o.bytes.constData(), o.bytes.size(), o.off);
      touched[size_t(o.slot)] = true;
    }
    for (int i = 0; i < kSlots; ++i)
      if (touched[size_t(i)]) files_[size_t(i)]->sync();
  } catch (...) {
    undo(fullHeader);
    throw;
  }
  // The save is on the disk. The journal is marked empty, not forced: a
  // full journal whose save the files hold whole is taken for marked.
  try {
    uint8_t empty[kHeader];
    putHeader(empty, 0, nonce_);
    file_.writeThrough(empty, kHeader, 0);
  } catch (...) {
    undo(fullHeader);  // the save stays whole only undone
    throw;
  }
}

void Journal::undo(const QByteArray& fullHeader) {
  try {
    // A mark that was written but not synced is taken back first.
    const uint8_t* h = file_.view(0, kHeader);
    uint32_t state = 0, nonce = 0;
    if (!h || !readHeader(h, &state, &nonce) || state != kFull)
      file_.writeThrough(fullHeader.constData(), kHeader, 0);
    recover(file_.path(), [this](int slot) { return slotPath(slot); }, true);
  } catch (...) {
    // Left full: the next save or open writes it back.
  }
}

void Journal::hold(File& f, const void* buf, int64_t len, int64_t off) {
  const int s = f.journalSlot();
  if (len <= 0) return;
  if (s < 0 || s >= kSlots) {
    f.writeThrough(buf, len, off);  // no table file of this journal
    return;
  }
  stage(f, off, len);
  f.hold(buf, len, off);
  // The ranges written, kept merged (adjacent ones too).
  std::vector<Interval>& w = written_[size_t(s)];
  const Interval add{off, off + len};
  auto it = std::partition_point(w.begin(), w.end(), [&](const Interval& i) { return i.second < add.first; });
  Interval merged = add;
  auto last = it;
  for (; last != w.end() && last->first <= add.second; ++last) {
    merged.first = std::min(merged.first, last->first);
    merged.second = std::max(merged.second, last->second);
  }
  it = w.erase(it, last);
  w.insert(it, merged);
}

void Journal::stage(File& f, int64_t off, int64_t len) {
  const int s = f.journalSlot();
  if (s < 0 || s >= kSlots || len <= 0) return;
  // What this open has seen of the file is enough: every byte a save
  // overwrites was read first, and bytes past the committed end are no one's.
  int64_t& size = before_[size_t(s)];
  if (size < 0) size = f.knownSize();
  const int64_t a = std::max<int64_t>(off, 0), b = std::min(off + len, size);
  if (a >= b) return;
  std::vector<Interval>& kept = kept_[size_t(s)];
  // The parts of [a, b) not kept yet, cut at the file's pages.
  std::vector<Interval>& gaps = gaps_;
  gaps.clear();
  const int64_t page = kPage[s];
  const auto addGap = [&](int64_t from, int64_t to) {
    while (from < to) {
      const int64_t stop = std::min(to, (from / page + 1) * page);
      gaps.push_back({from, stop});
      from = stop;
    }
  };
  int64_t at = a;
  auto it = std::partition_point(kept.begin(), kept.end(), [a](const Interval& k) { return k.second <= a; });
  for (; it != kept.end() && it->first < b; ++it) {
    if (it->first > at) addGap(at, it->first);
    at = std::max(at, it->second);
  }
  if (at < b) addGap(at, b);
  for (const auto& [ga, gb] : gaps) {
    const int64_t n = gb - ga;
    QByteArray old(qsizetype(n), '\0');
    if (const uint8_t* b = f.view(ga, n)) std::memcpy(old.data(), b, size_t(n));
    else f.readAt(old.data(), n, ga);
    entries_.push_back({s, ga, old});
  }
  if (gaps.empty()) return;
  // [a, b) is kept now: one interval in place of those it touches.
  auto from = std::partition_point(kept.begin(), kept.end(), [a](const Interval& k) { return k.second < a; });
  auto to = from;
  Interval merged{a, b};
  for (; to != kept.end() && to->first <= b; ++to) {
    merged.first = std::min(merged.first, to->first);
    merged.second = std::max(merged.second, to->second);
  }
  kept.insert(kept.erase(from, to), merged);
}

}  // namespace korvan::dbf
