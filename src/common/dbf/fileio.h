#pragma once
// One open file of a table: reads through a shared read-only mapping (always
// the current bytes, as the kernel keeps it coherent with every writer),
// writes with pwrite, and byte-range locks owned by this open (OFD locks), so
// two opens conflict whether they are in one process or in two.
//
// While a save of the file's journal runs, writes are held: they go to
// memory, where this open's reads see them, and the journal writes them to
// the file when the save ends, after its own copy of the old bytes is on the
// disk (journal.h). Other opens see the file as it was until then.
#include <QString>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace korvan::dbf {

class Journal;

class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing regular file (or, with create, makes a missing one,
  // mode 0664 less the umask: made() tells); false with errno kept in *err.
  // Anything that is no regular file (a FIFO, a device, a folder) is refused
  // without waiting for it (EISDIR for a folder, else EINVAL). With create
  // or noFollow a symbolic link at path is refused (ELOOP): a file the
  // engine makes, or reads to write back, is never reached through a link
  // planted in a shared folder.
  bool open(const QString& path, bool writable, int* err, bool create = false, bool noFollow = false);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  bool made() const { return fd_ >= 0 && created_; }  // this open made the file
  bool writable() const { return writable_; }
  const QString& path() const { return path_; }
  int fd() const { return fd_; }

  // Pointer to the bytes [off, off+len) of the file, or nullptr when the file
  // is shorter. Valid until the next call that may remap.
  const uint8_t* view(int64_t off, int64_t len);
  int64_t size();  // current size (fstat), held writes included
  int64_t knownSize() const;  // as last seen, no system call, held writes included
  // True when path names the file this open holds (not one renamed over it).
  bool sameFileAs(const QString& path) const;
  bool sameFileAs(const File& other) const;  // both opens hold one file
  // How many names the open file has (1 when it cannot be told).
  int64_t linkCount() const;

  // Throwing reads and writes (an engine error names the file). While a
  // save of the journal this file belongs to runs, a write is handed to the
  // journal, which keeps the bytes it overwrites and holds the write.
  void readAt(void* buf, int64_t len, int64_t off);
  void writeAt(const void* buf, int64_t len, int64_t off);
  // The write itself, to the file now (the write observer is told first).
  void writeThrough(const void* buf, int64_t len, int64_t off);
  // Forces what was written to the disk (fdatasync); throws when it fails.
  void sync();

  // Held writes: hold() keeps a write in memory, where view() and readAt()
  // see it; dropHeld() forgets every held write (after the journal wrote
  // them through, or when the save is dropped).
  void hold(const void* buf, int64_t len, int64_t off);
  void dropHeld();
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
  // Gives back this open's locks on the bytes [off, off+len).
  void unlock(int64_t off, int64_t len = 1);
  // True when some other open holds a lock at off that conflicts with ours.
  bool lockedByOther(int64_t off, bool exclusive);

 private:
  bool remap(int64_t need);
  const uint8_t* mapped(int64_t off, int64_t len);
  const uint8_t* heldView(int64_t off, int64_t len);
  // The bytes [off, off+len) as this open sees them while writes are held;
  // false when the file cannot be read.
  bool copyHeld(uint8_t* to, int64_t off, int64_t len);
  uint8_t* heldPage(int64_t index);
  static constexpr int64_t kHeldPage = 4096;
  struct Held {
    bool on = false;
    int64_t fileSize = 0;  // the file's own size when the first write was held
    int64_t size = 0;      // with the held writes
    std::map<int64_t, std::unique_ptr<uint8_t[]>> pages;  // by page number
    // Reads that spanned pages, kept until the held writes go: a view
    // stays valid as long as the engine may use it.
    std::deque<std::vector<uint8_t>> copies;
  };
  int fd_ = -1;
  bool writable_ = false;
  bool created_ = false;  // this open made the file
  Held held_;
  QString path_;
  uint8_t* map_ = nullptr;
  int64_t mapLen_ = 0;
  int64_t knownSize_ = 0;
  Journal* journal_ = nullptr;
  int slot_ = -1;
};

// Told before every write and sync of the engine, journal writes included,
// so that a test can stop a process at any write, fail one as a full disk
// would, or record what reached the file system in which order.
class WriteObserver {
 public:
  virtual ~WriteObserver() = default;
  // 0 lets the write go on; an errno value fails it with that error.
  virtual int beforeWrite(const QString& path, int64_t offset, int64_t length) = 0;
  // The bytes of a write that beforeWrite let go on, before they are written.
  virtual void writing(const QString& path, int64_t offset, const void* data, int64_t length) {
    (void)path, (void)offset, (void)data, (void)length;
  }
  // Before a file's sync, or a folder's (path is then the folder); 0 lets it
  // go on, an errno value fails it.
  virtual int beforeSync(const QString& path) {
    (void)path;
    return 0;
  }
  // A file the engine made (a new name in its folder) or removed.
  virtual void created(const QString& path) { (void)path; }
  virtual void removed(const QString& path) { (void)path; }
};
// Installs o (not owned); nullptr removes it.
void setWriteObserver(WriteObserver* o);

// Whether syncs reach the disk (the default). A test program turns them off
// for speed; the write observer is still told of every sync, so the order
// of writes and syncs stays under test.
void setDiskSyncs(bool on);

// Makes the entries of the folder that holds file (a file made, renamed or
// removed there) last through a power cut; false, with errno, when the sync
// fails on the disk. A folder that cannot be opened for reading, or whose
// file system syncs no folders, counts as done.
bool syncFolderOf(const QString& file, int* err = nullptr);
// Removes a file the engine made; false, with errno, when it cannot.
bool removeFile(const QString& path, int* err = nullptr);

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
