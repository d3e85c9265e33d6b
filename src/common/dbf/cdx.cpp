/*
 * Reads and changes a compound index file: a header at offset 0 for the tag directory, a 1024-byte
 * header for each tag, and for each tag a B-tree of fixed-size pages whose leaves are chained left
 * and right and whose interior entries hold their child's last key. The directory is itself such a
 * tree, reached as tag 0, whose entries map tag names to tag header offsets. Every read goes
 * through read(), which checks a change counter at byte 8: optimistic reads, retried up to three
 * times, then a read under the shared index lock. Decoded pages are kept in cache_ by offset
 * within a memory budget, and checked_ remembers pages already verified in their raw bytes. A
 * change runs beginChange, then insert, remove or buildTag, which change decoded pages in the
 * cache and mark them dirty, then endChange, which encodes and writes them while the counter is
 * odd.
 */
#include "common/dbf/cdx.h"

#include "common/dbf/dbferror.h"

#include <set>

#include <QMap>
#include <array>
#include <map>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

namespace korvan::dbf {
namespace {

// Width of a tag name in the directory: buildTag rejects longer names and pads shorter ones with
// blanks.
constexpr int kDirKeyLen = 10;
// Bounds every descent from a root, so a tree whose children loop ends in a corruption error
// instead of running on.
constexpr int kMaxDepth = 40;
// entries() stops after this many entries (4,194,304).
constexpr int kMaxWalk = 1 << 22;
// More directory entries than this is taken as damage by tags().
constexpr size_t kMaxTags = 4096;
// Memory for decoded pages kept between operations, as footprint() counts it:
// enough for every page of the index of 1,000,000 invoices (17,600 pages,
// 28 MB); a trim frees a quarter.
constexpr size_t kCacheBytes = size_t(32) << 20;
// Option bits of a tag header's byte 14; newFile adds 0x80 for the directory, and tags built here
// get both bits.
constexpr uint8_t kOptCompact = 0x20, kOptCompound = 0x40;

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Little-endian fields are read and written byte by byte, so the host's byte order and alignment
// don't matter.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void putLe16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void putLe32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i)); }

// Layout: root offset at byte 0, key length at 12, options at 14, the expression lengths (each
// counting its zero) at 504, 506 and 510, and from 512 the expression, a zero byte, then the
// for-expression; every other byte stays zero.
QByteArray headerBytes(int64_t root, int keyLen, uint8_t options, const QByteArray& expr, const QByteArray& forExpr) {
  QByteArray h(1024, '\0');
  auto* b = reinterpret_cast<uint8_t*>(h.data());
  putLe32(b, uint32_t(root));
  putLe16(b + 12, uint16_t(keyLen));
  b[14] = options;
  b[15] = 1;
  putLe16(b + 504, uint16_t(expr.size() + 1));
  putLe16(b + 506, uint16_t(forExpr.size() + 1));
  putLe16(b + 510, uint16_t(expr.size() + 1));
  std::memcpy(b + 512, expr.constData(), size_t(std::min<qsizetype>(expr.size(), 250)));
  std::memcpy(b + 512 + expr.size() + 1, forExpr.constData(), size_t(std::min<qsizetype>(forExpr.size(), 250)));
  return h;
}

// fit("AB", 4, ' ') gives "AB  ", and fit("ABCDE", 4, ' ') gives "ABCD".
QByteArray fit(const QByteArray& k, int len, char pad) {
  QByteArray r = k.left(len);
  if (r.size() < len) r.append(QByteArray(len - r.size(), pad));
  return r;
}

// What a decoded page takes: its vectors, the map node and the allocator's share.
size_t footprint(const Page& p) {
  // Capacities, not sizes, are counted, since that is the memory a vector holds.
  return sizeof(Page) + 64 + p.keys.capacity() + sizeof(uint32_t) * (p.recs.capacity() + p.childs.capacity());
}

}  // namespace

// The directory's header with its root at 1024, then that root as an empty page: a file with no
// tags.
QByteArray CdxFile::newFile() {
  QByteArray f = headerBytes(1024, kDirKeyLen, 0x80 | kOptCompound | kOptCompact, {}, {});
  Page root;
  root.keyLen = kDirKeyLen;
  QByteArray page(kPageSize, '\0');
  encodePage(root, reinterpret_cast<uint8_t*>(page.data()));
  return f + page;
}

// invalidate drops anything kept from a file opened before. The view checks that the file holds
// the directory header and its first page; a shorter file is closed before the error.
void CdxFile::open(const QString& path, bool writable, File* locks, bool exclusive, Journal* journal) {
  int err = 0;
  if (!file_.open(path, writable, &err))
    fail(EG_OPEN, SC_OPEN, "Ne može se otvoriti indeks", path, "open", osCodeFromErrno(err));
  locks_ = locks;
  exclusive_ = exclusive;
  journal_ = journal;
  if (journal_) journal_->add(Journal::Cdx, &file_);
  invalidate();
  if (!file_.view(0, 1024 + kPageSize)) {
    file_.close();
    fail(EG_CORRUPTION, SC_CORRUPT, "Oštećen indeks (kratak fajl)", path, "open");
  }
}

void CdxFile::close() {
  file_.close();
  invalidate();
}

// A non-strict read runs without the lock while a writer may be halfway through, so what looks
// like damage makes read() retry instead of failing; under strict reading it is reported.
void CdxFile::corrupt(const QString& what) {
  if (!strict_) throw TornRead{};
  fail(EG_CORRUPTION, SC_CORRUPT, "Oštećen indeks (" + what + ")", file_.path(), "index");
}

// cacheVersion_ becomes odd, which beginChange never takes as current, and the new gen_ makes
// every KeyPos handed out before stale, so next and prev find their place again by key.
void CdxFile::invalidate() {
  cache_.clear();
  checked_.clear();
  cacheBytes_ = 0;
  headers_.clear();
  tagListValid_ = false;
  cacheVersion_ = 1;
  ++gen_;
}

// The counter is kept with its byte order reversed; the acquire load orders it before the page
// reads that follow.
uint32_t CdxFile::version() {
  const uint8_t* p = file_.view(8, 4);
  if (!p) corrupt("zaglavlje");
  const uint32_t raw = __atomic_load_n(reinterpret_cast<const uint32_t*>(p), __ATOMIC_ACQUIRE);
  return __builtin_bswap32(raw);
}

void CdxFile::putVersion(uint32_t v) {
  const uint32_t be = __builtin_bswap32(v);
  file_.writeAt(&be, 4, 8);
}

// Nested calls run f directly under the outer call's rules. With the file to itself or inside a
// change, no other writer moves the counter, so f runs once in strict mode; inside a change the
// cache is not trimmed, since the changed pages that writeDirty encodes live only there.
template <class F>
auto CdxFile::read(F&& f) -> decltype(f()) {
  if (inRead_) return f();
  struct InRead {
    bool& r;
    ~InRead() { r = false; }
  } inRead{inRead_};
  inRead_ = true;
  if (exclusive_ || writing_) {
    if (!writing_) trimCache();
    const bool was = strict_;
    strict_ = true;
    struct Reset {
      bool& s;
      bool v;
      ~Reset() { s = v; }
    } reset{strict_, was};
    return f();
  }
  // An odd counter means a writer is mid-change, so the read waits 50, 100, then 200 microseconds;
  // a counter that moved since the cache was built empties it. A result counts only when the
  // counter is the same after f as before it; a torn read or a moved counter empties the cache and
  // tries again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const uint32_t v1 = version();
    if ((v1 & 1) && !restingOdd(v1)) {
      std::this_thread::sleep_for(std::chrono::microseconds(50 << attempt));
      continue;
    }
    if (v1 != cacheVersion_) {
      invalidate();
      cacheVersion_ = v1;
    } else {
      trimCache();
    }
    try {
      auto r = f();
      // The fence keeps f's page reads before the second counter read.
      std::atomic_thread_fence(std::memory_order_acquire);
      if (version() == v1) return r;
    } catch (const TornRead&) {
    }
    invalidate();
  }
  // A writer is busy: read under the shared index lock.
  lockOrRaise(*locks_, kLockIndex, false, 5000, "index read");
  // The guard resets strict_ and releases the lock also when f throws.
  struct Unlock {
    File* f;
    bool& s;
    ~Unlock() {
      s = false;
      f->unlock(kLockIndex);
    }
  } unlock{locks_, strict_};
  // Under the lock no writer is mid-change, so the cache is rebuilt for the counter as it now
  // stands.
  invalidate();
  cacheVersion_ = version();
  strict_ = true;
  return f();
}

