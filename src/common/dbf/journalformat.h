#pragma once
// The journal's file, as the journal writes it and a write-back reads it
// (not for other callers). Header (64 bytes): magic, state (1 = full), the
// save's number, a checksum of the first 16 bytes. The state block follows:
// the save's number, which files existed, each file's size when the save
// began and when it was to end, the index's change counter then, the record
// layout, checksums of what the save added past each file's end, a checksum.
// Entry: the save's number, the slot, the offset, the length n, a checksum
// of those and the bytes; then the n old bytes and the n bytes the save left
// there. The previous format had no state block and only the old bytes.
#include "common/dbf/fileio.h"
#include "common/dbf/journal.h"

#include <cstdint>
#include <vector>

namespace korvan::dbf::journalfile {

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

uint32_t be32(const uint8_t* p);
void putBe32(uint8_t* p, uint32_t v);
uint32_t get32(const uint8_t* p);
void put32(uint8_t* p, uint32_t v);
int64_t get64(const uint8_t* p);
void put64(uint8_t* p, int64_t v);
// A checksum that finds an entry cut short; eight bytes a step, so that a
// save's pages cost little to check.
uint32_t checksum(const uint8_t* p, size_t n, uint32_t seed = 2166136261u);

void putHeader(uint8_t* b, uint32_t state, uint32_t nonce);
// The format (1: without a state block, 2: with), state and number of a
// header; 0 when the bytes are no header.
int readHeader(const uint8_t* b, uint32_t* state, uint32_t* nonce);

// The state a save began in and was to end in.
struct State {
  uint32_t present = 0;  // bit per slot: the file existed when the save began
  int64_t before[Journal::kSlots] = {-1, -1, -1};
  int64_t after[Journal::kSlots] = {-1, -1, -1};
  uint32_t counterBefore = 0, counterAfter = 0;
  uint32_t layout = 0;  // the .dbf's header length and record length
  uint32_t tail[Journal::kSlots] = {0, 0, 0};  // checksums of the bytes from before to after
};
void putState(uint8_t* b, uint32_t nonce, const State& s);
bool readState(const uint8_t* b, uint32_t nonce, State* s);

// The header and record lengths of a .dbf's header bytes 8-11.
uint32_t layoutOf(const uint8_t* b);
// The counter an index gets when a journal is written back: past every value
// the save held, so that an open that saw the save's pages under one of them
// never takes the pages put back for current; the value below it, odd, marks
// the index as changing while its pages are put back.
uint32_t counterAfterReplay(uint32_t counterAfter);
// v within [from, to] on a counter that wraps.
bool inRange(uint32_t v, uint32_t from, uint32_t to);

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
Parsed parse(File& j, int version, uint32_t nonce);

}  // namespace korvan::dbf::journalfile
