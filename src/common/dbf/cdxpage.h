#pragma once
// Pages of a FoxPro compound index (.cdx): 512-byte nodes, either interior
// (full keys with big-endian record number and child offset) or compressed
// leaves (bit-packed record number, duplicate and trailing counts, key bytes
// packed from the end of the page). Numbers in the page head are little-endian.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace korvan::dbf {

constexpr int kPageSize = 512;
constexpr uint16_t kAttrIndex = 0, kAttrRoot = 1, kAttrLeaf = 2;
constexpr int64_t kNoPage = -1;

struct Page {
  int64_t offset = kNoPage;
  uint16_t attr = kAttrLeaf | kAttrRoot;
  int64_t left = kNoPage, right = kNoPage;
  int keyLen = 0;
  std::vector<uint8_t> keys;     // count() * keyLen bytes
  std::vector<uint32_t> recs;
  std::vector<uint32_t> childs;  // interior pages only

  bool leaf() const { return attr & kAttrLeaf; }
  bool root() const { return attr & kAttrRoot; }
  int count() const { return int(recs.size()); }
  const uint8_t* key(int i) const { return keys.data() + size_t(i) * keyLen; }
  void insertAt(int i, const uint8_t* k, uint32_t rec, uint32_t child = 0);
  void eraseAt(int i);
  // Moves entries [from, count) to the end of other.
  void moveTail(int from, Page& other);
};

// Compares (a, ra) with (b, rb): key bytes first, then record number.
inline int compareEntry(const uint8_t* a, uint32_t ra, const uint8_t* b, uint32_t rb, int keyLen) {
  const int c = std::memcmp(a, b, size_t(keyLen));
  if (c) return c;
  return ra < rb ? -1 : ra > rb ? 1 : 0;
}

// Decodes a page's bytes; false when they do not form a valid page: among
// other checks, a leaf's entries must rise strictly and name a record (not
// 0), an interior page's must not fall.
bool decodePage(const uint8_t* b, int keyLen, Page& out);
// Pages read in place, without decoding them. checkPage makes exactly
// decodePage's checks; the searches read a page that checkPage took, and
// on bytes that changed since (another program writing the page) they read
// nothing outside the page and answer -1 where the counts do not hold.
bool checkPage(const uint8_t* b, int keyLen);
// Whether the page's head says leaf (any page that decodes as one does).
bool isLeafPage(const uint8_t* b);
int pageCount(const uint8_t* b);
// An interior page: the first entry at or after (key, rec) (*count, the
// page's count, when none), and the child page an entry (below *count) names.
int searchInterior(const uint8_t* b, int keyLen, const uint8_t* key, uint32_t rec, int* count);
uint32_t interiorChild(const uint8_t* b, int keyLen, int i);
// A leaf: idx is the first entry at or after (key, rec) (count when none);
// for such an entry rec is its record and its key is written to keyOut
// (keyLen bytes).
struct LeafHit {
  int idx = 0;
  int count = 0;
  uint32_t rec = 0;
};
LeafHit searchLeaf(const uint8_t* b, int keyLen, const uint8_t* key, uint32_t rec, uint8_t* keyOut);
// A leaf's size as it changes by one entry at a time: the key bytes of
// every entry of p, and the bytes p takes once (key, rec) goes in at i,
// from its key bytes and its highest record now (0 for none);
// *keyBytesAfter gets its key bytes then.
int leafKeyBytes(const Page& p);
int leafBytesWith(const Page& p, int keyBytes, uint32_t maxRec, int i, const uint8_t* key, uint32_t rec,
                  int* keyBytesAfter);
// Bytes the leaf would take, or > 488 when it does not fit.
int leafBytes(const Page& p);
bool leafFits(const Page& p);
int interiorCapacity(int keyLen);
// Encodes into 512 bytes; false when the entries do not fit.
bool encodePage(const Page& p, uint8_t* out);

}  // namespace korvan::dbf
