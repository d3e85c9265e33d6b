#pragma once
// A FoxPro compound index file: a tag directory (itself a compact index whose
// keys are tag names and whose record numbers are tag header offsets) and one
// B-tree per tag. Readers take no lock: each read checks the change counter
// of the file (bytes 8-11 of the directory header) before and after, and
// falls back to a shared index lock when a writer was at work. Writers hold
// the exclusive index lock and make the counter odd while pages change. With
// a journal, a write is part of the table's save: the save holds the lock,
// and the pages' old bytes go to the journal before they change.
//
// What a read follows is checked: a leaf's entries rise strictly and name a
// record, a step by next() or prev() lands strictly after or before its
// place and a seek at or after its key, so no walk meets an entry twice;
// damage ends a read with the engine's error.
//
// A seek reads the pages it passes in place, in the file's bytes: each page
// is checked as decoding checks it the first time it is met, and a byte a
// page is kept to say so. Walks and writes use decoded pages. Both are kept
// while the change counter stays as it was (a change by another open drops
// them all); decoded pages within a memory bound: past it, the pages least
// likely to be read again are dropped between reads, leaves not read since
// the last trim first.
#include "common/dbf/cdxpage.h"
#include "common/dbf/fileio.h"
#include "common/dbf/journal.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <exception>
#include <optional>
#include <unordered_map>
#include <array>
#include <map>
#include <set>

namespace korvan::dbf {

struct TagInfo {
  QString name;
  int64_t header = 0;
  int64_t root = 0;
  int keyLen = 0;
  uint8_t options = 0;
  bool descending = false;
  QString expr;
  QString forExpr;
};

// A place in a tag: the entry and a hint where it was found.
struct KeyPos {
  QByteArray key;
  uint32_t rec = 0;
  int64_t leaf = kNoPage;
  int idx = 0;
  uint64_t gen = 0;  // the hint holds only while the index has not changed
};

class CdxFile {
 public:
  // locks: the table's .dbf file, which carries the index lock byte;
  // journal: the table's, or nullptr for an index outside any table's save.
  void open(const QString& path, bool writable, File* locks, bool exclusive, Journal* journal = nullptr);
  void close();
  bool isOpen() const { return file_.isOpen(); }
  const QString& path() const { return file_.path(); }
  static QByteArray newFile();

  // Every tag, numbered by build order (the order of their headers).
  QList<TagInfo> tags();

  std::optional<KeyPos> first(int64_t tagHeader);
  std::optional<KeyPos> last(int64_t tagHeader);
  // First entry >= (key, rec); key is padded or cut to the key length.
  std::optional<KeyPos> lowerBound(int64_t tagHeader, const QByteArray& key, uint32_t rec);
  std::optional<KeyPos> next(int64_t tagHeader, const KeyPos& at);
  std::optional<KeyPos> prev(int64_t tagHeader, const KeyPos& at);
  // Every entry of a tag in order (for checks and rebuilds).
  QList<QPair<QByteArray, uint32_t>> entries(int64_t tagHeader);

  // Changes: between beginChange() and endChange(). A completed end writes
  // the changed pages and throws when that fails; an end that is not
  // completed drops them and never throws. With a journal a change must run
  // inside a save of the table.
  void beginChange();
  void endChange(bool completed);
  using Writer = Change<CdxFile>;
  void insert(int64_t tagHeader, const QByteArray& key, uint32_t rec);
  // False when the entry was not there.
  bool remove(int64_t tagHeader, const QByteArray& key, uint32_t rec);
  // Builds (or rebuilds in place) the tag from entries sorted by key, then rec.
  void buildTag(const QString& name, const QString& expr, int keyLen,
                const std::vector<uint8_t>& keys, const std::vector<uint32_t>& recs);
  void sync() { file_.sync(); }

