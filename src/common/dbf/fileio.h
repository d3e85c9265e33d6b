#pragma once
// One open file of a table: reads through a shared read-only mapping (always
// the current bytes, as the kernel keeps it coherent with every writer),
// writes with pwrite, and byte-range locks owned by this open (OFD locks), so
// two opens conflict whether they are in one process or in two.
#include <QString>
#include <cstdint>

namespace korvan::dbf {

class Journal;

class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing file (or, with create, makes a missing one, and then a
  // symbolic link at path is refused: a file the engine makes is never
  // written through a link planted in a shared folder); false with errno
  // kept in *err.
  bool open(const QString& path, bool writable, int* err, bool create = false);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  bool writable() const { return writable_; }
  const QString& path() const { return path_; }
  int fd() const { return fd_; }

  // Pointer to the bytes [off, off+len) of the file, or nullptr when the file
  // is shorter. Valid until the next call that may remap.
  const uint8_t* view(int64_t off, int64_t len);
  int64_t size();  // current size (fstat)
  int64_t knownSize() const { return knownSize_; }  // as last seen, no system call
  // True when path names the file this open holds (not one renamed over it).
  bool sameFileAs(const QString& path) const;

  // Throwing reads and writes (an engine error names the file). While a
  // save of the journal this file belongs to runs, a write first has the
  // journal keep the bytes it overwrites.
  void readAt(void* buf, int64_t len, int64_t off);
  void writeAt(const void* buf, int64_t len, int64_t off);
  void sync();
  // The journal (and its slot in it) that keeps this file's old bytes;
  // stays across open() and close().
  void setJournal(Journal* j, int slot) {
    journal_ = j;
    slot_ = slot;
  }
  int journalSlot() const { return slot_; }

  // Byte-range locks far past the end of the data.
  bool tryLock(int64_t off, bool exclusive);
  // Polls for the lock until timeoutMs has passed.
  bool waitLock(int64_t off, bool exclusive, int timeoutMs);
  void unlock(int64_t off);
  // True when some other open holds a lock at off that conflicts with ours.
  bool lockedByOther(int64_t off, bool exclusive);

 private:
  bool remap(int64_t need);
  int fd_ = -1;
  bool writable_ = false;
  QString path_;
  uint8_t* map_ = nullptr;
  int64_t mapLen_ = 0;
  int64_t knownSize_ = 0;
  Journal* journal_ = nullptr;
  int slot_ = -1;
};

// Told before every write of the engine, journal writes included, so that a
// test can stop a process at any write or fail one as a full disk would.
class WriteObserver {
 public:
  virtual ~WriteObserver() = default;
  // 0 lets the write go on; an errno value fails it with that error.
  virtual int beforeWrite(const QString& path, int64_t offset, int64_t length) = 0;
};
// Installs o (not owned); nullptr removes it.
void setWriteObserver(WriteObserver* o);

// Lock offsets (on the .dbf file).
constexpr int64_t kLockBase = int64_t(1) << 50;
constexpr int64_t kLockPresence = kLockBase;
constexpr int64_t kLockAppend = kLockBase + 1;
constexpr int64_t kLockIndex = kLockBase + 2;
constexpr int64_t kLockMemo = kLockBase + 3;
// kLockIndex is also the save lock: a save holds it from its first write to
// its end, so saves of one table (and their journal) never overlap.
inline int64_t recordLockOffset(uint32_t recno) { return kLockBase + 16 + recno; }

// Takes an engine-internal lock, waiting up to timeoutMs; when it cannot be
// had, raises a retryable lock error (the handler may retry; else throws).
void lockOrRaise(File& f, int64_t off, bool exclusive, int timeoutMs, const QString& operation);

// The existing file of that path, found ignoring letter case in its name; the
// path itself when none exists.
QString findIgnoringCase(const QString& path);
bool existsIgnoringCase(const QString& path);

}  // namespace korvan::dbf
