/*
 * Sits between callers and the dbf engine's work areas. OTVORI creates, migrates, indexes and
 * opens a table in that order, uses NET_USE2 for each open and hands structure changes to
 * libdbf::migrate. NET_USE2, REC_LOCK and addRecordOnce all wait through libdbf::wait, so tests
 * can swap the delay with setLibdbfDelay, as setMigrationHook steers libdbf::step. writeFailure
 * picks out write failures, which OTVORI and upisan turn into messages after flushing the engine's
 * queued notices. Every other engine error propagates.
 */
#include "common/libdbf.h"

#include "common/dbf/dbferror.h"
#include "common/dbf/fileio.h"
#include "common/dbf/table.h"
#include "common/dbf/workarea.h"
#include "common/files.h"
#include "common/libdbf_internal.h"
#include "common/msg.h"
#include "common/runner.h"

#include <QDir>
#include <QFile>

namespace korvan {
namespace {

// The hooks live in function-local statics. An empty function means the default: DELAY for the
// wait, and every migration step passing.
std::function<void(double)>& delayHook() {
  static std::function<void(double)> h;
  return h;
}

std::function<bool(const QString&)>& migrationHook() {
  static std::function<bool(const QString&)> h;
  return h;
}

// What the engine did on its own (a journal that did not belong, set
// aside) is told once, before anything else about the table.
void tellNotices() {
  for (const QString& n : dbf::takeNotices()) MSG(n);
}

QString locked(const QString& title, const char* where) {
  // where names the open that failed ("NET_USE", "CHG_STRU", "CHG_INDEX", "REINDEX") and goes on
  // its own line after the locked message.
  return "BAZA " + title + " JE ZAKLJUCANA !\r\n" + where;
}

// Creates a missing table; a copy that created it first is as good (the
// losing create touched none of its files). Every other failure is raised.
void createTable(const QString& base, const dbf::Structure& list) {
  const int slash = base.lastIndexOf('/');
  // A base with no folder part, or whose only slash is the first character, creates no folder.
  // mkpath makes every missing folder along the way.
  if (slash > 0) QDir().mkpath(base.left(slash));
  try {
    dbf::Table::create(base, list);
  } catch (const dbf::DbfError& e) {
    if (e.info().osCode != dbf::kFileExists || !dbf::existsIgnoringCase(base + ".dbf")) throw;
  }
}

void setControllingOrder(const QString& alias, const IndexList& indexes) {
  dbf::Table* t = dbf::area(alias);
  // A table without tags keeps its natural record order.
  if (!t || t->tagCount() == 0) return;
  const QList<QPair<QString, QString>> tags = libdbf::tagList(indexes);
  // If the index list is empty or the first listed tag is not on the table, the table's first tag
  // by number becomes the order. The pointer then goes to the top in that order.
  if (tags.isEmpty() || !t->setOrder(tags.first().first)) t->setOrder(1);
  t->top();
}

}  // namespace

namespace libdbf {

QString tableBase(const QString& path) {
  QString p = path;
  p.replace('\\', '/');
  // Example: "BAZE\Roba.DBF" becomes "BAZE/Roba", then FIND_FILE("BAZE") + "/Roba". Only the
  // folder part goes through FIND_FILE, and a path without a usable slash is returned after the
  // two edits.
  if (p.endsWith(".dbf", Qt::CaseInsensitive)) p.chop(4);
  const int slash = p.lastIndexOf('/');
  if (slash <= 0) return p;
  return FIND_FILE(p.left(slash)) + p.mid(slash);
}

void removeAnyCase(const QString& path) {
  // findIgnoringCase yields one match per pass, so names differing only in case go one at a time.
  // The bound of 8 ends the loop if a removal keeps failing.
  for (int i = 0; i < 8 && dbf::existsIgnoringCase(path); ++i) QFile::remove(dbf::findIgnoringCase(path));
}

void wait(double seconds) {
  if (delayHook()) delayHook()(seconds);
  else DELAY(seconds);
}

bool step(const QString& name) { return !migrationHook() || migrationHook()(name); }

bool mustMigrate(const dbf::Structure& list, const dbf::Structure& stored) {
  if (list.size() != stored.size()) return true;
  for (int i = 0; i < list.size(); ++i) {
    const dbf::FieldDef &a = list[i], &b = stored[i];
    // The comparison is by prefix: a listed "NAZIVARTIKLA" matches a stored "NAZIVARTIK". The
    // count, order, type, length and decimals must match exactly.
    if (!a.name.toUpper().startsWith(b.name.toUpper()) || a.type != b.type || a.len != b.len || a.dec != b.dec)
      return true;
  }
  return false;
}

QList<QPair<QString, QString>> tagList(const IndexList& indexes) {
  QList<QPair<QString, QString>> tags;
  for (const IndexDef& d : indexes) {
    QString name = d.path;
    name.replace('\\', '/');
    tags.append({name.mid(name.lastIndexOf('/') + 1).trimmed().toUpper(), d.key});
  }
  return tags;
}

}  // namespace libdbf

void setLibdbfDelay(std::function<void(double)> delay) { delayHook() = std::move(delay); }
void setMigrationHook(std::function<bool(const QString&)> hook) { migrationHook() = std::move(hook); }

bool OTVORI(const QString& path, bool exclusive, const QString& title, const QString& alias,
            const IndexList& indexes, const dbf::Structure& structure, const std::function<bool()>& confirm,
            bool silent, QString* errorText) {
  // report closes the alias, so a failed OTVORI leaves no area open. When silent, the notices stay
  // queued and the text goes to errorText if one is given.
  const auto report = [&](const QString& text) {
    if (dbf::isUsed(alias)) dbf::closeArea(alias);
    if (silent) {
      if (errorText) *errorText = text;
      return false;
    }
    tellNotices();
    return MSG(text);
  };
  // A create, an index build or the undoing of a crashed save that cannot
  // write (a full disk) leaves the table closed and is told; nothing half made stays.
  try {
    const QString base = libdbf::tableBase(path);
    // An empty structure skips normalisation, and with it creation and migration.
    const dbf::Structure list = structure.isEmpty() ? structure : dbf::normalizeStructure(structure, base + ".dbf");

    if (!list.isEmpty() && !dbf::existsIgnoringCase(base + ".dbf")) createTable(base, list);

    if (!NET_USE2(base, exclusive, 3, alias, false)) return report(locked(title, "NET_USE"));

    bool rebuild = false;  // the index must be made again even though the file exists
    if (!list.isEmpty() && libdbf::mustMigrate(list, dbf::area(alias)->structure())) {
      dbf::closeArea(alias);
      // Declining keeps the old table but sets rebuild, so the listed tags are built again. The
      // area was closed above, so a later step reopens it.
      if (confirm && !confirm()) {
        rebuild = true;
      } else {
        QString why;
        if (libdbf::migrate(base, path, alias, list, indexes, &why) == libdbf::Migration::Failed) return report(why);
        if (!NET_USE2(base, exclusive, 3, alias, false)) return report(locked(title, "CHG_STRU"));
      }
    }

    // Building the index needs the table held alone, so any open is closed first and an exclusive
    // open is tried three times.
    if (!indexes.isEmpty() && (rebuild || !dbf::existsIgnoringCase(base + ".cdx"))) {
      if (dbf::isUsed(alias)) dbf::closeArea(alias);
      if (NET_USE2(base, true, 3, alias, false)) {
        // Held alone now: an index that another copy built meanwhile is whole.
        if (rebuild || !dbf::existsIgnoringCase(base + ".cdx")) {
          // removeLeftovers deletes the migration's .new and .old files beside the table before
          // the tags are built into the table's index file.
          libdbf::removeLeftovers(base);
          dbf::area(alias)->rebuildIndex(libdbf::tagList(indexes));
        }
        dbf::closeArea(alias);
      } else if (rebuild || !dbf::existsIgnoringCase(base + ".cdx")) {
        // (Unless another copy built the missing index meanwhile.)
        return report(locked(title, "CHG_INDEX"));
      }
    }

    // This reopens the table with the caller's exclusivity after any step above that closed it.
    if (!dbf::isUsed(alias) && !NET_USE2(base, exclusive, 3, alias, false)) return report(locked(title, "REINDEX"));
    setControllingOrder(alias, indexes);
    if (!silent) tellNotices();
    return true;
  } catch (const dbf::DbfError& e) {
    const QString text = writeFailure(e.info());
    // Errors that writeFailure does not recognise leave OTVORI as the original exception.
    if (text.isEmpty()) throw;
    return report(text + "\r\n" + QString::fromUtf8("Baza %1 nije otvorena.").arg(title));
  }
}

bool NET_USE2(const QString& path, bool exclusive, int tries, const QString& alias, bool readOnly,
              const QString& driver) {
  if (!driver.isEmpty() && driver.compare("CDX", Qt::CaseInsensitive) != 0)
    dbf::fail(dbf::EG_ARG, dbf::SC_ARG, "Nepoznat drajver DBF" + driver, path, "use");
  const QString base = libdbf::tableBase(path);
  for (;;) {
    // A try fails if useArea fails or the network-error flag is set. A wait follows every failed
    // try, including the last, so tries 3 means at most three tries and three seconds. A tries of
    // 0 or less still makes one try.
    if (dbf::useArea(base, alias, exclusive, readOnly) && !dbf::netErr()) return true;
    libdbf::wait(1.0);
    if (--tries <= 0) return false;
  }
}

bool DBF_MOZE_EXCLUSIVE(const QString& path) {
  QString p = path;
  p.replace('\\', '/');
  dbf::File f;
  int err = 0;
  // A table file that cannot be opened at all also answers false.
  if (!f.open(dbf::findIgnoringCase(p), true, &err)) return false;
  return f.tryLock(dbf::kLockPresence, true);  // closing f releases it
}

bool PROVERI_TIPOVE(const dbf::Structure& list, const dbf::Structure& stored) {
  for (const dbf::FieldDef& a : list)
    for (const dbf::FieldDef& b : stored)
      if (a.name.compare(b.name, Qt::CaseInsensitive) == 0 && a.type != b.type) return true;
  return false;
}

QString writeFailure(const dbf::ErrorInfo& e) {
  // A journal that could not be opened is told as a write failure. Every other error gives the
  // empty text, which callers rethrow.
  const bool journal = e.genCode == dbf::EG_OPEN && e.operation == QLatin1String("journal");
  if (e.genCode != dbf::EG_WRITE && e.genCode != dbf::EG_CREATE && !journal) return {};
  QString text = e.description + ": " + e.fileName;
  if (e.osCode) text += QString(" (DOS Error %1)").arg(e.osCode);
  return text;
}

// Passing nullptr makes the failure be shown rather than returned.
bool upisan(const std::function<void()>& save) { return upisan(save, nullptr); }

bool upisan(const std::function<void()>& save, QString* why) {
  try {
    save();
    tellNotices();
    return true;
  } catch (const dbf::DbfError& e) {
    const QString text = writeFailure(e.info());
    if (text.isEmpty()) throw;
    tellNotices();
    const QString told = text + "\r\n" + QString::fromUtf8("Izmena nije upisana u bazu.");
    if (!why) return MSG(told);
    *why = told;
    return false;
  }
}

QString dbfErrorText(const dbf::ErrorInfo& e) {
  QString text = e.description;
  if (!e.fileName.isEmpty()) text += QStringLiteral(": ") + e.fileName;
  if (e.osCode == 0) return text;
  text += QStringLiteral(" (DOS Error %1").arg(e.osCode);
  // Codes without a meaning here keep just the number. For example, osCode 32 gives "(DOS Error
  // 32)".
  switch (e.osCode) {
    case 2: case 3: text += QString::fromUtf8(": fajl ili folder ne postoji"); break;
    case 5: text += QString::fromUtf8(": pristup nije dozvoljen"); break;
    case 19: text += QString::fromUtf8(": disk je zaštićen od upisa"); break;
    case 112: text += QString::fromUtf8(": disk je pun"); break;
    default: break;
  }
  return text + u')';
}

bool REC_LOCK(double seconds) {
  dbf::Table& t = dbf::current();
  for (;;) {
    if (t.lock()) return true;
    libdbf::wait(0.5);
    // The first try is immediate. seconds 1.0 gives two tries and one second waited; 0.5 or less
    // gives a single try.
    seconds -= 0.5;
    if (seconds <= 0) return false;
  }
}

namespace {

// The current table's append lock for one try; a lock another open holds
// sets the network-error flag, as a failed append does.
class AppendTry {
 public:
  // Only one try is made. A failure raises the network-error flag so callers checking netErr see
  // the append as failed.
  explicit AppendTry(dbf::Table& t) : t_(t), held_(t.tryLockAppend()) {
    if (!held_) dbf::setNetErr(true);
  }
  ~AppendTry() {
    if (!held_) return;
    try {
      t_.unlockAppend();
    } catch (...) {
      // Unwinding already: the first error is the one reported.
    }
  }
  AppendTry(const AppendTry&) = delete;
  AppendTry& operator=(const AppendTry&) = delete;
  bool held() const { return held_; }
  void release() {
    // held_ is cleared before unlocking, so if unlockAppend throws, the destructor does not unlock
    // a second time.
    held_ = false;
    t_.unlockAppend();
  }

 private:
  dbf::Table& t_;
  bool held_;
};

}  // namespace

bool ADD_REC(double seconds) {
  // With present always false and an empty putKey, this is addRecordOnce for a record without a
  // key.
  return addRecordOnce(seconds, [] { return false; }, [] {}) == KeyedAppend::Added;
}

KeyedAppend addRecordOnce(double seconds, const std::function<bool()>& present, const std::function<void()>& putKey) {
  dbf::Table& t = dbf::current();
  for (;;) {
    {
      // The inner block ends AppendTry before the wait, so the append lock is never held during
      // the half-second pause.
      AppendTry append(t);
      if (append.held()) {
        if (present()) {
          append.release();
          return KeyedAppend::Present;
        }
        // If appendBlank fails, AppendTry's destructor releases the lock and the loop retries.
        if (t.appendBlank()) {
          putKey();
          append.release();  // writes the key before another copy may look
          return KeyedAppend::Added;
        }
      }
    }
    libdbf::wait(0.5);
    seconds -= 0.5;
    // The timing matches REC_LOCK: seconds 1.0 gives two tries.
    if (seconds <= 0) return KeyedAppend::Failed;
  }
}

}  // namespace korvan
