#include "common/dbf/journalrecover.h"

#include "common/dbf/dbferror.h"
#include "common/dbf/fileio.h"
#include "common/dbf/journalformat.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace korvan::dbf::journalfile {

bool noJournal(int err) { return err == ENOENT || err == ENOTDIR || err == ELOOP || err == EINVAL || err == EISDIR; }

namespace {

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
// Calls each(e, now, old, written) for every kept entry (the index's left
// out when dropIndex): the bytes its range holds now, and the old and the
// written bytes the journal keeps for it. False as soon as one call is, or
// a range lies outside its file.
template <typename F>
bool everyEntry(const Parsed& p, File& j, const Current& c, bool dropIndex, F&& each) {
  QByteArray both;
  for (const Entry& e : p.entries) {
    if (e.slot == Journal::Cdx && dropIndex) continue;
    const uint8_t* now = c.files[e.slot]->view(e.off, e.len);
    if (!now) return false;
    both.resize(qsizetype(2 * e.len));
    j.readAt(both.data(), 2 * e.len, e.pos);
    const auto* old = reinterpret_cast<const uint8_t*>(both.constData());
    if (!each(e, now, old, old + e.len)) return false;
  }
  return true;
}

bool bytesMatch(const Parsed& p, File& j, const Current& c, bool dropIndex) {
  return everyEntry(p, j, c, dropIndex,
                    [](const Entry& e, const uint8_t* now, const uint8_t* old, const uint8_t* written) {
                      for (int64_t i = 0; i < e.len; ++i) {
                        const int64_t at = e.off + i;
                        if (e.slot == Journal::Cdx && at >= kCounterAt && at < kCounterAt + 4) continue;
                        if (now[i] != old[i] && now[i] != written[i]) return false;
                      }
                      return true;
                    });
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
// empty (the mark is not forced to the disk: this stands for it). With the
// index gone (dropIndex), the records and memos tell it alone.
bool complete(const Parsed& p, File& j, const Current& c, bool dropIndex) {
  if (p.version != 2 || !p.stateRead) return false;
  const State& s = p.state;
  for (int i = 0; i < Journal::kSlots; ++i) {
    if (!(s.present & (1u << i)) || (i == Journal::Cdx && dropIndex)) continue;
    if (!c.exists(i) || c.size[i] != s.after[i]) return false;
    const int64_t n = s.after[i] - s.before[i];
    const uint8_t* added = n > 0 ? c.files[i]->view(s.before[i], n) : nullptr;
    if (n > 0 && (!added || checksum(added, size_t(n)) != s.tail[i])) return false;
  }
  if ((s.present & (1u << Journal::Cdx)) && !dropIndex && (!c.counterRead || c.counter != s.counterAfter))
    return false;
  return everyEntry(p, j, c, dropIndex, [](const Entry& e, const uint8_t* now, const uint8_t*, const uint8_t* written) {
    return std::memcmp(now, written, size_t(e.len)) == 0;
  });
}

// Marks the journal j empty and syncs it: its save is whole on the disk.
// Only j is marked, and only while it has no other name: a name that leads
// to another file by now (planted after j was read), or a journal that is
// also another file's name, is moved aside instead and told, so that nothing
// is written into a file that is not this table's journal.
void markEmpty(const QString& journalPath, const File& j, uint32_t nonce) {
  File w;
  int err = 0;
  const bool opened = w.open(journalPath, true, &err, false, true);
  if (opened && w.sameFileAs(j) && w.linkCount() == 1) {
    uint8_t empty[kHeader];
    putHeader(empty, 0, nonce);
    w.writeThrough(empty, kHeader, 0);
    w.sync();
    return;
  }
  if (!opened && err == ENOENT) return;  // no name left that could put the save back again
  if (!opened && !noJournal(err))
    fail(EG_OPEN, SC_OPEN, "Dnevnik izmena se ne može upisati", journalPath, "journal", osCodeFromErrno(err));
  const bool second = opened && w.sameFileAs(j);
  w.close();
  const QString aside = setAside(journalPath);
  if (aside.isEmpty())
    fail(EG_OPEN, SC_OPEN, "Dnevnik izmena se ne može upisati", journalPath, "journal", osCodeFromErrno(errno));
  const char* told = second ? "Na mestu dnevnika izmena %1 bio je fajl sa još jednim imenom; sklonjen je kao %2."
                            : "Na mestu dnevnika izmena %1 našao se drugi fajl; sklonjen je kao %2.";
  notice(QString::fromUtf8(told).arg(journalPath, aside));
}

}  // namespace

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

Outcome recover(const QString& journalPath, const std::function<QString(int)>& slotPath, bool undo) {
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
  const bool whole = !undo && complete(p, j, now, dropIndex);
  for (auto& f : now.files) f.reset();
  if (whole) {
    // The save is on the disk: only its journal's mark was missing.
    markEmpty(journalPath, j, nonce);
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
  markEmpty(journalPath, j, nonce);
  return Outcome::Replayed;
}

}  // namespace korvan::dbf::journalfile
