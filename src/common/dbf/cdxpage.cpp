#include "common/dbf/cdxpage.h"

namespace korvan::dbf {
namespace {

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint64_t le64(uint64_t v) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return __builtin_bswap64(v);
#else
  return v;
#endif
}
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
void putLe16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void putLe32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i)); }
void putBe32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i)); }

int bitsFor(uint32_t v) {
  int n = 0;
  while (n < 32 && (uint64_t(1) << n) <= v) ++n;
  return n;
}

struct Layout {
  int keyBits, recBits, bytes;
};

Layout layoutFor(const Page& p) {
  uint32_t maxRec = 1;
  for (uint32_t r : p.recs) maxRec = std::max(maxRec, r);
  Layout l;
  l.keyBits = bitsFor(uint32_t(p.keyLen));
  const int need = bitsFor(maxRec) + 2 * l.keyBits;
  l.bytes = std::max(3, (need + 7) / 8);
  l.recBits = std::min(32, l.bytes * 8 - 2 * l.keyBits);
  return l;
}

// Copies a key's leading bytes eight at a time: the copies are short, and
// the string instruction a compiler may choose for them costs more than the bytes.
void copyShort(uint8_t* to, const uint8_t* from, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, from + i, 8);
    std::memcpy(to + i, &w, 8);
  }
  for (; i < n; ++i) to[i] = from[i];
}

int trailingBlanks(const uint8_t* k, int len) {
  int t = 0;
  while (t < len && k[len - 1 - t] == ' ') ++t;
  return t;
}

// Walks a leaf's entries with their duplicate and trailing counts.
template <class F>
void forEachCount(const Page& p, F&& f) {
  const int kl = p.keyLen;
  int prevStored = 0;
  for (int i = 0; i < p.count(); ++i) {
    const uint8_t* k = p.key(i);
    int trail = trailingBlanks(k, kl);
    int dup = 0;
    if (i > 0) {
      const uint8_t* prev = k - kl;
      while (dup < prevStored && prev[dup] == k[dup]) ++dup;
    }
    prevStored = kl - trail;
    if (dup + trail > kl) trail = kl - dup;
    f(i, dup, trail);
  }
}

}  // namespace

void Page::insertAt(int i, const uint8_t* k, uint32_t rec, uint32_t child) {
  keys.insert(keys.begin() + std::ptrdiff_t(i) * keyLen, k, k + keyLen);
  recs.insert(recs.begin() + i, rec);
  if (!leaf()) childs.insert(childs.begin() + i, child);
}

void Page::eraseAt(int i) {
  keys.erase(keys.begin() + std::ptrdiff_t(i) * keyLen, keys.begin() + std::ptrdiff_t(i + 1) * keyLen);
  recs.erase(recs.begin() + i);
  if (!leaf()) childs.erase(childs.begin() + i);
}

void Page::moveTail(int from, Page& o) {
  o.keys.insert(o.keys.end(), keys.begin() + std::ptrdiff_t(from) * keyLen, keys.end());
  o.recs.insert(o.recs.end(), recs.begin() + from, recs.end());
  keys.resize(size_t(from) * keyLen);
  recs.resize(size_t(from));
  if (!leaf()) {
    o.childs.insert(o.childs.end(), childs.begin() + from, childs.end());
    childs.resize(size_t(from));
  }
}

namespace {

// A leaf's head: its entry count and how an entry's bits are laid out.
struct LeafHead {
  int n = 0;
  uint32_t recMask = 0;
  uint8_t dupMask = 0, trailMask = 0;
  int recBits = 0, dupBits = 0, nb = 0;
  uint64_t entryMask = 0;  // the nb bytes of an entry read as eight
};

bool leafHead(const uint8_t* b, LeafHead& h) {
  h.n = le16(b + 2);
  h.recMask = le32(b + 14);
  h.dupMask = b[18];
  h.trailMask = b[19];
  h.recBits = b[20];
  h.dupBits = b[21];
  h.nb = b[23];
  h.entryMask = h.nb >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * h.nb)) - 1;
  return h.nb >= 1 && h.nb <= 8 && h.recBits <= 32 && h.recBits + h.dupBits < 64 && 24 + h.n * h.nb <= kPageSize;
}

