// Index pages read in place: checkPage takes exactly the pages decodePage
// takes, and a search in a page's bytes lands where the binary search of the
// decoded page does, on pages the encoder made and on the same pages damaged
// at random.
#include "common/dbf/cdxpage.h"

#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace korvan::dbf;

namespace {

using Bytes = std::array<uint8_t, kPageSize>;

// Keys from a small alphabet (blanks among them), so that neighbours share
// leading bytes and many keys end in blanks, as real keys do.
std::vector<uint8_t> randomKey(QRandomGenerator& rng, int keyLen) {
  static const char kAlphabet[] = " 0129AIUZ";
  std::vector<uint8_t> k(size_t(keyLen), ' ');
  const int used = int(rng.bounded(keyLen + 1));
  for (int i = 0; i < used; ++i) k[size_t(i)] = uint8_t(kAlphabet[rng.bounded(int(sizeof kAlphabet) - 1)]);
  return k;
}

// A page the encoder made: a leaf filled until it is full, or an interior page.
Page randomPage(QRandomGenerator& rng, int keyLen, bool leaf) {
  struct Entry {
    std::vector<uint8_t> key;
    uint32_t rec;
  };
  std::vector<Entry> all;
  const uint32_t recRange = rng.bounded(2) ? 300u : 5000000u;
  for (int i = 0; i < 200; ++i) all.push_back({randomKey(rng, keyLen), 1 + rng.bounded(recRange)});
  std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) {
    return a.key != b.key ? a.key < b.key : a.rec < b.rec;
  });
  all.erase(std::unique(all.begin(), all.end(),
                        [](const Entry& a, const Entry& b) { return a.key == b.key && a.rec == b.rec; }),
            all.end());
  Page p;
  p.keyLen = keyLen;
  p.attr = uint16_t(leaf ? kAttrLeaf : kAttrIndex);
  p.left = rng.bounded(2) ? kNoPage : 512 * int64_t(1 + rng.bounded(1000));
  p.right = rng.bounded(2) ? kNoPage : 512 * int64_t(1 + rng.bounded(1000));
  const int want = int(rng.bounded(uint32_t(all.size()) + 1));
  for (int i = 0; i < want; ++i) {
    p.insertAt(p.count(), all[size_t(i)].key.data(), all[size_t(i)].rec, 512 * (2 + rng.bounded(100000)));
    if (leaf ? !leafFits(p) : p.count() > interiorCapacity(keyLen)) {
      p.eraseAt(p.count() - 1);
      break;
    }
  }
  return p;
}

// Damage of the kinds a torn or foreign page shows.
void damage(QRandomGenerator& rng, Bytes& b) {
  switch (rng.bounded(4)) {
    case 0:  // any byte
      b[rng.bounded(kPageSize)] = uint8_t(rng.bounded(256));
      break;
    case 1:  // a byte of the head or of the entry table
      b[rng.bounded(64)] ^= uint8_t(1u << rng.bounded(8));
      break;
    case 2:  // a byte among the packed keys at the end
      b[kPageSize - 1 - rng.bounded(160)] = uint8_t(rng.bounded(256));
      break;
    default:  // two entries of the table swapped
      for (int i = 0; i < 3; ++i) std::swap(b[24 + rng.bounded(40)], b[24 + rng.bounded(40)]);
  }
}