bool CdxFile::restingOdd(uint32_t v) {
  // Our writers keep the counter odd only while they hold the index lock; an
  // odd counter that nobody holds was left so by another program.
  if (v == restingOdd_) return true;
  // An accepted odd value is remembered in restingOdd_, so later reads at that value skip the lock
  // probe; a recovered journal gives false, so read() waits and reads the counter again.
  if (!locks_ || locks_->lockedByOther(kLockIndex, false)) return false;
  // A save that died mid-change left it: its journal puts the index back.
  if (journal_ && journal_->recoverAbandoned()) return false;
  restingOdd_ = v;
  return true;
}

// A cached page counts only when decoded with the same key length, since the same bytes decode
// differently for another. Offset 0 is the directory header, so a page must lie at a positive
// multiple of the page size. The returned reference points into the cache, and its contents change
// when put replaces that offset.
const Page& CdxFile::page(int64_t off, int keyLen) {
  auto it = cache_.find(off);
  if (it != cache_.end() && it->second.page.keyLen == keyLen) {
    it->second.used = true;
    return it->second.page;
  }
  const uint8_t* b = (off > 0 && off % kPageSize == 0) ? file_.view(off, kPageSize) : nullptr;
  Page p;
  if (!b || !decodePage(b, keyLen, p)) corrupt("strana " + QString::number(off));
  p.offset = off;
  return put(Cached{std::move(p), false}).page;
}

void CdxFile::keep(const Page& p) { put(Cached{p, true}); }

// The new entry's bytes are added and those of any entry it replaces taken off, so cacheBytes_
// stays the sum over the cache.
CdxFile::Cached& CdxFile::put(Cached c) {
  c.bytes = footprint(c.page);
  cacheBytes_ += c.bytes;
  auto [it, added] = cache_.try_emplace(c.page.offset);
  if (!added) cacheBytes_ -= it->second.bytes;
  it->second = std::move(c);
  return it->second;
}

// With the 32 MB budget, a trim starts above 32 MB and stops at 24 MB. Pass 0 also clears the used
// flag of each page it keeps, so a page not touched before the next trim is spare then; passes 1
// and 2 stop as soon as the target is met.
void CdxFile::trimCache() {
  if (cacheBytes_ <= kCacheBytes) return;
  const size_t target = kCacheBytes - kCacheBytes / 4;
  // First the leaves not used since the last trim (a scan's pages go before
  // a seek's), then any leaf, and interior pages, which every seek passes
  // through, only when they alone fill the cache.
  for (int pass = 0; pass < 3; ++pass) {
    for (auto it = cache_.begin(); it != cache_.end();) {
      Cached& c = it->second;
      const bool spare = pass == 2 || (c.page.leaf() && (pass == 1 || !c.used));
      if (spare && cacheBytes_ > target) {
        cacheBytes_ -= c.bytes;
        it = cache_.erase(it);
        continue;
      }
      if (pass == 0) c.used = false;
      else if (cacheBytes_ <= target) break;
      ++it;
    }
    if (cacheBytes_ <= target) return;
  }
}

// Returns false, not an error, when the entries no longer fit, so splitUpward can split instead.
// When p is a copy rather than the cached page itself, keep puts the copy in its place.
bool CdxFile::tryWritePage(Page& p) {
  // Encoded when the change ends (a page changed many times is encoded and
  // written once); kept decoded until then.
  if (p.leaf() ? !leafFits(p) : p.count() > interiorCapacity(p.keyLen)) return false;
  const auto it = cache_.find(p.offset);
  if (it == cache_.end() || &it->second.page != &p) keep(p);
  dirty_.insert(p.offset);
  return true;
}

void CdxFile::writePage(Page& p) {
  if (!tryWritePage(p)) corrupt("strana ne staje");
}

