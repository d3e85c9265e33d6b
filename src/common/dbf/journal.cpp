#include "common/dbf/journal.h"

#include "common/dbf/dbferror.h"
#include "common/dbf/journalformat.h"
#include "common/dbf/journalrecover.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cstring>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace korvan::dbf {

using namespace journalfile;

namespace {

// True when the open of the journal at path failed because something that is
// no regular file stands under its name.
bool standsInTheWay(const QString& path, int err) {
  if (err != ELOOP && err != EINVAL && err != EISDIR && err != ENXIO) return false;
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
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
  if (!file_.open(p, true, &err, true) && standsInTheWay(p, err)) {
    // A link, a FIFO or a folder under the journal's name is no journal: it
    // is moved aside (never followed), told, and the save goes on.
    const QString aside = setAside(p);
    if (!aside.isEmpty()) {
      notice(QString::fromUtf8("Na mestu dnevnika izmena %1 nije bio običan fajl; sklonjen je kao %2.").arg(p, aside));
      file_.open(p, true, &err, true);
    }
  }
  if (file_.isOpen() && file_.linkCount() > 1) {
    // A second name of some other file: a save would write its journal into
    // that file. The name is moved aside (the file keeps its bytes), told,
    // and a journal of its own is made.
    file_.close();
    const QString aside = setAside(p);
    if (!aside.isEmpty()) {
      notice(QString::fromUtf8("Na mestu dnevnika izmena %1 bio je fajl sa još jednim imenom; sklonjen je kao %2.")
                 .arg(p, aside));
      file_.open(p, true, &err, true);
    }
    if (file_.isOpen() && file_.linkCount() > 1) file_.close();
    if (!file_.isOpen() && !err) err = EMLINK;
  }
  if (!file_.isOpen())
    fail(EG_CREATE, SC_CREATE, "Ne može se napraviti dnevnik izmena", p, "journal", osCodeFromErrno(err));
  // The journal holds the records' bytes: it is shared as the table is (by
  // the folder's group, or by no one), whatever the umask of the copy that
  // made it.
  struct stat table {};
  if (file_.made() && ::fstat(dbf_->fd(), &table) == 0) ::fchmod(file_.fd(), table.st_mode & 0666);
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
    // Another copy may have set the journal this open used aside; one given
    // a second name since is no longer written (openFile moves it aside).
    if (file_.isOpen() && (!file_.sameFileAs(jp) || file_.linkCount() > 1)) file_.close();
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
    if (n > 0) s.tail[i] = checksum(files_[size_t(i)]->view(s.before[i], n), size_t(n));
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
    put32(e + 20, checksum(e + kEntry, size_t(2 * n), checksum(e, 20)));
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
