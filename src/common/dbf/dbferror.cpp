/*
 * Holds the engine's process-wide error state (the installed handler, the network-error flag and
 * the pending notices), each in a function-local static or a namespace-level global. fail fills an
 * ErrorInfo and throws DbfError, whose constructor builds the what() text and records the call
 * stack. raiseError asks the installed handler first and applies its own rule only when none is
 * installed. Notices pile up until takeNotices hands them over and empties the list.
 */
#include "common/dbf/dbferror.h"

#include <cerrno>
#include <execinfo.h>
#include <utility>

namespace korvan::dbf {
namespace {

// A function-local static, so the handler slot is built on first use rather than at static
// initialization.
ErrorHandler& handlerSlot() {
  static ErrorHandler h;
  return h;
}

bool g_netErr = false;

QStringList& notices() {
  static QStringList n;
  return n;
}

// Yields "subsystem/subCode", then two spaces and the description, then ": " and the file name, or
// the operation only when there is no file name.
std::string whatText(const ErrorInfo& i) {
  QString t = i.subsystem + "/" + QString::number(i.subCode);
  if (!i.description.isEmpty()) t += "  " + i.description;
  if (!i.fileName.isEmpty()) t += ": " + i.fileName;
  else if (!i.operation.isEmpty()) t += ": " + i.operation;
  return t.toStdString();
}

}  // namespace

DbfError::DbfError(ErrorInfo info) : std::runtime_error(whatText(info)), info_(std::move(info)) {
  void* buf[128];
  // At most 128 return addresses are kept; on a deeper stack only the innermost 128 frames are
  // recorded.
  const int n = ::backtrace(buf, 128);
  frames_.assign(buf, buf + n);
}

void setErrorHandler(ErrorHandler handler) { handlerSlot() = std::move(handler); }

ErrorAction raiseError(const ErrorInfo& info) {
  // An installed handler settles every error, the two quiet cases included, and the flag is not
  // touched here.
  if (handlerSlot()) return handlerSlot()(info);
  // Both quiet cases also need canDefault from the raising code; without it they throw like any
  // other error.
  const bool quiet = (info.genCode == EG_OPEN && info.osCode == kSharingViolation && info.canDefault) ||
                     (info.genCode == EG_APPENDLOCK && info.canDefault);
  if (quiet) {
    g_netErr = true;
    return ErrorAction::Default;
  }
  return ErrorAction::Throw;
}

bool netErr() { return g_netErr; }
void setNetErr(bool on) { g_netErr = on; }

void fail(int genCode, int subCode, const QString& description, const QString& fileName,
          const QString& operation, int osCode) {
  ErrorInfo i;
  i.genCode = genCode;
  i.subCode = subCode;
  i.subsystem = kSubsystem;
  i.description = description;
  i.fileName = fileName;
  i.operation = operation;
  i.osCode = osCode;
  throw DbfError(std::move(i));
}

int osCodeFromErrno(int err) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE: case ENFILE: return 4;
    case EACCES: case EPERM: return 5;
    case EROFS: return 19;
    // EAGAIN is reported as a sharing violation, so the quiet rule for opens in raiseError matches
    // it.
    case EAGAIN: return kSharingViolation;
    case EEXIST: return kFileExists;
    case ENOSPC: return 112;
    default: return err;
  }
}

void notice(const QString& text) { notices() << text; }

// std::exchange leaves the list empty, so each notice is returned only once.
QStringList takeNotices() { return std::exchange(notices(), {}); }

}  // namespace korvan::dbf