// Entry i of a leaf: its record and its duplicate and trailing counts.
inline void leafEntry(const uint8_t* b, const LeafHead& h, int i, uint32_t* rec, int* dup, int* trail) {
  uint64_t v = 0;
  const int at = 24 + i * h.nb;
  if (at + 8 <= kPageSize) {  // one load, the bytes of the next entries masked off
    std::memcpy(&v, b + at, 8);
    v = le64(v) & h.entryMask;
  } else {
    for (int j = 0; j < h.nb; ++j) v |= uint64_t(b[at + j]) << (8 * j);
  }
  *rec = uint32_t(v) & h.recMask;
  *dup = int((v >> h.recBits) & h.dupMask);
  *trail = int((v >> (h.recBits + h.dupBits)) & h.trailMask);
}

// Walks a leaf's entries with every check a decoded leaf must pass, false at
// the first that fails; key i is built at slot(i), which may be where key
// i - 1 was built (its first bytes are then in place) or elsewhere (key
// i - 1 stays there). One walk for the decoder and the checker, so that both
// take exactly the same pages.
template <class Slot, class Rec>
bool walkLeaf(const uint8_t* b, int keyLen, const LeafHead& h, Slot&& slot, Rec&& onRec) {
  int pos = kPageSize;
  const int floor = 24 + h.n * h.nb;
  uint8_t* pk = nullptr;
  uint32_t prevRec = 0;
  for (int i = 0; i < h.n; ++i) {
    uint32_t rec = 0;
    int dup = 0, trail = 0;
    leafEntry(b, h, i, &rec, &dup, &trail);
    if (dup + trail > keyLen || (i == 0 && dup > 0)) return false;
    const int len = keyLen - dup - trail;
    pos -= len;
    if (pos < floor) return false;
    // Record 0 is none.
    if (rec == 0) return false;
    const uint8_t* stored = b + pos;
    if (i > 0) {
      // A leaf's entries rise strictly: an entry that repeats or steps back
      // would be met twice by a walk. The first dup bytes are the previous
      // key's, so the order shows from byte dup on, mostly at it.
      int c = 0, j = dup;
      for (; j < dup + len && !c; ++j)
        if (stored[j - dup] != pk[j]) c = stored[j - dup] < pk[j] ? -1 : 1;
      for (; j < keyLen && !c; ++j)
        if (pk[j] != ' ') c = ' ' < pk[j] ? -1 : 1;
      if (!c) c = rec < prevRec ? -1 : rec > prevRec ? 1 : 0;
      if (c <= 0) return false;
    }
    uint8_t* k = slot(i);
    if (dup && k != pk) copyShort(k, pk, dup);
    copyShort(k + dup, stored, len);
    for (int j = dup + len; j < keyLen; ++j) k[j] = ' ';
    onRec(i, rec);
    pk = k;
    prevRec = rec;
  }
  return true;
}

// Whether an interior page's n entries fit and do not fall: each entry is
// the last of its child, so they rise along the page.
bool interiorValid(const uint8_t* b, int keyLen, int n) {
  if (n * (keyLen + 8) > 500) return false;
  const int stride = keyLen + 8;
  for (int i = 1; i < n; ++i) {
    const uint8_t* a = b + 12 + (i - 1) * stride;
    const uint8_t* e = a + stride;
    if (compareEntry(a, be32(a + keyLen), e, be32(e + keyLen), keyLen) > 0) return false;
  }
  return true;
}

}  // namespace