// Swapping first leaves dirty_ empty even if this throws. Every page is encoded before anything is
// written, so a page that doesn't fit stops the write with nothing on disk changed. bump makes the
// counter odd before the first page byte, and unmark makes raw searches check the rewritten pages
// again.
void CdxFile::writeDirty() {
  std::set<int64_t> offsets;
  offsets.swap(dirty_);
  if (offsets.empty()) return;
  std::vector<std::array<uint8_t, kPageSize>> pages(offsets.size());
  size_t n = 0;
  for (int64_t off : offsets) {
    const auto it = cache_.find(off);
    if (it == cache_.end() || !encodePage(it->second.page, pages[n++].data())) corrupt("strana ne staje");
  }
  if (journal_ && journal_->active()) {  // one journal write for the counter and all the pages
    if (!exclusive_) journal_->stage(file_, 8, 4);
    for (int64_t off : offsets) journal_->stage(file_, off, kPageSize);
    journal_->writeStaged();
  }
  bump();
  n = 0;
  for (int64_t off : offsets) {
    unmark(off, kPageSize);
    file_.writeAt(pages[n++].data(), kPageSize, off);
  }
}

// writeVersion_ is odd: beginChange takes 7 from an even 6 and 9 from an odd 7, and endChange
// writes the even number after it, 8 or 10. With the file open exclusively no reader watches, so
// the counter is left alone.
void CdxFile::bump() {
  // Readers learn of the change before the first byte of it is written.
  if (exclusive_ || bumped_) return;
  putVersion(writeVersion_);
  bumped_ = true;
}

// Only moves the next free offset; the pages exist in the file once they are written.
int64_t CdxFile::allocPage(int n) {
  const int64_t off = nextAlloc_;
  nextAlloc_ += int64_t(n) * kPageSize;
  return off;
}

// Headers are cached by offset. A header is accepted with a key length of 1..240 and a root at a
// positive multiple of the page size. The expression is read up to its zero within 511 bytes from
// byte 512, and the for-expression right after that zero.
TagInfo CdxFile::readHeader(int64_t off) {
  auto it = headers_.find(off);
  if (it != headers_.end()) return it->second;
  const uint8_t* b = (off >= 0 && off % kPageSize == 0) ? file_.view(off, 1024) : nullptr;
  TagInfo t;
  bool ok = b != nullptr;
  if (ok) {
    t.header = off;
    t.root = le32(b);
    t.keyLen = le16(b + 12);
    t.options = b[14];
    t.descending = le16(b + 502) != 0;
    ok = t.keyLen >= 1 && t.keyLen <= 240 && t.root > 0 && t.root % kPageSize == 0;
    const char* pool = reinterpret_cast<const char*>(b + 512);
    const int el = int(strnlen(pool, 511));
    t.expr = QString::fromLatin1(pool, el);
    if (el + 1 < 512) t.forExpr = QString::fromLatin1(pool + el + 1, int(strnlen(pool + el + 1, size_t(511 - el))));
  }
  if (!ok) corrupt("zaglavlje oznake " + QString::number(off));
  headers_[off] = t;
  return t;
}

void CdxFile::writeHeader(const TagInfo& t) {
  // The whole header is rewritten and its cached copy refreshed.
  writeDirty();  // the pages a header points to are on disk first
  bump();
  const QByteArray h = headerBytes(t.root, t.keyLen, t.options, t.expr.toLatin1(), t.forExpr.toLatin1());
  unmark(t.header, h.size());
  file_.writeAt(h.constData(), h.size(), t.header);
  headers_[t.header] = t;
}

// Fills headers_ on a miss; readHeader raises on a bad header, so the lookup after it finds an
// entry.
int64_t CdxFile::rootOf(int64_t tagHeader, int* keyLen) {
  auto it = headers_.find(tagHeader);
  if (it == headers_.end()) {
    readHeader(tagHeader);
    it = headers_.find(tagHeader);
  }
  *keyLen = it->second.keyLen;
  return it->second.root;
}

// Only the 4-byte root field is rewritten, after writeDirty, so the root never points at pages not
// yet on disk.
void CdxFile::setRoot(int64_t tagHeader, int64_t root) {
  writeDirty();
  bump();
  TagInfo t = readHeader(tagHeader);
  t.root = root;
  uint8_t b[4];
  putLe32(b, uint32_t(root));
  unmark(tagHeader, 4);
  file_.writeAt(b, 4, tagHeader);
  headers_[tagHeader] = t;
}

// Each directory entry's key is a tag name and its record number the offset of that tag's header.
// Names are trimmed of blanks and zero bytes and upper-cased. The list is sorted by header offset,
// not by name, and kept until invalidate or buildTag clears tagListValid_.
QList<TagInfo> CdxFile::tags() {
  return read([&] {
    if (tagListValid_) return tagList_;
    QList<TagInfo> list;
    std::optional<KeyPos> p = first(0);
    std::set<int64_t> seen;
    for (; p; p = next(0, *p)) {
      // A tag listed twice, or more tags than a directory holds, is damage.
      if (!seen.insert(p->rec).second || seen.size() > kMaxTags) corrupt("spisak oznaka");
      TagInfo t = readHeader(p->rec);
      t.name = QString::fromLatin1(p->key).trimmed();
      while (t.name.endsWith(QChar(0))) t.name.chop(1);
      t.name = t.name.trimmed().toUpper();
      list << t;
    }
    std::sort(list.begin(), list.end(), [](const TagInfo& a, const TagInfo& b) { return a.header < b.header; });
    tagList_ = list;
    tagListValid_ = true;
    return list;
  });
}

// An index past the leaf's end moves on to the first entry of the next non-empty leaf, or to none.
// The position carries gen_ so next and prev can tell whether its leaf and index may still hold.
std::optional<KeyPos> CdxFile::at(const Page& p, int i) {
  if (i < p.count()) {
    KeyPos k;
    k.key = QByteArray(reinterpret_cast<const char*>(p.key(i)), p.keyLen);
    k.rec = p.recs[size_t(i)];
    k.leaf = p.offset;
    k.idx = i;
    k.gen = gen_;
    return k;
  }
  return stepRight(p);
}

const Page& CdxFile::sibling(int64_t from, int64_t off, int keyLen, bool rightward) {
  // Leaves form a doubly linked chain: a step that lands on the page itself,
  // on an interior page, or on a page that does not link back is a loop or a break.
  if (off == from) corrupt("lanac listova");
  const Page& p = page(off, keyLen);
  if (!p.leaf() || (rightward ? p.left : p.right) != from) corrupt("lanac listova");
  return p;
}