// The first entry at or after (key, rec) in a decoded page.
int lowerBound(const Page& p, const uint8_t* key, uint32_t rec) {
  int lo = 0, hi = p.count();
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (compareEntry(p.key(mid), p.recs[size_t(mid)], key, rec, p.keyLen) < 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// Keys to look for: every entry, its neighbours by record number, keys next
// to it by one byte, and random, blank and highest keys.
std::vector<std::pair<std::vector<uint8_t>, uint32_t>> probes(QRandomGenerator& rng, const Page& p) {
  std::vector<std::pair<std::vector<uint8_t>, uint32_t>> out;
  const size_t kl = size_t(p.keyLen);
  for (int i = 0; i < p.count(); ++i) {
    std::vector<uint8_t> k(p.key(i), p.key(i) + kl);
    const uint32_t r = p.recs[size_t(i)];
    for (uint32_t rec : {0u, r - 1, r, r + 1, 0xFFFFFFFFu}) out.push_back({k, rec});
    std::vector<uint8_t> up = k, down = k;
    const size_t at = rng.bounded(uint32_t(kl));
    up[at] = uint8_t(up[at] + 1);
    down[at] = uint8_t(down[at] - 1);
    out.push_back({up, 0});
    out.push_back({down, 0xFFFFFFFFu});
  }
  for (int i = 0; i < 20; ++i) out.push_back({randomKey(rng, p.keyLen), rng.bounded(400)});
  out.push_back({std::vector<uint8_t>(kl, ' '), 0});
  out.push_back({std::vector<uint8_t>(kl, 0), 0});
  out.push_back({std::vector<uint8_t>(kl, 0xFF), 0xFFFFFFFFu});
  return out;
}

// What the in-place reads make of a page, against its decoding.
void expectSameAsDecoded(QRandomGenerator& rng, const Bytes& b, int keyLen) {
  Page p;
  const bool decoded = decodePage(b.data(), keyLen, p);
  ASSERT_EQ(checkPage(b.data(), keyLen), decoded);
  if (!decoded) {
    // As a page another program changed after it was checked: the searches
    // read only the page (the sanitizer build sees any byte beyond) and
    // answer a place in it or -1.
    const std::vector<uint8_t> only(b.begin(), b.end());
    const std::vector<uint8_t> key = randomKey(rng, keyLen);
    std::vector<uint8_t> out(static_cast<size_t>(keyLen));
    const LeafHit hit = searchLeaf(only.data(), keyLen, key.data(), 7, out.data());
    ASSERT_GE(hit.idx, -1);
    ASSERT_LE(hit.idx, pageCount(only.data()));
    int count = 0;
    const int at = searchInterior(only.data(), keyLen, key.data(), 7, &count);
    ASSERT_GE(at, -1);
    ASSERT_LE(at, count);
    return;
  }
  ASSERT_EQ(isLeafPage(b.data()), p.leaf());
  ASSERT_EQ(pageCount(b.data()), p.count());
  for (const auto& [key, rec] : probes(rng, p)) {
    SCOPED_TRACE("probe " + std::string(key.begin(), key.end()) + " / " + std::to_string(rec));
    const int want = lowerBound(p, key.data(), rec);
    if (!p.leaf()) {
      int count = -1;
      ASSERT_EQ(searchInterior(b.data(), keyLen, key.data(), rec, &count), want);
      ASSERT_EQ(count, p.count());
      continue;
    }
    std::vector<uint8_t> got(size_t(keyLen), '?');
    const LeafHit hit = searchLeaf(b.data(), keyLen, key.data(), rec, got.data());
    ASSERT_EQ(hit.count, p.count());
    ASSERT_EQ(hit.idx, want);
    if (want < p.count()) {
      ASSERT_EQ(hit.rec, p.recs[size_t(want)]);
      ASSERT_TRUE(std::equal(got.begin(), got.end(), p.key(want)));
    }
  }
  if (!p.leaf()) {
    for (int i = 0; i < p.count(); ++i) ASSERT_EQ(interiorChild(b.data(), keyLen, i), p.childs[size_t(i)]);
  }
}

TEST(PageInPlace, SearchesAndChecksAsTheDecodedPageOnSoundAndDamagedPages) {
  QRandomGenerator rng(40);
  int sound = 0, refused = 0, damagedTaken = 0;
  for (int keyLen : {1, 4, 10, 21, 60, 240}) {
    for (int round = 0; round < 150; ++round) {
      SCOPED_TRACE("key length " + std::to_string(keyLen) + ", round " + std::to_string(round));
      const bool leaf = round % 3 != 0;
      const Page page = randomPage(rng, keyLen, leaf);
      Bytes b{};
      ASSERT_TRUE(encodePage(page, b.data()));
      expectSameAsDecoded(rng, b, keyLen);
      ++sound;
      for (int d = 0; d < 12; ++d) {
        Bytes bad = b;
        for (int n = 1 + int(rng.bounded(3)); n > 0; --n) damage(rng, bad);
        expectSameAsDecoded(rng, bad, keyLen);
        Page ignored;
        decodePage(bad.data(), keyLen, ignored) ? ++damagedTaken : ++refused;
      }
    }
  }
  // Both outcomes of damage were met, so both paths of the comparison ran.
  EXPECT_GT(refused, 1000);
  EXPECT_GT(damagedTaken, 1000);
  EXPECT_EQ(sound, 900);
}

TEST(PageInPlace, ALeafsSizeFollowsEachEntryInsertedAsItsFullCountSaysIt) {
  QRandomGenerator rng(41);
  for (int keyLen : {1, 4, 10, 21, 60}) {
    for (int round = 0; round < 100; ++round) {
      SCOPED_TRACE("key length " + std::to_string(keyLen) + ", round " + std::to_string(round));
      Page p = randomPage(rng, keyLen, true);
      int keyBytes = leafKeyBytes(p);
      uint32_t maxRec = 0;
      for (uint32_t r : p.recs) maxRec = std::max(maxRec, r);
      // Entries go in where they belong, until the leaf is twice full;
      // records of every width, so that an entry's own bytes grow too.
      for (int n = 0; n < 120 && leafBytes(p) < 2 * kPageSize; ++n) {
        const std::vector<uint8_t> k = randomKey(rng, keyLen);
        const uint32_t rec = 1 + rng.bounded(uint32_t(1) << (1 + rng.bounded(30)));
        const int at = lowerBound(p, k.data(), rec);
        if (at < p.count() && compareEntry(p.key(at), p.recs[size_t(at)], k.data(), rec, keyLen) == 0) continue;
        int after = 0;
        const int bytes = leafBytesWith(p, keyBytes, maxRec, at, k.data(), rec, &after);
        p.insertAt(at, k.data(), rec);
        keyBytes = after;
        maxRec = std::max(maxRec, rec);
        ASSERT_EQ(bytes, leafBytes(p));
        ASSERT_EQ(keyBytes, leafKeyBytes(p));
      }
    }
  }
}

// Entry i of an encoded leaf rewritten: its record, duplicate and trailing counts.
void setEntry(Bytes& b, int i, uint32_t rec, int dup, int trail) {
  const int recBits = b[20], dupBits = b[21], nb = b[23];
  const uint64_t v = uint64_t(rec) | uint64_t(dup) << recBits | uint64_t(trail) << (recBits + dupBits);
  for (int j = 0; j < nb; ++j) b[size_t(24 + i * nb + j)] = uint8_t(v >> (8 * j));
}

TEST(PageInPlace, LeavesThatAWalkWouldMeetTwiceOrReadOutsideAreRefusedByBoth) {
  const int kl = 6;
  auto leafOf = [&](std::vector<std::pair<const char*, uint32_t>> entries) {
    Page p;
    p.keyLen = kl;
    for (const auto& [k, r] : entries) p.insertAt(p.count(), reinterpret_cast<const uint8_t*>(k), r);
    Bytes b{};
    EXPECT_TRUE(encodePage(p, b.data()));
    return b;
  };
  const Bytes sound = leafOf({{"AA01  ", 3}, {"AA02  ", 1}, {"AB    ", 2}});
  struct Case {
    const char* what;
    Bytes bytes;
  };
  std::vector<Case> cases = {
      {"an entry repeated", leafOf({{"AA01  ", 3}, {"AA01  ", 3}})},
      {"a key below the one before", leafOf({{"AA02  ", 1}, {"AA01  ", 2}})},
      {"a key below the one before past blanks", leafOf({{"AA 1  ", 1}, {"AA    ", 2}})},
      {"an equal key with a lower record", leafOf({{"AA01  ", 3}, {"AA01  ", 2}})},
      {"record 0", leafOf({{"AA01  ", 3}, {"AA02  ", 0}})},
  };
  Bytes b = sound;
  setEntry(b, 0, 3, 1, 2);  // the first entry cannot share bytes with one before
  cases.push_back({"a first entry with shared bytes", b});
  b = sound;
  setEntry(b, 1, 1, 4, 3);
  cases.push_back({"shared and trailing bytes beyond the key", b});
  b = sound;
  b[2] = 40;  // more entries than the table and the keys leave room for
  cases.push_back({"keys running into the entry table", b});
  b = sound;
  b[23] = 9;
  cases.push_back({"entries of nine bytes", b});
  b = sound;
  b[0] = 7;
  cases.push_back({"an attribute no page has", b});
  Page ignored;
  ASSERT_TRUE(decodePage(sound.data(), kl, ignored));
  ASSERT_TRUE(checkPage(sound.data(), kl));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(decodePage(c.bytes.data(), kl, ignored));
    EXPECT_FALSE(checkPage(c.bytes.data(), kl));
  }
}

TEST(PageInPlace, KeyLengthsNoPageCanHoldAreRefused) {
  Page p;
  p.keyLen = 10;
  const uint8_t k[10] = {'A', 'B', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  p.insertAt(0, k, 7);
  Bytes b{};
  ASSERT_TRUE(encodePage(p, b.data()));
  for (int keyLen : {0, -1, 241}) {
    SCOPED_TRACE(keyLen);
    Page ignored;
    EXPECT_FALSE(decodePage(b.data(), keyLen, ignored));
    EXPECT_FALSE(checkPage(b.data(), keyLen));
  }
}

}  // namespace