bool decodePage(const uint8_t* b, int keyLen, Page& out) {
  if (keyLen < 1 || keyLen > 240) return false;
  out.attr = le16(b);
  if (out.attr > 3) return false;
  const int n = le16(b + 2);
  out.left = int32_t(le32(b + 4));
  out.right = int32_t(le32(b + 8));
  if (out.left != kNoPage) out.left = int64_t(le32(b + 4));
  if (out.right != kNoPage) out.right = int64_t(le32(b + 8));
  out.keyLen = keyLen;
  out.childs.clear();
  if (!out.leaf()) {
    out.keys.resize(size_t(n) * keyLen);
    out.recs.resize(size_t(n));
    if (!interiorValid(b, keyLen, n)) return false;
    out.childs.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
      const uint8_t* e = b + 12 + i * (keyLen + 8);
      std::memcpy(out.keys.data() + size_t(i) * keyLen, e, size_t(keyLen));
      out.recs[size_t(i)] = be32(e + keyLen);
      out.childs[size_t(i)] = be32(e + keyLen + 4);
    }
    return true;
  }
  // The count as the walk reads it: another copy may be writing the page
  // (the read is then done again), so it is read once, not once a use.
  LeafHead h;
  if (!leafHead(b, h)) return false;
  out.keys.resize(size_t(h.n) * keyLen);
  out.recs.resize(size_t(h.n));
  uint8_t* keys = out.keys.data();
  uint32_t* recs = out.recs.data();
  return walkLeaf(
      b, keyLen, h, [&](int i) { return keys + size_t(i) * keyLen; }, [&](int i, uint32_t rec) { recs[i] = rec; });
}

bool isLeafPage(const uint8_t* b) { return le16(b) <= 3 && (le16(b) & kAttrLeaf); }

int pageCount(const uint8_t* b) { return le16(b + 2); }

bool checkPage(const uint8_t* b, int keyLen) {
  if (keyLen < 1 || keyLen > 240 || le16(b) > 3) return false;
  if (!isLeafPage(b)) return interiorValid(b, keyLen, pageCount(b));
  LeafHead h;
  if (!leafHead(b, h)) return false;
  uint8_t key[240];
  return walkLeaf(b, keyLen, h, [&](int) { return key; }, [](int, uint32_t) {});
}

