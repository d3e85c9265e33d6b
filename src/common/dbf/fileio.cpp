/*
 * Wraps one open table file. It opens the file with checks against non-regular files and links,
 * reads through a shared read-only mapping that grows on demand, and writes with pwrite, retrying
 * on EINTR and reporting failures through fail(). While a journal save is active, writeAt passes
 * each write to the journal, which calls hold() to copy it into 4096-byte pages in memory; view()
 * and readAt() merge those pages with the mapped file, so this open sees its own pending bytes. A
 * process-wide observer is told of every write, sync, creation and removal, and disk syncs can be
 * switched off for all files. Locks are one-byte open-file-description locks, polled with growing
 * pauses while waiting.
 */
#include "common/dbf/fileio.h"

#include "common/dbf/dbferror.h"
#include "common/dbf/journal.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace korvan::dbf {

File::~File() { close(); }

namespace {

// Not owned. It is shared by every File and by syncFolderOf in the process.
WriteObserver* g_observer = nullptr;
// When false, sync() and syncFolderOf skip fdatasync or fsync but still ask the observer, so the
// order of syncs can still be checked.
bool g_diskSyncs = true;

}  // namespace

void setWriteObserver(WriteObserver* o) { g_observer = o; }
void setDiskSyncs(bool on) { g_diskSyncs = on; }

bool syncFolderOf(const QString& file, int* err) {
  const QString folder = QFileInfo(file).absolutePath();
  // A nonzero errno from the observer counts as a failed sync, and the folder is not touched. *err
  // is written only on failure.
  int e = g_observer ? g_observer->beforeSync(folder) : 0;
  if (!e && g_diskSyncs) {
    // A folder that cannot be opened for reading (no read right, only the
    // right to pass) or whose file system has no sync of folders (some shared
    // folders answer EINVAL) is left as it is, as SQLite does: its files'
    // own syncs still order the save. A sync that fails on the disk fails.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      // EINVAL, ENOTSUP and ENOSYS mean the file system cannot sync folders, so they count as
      // success. Any other errno is kept as the failure.
      if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP && errno != ENOSYS) e = errno;
      ::close(fd);
    }
  }
  if (e && err) *err = e;
  return e == 0;
}

bool removeFile(const QString& path, int* err) {
  if (::unlink(QFile::encodeName(path).constData()) != 0) {
    if (err) *err = errno;
    return false;
  }
  // The observer hears of a removal only after unlink succeeded.
  if (g_observer) g_observer->removed(path);
  return true;
}

bool File::open(const QString& path, bool writable, int* err, bool create, bool noFollow) {
  // Reusing a File first closes its earlier open, including its mapping, held pages and locks.
  close();
  const QByteArray p = QFile::encodeName(path);
  // O_NONBLOCK: a FIFO under the name must not hold the open until a writer
  // comes; it is refused below like any other file that is not regular.
  const int flags =
      (writable ? O_RDWR : O_RDONLY) | (create || noFollow ? O_NOFOLLOW : 0) | O_NONBLOCK | O_CLOEXEC;
  created_ = false;
  // With create, two races are handled. If O_EXCL meets a name made by someone else (EEXIST), the
  // plain open takes that file. If the name vanished before that open (ENOENT), creation is tried
  // again. After the ninth round the last errno is returned. Without create there is one plain
  // open.
  for (int tries = 0; fd_ < 0; ++tries) {
    if (create) {
      fd_ = ::open(p.constData(), flags | O_CREAT | O_EXCL, 0664);
      if (fd_ >= 0) {
        created_ = true;
        break;
      }
      if (errno != EEXIST || tries >= 8) break;
    }
    fd_ = ::open(p.constData(), flags);
    // A name removed between the two tries is made again.
    if (fd_ >= 0 || !create || errno != ENOENT || tries >= 8) break;
  }
  if (fd_ < 0) {
    if (err) *err = errno;
    return false;
  }
  struct stat st {};
  // The check runs on the opened descriptor, not the name, so a file swapped in after the open
  // cannot pass. st_mode stays 0 only when fstat failed, and then fstat's errno is reported.
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int e = st.st_mode == 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (err) *err = e;
    ::close(fd_);
    fd_ = -1;
    // Only a name that this open made is removed again.
    if (created_) ::unlink(p.constData());
    created_ = false;
    return false;
  }
  const int fl = ::fcntl(fd_, F_GETFL);
  // O_NONBLOCK was needed only for the open itself. It is cleared so later reads and writes behave
  // as usual.
  if (fl >= 0) ::fcntl(fd_, F_SETFL, fl & ~O_NONBLOCK);
  writable_ = writable;
  path_ = path;
  // Starting point for knownSize_. size() refreshes it, and writeThrough moves it forward.
  knownSize_ = st.st_size;
  if (created_ && g_observer) g_observer->created(path);
  return true;
}

