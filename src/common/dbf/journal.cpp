#include "common/dbf/journal.h"

#include "common/dbf/dbferror.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <unistd.h>

namespace korvan::dbf {
namespace {

// Header (64 bytes): magic, state (1 = full), the save's number, a checksum
// of the first 16 bytes. Entry: the save's number, the slot, the offset, the
// length, a checksum of those and the old bytes; then the old bytes.
constexpr char kMagic[8] = {'K', 'R', 'V', 'J', 'R', 'N', 'L', '1'};
constexpr int kHeader = 64;
constexpr int kEntry = 24;
constexpr uint32_t kFull = 1;
constexpr int64_t kMaxEntry = int64_t(1) << 30;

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

// The state and number of a header; false when the bytes are no header.
bool readHeader(const uint8_t* b, uint32_t* state, uint32_t* nonce) {
  if (std::memcmp(b, kMagic, 8) != 0 || get32(b + 16) != fnv(b, 16)) return false;
  *state = get32(b + 8);
  *nonce = get32(b + 12);
  return true;
}

}  // namespace

QString Journal::pathFor(const QString& dbfPath) {
  const QString stem = dbfPath.left(dbfPath.size() - 4);
  return stem + (dbfPath.endsWith(".DBF") ? ".JRN" : ".jrn");
}

bool Journal::replay(const QString& journalPath, const std::function<QString(int)>& slotPath) {
  File j;
  int err = 0;
  if (!j.open(journalPath, true, &err)) return false;
  const int64_t size = j.size();
  if (size < kHeader) return false;
  uint8_t h[kHeader];
  j.readAt(h, kHeader, 0);
  uint32_t state = 0, nonce = 0;
  if (!readHeader(h, &state, &nonce) || state != kFull) return false;
  std::map<int, std::unique_ptr<File>> files;
  uint8_t counter[4] = {0, 0, 0, 0};  // the index's change counter before the replay
  QByteArray old;
  for (int64_t pos = kHeader; pos + kEntry <= size;) {
    uint8_t e[kEntry];
    j.readAt(e, kEntry, pos);
    const int slot = e[4];
    const int64_t off = get64(e + 8);
    const int64_t len = get32(e + 16);
    if (get32(e) != nonce || slot >= kSlots || off < 0 || len > kMaxEntry || pos + kEntry + len > size) break;
    old.resize(qsizetype(len));
    j.readAt(old.data(), len, pos + kEntry);
    uint32_t sum = fnv(e, 20);
    sum = fnv(reinterpret_cast<const uint8_t*>(old.constData()), size_t(len), sum);
    if (sum != get32(e + 20)) break;  // an entry cut short: nothing after it was written either
    std::unique_ptr<File>& f = files[slot];
    if (!f) {
      f = std::make_unique<File>();
      const QString path = slotPath(slot);
      if (!f->open(path, true, &err))
        fail(EG_OPEN, SC_OPEN, "Ne može se otvoriti fajl za vraćanje dnevnika", path, "journal", osCodeFromErrno(err));
      if (slot == Cdx && f->size() >= 12) f->readAt(counter, 4, 8);
    }
    f->writeAt(old.constData(), len, off);
    pos += kEntry + len;
  }
  if (files.count(Cdx) && files[Cdx]->size() >= 12) {
    // The index's change counter goes past every value it held: an open that
    // saw the undone pages under some value must not take them for current
    // when a later save brings the counter back to it.
    uint8_t now[4];
    files[Cdx]->readAt(now, 4, 8);
    const uint32_t was = std::max(be32(counter), be32(now));
    uint8_t next[4];
    putBe32(next, (was | 1) + 1);
    files[Cdx]->writeAt(next, 4, 8);
  }
  for (auto& [slot, f] : files) f->sync();
  uint8_t empty[kHeader];
  putHeader(empty, 0, nonce);
  j.writeAt(empty, kHeader, 0);
  j.sync();
  return true;
}

bool Journal::replayLocked(const QString& dbfPath, const QString& base, bool wait) {
  const QString jp = pathFor(dbfPath);
  {
    // Most opens find no journal, or an empty one: no lock for those.
    File j;
    int err = 0;
    if (!j.open(jp, false, &err)) return false;
    const uint8_t* h = j.view(0, kHeader);
    uint32_t state = 0, nonce = 0;
    if (!h || !readHeader(h, &state, &nonce) || state != kFull) return false;
  }
  File lock;
  int err = 0;
  if (!lock.open(dbfPath, true, &err)) return false;  // nobody could write these files then
  if (wait) {
    lockOrRaise(lock, kLockIndex, true, 5000, "journal");
  } else if (!lock.tryLock(kLockIndex, true)) {
    return false;
  }
  const auto slotPath = [&](int slot) {
    if (slot == Dbf) return dbfPath;
    return findIgnoringCase(base + (slot == Fpt ? ".fpt" : ".cdx"));
  };
  return replay(jp, slotPath);  // closing `lock` releases the lock
}

void Journal::recoverAtOpen(const QString& dbfPath, const QString& base) { replayLocked(dbfPath, base, true); }

bool Journal::recoverAbandoned() {
  if (!dbf_ || active()) return false;
  return replayLocked(dbf_->path(), base_, false);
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
}

void Journal::close() {
  reset();
  depth_ = 0;
  if (locked_) {
    dbf_->unlock(kLockIndex);
    locked_ = false;
  }
  file_.close();
  if (!dbf_ || !dbf_->isOpen() || !dbf_->writable()) return;
  const QString p = pathFor(dbf_->path());
  if (!QFileInfo::exists(p)) return;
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
  if (!j.open(p, false, &err)) return;
  const uint8_t* h = j.view(0, kHeader);
  uint32_t state = 0, nonce = 0;
  if (h && readHeader(h, &state, &nonce) && state == kFull) return;
  ::unlink(QFile::encodeName(p).constData());
}

void Journal::reset() {
  failed_ = false;
  written_ = false;
  end_ = kHeader;
  size_.fill(-1);
  for (auto& k : kept_) k.clear();
  staged_.resize(0);
}

void Journal::beginChange() {
  if (depth_++ > 0) return;
  reset();
  try {
    if (!exclusive_) {
      lockOrRaise(*dbf_, kLockIndex, true, 5000, "save");
      locked_ = true;
    }
    openFile();
    const uint8_t* h = file_.view(0, kHeader);
    uint32_t state = 0, nonce = 0;
    if (h && readHeader(h, &state, &nonce) && state == kFull) {
      replay(file_.path(), [this](int slot) { return slotPath(slot); });
      h = file_.view(0, kHeader);
      if (!h || !readHeader(h, &state, &nonce)) nonce = 0;
    }
    nonce_ = nonce + 1;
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
      j->reset();
      if (j->locked_) j->dbf_->unlock(kLockIndex);
      j->locked_ = false;
    }
  } unlock{this};
  const auto undo = [this] {
    try {
      if (written_) replay(file_.path(), [this](int slot) { return slotPath(slot); });
    } catch (...) {
      // Left full: the next save or open writes it back.
    }
  };
  if (failed_) {
    undo();
    if (lost) fail(EG_WRITE, SC_WRITE, "Izmena nije upisana", file_.path(), "save");
    return;
  }
  if (!written_) return;
  try {
    uint8_t empty[kHeader];
    putHeader(empty, 0, nonce_);
    file_.writeAt(empty, kHeader, 0);
  } catch (...) {
    undo();  // the save stays whole only undone
    throw;
  }
}