// Empty leaves are skipped; the count of pages passed is bounded by the file's page count.
std::optional<KeyPos> CdxFile::stepRight(const Page& leaf) {
  int64_t from = leaf.offset, off = leaf.right;
  const int keyLen = leaf.keyLen;
  // Empty leaves show no order: a chain of them longer than the file has
  // pages goes round.
  for (int64_t passed = 0; off != kNoPage; ++passed) {
    if (passed > file_.knownSize() / kPageSize) corrupt("lanac listova");
    const Page& p = sibling(from, off, keyLen, true);
    if (p.count() > 0) {
      // Entries only grow along the chain; a step back means the chain loops.
      if (leaf.count() > 0 && compareEntry(p.key(0), p.recs[0], leaf.key(leaf.count() - 1),
                                           leaf.recs[size_t(leaf.count() - 1)], keyLen) <= 0)
        corrupt("lanac listova");
      return at(p, 0);
    }
    from = off;
    off = p.right;
  }
  return std::nullopt;
}

// The mirror of stepRight: the last entry of the nearest non-empty leaf on the left, whose entries
// must all lie before this leaf's.
std::optional<KeyPos> CdxFile::stepLeft(const Page& leaf) {
  int64_t from = leaf.offset, off = leaf.left;
  const int keyLen = leaf.keyLen;
  for (int64_t passed = 0; off != kNoPage; ++passed) {
    if (passed > file_.knownSize() / kPageSize) corrupt("lanac listova");
    const Page& p = sibling(from, off, keyLen, false);
    if (p.count() > 0) {
      if (leaf.count() > 0 && compareEntry(p.key(p.count() - 1), p.recs[size_t(p.count() - 1)], leaf.key(0),
                                           leaf.recs[0], keyLen) >= 0)
        corrupt("lanac listova");
      return at(p, p.count() - 1);
    }
    from = off;
    off = p.left;
  }
  return std::nullopt;
}

// sign 0: the entry found must be at or after the sought one; 1: strictly after; -1: strictly
// before.
void CdxFile::expectAfter(const KeyPos& got, const uint8_t* key, uint32_t rec, int sign) {
  // A tree whose interior keys do not lead to their leaves sends a seek to
  // the wrong leaf; a walk that moved the wrong way would meet entries again.
  const int c = compareEntry(reinterpret_cast<const uint8_t*>(got.key.constData()), got.rec, key, rec,
                             int(got.key.size()));
  if (sign > 0 ? c <= 0 : sign < 0 ? c >= 0 : c < 0) corrupt("redosled ključeva");
}

std::optional<KeyPos> CdxFile::afterRaw(int64_t leafOff, int idx, int keyLen) {
  const Page& p = page(leafOff, keyLen);
  if (idx + 1 < p.count()) return at(p, idx + 1);
  return stepRight(p);
}

std::optional<KeyPos> CdxFile::beforeRaw(int64_t leafOff, int idx, int keyLen) {
  const Page& p = page(leafOff, keyLen);
  // The idx - 1 < count test guards a position whose leaf has shrunk.
  if (idx > 0 && idx - 1 < p.count()) return at(p, idx - 1);
  return stepLeft(p);
}

// With path (a change), each level's page and place is recorded and nothing returned; without it,
// outside a change, pages not decoded yet are searched in their bytes. The binary search finds the
// first entry at or after (key, rec); an interior entry holds its child's last key, so that child
// is entered, and a key past every entry goes to the last child. With interior keys "C", "F", "K"
// and "G" sought, lo is 2 and the child under "K" is entered.
std::optional<KeyPos> CdxFile::seekIn(int64_t tagHeader, const uint8_t* key, uint32_t rec, std::vector<Step>* path) {
  int kl = 0;
  int64_t off = rootOf(tagHeader, &kl);
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    if (!path && !writing_) {
      // A read needs one entry of each page it passes: a page not decoded
      // yet is searched in its bytes, and only checked there.
      KeyPos found;
      int64_t child = 0;
      const InPlace step = stepInBytes(off, kl, key, rec, &found, &child);
      if (step == InPlace::Found) return found;
      if (step == InPlace::Child) {
        off = child;
        continue;
      }
    }
    const Page& p = page(off, kl);
    int lo = 0, hi = p.count();
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      if (compareEntry(p.key(mid), p.recs[size_t(mid)], key, rec, kl) < 0) lo = mid + 1;
      else hi = mid;
    }
    if (p.leaf()) {
      if (path) {  // a change needs the place, not the entry
        path->push_back({off, lo});
        return std::nullopt;
      }
      KeyPos raw;
      raw.leaf = off;
      raw.idx = lo;
      raw.gen = gen_;
      raw.rec = 0;
      if (lo < p.count()) return at(p, lo);
      // Past the end of this leaf: the entry (if any) starts the next one;
      // the raw place stays in rec == 0 with an empty key for prev().
      std::optional<KeyPos> n = stepRight(p);
      if (n) return n;
      raw.key.clear();
      return raw;
    }
    if (p.count() == 0) corrupt("prazna unutrašnja strana");
    if (lo == p.count()) lo = p.count() - 1;
    if (path) path->push_back({off, lo});
    off = p.childs[size_t(lo)];
  }
  corrupt("predubok indeks");
}

// Decoded tells the caller to take the decoded path: the page is cached already, cannot be viewed,
// or the entry sought lies past this leaf. checked_ holds, per page number, the key length the
// page was last checked for; 0, never a valid key length, means unchecked, so a page checked once
// for this key length is not checked again.
CdxFile::InPlace CdxFile::stepInBytes(int64_t off, int keyLen, const uint8_t* key, uint32_t rec, KeyPos* found,
                                     int64_t* child) {
  const auto it = cache_.find(off);
  if (it != cache_.end() && it->second.page.keyLen == keyLen) return InPlace::Decoded;
  const uint8_t* b = (off > 0 && off % kPageSize == 0) ? file_.view(off, kPageSize) : nullptr;
  if (!b) return InPlace::Decoded;  // damage, which page() tells
  // The lines of the page are read at once, not one after another.
  for (int line = 64; line < kPageSize; line += 64) __builtin_prefetch(b + line);
  const size_t n = size_t(off / kPageSize);
  if (n >= checked_.size() || checked_[n] != keyLen) {
    if (!checkPage(b, keyLen)) corrupt("strana " + QString::number(off));
    if (n >= checked_.size()) checked_.resize(n + 1);
    checked_[n] = uint8_t(keyLen);
  }
  if (!isLeafPage(b)) {
    int count = 0;
    const int at = searchInterior(b, keyLen, key, rec, &count);
    if (at < 0) corrupt("strana " + QString::number(off));
    if (count == 0) corrupt("prazna unutrašnja strana");
    *child = interiorChild(b, keyLen, std::min(at, count - 1));
    return InPlace::Child;
  }
  found->key.resize(keyLen);
  const LeafHit hit = searchLeaf(b, keyLen, key, rec, reinterpret_cast<uint8_t*>(found->key.data()));
  if (hit.idx < 0) corrupt("strana " + QString::number(off));
  if (hit.idx >= hit.count) return InPlace::Decoded;  // the entry starts the next leaf, if any: a decoded step
  found->rec = hit.rec;
  found->leaf = off;
  found->idx = hit.idx;
  found->gen = gen_;
  return InPlace::Found;
}