void File::close() {
  dropHeld();
  if (map_) ::munmap(map_, size_t(mapLen_));
  map_ = nullptr;
  mapLen_ = 0;
  if (fd_ >= 0) ::close(fd_);  // releases every lock of this open
  fd_ = -1;
}

// The length is at least 64 MiB or twice the needed end, rounded up to a multiple of 64 KiB, so a
// growing file is remapped rarely. For example, need = 40 MiB gives 80 MiB. The old mapping is
// dropped only after the new one exists, so a failed remap leaves earlier pointers usable.
bool File::remap(int64_t need) {
  int64_t len = std::max<int64_t>(int64_t(64) << 20, need * 2);
  len = (len + 0xFFFF) & ~int64_t(0xFFFF);
  void* m = ::mmap(nullptr, size_t(len), PROT_READ, MAP_SHARED, fd_, 0);
  if (m == MAP_FAILED) return false;
  if (map_) ::munmap(map_, size_t(mapLen_));
  map_ = static_cast<uint8_t*>(m);
  mapLen_ = len;
  return true;
}

const uint8_t* File::view(int64_t off, int64_t len) {
  if (off < 0 || len < 0) return nullptr;
  if (held_.on) return heldView(off, len);
  return mapped(off, len);
}

const uint8_t* File::mapped(int64_t off, int64_t len) {
  const int64_t end = off + len;
  // fstat runs only when the range passes the last known size, so reads inside it need no system
  // call. Growth made through another open is noticed here. For example, with knownSize_ 1000 and
  // a request for 990..1010, the call gives nullptr unless fstat now reports at least 1010.
  if (end > knownSize_) {
    size();
    if (end > knownSize_) return nullptr;
  }
  if (end > mapLen_ && !remap(end)) return nullptr;
  return map_ + off;
}

int64_t File::size() {
  struct stat st {};
  if (fd_ >= 0 && ::fstat(fd_, &st) == 0) knownSize_ = st.st_size;
  return knownSize();
}

int64_t File::knownSize() const { return held_.on ? std::max(knownSize_, held_.size) : knownSize_; }

// A page is made on first touch and filled from the file up to held_.fileSize, with zeros after
// that. For example, with fileSize 5000, page 1 (4096..8191) gets 904 file bytes and 3192 zeros.
// When the read fails, the entry is erased before fail(), so no zero page stands in for file
// bytes.
uint8_t* File::heldPage(int64_t index) {
  std::unique_ptr<uint8_t[]>& page = held_.pages[index];
  if (page) return page.get();
  page = std::make_unique<uint8_t[]>(size_t(kHeldPage));
  const int64_t at = index * kHeldPage;
  const int64_t n = std::clamp<int64_t>(held_.fileSize - at, 0, kHeldPage);
  std::memset(page.get() + n, 0, size_t(kHeldPage - n));
  if (n > 0) {
    if (const uint8_t* b = mapped(at, n)) {
      std::memcpy(page.get(), b, size_t(n));
    } else {
      held_.pages.erase(index);
      fail(EG_READ, SC_READ, "Greška pri čitanju", path_, "read");
    }
  }
  return page.get();
}

// There are three cases. If no held page lies in the range and the range is inside the original
// file, the bytes come from the mapping. If the range lies within one held page, the result points
// into that page. Otherwise a copy is made. A zero length gives a static byte, not nullptr, so an
// empty read is not mistaken for a failure.
const uint8_t* File::heldView(int64_t off, int64_t len) {
  const int64_t end = off + len;
  if (end > held_.size || off > held_.size) return nullptr;
  if (len == 0) {
    static const uint8_t kNothing = 0;
    return &kNothing;
  }
  const int64_t first = off / kHeldPage, last = (end - 1) / kHeldPage;
  const auto it = held_.pages.lower_bound(first);
  const bool touched = it != held_.pages.end() && it->first <= last;
  if (!touched && end <= held_.fileSize) return mapped(off, len);
  if (touched && first == last) return it->second.get() + (off - first * kHeldPage);
  // Spans held pages and others (or bytes past the file's own end that no
  // held write reached, which read as zeros): one copy.
  std::vector<uint8_t>& copy = held_.copies.emplace_back(size_t(len));
  return copyHeld(copy.data(), off, len) ? copy.data() : nullptr;
}