void Journal::stage(File& f, int64_t off, int64_t len) {
  const int s = f.journalSlot();
  if (s < 0 || s >= kSlots || len <= 0) return;
  // What this open has seen of the file is enough: every byte a save
  // overwrites was read first, and bytes past the committed end are no one's.
  int64_t& size = size_[size_t(s)];
  if (size < 0) size = f.knownSize();
  const int64_t a = std::max<int64_t>(off, 0), b = std::min(off + len, size);
  if (a >= b) return;
  std::vector<Interval>& kept = kept_[size_t(s)];
  // The parts of [a, b) not kept yet.
  std::vector<Interval>& gaps = gaps_;
  gaps.clear();
  int64_t at = a;
  auto it = std::partition_point(kept.begin(), kept.end(), [a](const Interval& k) { return k.second <= a; });
  for (; it != kept.end() && it->first < b; ++it) {
    if (it->first > at) gaps.push_back({at, it->first});
    at = std::max(at, it->second);
  }
  if (at < b) gaps.push_back({at, b});
  // Staged entries follow room for the header, filled in when they are written.
  if (staged_.isEmpty() && !written_) staged_.resize(kHeader);
  for (const auto& [ga, gb] : gaps) {
    const int64_t n = gb - ga;
    const qsizetype start = staged_.size();
    staged_.resize(start + kEntry + qsizetype(n));
    auto* e = reinterpret_cast<uint8_t*>(staged_.data() + start);
    std::memset(e, 0, kEntry);
    put32(e, nonce_);
    e[4] = uint8_t(s);
    put64(e + 8, ga);
    put32(e + 16, uint32_t(n));
    if (const uint8_t* old = f.view(ga, n)) std::memcpy(e + kEntry, old, size_t(n));
    else f.readAt(e + kEntry, n, ga);
    put32(e + 20, fnv(e + kEntry, size_t(n), fnv(e, 20)));
    kept.push_back({ga, gb});
  }
  if (gaps.empty()) return;
  std::sort(kept.begin(), kept.end());
  size_t n = 0;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (n > 0 && kept[i].first <= kept[n - 1].second) kept[n - 1].second = std::max(kept[n - 1].second, kept[i].second);
    else kept[n++] = kept[i];
  }
  kept.resize(n);
}

void Journal::writeStaged() {
  if (staged_.size() <= (written_ ? 0 : kHeader)) return;
  if (!written_) {
    // The header and the first entries in one write: a journal never says
    // full without the entries that were meant to follow it.
    putHeader(reinterpret_cast<uint8_t*>(staged_.data()), kFull, nonce_);
    file_.writeAt(staged_.constData(), staged_.size(), 0);
    end_ = staged_.size();
    written_ = true;
  } else {
    file_.writeAt(staged_.constData(), staged_.size(), end_);
    end_ += staged_.size();
  }
  staged_.resize(0);
}

}  // namespace korvan::dbf