// Marks unchecked every page that [off, off + len) touches: a 4-byte write at offset 8 clears only
// page 0's mark. Pages past checked_'s end carry no mark.
void CdxFile::unmark(int64_t off, int64_t len) {
  for (int64_t at = std::max<int64_t>(off, 0) / kPageSize; at * kPageSize < off + len; ++at)
    if (size_t(at) < checked_.size()) checked_[size_t(at)] = 0;
}

// Follows the first child down; an empty leaf passes to the first non-empty leaf on its right, and
// an empty interior page gives nothing.
std::optional<KeyPos> CdxFile::first(int64_t tagHeader) {
  return read([&]() -> std::optional<KeyPos> {
    int kl = 0;
    int64_t off = rootOf(tagHeader, &kl);
    for (int depth = 0; depth < kMaxDepth; ++depth) {
      const Page& p = page(off, kl);
      if (p.leaf()) return p.count() ? at(p, 0) : stepRight(p);
      if (p.count() == 0) return std::nullopt;
      off = p.childs[0];
    }
    corrupt("predubok indeks");
  });
}

// The mirror of first(), down the last child.
std::optional<KeyPos> CdxFile::last(int64_t tagHeader) {
  return read([&]() -> std::optional<KeyPos> {
    int kl = 0;
    int64_t off = rootOf(tagHeader, &kl);
    for (int depth = 0; depth < kMaxDepth; ++depth) {
      const Page& p = page(off, kl);
      if (p.leaf()) return p.count() ? at(p, p.count() - 1) : stepLeft(p);
      if (p.count() == 0) return std::nullopt;
      off = p.childs[size_t(p.count() - 1)];
    }
    corrupt("predubok indeks");
  });
}

// Padded with zero bytes, where next, prev, insert and remove pad with blanks. The raw place with
// an empty key means nothing lies at or after the sought entry.
std::optional<KeyPos> CdxFile::lowerBound(int64_t tagHeader, const QByteArray& key, uint32_t rec) {
  return read([&]() -> std::optional<KeyPos> {
    int kl = 0;
    rootOf(tagHeader, &kl);
    const QByteArray k = fit(key, kl, '\0');
    const auto* kb = reinterpret_cast<const uint8_t*>(k.constData());
    std::optional<KeyPos> r = seekIn(tagHeader, kb, rec, nullptr);
    if (r && r->key.isEmpty()) return std::nullopt;
    if (r) expectAfter(*r, kb, rec, 0);
    return r;
  });
}

// A position from this generation whose leaf still holds the same key and record at its index
// steps on from there. Otherwise it is sought again: an exact match is stepped past, while an
// entry that has gone leaves the seek already on the first entry after it. expectAfter then checks
// the result lies strictly after.
std::optional<KeyPos> CdxFile::next(int64_t tagHeader, const KeyPos& pos) {
  return read([&]() -> std::optional<KeyPos> {
    int kl = 0;
    rootOf(tagHeader, &kl);
    if (pos.gen == gen_ && pos.leaf != kNoPage) {
      const Page& p = page(pos.leaf, kl);
      if (p.leaf() && pos.idx < p.count() && p.recs[size_t(pos.idx)] == pos.rec &&
          std::memcmp(p.key(pos.idx), pos.key.constData(), size_t(kl)) == 0)
        return afterRaw(pos.leaf, pos.idx, kl);
    }
    const QByteArray k = fit(pos.key, kl, ' ');
    const auto* kb = reinterpret_cast<const uint8_t*>(k.constData());
    std::optional<KeyPos> r = seekIn(tagHeader, kb, pos.rec, nullptr);
    if (!r || r->key.isEmpty()) return std::nullopt;
    if (r->rec == pos.rec && r->key == k) r = afterRaw(r->leaf, r->idx, kl);
    if (r) expectAfter(*r, kb, pos.rec, 1);
    return r;
  });
}

// Sought again like next, then one step back from the place found; when nothing lies at or after,
// the answer is the last entry of the leaf the seek ended in, or of the nearest non-empty leaf on
// its left.
std::optional<KeyPos> CdxFile::prev(int64_t tagHeader, const KeyPos& pos) {
  return read([&]() -> std::optional<KeyPos> {
    int kl = 0;
    rootOf(tagHeader, &kl);
    if (pos.gen == gen_ && pos.leaf != kNoPage) {
      const Page& p = page(pos.leaf, kl);
      if (p.leaf() && pos.idx < p.count() && p.recs[size_t(pos.idx)] == pos.rec &&
          std::memcmp(p.key(pos.idx), pos.key.constData(), size_t(kl)) == 0)
        return beforeRaw(pos.leaf, pos.idx, kl);
    }
    const QByteArray k = fit(pos.key, kl, ' ');
    const auto* kb = reinterpret_cast<const uint8_t*>(k.constData());
    std::optional<KeyPos> r = seekIn(tagHeader, kb, pos.rec, nullptr);
    if (!r) return std::nullopt;
    if (r->key.isEmpty()) {  // nothing at or after the place: the last entry is before it
      const Page& p = page(r->leaf, kl);
      r = p.count() ? at(p, p.count() - 1) : stepLeft(p);
    } else {
      r = beforeRaw(r->leaf, r->idx, kl);
    }
    if (r) expectAfter(*r, kb, pos.rec, -1);
    return r;
  });
}

