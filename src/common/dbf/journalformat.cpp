/*
 * Encodes and decodes the journal's file: integer helpers, a seeded checksum, the header, the
 * state block and the entries that follow them. A writer fills the header with putHeader and the
 * state with putState. A reader first checks the header with readHeader, then passes its format
 * and number to parse, which reads the state (format 2 only) and walks the entries until the first
 * one that is foreign, malformed or cut short.
 */
#include "common/dbf/journalformat.h"

#include <QByteArray>
#include <cstring>

namespace korvan::dbf::journalfile {
namespace {

// The two magics differ only in their last byte, and readHeader tells the format by it.
constexpr char kMagicOld[8] = {'K', 'R', 'V', 'J', 'R', 'N', 'L', '1'};  // no state block
constexpr char kMagic[8] = {'K', 'R', 'V', 'J', 'R', 'N', 'L', '2'};

}  // namespace

// be32 and putBe32 are big-endian, for the index's counter; get32, put32 and the 64-bit pair are
// little-endian, for the journal's own fields.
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

// Folds eight bytes a step with an extra shift mix, then the leftover bytes one at a time, and
// folds the 64-bit value to 32 bits.
uint32_t checksum(const uint8_t* p, size_t n, uint32_t seed) {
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

// The checksum covers bytes 0 to 15 only; bytes 20 to 63 stay zero.
void putHeader(uint8_t* b, uint32_t state, uint32_t nonce) {
  std::memset(b, 0, kHeader);
  std::memcpy(b, kMagic, 8);
  put32(b + 8, state);
  put32(b + 12, nonce);
  put32(b + 16, checksum(b, 16));
}

int readHeader(const uint8_t* b, uint32_t* state, uint32_t* nonce) {
  const int version = std::memcmp(b, kMagic, 8) == 0 ? 2 : std::memcmp(b, kMagicOld, 8) == 0 ? 1 : 0;
  // A failed checksum returns 0, just as bytes that are no header do.
  if (!version || get32(b + 16) != checksum(b, 16)) return 0;
  *state = get32(b + 8);
  *nonce = get32(b + 12);
  return version;
}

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
  put32(b + kState - 4, checksum(b, kState - 4));
}

bool readState(const uint8_t* b, uint32_t nonce, State* s) {
  // The nonce must equal the header's, so a state block left by an earlier save with another
  // number is refused.
  if (get32(b) != nonce || get32(b + kState - 4) != checksum(b, kState - 4)) return false;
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

uint32_t layoutOf(const uint8_t* b) { return get32(b + 8); }

// counterAfter 6 gives 8, and 7 also gives 8; the value below, 7, is the odd one.
uint32_t counterAfterReplay(uint32_t counterAfter) { return (counterAfter | 1) + 1; }

// Unsigned subtraction handles the wrap: from 0xFFFFFFFE to 2 accepts 0xFFFFFFFF and 1, but
// rejects 3 (3 - from = 5 > 4).
bool inRange(uint32_t v, uint32_t from, uint32_t to) { return v - from <= to - from; }

Parsed parse(File& j, int version, uint32_t nonce) {
  Parsed p;
  p.version = version;
  p.nonce = nonce;
  const int64_t size = j.size();
  int64_t pos = kHeader;
  if (version == 2) {
    uint8_t st[kState];
    // A format-2 journal too short for its state block returns with stateRead false and no
    // entries.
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
    // The slot is checked before kPage is indexed; format 1 allows up to kOldMaxEntry bytes in any
    // slot.
    const int64_t limit = version == 2 && slot < Journal::kSlots ? kPage[slot] : kOldMaxEntry;
    if (slot >= Journal::kSlots || off < 0 || len < 1 || len > limit) {
      p.malformed = true;
      break;
    }
    // Format 2 stores the old bytes and then the written bytes, so twice len.
    const int64_t data = version == 2 ? 2 * len : len;
    if (pos + kEntry + data > size) break;  // cut short
    old.resize(qsizetype(data));
    j.readAt(old.data(), data, pos + kEntry);
    const auto* o = reinterpret_cast<const uint8_t*>(old.constData());
    // The seed is the checksum of the entry's first 20 bytes, so one value covers both the fields
    // and the data.
    if (checksum(o, size_t(data), checksum(e, 20)) != get32(e + 20)) break;  // cut short: nothing after it was written
    // Only the first entry covering exactly the four counter bytes is taken as the old counter.
    if (slot == Journal::Cdx && off == kCounterAt && len == 4 && !p.hasCounterEntry) {
      p.counterEntry = be32(o);
      p.hasCounterEntry = true;
    }
    // The written bytes follow the old ones, at pos + len.
    p.entries.push_back({slot, off, len, pos + kEntry});
    pos += kEntry + data;
  }
  return p;
}

}  // namespace korvan::dbf::journalfile