int searchInterior(const uint8_t* b, int keyLen, const uint8_t* key, uint32_t rec, int* count) {
  const int stride = keyLen + 8;
  *count = pageCount(b);
  if (keyLen < 1 || keyLen > 240 || *count * stride > 500) return -1;  // changed since it was checked
  int lo = 0, hi = *count;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    const uint8_t* e = b + 12 + mid * stride;
    if (compareEntry(e, be32(e + keyLen), key, rec, keyLen) < 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

uint32_t interiorChild(const uint8_t* b, int keyLen, int i) { return be32(b + 12 + i * (keyLen + 8) + keyLen + 4); }

LeafHit searchLeaf(const uint8_t* b, int keyLen, const uint8_t* key, uint32_t rec, uint8_t* keyOut) {
  // The page was checked, but another program may be writing it now (a
  // read then sees the change counter move and reads again): every count
  // is checked before it is followed, so that no byte outside the page is read.
  LeafHead h;
  LeafHit hit;
  if (keyLen < 1 || keyLen > 240 || !leafHead(b, h)) {
    hit.idx = -1;
    return hit;
  }
  hit.count = h.n;
  const int floor = 24 + h.n * h.nb;
  // Each entry is compared with the key from the first byte it may differ
  // in: its first dup bytes are the previous entry's, and that one matched
  // the key in its first `same` bytes and was below it at byte `same`.
  int pos = kPageSize, same = 0;
  for (int i = 0; i < h.n; ++i) {
    uint32_t r = 0;
    int dup = 0, trail = 0;
    leafEntry(b, h, i, &r, &dup, &trail);
    const int len = keyLen - dup - trail;
    pos -= len;
    if (len < 0 || pos < floor || (i == 0 && dup > 0)) {
      hit.idx = -1;
      return hit;
    }
    if (i > 0 && dup > same) continue;  // below the key at byte `same`, as the one before
    const uint8_t* stored = b + pos;
    int j = dup, c = 0;
    for (; j < dup + len; ++j)
      if (stored[j - dup] != key[j]) {
        c = stored[j - dup] < key[j] ? -1 : 1;
        break;
      }
    if (!c)
      for (; j < keyLen; ++j)
        if (key[j] != ' ') {
          c = ' ' < key[j] ? -1 : 1;
          break;
        }
    if (!c) c = r < rec ? -1 : r > rec ? 1 : 0;
    if (c >= 0) {
      std::memcpy(keyOut, key, size_t(dup));
      std::memcpy(keyOut + dup, stored, size_t(len));
      std::memset(keyOut + dup + len, ' ', size_t(trail));
      hit.idx = i;
      hit.rec = r;
      return hit;
    }
    same = j;
  }
  hit.idx = h.n;
  return hit;
}

int leafBytes(const Page& p) {
  const Layout l = layoutFor(p);
  int total = 0;
  forEachCount(p, [&](int, int dup, int trail) { total += l.bytes + p.keyLen - dup - trail; });
  return total;
}

int leafKeyBytes(const Page& p) {
  int total = 0;
  forEachCount(p, [&](int, int dup, int trail) { total += p.keyLen - dup - trail; });
  return total;
}

int leafBytesWith(const Page& p, int keyBytes, uint32_t maxRec, int i, const uint8_t* key, uint32_t rec,
                  int* keyBytesAfter) {
  const int kl = p.keyLen;
  // The key bytes b stores after a (a null: b is first), as forEachCount
  // counts them: shared bytes reach no further than a's before its blanks.
  const auto stored = [kl](const uint8_t* a, const uint8_t* b) {
    int trail = trailingBlanks(b, kl), dup = 0;
    if (a) {
      const int reach = kl - trailingBlanks(a, kl);
      while (dup < reach && a[dup] == b[dup]) ++dup;
    }
    if (dup + trail > kl) trail = kl - dup;
    return kl - dup - trail;
  };
  const uint8_t* before = i > 0 ? p.key(i - 1) : nullptr;
  const uint8_t* after = i < p.count() ? p.key(i) : nullptr;
  // The entry's own bytes, and its successor's, which now follow it.
  int keys = keyBytes + stored(before, key);
  if (after) keys += stored(key, after) - stored(before, after);
  *keyBytesAfter = keys;
  Page one;
  one.keyLen = kl;
  one.recs.push_back(std::max(maxRec, rec));
  return (p.count() + 1) * layoutFor(one).bytes + keys;
}

bool leafFits(const Page& p) { return leafBytes(p) <= kPageSize - 24; }

int interiorCapacity(int keyLen) { return 500 / (keyLen + 8); }

bool encodePage(const Page& p, uint8_t* b) {
  std::memset(b, 0, kPageSize);
  const int n = p.count();
  putLe16(b, p.attr);
  putLe16(b + 2, uint16_t(n));
  putLe32(b + 4, uint32_t(p.left));
  putLe32(b + 8, uint32_t(p.right));
  const int kl = p.keyLen;
  if (!p.leaf()) {
    if (n > interiorCapacity(kl)) return false;
    for (int i = 0; i < n; ++i) {
      uint8_t* e = b + 12 + i * (kl + 8);
      std::memcpy(e, p.key(i), size_t(kl));
      putBe32(e + kl, p.recs[size_t(i)]);
      putBe32(e + kl + 4, p.childs[size_t(i)]);
    }
    return true;
  }
  const Layout l = layoutFor(p);
  const uint32_t recMask = l.recBits >= 32 ? 0xFFFFFFFFu : ((uint32_t(1) << l.recBits) - 1);
  const uint8_t keyMask = uint8_t((1 << l.keyBits) - 1);
  int pos = kPageSize;
  bool fits = true;
  forEachCount(p, [&](int i, int dup, int trail) {
    const int len = kl - dup - trail;
    if (!fits || pos - len < 24 + (i + 1) * l.bytes) {
      fits = false;
      return;
    }
    pos -= len;
    std::memcpy(b + pos, p.key(i) + dup, size_t(len));
    const uint64_t v = uint64_t(p.recs[size_t(i)] & recMask) | uint64_t(dup) << l.recBits |
                       uint64_t(trail) << (l.recBits + l.keyBits);
    for (int j = 0; j < l.bytes; ++j) b[24 + i * l.bytes + j] = uint8_t(v >> (8 * j));
  });
  if (!fits || pos < 24 + n * l.bytes) return false;
  putLe16(b + 12, uint16_t(pos - 24 - n * l.bytes));
  putLe32(b + 14, recMask);
  b[18] = keyMask;
  b[19] = keyMask;
  b[20] = uint8_t(l.recBits);
  b[21] = uint8_t(l.keyBits);
  b[22] = uint8_t(l.keyBits);
  b[23] = uint8_t(l.bytes);
  return true;
}

}  // namespace korvan::dbf