// Stops at kMaxWalk entries; rootOf is only a cache lookup after the first call.
QList<QPair<QByteArray, uint32_t>> CdxFile::entries(int64_t tagHeader) {
  return read([&] {
    QList<QPair<QByteArray, uint32_t>> out;
    std::optional<KeyPos> p = first(tagHeader);
    for (int guard = 0; p && guard < kMaxWalk; ++guard) {
      out.append({p->key, p->rec});
      int kl = 0;
      rootOf(tagHeader, &kl);
      p = afterRaw(p->leaf, p->idx, kl);
    }
    return out;
  });
}

// The counter is read under the lock (the index's or the save's), and the cache is kept only when
// nobody changed the file since the last look. If that read fails, the lock or the journal's
// change is given back before rethrowing. strict_ makes a damaged page an error for the whole
// change.
void CdxFile::beginChange() {
  if (!file_.writable()) fail(EG_READONLY, SC_READONLY, "Indeks je otvoren samo za čitanje", file_.path(), "index");
  // The save takes the lock; an index with no journal takes it itself.
  if (journal_) journal_->beginChange();
  bool unchanged = exclusive_;
  if (!exclusive_) {
    if (!journal_) lockOrRaise(*locks_, kLockIndex, true, 5000, "index write");
    try {
      const uint32_t v = version();
      // Nobody wrote since our last look: what we hold is still the file.
      unchanged = v == cacheVersion_ && !(v & 1);
      writeVersion_ = (v & 1) ? v + 2 : v + 1;
      bumped_ = false;  // made odd by the first write (bump)
    } catch (...) {
      if (journal_) journal_->endChange(false);
      else locks_->unlock(kLockIndex);
      throw;
    }
    if (!unchanged) invalidate();
  }
  dirty_.clear();
  // New pages go past the file's end as it is now, under the lock: a read
  // since our last write may have seen the counter another open moved without
  // seeing the pages it added, so no remembered size is trusted.
  nextAlloc_ = (file_.size() + kPageSize - 1) / kPageSize * kPageSize;
  writing_ = true;
  strict_ = true;
}

// A failed writeDirty is kept to rethrow after the counter, lock and journal are settled. After a
// failed change the cache is emptied, since it holds pages changed but not written. ++gen_ makes
// positions taken during the change find their place again. The counter goes to the even value
// after writeVersion_ only when bump made it odd; an error there is reported only if none came
// before.
void CdxFile::endChange(bool completed) {
  std::exception_ptr failed;
  if (completed) {
    try {
      writeDirty();
    } catch (...) {
      failed = std::current_exception();
      completed = false;
    }
  }
  dirty_.clear();
  writing_ = false;
  strict_ = false;
  ++gen_;
  if (!completed) invalidate();
  if (!exclusive_) {
    try {
      if (bumped_) {
        putVersion(writeVersion_ + 1);
        if (completed) cacheVersion_ = writeVersion_ + 1;
      }
    } catch (...) {
      if (completed) failed = std::current_exception();
      completed = false;
      invalidate();
    }
    bumped_ = false;
    if (!journal_) locks_->unlock(kLockIndex);
  }
  // Only the outermost level of the save ends it, so this cannot throw.
  if (journal_) journal_->endChange(completed);
  if (failed) std::rethrow_exception(failed);
}

// The parent's entry changes only when the child's last key changed; the walk goes up only while
// the changed entry is its parent's last, as only then does the parent's own last key change.
void CdxFile::fixUpward(int64_t tagHeader, std::vector<Step>& path, int level) {
  // path[level] was just written; keep its parent's entry equal to its last key.
  int kl = 0;
  rootOf(tagHeader, &kl);
  while (level > 0) {
    const Page& child = page(path[size_t(level)].page, kl);
    if (child.count() == 0) return;
    Page parent = page(path[size_t(level - 1)].page, kl);
    const int pi = path[size_t(level - 1)].idx;
    if (pi >= parent.count() || int64_t(parent.childs[size_t(pi)]) != child.offset) corrupt("veza roditelja");
    const uint8_t* lk = child.key(child.count() - 1);
    const uint32_t lr = child.recs[size_t(child.count() - 1)];
    if (compareEntry(parent.key(pi), parent.recs[size_t(pi)], lk, lr, kl) == 0) return;
    std::memcpy(parent.keys.data() + size_t(pi) * kl, lk, size_t(kl));
    parent.recs[size_t(pi)] = lr;
    writePage(parent);
    if (pi != parent.count() - 1) return;
    --level;
  }
}

// A node that fits is written and its parents updated by fixUpward. Otherwise the tail from cut
// goes to a new page linked in on its right. A root that splits becomes the left child of a new
// root with two entries; otherwise the parent's entry takes the node's new last key, the new
// page's entry goes in after it, and the parent is handled the same way a level up, read back from
// the cache where keep put it.
void CdxFile::splitUpward(int64_t tagHeader, std::vector<Step>& path, int level) {
  int kl = 0;
  rootOf(tagHeader, &kl);
  Page node = page(path[size_t(level)].page, kl);
  if ((node.leaf() || node.count() <= interiorCapacity(kl)) && tryWritePage(node)) {
    fixUpward(tagHeader, path, level);
    return;
  }
  // Split: the right half moves to a new page.
  int cut = node.count() / 2;
  // Leaf entries take varying bytes, so the cut starts at the middle and moves right while the
  // left half fits (the right one then doesn't) and left otherwise, for at most as many tries as
  // entries.
  if (node.leaf()) {
    auto fitsRange = [&](int a, int b) {
      Page t;
      t.attr = kAttrLeaf;
      t.keyLen = kl;
      t.keys.assign(node.keys.begin() + std::ptrdiff_t(a) * kl, node.keys.begin() + std::ptrdiff_t(b) * kl);
      t.recs.assign(node.recs.begin() + a, node.recs.begin() + b);
      return leafFits(t);
    };
    int tries = 0;
    while (!(fitsRange(0, cut) && fitsRange(cut, node.count())) && tries < node.count()) {
      cut = fitsRange(0, cut) ? cut + 1 : cut - 1;
      ++tries;
    }
  }
  Page right;
  right.keyLen = kl;
  right.attr = node.leaf() ? kAttrLeaf : kAttrIndex;
  const bool wasRoot = node.root();
  node.attr = uint16_t(node.attr & ~kAttrRoot);
  node.moveTail(cut, right);
  right.offset = allocPage();
  right.left = node.offset;
  right.right = node.right;
  if (node.right != kNoPage) {
    Page r2 = page(node.right, kl);
    r2.left = right.offset;
    writePage(r2);
  }
  node.right = right.offset;
  writePage(node);
  writePage(right);
  auto lastOf = [&](const Page& p) { return std::make_pair(p.key(p.count() - 1), p.recs[size_t(p.count() - 1)]); };
  if (wasRoot) {
    Page root;
    root.keyLen = kl;
    root.attr = kAttrRoot;
    root.offset = allocPage();
    auto [lk, lr] = lastOf(node);
    root.insertAt(0, lk, lr, uint32_t(node.offset));
    auto [rk, rr] = lastOf(right);
    root.insertAt(1, rk, rr, uint32_t(right.offset));
    writePage(root);
    setRoot(tagHeader, root.offset);
    return;
  }
  Page parent = page(path[size_t(level - 1)].page, kl);
  const int pi = path[size_t(level - 1)].idx;
  if (pi >= parent.count() || int64_t(parent.childs[size_t(pi)]) != node.offset) corrupt("veza roditelja");
  auto [lk, lr] = lastOf(node);
  std::memcpy(parent.keys.data() + size_t(pi) * kl, lk, size_t(kl));
  parent.recs[size_t(pi)] = lr;
  auto [rk, rr] = lastOf(right);
  parent.insertAt(pi + 1, rk, rr, uint32_t(right.offset));
  keep(parent);
  splitUpward(tagHeader, path, level - 1);
}