bool File::copyHeld(uint8_t* to, int64_t off, int64_t len) {
  const int64_t end = off + len;
  for (int64_t at = off; at < end;) {
    // The walk goes page by page. For example, with fileSize 5000 and no held pages, reading
    // 4500..9000 copies 500 file bytes and 3192 zeros for page 1, then 808 zeros for page 2.
    const int64_t page = at / kHeldPage, stop = std::min(end, (page + 1) * kHeldPage);
    uint8_t* into = to + (at - off);
    const auto h = held_.pages.find(page);
    if (h != held_.pages.end()) {
      std::memcpy(into, h->second.get() + (at - page * kHeldPage), size_t(stop - at));
    } else {
      const int64_t inFile = std::clamp<int64_t>(held_.fileSize - at, 0, stop - at);
      if (inFile > 0) {
        const uint8_t* b = mapped(at, inFile);
        if (!b) return false;
        std::memcpy(into, b, size_t(inFile));
      }
      std::memset(into + inFile, 0, size_t(stop - at - inFile));
    }
    at = stop;
  }
  return true;
}

void File::hold(const void* buf, int64_t len, int64_t off) {
  if (len <= 0) return;
  if (off < 0) fail(EG_WRITE, SC_WRITE, "Greška pri upisu", path_, "write");
  // The first held write records the file's size. Later holds keep that value as the end of the
  // file's own bytes.
  if (!held_.on) {
    size();
    held_.fileSize = knownSize_;
    held_.size = knownSize_;
    held_.on = true;
  }
  const auto* b = static_cast<const uint8_t*>(buf);
  for (int64_t at = off, end = off + len; at < end;) {
    // Writes are split at page boundaries. For example, off 4090 with len 10 puts 6 bytes at the
    // end of page 0 and 4 bytes at the start of page 1.
    const int64_t page = at / kHeldPage, stop = std::min(end, (page + 1) * kHeldPage);
    std::memcpy(heldPage(page) + (at - page * kHeldPage), b + (at - off), size_t(stop - at));
    at = stop;
  }
  held_.size = std::max(held_.size, off + len);
}

// Replacing held_ frees every page and copy, so pointers that view() returned into them become
// invalid.
void File::dropHeld() { held_ = Held(); }

