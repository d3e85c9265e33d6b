#pragma once
// The one way this program runs curl. A call is written as curl config lines
// into a record file (mode 0600) and curl is started with -q (no curl config
// of the user's is read) and -K on it and nothing else, so no value taken from
// data ever stands on a command line or is read as an option, and only the
// program's own lines decide what a call does and what is reported; a proxy
// set in the environment still applies. Certificates are checked; every call
// has a connect time-out, an overall limit and a stall limit (a transfer on
// which no byte has moved for that long ends, while a slow but moving one runs
// to the overall limit). The fixed config and answer files of a folder are
// held under the folder's call lock (common/calllock.h) from writing the
// config to reading the answer; a call's curl never outlives the copy that
// started it (platform/process.h), and the user's stop ("Prekid") ends a call
// at once, or its wait for another copy's.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace korvan {

// Limits of one call in seconds.
struct CurlLimits {
  int connectSeconds = 20;
  int totalSeconds = 300;
  // Ends once no byte has moved for this long: curl's progress meter and
  // verbose lines are watched (common/curlwatch.h), and the call is ended a
  // little before the limit counted from the last byte, so that its message
  // is up within it.
  int stallSeconds = 30;
};

// A value as a double-quoted curl config string (backslash and quote escaped).
// Values holding CR, LF or NUL cannot be written: an empty result and ok false.
QString CURL_CFG_QUOTE(const QString& value, bool* ok = nullptr);
// One config line "name = "value"".
QString CURL_CFG_LINE(const QString& name, const QString& value, bool* ok = nullptr);
// The lines every call starts with: quiet but errors shown, no URL globbing,
// the protocols allowed (e.g. "=https"), the connect and overall limits (the
// stall limit is CURL_RUN's own watch: curl's low-speed limit averages over
// seconds and so acts late).
QStringList CURL_BASE_CONFIG(const QString& protocols, const CurlLimits& limits);

// Path of a file in the program's TMP folder.
QString TMP_FN(const QString& name);
// Finds the curl program; the real finder takes "<program folder>/CURL/curl"
// when executable, else a curl on the PATH. Tests may install another (one
// that finds none, to take the way of a machine without curl).
class CurlFinder {
 public:
  virtual ~CurlFinder() = default;
  // The program's path, or empty when there is none.
  virtual QString find() = 0;
};
// The finder in force; setCurlFinder installs f (not owned), nullptr the real one.
CurlFinder& curlFinder();
void setCurlFinder(CurlFinder* f);
// The curl found by the finder in force; empty when there is none.
QString CURL_FIND();
// The curl program to run: CURL_FIND(), else "curl".
QString CURL_PROGRAM();

// A host as it may stand in an address: letters, digits, "." and "-", not
// starting with "." or "-"; with portAllowed also ":" and a port 1-65535.
bool CURL_HOST_OK(const QString& host, bool portAllowed = false);
// "Greška pri pozivanju 'curl.exe'!"
QString CURL_ERR();

// How a curl run ended.
struct CurlExit {
  int code = -1;             // curl's exit code; negative: not started, time-out or stall, crash, stopped (platform/process.h)
  bool requestSent = false;  // bytes of the request went out to the server
  bool lockBusy = false;     // not run: another copy held the folder's call files for the whole wait
  bool stopped = false;      // the user stopped the call, or its wait for the call files
  // Not run, or not run to its end, for a cause on this machine (a call file
  // that cannot be written or removed, the lock file, curl that cannot start,
  // the user's stop): what happened, in the program's words (the file and the
  // reason); empty otherwise.
  QString problem;
  // Only a proxy's tunnel request went out (the proxy refused or dropped the
  // tunnel, or the call ended before the request): nothing reached the server.
  bool tunnelOnly = false;
};

// "Poziv servera je prekinut (Prekid).": the problem of a call the user stopped.
QString CURL_STOPPED_TEXT();
// The end of a call whose call-files lock was not held (lock.held() false):
// another copy kept it too long, the user stopped the wait (kStopped and
// CURL_STOPPED_TEXT()), or the lock file's problem. Nothing was run.
CurlExit CURL_NOT_HELD(const class CallFilesLock& lock);
// CURL_ERR(), with the local cause of a call that did not run (or the user's
// stop) on the next line.
QString CURL_ERR(const CurlExit& exit);

// What a failed call means for a request that changes something on the server.
enum class CurlFailure {
  NotSent,     // failed before the request left: no name, no connection, no TLS, no trusted certificate, not run
  AnswerLost,  // the request may have reached the server, then the answer was lost (cut, dropped, stalled, timed out)
};
// A call whose only request was a proxy's tunnel is NotSent. Otherwise
// receive-side exits (18, 52, 56, 92, ...) are always AnswerLost; exits that
// only come before anything is sent (6, 7, 35, 60, ...) are NotSent; any other
// (a time-out, a stall, a send error, the user's stop) is AnswerLost once the
// request left.
CurlFailure CURL_FAILURE(const CurlExit& exit);

// Makes TMP, takes the call lock of the record file's folder (waiting for
// another copy's call to end, unless the user stops), removes the answer file
// (an earlier answer never passes for this call's; when it cannot be removed
// nothing runs), writes the config lines into the record file and runs curl
// with -q -K on it, watched for stalls, stoppable by the user and with a
// backstop above curl's own limits; then, still under the lock and with curl
// ended, reads the answer file into answer (when given; empty when there is
// none, also after a failure: a cut answer may still name what the server
// did). true exactly when curl ended with 0. Shows nothing. exit, when given,
// gets how curl ended. The lines must send the answer to a file: curl's
// standard output carries the request's size.
bool CURL_RUN(const QString& recordPath, const QStringList& configLines, const QString& answerPath,
              const CurlLimits& limits, CurlExit* exit = nullptr, QByteArray* answer = nullptr);

}  // namespace korvan