// The page is unlinked from its neighbours and its entry taken out of the parent. A parent left
// empty is removed the same way a level up, except the root, which becomes an empty leaf root. If
// the removed entry was the parent's last, the parent's new last key goes up through fixUpward.
void CdxFile::removePageUpward(int64_t tagHeader, std::vector<Step>& path, int level) {
  int kl = 0;
  rootOf(tagHeader, &kl);
  const Page node = page(path[size_t(level)].page, kl);
  if (node.left != kNoPage) {
    Page l = page(node.left, kl);
    l.right = node.right;
    writePage(l);
  }
  if (node.right != kNoPage) {
    Page r = page(node.right, kl);
    r.left = node.left;
    writePage(r);
  }
  Page parent = page(path[size_t(level - 1)].page, kl);
  const int pi = path[size_t(level - 1)].idx;
  if (pi >= parent.count() || int64_t(parent.childs[size_t(pi)]) != node.offset) corrupt("veza roditelja");
  parent.eraseAt(pi);
  if (parent.count() == 0) {
    if (parent.root()) {
      parent.attr = kAttrRoot | kAttrLeaf;
      parent.childs.clear();
      writePage(parent);
      return;
    }
    keep(parent);
    removePageUpward(tagHeader, path, level - 1);
    return;
  }
  writePage(parent);
  if (pi == parent.count()) fixUpward(tagHeader, path, level - 1);
}

// Allowed only inside a change. The seek gives the place, and page() loads the leaf so its cache
// entry can be changed in place. Whether the entry fits is judged before inserting, from the
// leaf's key bytes and largest record number kept in the cache entry (-1: not known, counted once
// from the leaf); a leaf that no longer fits is split with the entry already in it. An entry that
// became the leaf's last updates the parents.
void CdxFile::insert(int64_t tagHeader, const QByteArray& key, uint32_t rec) {
  if (!writing_) corrupt("upis van transakcije");
  int kl = 0;
  rootOf(tagHeader, &kl);
  const QByteArray k = key.size() == kl ? key : fit(key, kl, ' ');
  std::vector<Step> path;
  path.reserve(8);
  const auto* kb = reinterpret_cast<const uint8_t*>(k.constData());
  seekIn(tagHeader, kb, rec, &path);
  const Step at = path.back();
  page(at.page, kl);
  Cached& c = cache_.find(at.page)->second;
  Page& leaf = c.page;
  // The leaf's size follows the entry into it (the bytes of its neighbour
  // change too), so that a key that fits costs no pass over the leaf; the
  // leaf is changed in place and encoded when the change ends.
  if (c.keyBytes < 0) {
    c.keyBytes = leafKeyBytes(leaf);
    c.maxRec = 0;
    for (uint32_t r : leaf.recs) c.maxRec = std::max(c.maxRec, r);
  }
  int keyBytes = 0;
  // The room is the page size less 24, the same room writeTree fills.
  const bool fits = leafBytesWith(leaf, c.keyBytes, c.maxRec, at.idx, kb, rec, &keyBytes) <= kPageSize - 24;
  const uint32_t maxRec = std::max(c.maxRec, rec);
  leaf.insertAt(at.idx, kb, rec);
  cacheBytes_ -= c.bytes;
  c.bytes = footprint(leaf);
  cacheBytes_ += c.bytes;
  if (!fits) {
    c.keyBytes = -1;
    splitUpward(tagHeader, path, int(path.size()) - 1);
    return;
  }
  c.keyBytes = keyBytes;
  c.maxRec = maxRec;
  dirty_.insert(at.page);
  if (at.idx == leaf.count() - 1) fixUpward(tagHeader, path, int(path.size()) - 1);
}

// Returns false when the exact key and record are not in the tag. An emptied leaf other than the
// root is taken out of the tree; removing a leaf's last entry updates its parents.
bool CdxFile::remove(int64_t tagHeader, const QByteArray& key, uint32_t rec) {
  if (!writing_) corrupt("upis van transakcije");
  int kl = 0;
  rootOf(tagHeader, &kl);
  const QByteArray k = fit(key, kl, ' ');
  std::vector<Step> path;
  seekIn(tagHeader, reinterpret_cast<const uint8_t*>(k.constData()), rec, &path);
  Page leaf = page(path.back().page, kl);
  const int i = path.back().idx;
  if (i >= leaf.count() || leaf.recs[size_t(i)] != rec || std::memcmp(leaf.key(i), k.constData(), size_t(kl)) != 0)
    return false;
  leaf.eraseAt(i);
  keep(leaf);
  const int level = int(path.size()) - 1;
  if (leaf.count() == 0 && !leaf.root()) {
    removePageUpward(tagHeader, path, level);
    return true;
  }
  writePage(leaf);
  if (i == leaf.count()) fixUpward(tagHeader, path, level);
  return true;
}