bool File::sameFileAs(const QString& path) const {
  struct stat mine {}, named {};
  if (fd_ < 0 || ::fstat(fd_, &mine) != 0) return false;
  if (::stat(QFile::encodeName(path).constData(), &named) != 0) return false;
  // A file renamed over the path has another device/inode pair. stat follows a link at path.
  return mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

bool File::sameFileAs(const File& other) const {
  struct stat mine {}, theirs {};
  if (fd_ < 0 || other.fd_ < 0 || ::fstat(fd_, &mine) != 0 || ::fstat(other.fd_, &theirs) != 0) return false;
  return mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

int64_t File::linkCount() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 1;
  return int64_t(st.st_nlink);
}

void File::readAt(void* buf, int64_t len, int64_t off) {
  if (held_.on) {
    // Straight into buf: a view that spans pages would copy the bytes twice.
    if (len > 0 && (off < 0 || off + len > held_.size || !copyHeld(static_cast<uint8_t*>(buf), off, len)))
      fail(EG_READ, SC_READ, "Greška pri čitanju", path_, "read");
    return;
  }
  auto* b = static_cast<char*>(buf);
  while (len > 0) {
    const ssize_t n = ::pread(fd_, b, size_t(len), off);
    if (n < 0 && errno == EINTR) continue;
    // A zero return means the file ended before len bytes were read. It fails with OS code 0.
    if (n <= 0)
      fail(EG_READ, SC_READ, "Greška pri čitanju", path_, "read", n < 0 ? osCodeFromErrno(errno) : 0);
    b += n;
    len -= n;
    off += n;
  }
}

void File::writeAt(const void* buf, int64_t len, int64_t off) {
  if (!writable_) fail(EG_READONLY, SC_READONLY, "Tabela je otvorena samo za čitanje", path_, "write");
  // The journal keeps the bytes being overwritten, then holds the write in this File.
  if (journal_ && journal_->active()) {
    journal_->hold(*this, buf, len, off);
    return;
  }
  writeThrough(buf, len, off);
}

void File::writeThrough(const void* buf, int64_t len, int64_t off) {
  if (!writable_) fail(EG_READONLY, SC_READONLY, "Tabela je otvorena samo za čitanje", path_, "write");
  if (g_observer) {
    if (const int e = g_observer->beforeWrite(path_, off, len))
      fail(EG_WRITE, SC_WRITE, "Greška pri upisu", path_, "write", osCodeFromErrno(e));
    // writing() is called only after beforeWrite returned 0.
    g_observer->writing(path_, off, buf, len);
  }
  auto* b = static_cast<const char*>(buf);
  while (len > 0) {
    const ssize_t n = ::pwrite(fd_, b, size_t(len), off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      fail(EG_WRITE, SC_WRITE, "Greška pri upisu", path_, "write", n < 0 ? osCodeFromErrno(errno) : 0);
    b += n;
    len -= n;
    off += n;
  }
  // After the loop, off is the write's end, so knownSize_ grows only when the write extended the
  // file.
  if (off > knownSize_) knownSize_ = off;
}

void File::sync() {
  // Closed or read-only files are not synced, and the observer is not asked.
  if (fd_ < 0 || !writable_) return;
  int e = g_observer ? g_observer->beforeSync(path_) : 0;
  if (!e && g_diskSyncs && ::fdatasync(fd_) != 0) e = errno;
  if (e) fail(EG_WRITE, SC_WRITE, "Greška pri upisu", path_, "commit", osCodeFromErrno(e));
}

bool File::tryLock(int64_t off, bool exclusive) {
  struct flock fl {};
  fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = off;
  fl.l_len = 1;
  for (;;) {
    // OFD locks belong to this open, so two Files in one process conflict like two processes do.
    // EAGAIN or EACCES means another open holds a conflicting lock.
    if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return false;
    fail(EG_LOCK, SC_LOCK, "Greška pri zaključavanju", path_, "lock", osCodeFromErrno(errno));
  }
}

bool File::waitLock(int64_t off, bool exclusive, int timeoutMs) {
  if (tryLock(off, exclusive)) return true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int pause = 20;
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(pause));
    if (tryLock(off, exclusive)) return true;
    // Pauses go 20, 40, 80 … 1280 µs, then stay at 2000 µs. With timeoutMs 0, only the first try
    // is made.
    pause = std::min(pause * 2, 2000);
  }
  return false;
}

void File::unlock(int64_t off, int64_t len) {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = off;
  fl.l_len = len;
  while (::fcntl(fd_, F_OFD_SETLK, &fl) != 0 && errno == EINTR) {
  }
}

bool File::lockedByOther(int64_t off, bool exclusive) {
  struct flock fl {};
  fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = off;
  fl.l_len = 1;
  // OFD GETLK reports only conflicting locks of other opens; this open's own locks never show. A
  // failed call counts as not locked.
  if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

void lockOrRaise(File& f, int64_t off, bool exclusive, int timeoutMs, const QString& operation) {
  for (int tries = 0;; ++tries) {
    if (f.waitLock(off, exclusive, timeoutMs)) return;
    ErrorInfo i;
    i.genCode = EG_LOCK;
    i.subsystem = kSubsystem;
    i.subCode = SC_LOCK;
    i.description = "Greška pri zaključavanju";
    i.fileName = f.path();
    i.operation = operation;
    i.canRetry = true;
    i.tries = tries;
    // Each Retry starts another full wait with a higher tries count. Any other answer throws.
    if (raiseError(i) != ErrorAction::Retry) throw DbfError(i);
  }
}

QString findIgnoringCase(const QString& path) {
  QFileInfo fi(path);
  // An exact existing path is returned as is. Otherwise only the last name part is matched in the
  // folder, and the first case-insensitive match in the listing wins.
  if (fi.exists()) return path;
  QDir dir = fi.absoluteDir();
  const QString name = fi.fileName();
  const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& e : entries)
    if (e.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(e);
  return path;
}

bool existsIgnoringCase(const QString& path) { return QFileInfo::exists(findIgnoringCase(path)); }

}  // namespace korvan::dbf