 private:
  struct Step {
    int64_t page;
    int idx;
  };
  template <class F>
  auto read(F&& f) -> decltype(f());
  // The page decoded, from the cache when it is there; the reference holds
  // until the operation ends (the cache is trimmed only between operations).
  const Page& page(int64_t off, int keyLen);
  struct Cached {
    Page page;
    bool used = false;  // read again since the last trim
    size_t bytes = 0;
    // A leaf changed by inserts: the bytes its keys take encoded (-1: not
    // counted since it was decoded or last stored) and its highest record.
    int keyBytes = -1;
    uint32_t maxRec = 0;
  };
  void keep(const Page& p);
  Cached& put(Cached c);
  // Frees a quarter of the cache once it holds more than its bound.
  void trimCache();
  void writePage(Page& p);
  bool tryWritePage(Page& p);
  void writeDirty();
  void bump();
  int64_t allocPage(int n = 1);
  uint32_t version();
  // True when an odd change counter is at rest (no writer holds the index).
  bool restingOdd(uint32_t v);
  void putVersion(uint32_t v);
  TagInfo readHeader(int64_t off);
  void writeHeader(const TagInfo& t);
  int64_t rootOf(int64_t tagHeader, int* keyLen);
  void setRoot(int64_t tagHeader, int64_t root);
  // The first entry at or after (key, rec); with a path, the pages passed
  // and the place in each go there instead, and nothing is returned.
  std::optional<KeyPos> seekIn(int64_t tagHeader, const uint8_t* key, uint32_t rec, std::vector<Step>* path);
  // One step of a read's descent to (key, rec) in the bytes of the page at
  // off, when it is not decoded: the child page to go on to, or the leaf's
  // entry at or after it (Decoded: the decoded page decides, as it does when
  // the entry starts the next leaf). Throws on a page that is damaged.
  enum class InPlace { Decoded, Child, Found };
  InPlace stepInBytes(int64_t off, int keyLen, const uint8_t* key, uint32_t rec, KeyPos* found, int64_t* child);
  // Forgets that the pages under [off, off+len) were checked (their bytes change).
  void unmark(int64_t off, int64_t len);
  // The first entry in the leaves after (before) `leaf`, checking each link.
  std::optional<KeyPos> stepRight(const Page& leaf);
  std::optional<KeyPos> stepLeft(const Page& leaf);
  const Page& sibling(int64_t from, int64_t off, int keyLen, bool rightward);
  std::optional<KeyPos> at(const Page& p, int i);
  void fixUpward(int64_t tagHeader, std::vector<Step>& path, int level);
  void splitUpward(int64_t tagHeader, std::vector<Step>& path, int level);
  void removePageUpward(int64_t tagHeader, std::vector<Step>& path, int level);
  int64_t writeTree(int keyLen, const std::vector<uint8_t>& keys, const std::vector<uint32_t>& recs);
  // Damage unless got lies after (sign 1), before (-1) or at or after (0) the entry (key, rec).
  void expectAfter(const KeyPos& got, const uint8_t* key, uint32_t rec, int sign);
  std::optional<KeyPos> afterRaw(int64_t leafOff, int idx, int keyLen);
  std::optional<KeyPos> beforeRaw(int64_t leafOff, int idx, int keyLen);
  void invalidate();
  [[noreturn]] void corrupt(const QString& what);

  File file_;
  File* locks_ = nullptr;
  Journal* journal_ = nullptr;
  bool exclusive_ = false;
  bool strict_ = false;   // inside a locked read or a write: bad bytes are corruption
  bool writing_ = false;
  bool inRead_ = false;
  uint32_t writeVersion_ = 0;
  bool bumped_ = false;  // the counter is odd for this write
  uint32_t cacheVersion_ = 1;  // odd = nothing valid
  uint32_t restingOdd_ = 0;    // an odd counter found at rest (0: none)
  uint64_t gen_ = 1;
  int64_t nextAlloc_ = 0;
  std::unordered_map<int64_t, Cached> cache_;
  // Leaves whose bytes were checked and are searched in place, by page
  // number: the key length they were checked for (0: none). Held under the
  // same change counter as the decoded pages, one byte a page of the file.
  std::vector<uint8_t> checked_;
  size_t cacheBytes_ = 0;
  std::set<int64_t> dirty_;  // pages changed in the running write, kept decoded until its end
  std::unordered_map<int64_t, TagInfo> headers_;
  QList<TagInfo> tagList_;
  bool tagListValid_ = false;
};

// Thrown inside an unlocked read that met bytes a writer was changing.
struct TornRead {};

}  // namespace korvan::dbf