// Builds a tree bottom up from entries in the order given, each key kl bytes. Leaves are filled
// greedily and laid out side by side, so each page's neighbours are the pages beside it; no
// entries give one empty root leaf. Interior levels take up to interiorCapacity children per page,
// each with its child's last entry, until one page, the root, is left.
int64_t CdxFile::writeTree(int kl, const std::vector<uint8_t>& keys, const std::vector<uint32_t>& recs) {
  const int n = int(recs.size());
  // Leaves: as many entries as fit, with the entry width of the largest record number.
  uint32_t maxRec = 1;
  for (uint32_t r : recs) maxRec = std::max(maxRec, r);
  Page probe;
  probe.keyLen = kl;
  probe.recs = {maxRec};
  probe.keys.assign(size_t(kl), 'x');
  const int entryBytes = leafBytes(probe) - kl;
  std::vector<std::pair<int, int>> ranges;
  int start = 0;
  while (start < n || ranges.empty()) {
    int used = 0, i = start;
    while (i < n) {
      const uint8_t* k = keys.data() + size_t(i) * kl;
      // An entry costs the fixed part plus the key bytes left after the prefix it shares with the
      // previous key and its trailing blanks: with kl 6, "ABC   " then "ABD   " share 2 bytes and
      // end in 3 blanks, so the entry costs the fixed part plus 1.
      int trail = 0;
      while (trail < kl && k[kl - 1 - trail] == ' ') ++trail;
      int dup = 0;
      if (i > start) {
        const uint8_t* pk = k - kl;
        int ptrail = 0;
        while (ptrail < kl && pk[kl - 1 - ptrail] == ' ') ++ptrail;
        while (dup < kl - ptrail && pk[dup] == k[dup]) ++dup;
      }
      // Keeps a byte from being counted both as shared and as a trailing blank.
      if (dup + trail > kl) trail = kl - dup;
      const int cost = entryBytes + kl - dup - trail;
      if (used + cost > kPageSize - 24) break;
      used += cost;
      ++i;
    }
    // An entry that doesn't fit an empty leaf can never be placed.
    if (i == start && n > 0) corrupt("ključ ne staje u stranu");
    ranges.push_back({start, i});
    start = i;
    if (n == 0) break;
  }
  struct Node {
    int64_t off;
    const uint8_t* lastKey;
    uint32_t lastRec;
  };
  std::vector<Node> level;
  const int64_t base = allocPage(int(ranges.size()));
  for (size_t j = 0; j < ranges.size(); ++j) {
    Page p;
    p.keyLen = kl;
    p.attr = ranges.size() == 1 ? (kAttrLeaf | kAttrRoot) : kAttrLeaf;
    p.offset = base + int64_t(j) * kPageSize;
    p.left = j == 0 ? kNoPage : p.offset - kPageSize;
    p.right = j + 1 == ranges.size() ? kNoPage : p.offset + kPageSize;
    const auto [a, b] = ranges[j];
    p.keys.assign(keys.begin() + std::ptrdiff_t(a) * kl, keys.begin() + std::ptrdiff_t(b) * kl);
    p.recs.assign(recs.begin() + a, recs.begin() + b);
    writePage(p);
    if (b > a) level.push_back({p.offset, keys.data() + size_t(b - 1) * kl, recs[size_t(b - 1)]});
    else level.push_back({p.offset, nullptr, 0});
  }
  if (level.size() == 1) return level[0].off;
  const int cap = interiorCapacity(kl);
  const QByteArray blank(kl, ' ');
  while (level.size() > 1) {
    const int pages = int((level.size() + size_t(cap) - 1) / size_t(cap));
    const int64_t lbase = allocPage(pages);
    std::vector<Node> up;
    for (int j = 0; j < pages; ++j) {
      Page p;
      p.keyLen = kl;
      p.attr = pages == 1 ? kAttrRoot : kAttrIndex;
      p.offset = lbase + int64_t(j) * kPageSize;
      p.left = j == 0 ? kNoPage : p.offset - kPageSize;
      p.right = j + 1 == pages ? kNoPage : p.offset + kPageSize;
      const size_t a = size_t(j) * size_t(cap), b = std::min(level.size(), a + size_t(cap));
      for (size_t c = a; c < b; ++c) {
        const uint8_t* k = level[c].lastKey ? level[c].lastKey : reinterpret_cast<const uint8_t*>(blank.constData());
        p.insertAt(p.count(), k, level[c].lastRec, uint32_t(level[c].off));
      }
      writePage(p);
      up.push_back({p.offset, level[b - 1].lastKey, level[b - 1].lastRec});
    }
    level = std::move(up);
  }
  return level[0].off;
}

// The name is trimmed and upper-cased and must have 1 to kDirKeyLen characters, the key 1 to 240
// bytes. The tree is written first, then the header that points at it, then, for a new tag, its
// directory entry; a tag of the same name keeps its header offset and gets the new root.
// tagListValid_ is cleared so tags() reads the directory again.
void CdxFile::buildTag(const QString& name, const QString& expr, int keyLen, const std::vector<uint8_t>& keys,
                       const std::vector<uint32_t>& recs) {
  if (!writing_) corrupt("upis van transakcije");
  const QString up = name.trimmed().toUpper();
  if (up.isEmpty() || up.size() > kDirKeyLen)
    fail(EG_ARG, SC_ARG, "Pogrešno ime oznake '" + name + "'", file_.path(), "index");
  if (keyLen < 1 || keyLen > 240) fail(EG_LIMIT, SC_LIMIT, "Predugačak ključ " + expr, file_.path(), "index");
  const int64_t root = writeTree(keyLen, keys, recs);
  TagInfo t;
  t.name = up;
  t.root = root;
  t.keyLen = keyLen;
  t.options = kOptCompound | kOptCompact;
  t.expr = expr;
  tagListValid_ = false;
  for (const TagInfo& old : tags()) {
    if (old.name == up) {  // rebuilt in place: the tag keeps its number
      t.header = old.header;
      writeHeader(t);
      tagListValid_ = false;
      return;
    }
  }
  // Two pages of room for the new tag's header.
  t.header = allocPage(2);
  writeHeader(t);
  insert(0, fit(up.toLatin1(), kDirKeyLen, ' '), uint32_t(t.header));
  tagListValid_ = false;
}

}  // namespace korvan::dbf
